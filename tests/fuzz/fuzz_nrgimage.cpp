// An NRG image's end from anywhere, as the whole file or as the tail of a larger one.
// A table that is read places every track inside the image's data, before the table,
// with numbers that rise from 1 to 99, and titles only for the album (0) and tracks 1 to
// 99, decoded as the listing decodes them; whatever it is, the reader answers.
#include "media/cuesheet.h"
#include "media/nrgimage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray tail(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qint64 fileSize : {qint64(size), qint64(size) + 1000000007}) {
        NrgImage image;
        QString error;
        if (!ParseNrgImage(tail, fileSize, &image, &error)) {
            if (error.isEmpty())
                std::abort();
            continue;
        }
        if (image.tracks.isEmpty())
            std::abort();
        int previous = 0;
        for (const NrgTrack& t : image.tracks) {
            if (t.number <= previous || t.number > 99 || t.offset < 0 || t.bytes < 0 ||
                t.offset > fileSize - 8 || t.bytes > fileSize - 8 - t.offset)
                std::abort();
            previous = t.number;
        }
        for (auto it = image.titles.cbegin(); it != image.titles.cend(); ++it) {
            if (it.key() < 0 || it.key() > 99 || it.value().isEmpty() || it.value().contains('\0'))
                std::abort();
            DecodeCdText(it.value());
        }
    }
    return 0;
}
