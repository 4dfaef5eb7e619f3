// The pad's item lines as a stored project or another pad may hand them over.
#include "fuzzutil.h"
#include "scorella/itemlinereader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzutil::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString keyword;
    QStringList fields;
    if (!ScorellaSplitItemLine(line, &keyword, &fields))
        return 0;
    ScorellaTextLine text;
    if (ScorellaParseTextLine(fields, {"Arial", "Times New Roman", "Courier New"}, &text) &&
        text.size != 0 && (text.size < 1 || text.size > 999))
        std::abort();
    ScorellaBlockLine block;
    if (ScorellaParseTextBlock(line.mid(keyword.size() + 1), &block) && block.pointSize != 0 &&
        (block.pointSize < 1 || block.pointSize > 999))
        std::abort();
    for (const QString& f : fields) {
        ScorellaFieldInt(f);
        ScorellaFieldColour(f);
        ScorellaFieldReal(f);
        const int pages = ScorellaPageCountField(f);
        if (pages < 1 || pages > 999)
            std::abort();
    }
    return 0;
}
