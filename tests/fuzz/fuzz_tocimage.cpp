// A TOC from anywhere, copied for libcdio. A copy that is made names every file by an
// absolute path, those of relative names inside the TOC's folder, in quotes that no name
// can end early; it holds no NUL byte and no language map outside quotes and comments.
#include "media/tocimage.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A word LANGUAGE_MAP outside quotes and comments, line by line as libcdio reads them
// (on a file's line, what follows the name is the file's positions).
bool mentionsLanguageMap(const QByteArray& text) {
    for (QByteArray line : text.split('\n')) {
        const int comment = line.indexOf("//");
        if (comment >= 0)
            line.truncate(comment);
        bool quoted = false;
        QByteArray bare;
        for (const char c : line) {
            if (c == '"')
                quoted = !quoted;
            bare += quoted || c == '"' || c == '{' || c == '}' || c == '\t' || c == '\r' ||
                            c == '\f' || c == '\v'
                        ? ' '
                        : c;
        }
        const QList<QByteArray> words = bare.simplified().split(' ');
        const QByteArray first = words.first();
        if (qstricmp(first.constData(), "FILE") == 0 ||
            qstricmp(first.constData(), "AUDIOFILE") == 0 ||
            qstricmp(first.constData(), "DATAFILE") == 0)
            continue;
        for (const QByteArray& word : words) {
            if (qstricmp(word.constData(), "LANGUAGE_MAP") == 0)
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray toc(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray folder = "/music/cd";
    TocCopy copy;
    QString error;
    if (!MakeTocCopyForLibcdio(toc, folder, &copy, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (copy.text.contains('\0') || mentionsLanguageMap(copy.text))
        std::abort();
    for (const QByteArray& f : copy.files) {
        if (!f.startsWith('/') || f.contains('"') || f.contains('\n') || f.contains("//") ||
            !copy.text.contains('"' + f + '"'))
            std::abort();
    }
    return 0;
}
