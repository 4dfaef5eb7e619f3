// The converter's error output as the program reads it: progress lines fed in pieces,
// the listing's length and bitrate, the system's error a failed run names, and whether
// it reports a failed write.
#include "media/converter.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GetCurrentTimeFromFFMpegText(text.c_str());

    // Pieces of the sizes the first byte names, as reads of a pipe may cut them.
    ConverterProgressReader reader;
    const size_t step = size ? 1 + data[0] % 64 : 1;
    double seconds = 0.0;
    int progress = 0;
    for (size_t at = 0; at < size; at += step) {
        const QByteArray piece(text.data() + at, qsizetype(std::min(step, size - at)));
        if (reader.feed(piece, &seconds))
            progress = ConverterProgressValue(seconds, 100.0, progress);
    }
    if (progress < 0 || progress > 10000)
        __builtin_trap();

    const QString listing = QString::fromUtf8(text.data(), qsizetype(size));
    double duration = -1.0;
    ParseDurationText(listing, &duration);
    ParseBitrateText(listing);
    const QByteArray output(text.data(), qsizetype(size));
    ConverterSystemError(output);
    ConverterReportedWriteError(output);
    return 0;
}
