// A second run of the program's audio-CD layer for tst_cdimages. "hold": lists the
// volumes (which makes the run's folder), prints their folders and "ready", and goes on
// until its input ends. "clean": removes what ended runs left, as a start does, and
// prints how many folders went.
#include "media/cdvolumes.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "clean") == 0) {
        std::printf("%d\n", RemoveAudioCDFoldersOfEndedRuns());
        return 0;
    }
    for (const QString& root : getAudioCDFSVolumeList())
        std::printf("%s\n", root.toUtf8().constData());
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}
