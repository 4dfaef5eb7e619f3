// A song file of any bytes through our audio layer, as an open does it: the file's
// statistics, a float decoding stream read to its end (bounded), a seek, and the
// waveform's peak scan.
#include "engine/audiostats.h"
#include "fuzzutil.h"

#include <cstdlib>
#include <vector>

namespace {
QByteArray s_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    s_path = (fuzzutil::setUp() + QStringLiteral("/song.wav")).toUtf8();
    // The no-sound device: the statistics open a played stream.
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzutil::writeFile(QString::fromUtf8(s_path), data, size))
        return 0;
    int kbps = 0, error = 0;
    double seconds = 0.0;
    BASS_CHANNELINFO* info = GetAudioFileStats(s_path.constData(), &kbps, &seconds, &error);
    if (!info)
        return 0;
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, s_path.constData(), 0, 0,
                                                 BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!stream)
        return 0;
    BASS_CHANNELINFO ci{};
    BASS_ChannelGetInfo(stream, &ci);
    std::vector<float> buffer(4096);
    // A header may claim hours; the real data of a small input ends long before.
    for (int reads = 0; reads < 256; ++reads) {
        const DWORD got =
            BASS_ChannelGetData(stream, buffer.data(), DWORD(buffer.size() * sizeof(float)));
        if (got == DWORD(-1) || got == 0)
            break;
    }
    const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    if (length != QWORD(-1))
        BASS_ChannelSetPosition(stream, length / 2, BASS_POS_BYTE);
    BASS_ChannelSetPosition(stream, 0, BASS_POS_BYTE);
    if ((ci.chans == 1 || ci.chans == 2) && ci.freq > 0) {
        short* left = nullptr;
        short* right = nullptr;
        int count = 0;
        if (GetAudioPeakData(0, stream, int(ci.chans), int(ci.freq), &left, &right, &count)) {
            std::free(left);
            std::free(right);
        }
    }
    BASS_StreamFree(stream);
    return 0;
}
