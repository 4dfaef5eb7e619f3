// The pad link's messages as a peer may send them: any bytes, in any chunks.
#include "fuzzutil.h"
#include "padwire/padwire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzutil::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte chooses where the stream is cut into reads.
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    PadMessageReader reader;
    reader.append(bytes.left(cut));
    reader.append(bytes.mid(cut));
    QString text;
    bool valid = false;
    while (reader.next(&text, &valid)) {
        if (!valid && !text.isEmpty())
            std::abort();
        PadGroupReport(text);
        const QStringList pieces = PadSplitList(text);
        // What Quavoro sends, the pad splits back into the same elements.
        QString sent = PadListMessage(pieces).mid(12);
        sent.chop(1);
        if (PadSplitList(sent) != pieces)
            std::abort();
    }
    return 0;
}
