// The kept peaks of an undo step read back from a file of any bytes. The WAV's size
// and time are written into the header from the input's 17th byte on, so the reader
// gets past the identity check and the counts and lengths meet the fuzzer's values.
#include "fuzzutil.h"
#include "project/peakcache.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
QString s_wav;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString home = fuzzutil::setUp();
    s_wav = home + QStringLiteral("/step.wav");
    const uint8_t bytes[64] = {};
    fuzzutil::writeFile(s_wav, bytes, sizeof bytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 32) {
        const QFileInfo info(s_wav);
        qToLittleEndian<qint64>(info.size(), file.data() + 16);
        qToLittleEndian<qint64>(info.lastModified().toMSecsSinceEpoch(), file.data() + 24);
    }
    const QString cache = PeakCachePath(s_wav);
    QDir().mkpath(QFileInfo(cache).absolutePath());
    if (!fuzzutil::writeFile(cache, file.data(), file.size()))
        return 0;
    for (int channels = 1; channels <= 2; ++channels) {
        short* left = nullptr;
        short* right = nullptr;
        int count = 0;
        if (LoadPeakCache(s_wav, channels, &left, &right, &count)) {
            if (count <= 0 || count % 2 != 0 || !left || (channels == 2 && !right))
                std::abort();
            volatile short sink = short(left[count - 1] + (right ? right[count - 1] : 0));
            (void)sink;
        }
        std::free(left);
        std::free(right);
    }
    return 0;
}
