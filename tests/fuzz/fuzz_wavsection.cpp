// The edits' frame-range operations on a source file of any bytes. The first bytes
// choose the operation and its frames; the rest is the file.
#include "engine/wavsection.h"
#include "fuzzutil.h"

namespace {
QString s_source, s_dest, s_clip;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString home = fuzzutil::setUp();
    s_source = home + QStringLiteral("/source.wav");
    s_dest = home + QStringLiteral("/dest.wav");
    s_clip = home + QStringLiteral("/clip.wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const int op = data[0] % 7;
    const qint64 a = data[1] * 7, b = a + data[2] * 13;
    data += 3;
    size -= 3;
    if (!fuzzutil::writeFile(s_source, data, size))
        return 0;
    int result = WavSectionBadRange;
    switch (op) {
    case 0:
        result = CopyAudioSectionFromFile(0, s_source, s_dest, a, b);
        break;
    case 1:
        result = DeleteAudioSectionFromFile(0, s_source, s_dest, a, b);
        break;
    case 2:
        // The clip is the file itself: same rate and channels.
        fuzzutil::writeFile(s_clip, data, size);
        result = PasteAudioSectionIntoFile(0, s_source, s_dest, s_clip, a);
        break;
    case 3:
        result = InsertAudioSilenceIntoFile(0, s_source, s_dest, a, b - a + 1);
        break;
    case 4:
        result = ChangeAudioVolumeOfFile(0, s_source, s_dest, 1.5, a, b);
        break;
    case 5:
        result = FadeAudioVolumeOfFileIn(0, s_source, s_dest, a, b);
        break;
    case 6:
        result = FadeAudioVolumeOfFileOut(0, s_source, s_dest, a, b);
        break;
    }
    if (result < WavSectionDone || result > WavSectionBadRange)
        std::abort();
    QFile::remove(s_dest);
    return 0;
}
