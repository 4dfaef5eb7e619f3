// The waveform peak scan of a 60-minute stereo 44.1 kHz WAV. Goal: under 2 seconds;
// reading the file through the audio library is the limit, so that is timed too.

#include "benchwav.h"
#include "engine/audiostats.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

HSTREAM OpenDecoder(const QString& file) {
    return BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0,
                                 BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString song = dir.filePath("song.wav");
    std::printf("peak scan: writing a 60-minute stereo 44.1 kHz 16-bit WAV...\n");
    if (!WriteLongSong(song, 60))
        return 1;
    BASS_Init(0, 44100, 0, nullptr, nullptr);
    const HSTREAM h = OpenDecoder(song);
    if (!h) {
        std::printf("peak scan: cannot open the song (error %d)\n", BASS_ErrorGetCode());
        return 1;
    }

    double read = 1e9, scan = 1e9;
    int count = 0;
    std::vector<float> block(44100 * 2);
    for (int run = 0; run < 3; ++run) {
        // Reading alone, in the scan's blocks of one second.
        BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE);
        auto t0 = std::chrono::steady_clock::now();
        while (true) {
            const DWORD got =
                BASS_ChannelGetData(h, block.data(), DWORD(block.size() * 4) | BASS_DATA_FLOAT);
            if (got == DWORD(-1) || got == 0)
                break;
        }
        read = std::min(read, SecondsSince(t0));

        short* left = nullptr;
        short* right = nullptr;
        t0 = std::chrono::steady_clock::now();
        GetAudioPeakData(0, h, 2, 44100, &left, &right, &count);
        scan = std::min(scan, SecondsSince(t0));
        std::free(left);
        std::free(right);
    }
    BASS_StreamFree(h);
    BASS_Free();
    std::printf("peak scan: %d pairs per channel, read alone %.3f s, scan %.3f s "
                "(goal < 2 s: %.2fx of the goal) %s; scan / read %.2fx\n",
                count / 2, read, scan, scan / 2.0, scan < 2.0 ? "OK" : "OVER", scan / read);
    return count == 2 * 3600 * 1000 ? 0 : 1;
}
