#include "media/cdpreviewfeed.h"

#include <QDebug>
#include <QtEndian>

#include <chrono>
#include <vector>

namespace {
// A fifth of a second per read: the first sound comes soon, even from a slow drive.
constexpr int kSectorsPerRead = 15;
constexpr auto kQueueFullWait = std::chrono::milliseconds(20);
} // namespace

CdPreviewFeed::~CdPreviewFeed() {
    Stop();
}

void CdPreviewFeed::Start(std::unique_ptr<CdTrackReader> reader, HSTREAM stream) {
    Stop();
    m_stop.store(false);
    m_thread = std::thread(&CdPreviewFeed::run, this, std::move(reader), stream);
}

void CdPreviewFeed::Stop() {
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void CdPreviewFeed::run(std::unique_ptr<CdTrackReader> reader, HSTREAM stream) {
    std::vector<char> raw(size_t(kSectorsPerRead) * kCdSectorBytes);
    std::vector<qint16> samples(raw.size() / 2);
    while (!m_stop.load()) {
        const qint64 got = reader->Read(raw.data(), qint64(raw.size()));
        if (got <= 0)
            break;
        const size_t count = size_t(got / 2);
        for (size_t i = 0; i < count; ++i)
            samples[i] = qFromLittleEndian<qint16>(raw.data() + 2 * i);
        // The queue holds several seconds: when it is full, what is heard catches up.
        bool queued = false;
        while (!queued && !m_stop.load()) {
            if (BASS_StreamPutData(stream, samples.data(), DWORD(got)) != DWORD(-1))
                queued = true;
            else if (BASS_ErrorGetCode() == BASS_ERROR_MEM)
                std::this_thread::sleep_for(kQueueFullWait);
            else
                return; // the stream went
        }
    }
    if (!reader->Problem().isEmpty())
        qWarning().noquote() << "Audio CD preview:" << reader->Problem();
    if (!m_stop.load())
        BASS_StreamPutData(stream, nullptr, BASS_STREAMPROC_END);
}
