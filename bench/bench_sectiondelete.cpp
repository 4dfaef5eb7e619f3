// A section delete on a 60-minute stereo 44.1 kHz WAV against copying the file with cp.
// Goal: within 3x of cp. Both run three times on a warm page cache; the best counts.

#include "benchwav.h"
#include "engine/wavsection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString song = dir.filePath("song.wav"), out = dir.filePath("out.wav");
    std::printf("section delete: writing a 60-minute stereo 44.1 kHz 16-bit WAV...\n");
    if (!WriteLongSong(song, 60))
        return 1;

    double cp = 1e9, del = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        if (QProcess::execute("cp", {song, out}) != 0)
            return 1;
        cp = std::min(cp, SecondsSince(t0));
        QFile::remove(out);

        // Ten seconds out of the middle.
        t0 = std::chrono::steady_clock::now();
        const int code = DeleteAudioSectionFromFile(0, song, out, 30LL * 60 * 44100,
                                                    30LL * 60 * 44100 + 10 * 44100 - 1);
        del = std::min(del, SecondsSince(t0));
        QFile::remove(out);
        if (code != 0) {
            std::printf("section delete failed with code %d\n", code);
            return 1;
        }
    }
    const double ratio = del / cp;
    std::printf("section delete: cp %.3f s, delete %.3f s, ratio %.2fx (goal <= 3x) %s\n", cp, del,
                ratio, ratio <= 3.0 ? "OK" : "OVER");
    return 0;
}
