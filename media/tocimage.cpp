#include "media/tocimage.h"

#include <QDir>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Ends a word: a blank, a quote or a brace.
bool endsWord(char c) {
    return isBlank(c) || c == '"' || c == '{' || c == '}';
}

int skipBlanks(const QByteArray& line, int i) {
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    return i;
}

int wordEnd(const QByteArray& line, int i) {
    while (i < line.size() && !endsWord(line.at(i)))
        ++i;
    return i;
}

// After a quote at i - 1: the index of the closing quote, or the line's end.
int quoteEnd(const QByteArray& line, int i) {
    const int q = line.indexOf('"', i);
    return q < 0 ? int(line.size()) : q;
}

bool sameWord(const QByteArray& word, const char* keyword) {
    return qstricmp(word.constData(), keyword) == 0;
}

// Paths are handled as Latin-1 text so that every byte of a name stays as it is.
QByteArray cleaned(const QByteArray& path) {
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

class Copier {
public:
    explicit Copier(const QByteArray& folder) : m_folder(cleaned(folder)) {}

    bool run(const QByteArray& toc, TocCopy* copy, QString* error) {
        if (!m_folder.startsWith('/') || m_folder.contains('"') || m_folder.contains('\n') ||
            m_folder.contains('\r'))
            return fail(error, QStringLiteral("its folder's name can not be written in a TOC"));
        if (toc.contains('\0'))
            return fail(error, QStringLiteral("it holds a NUL byte, which no TOC holds"));
        const QList<QByteArray> lines = toc.split('\n');
        for (const QByteArray& raw : lines) {
            if (m_lineNo++ > 0)
                m_text += '\n';
            QByteArray line = raw;
            const int comment = line.indexOf("//");
            if (comment >= 0)
                line.truncate(comment);
            if (!copyLine(line))
                return fail(error, m_error);
        }
        if (m_depth > 0 || m_awaitBlock)
            return fail(error, QStringLiteral("line %1: the %2 block is not closed")
                                   .arg(m_blockLine)
                                   .arg(QString::fromLatin1(m_blockName)));
        copy->text = m_text;
        copy->files = m_files;
        return true;
    }

private:
    bool fail(QString* error, const QString& why) {
        if (error)
            *error = why;
        return false;
    }

    bool copyLine(const QByteArray& line) {
        // The rest of a left-out block that began on a line before goes first.
        int i = skipLeftOutBlock(line, 0);
        if (i < 0)
            return false;
        const int first = skipBlanks(line, i);
        const int firstEnd = wordEnd(line, first);
        const QByteArray keyword = line.mid(first, firstEnd - first);
        if (m_depth == 0 && !m_awaitBlock &&
            (sameWord(keyword, "FILE") || sameWord(keyword, "AUDIOFILE") ||
             sameWord(keyword, "DATAFILE"))) {
            m_text += keyword + ' ';
            return copyFileName(line, firstEnd);
        }
        // Anything else stays, but the blocks libcdio refuses, which go.
        while (i < line.size()) {
            const char c = line.at(i);
            if (c == '"') {
                const int end = qMin(int(line.size()), quoteEnd(line, i + 1) + 1);
                m_text += line.mid(i, end - i);
                i = end;
            } else if (endsWord(c)) {
                m_text += c;
                ++i;
            } else {
                const int end = wordEnd(line, i);
                const QByteArray word = line.mid(i, end - i);
                if (sameWord(word, "LANGUAGE_MAP") || sameWord(word, "SIZE_INFO")) {
                    m_awaitBlock = true;
                    m_blockLine = m_lineNo;
                    m_blockName = word.toUpper();
                    i = skipLeftOutBlock(line, end);
                    if (i < 0)
                        return false;
                    continue;
                }
                m_text += line.mid(i, end - i);
                i = end;
            }
        }
        return true;
    }

    // Inside a left-out block (or waiting for it to open): drops the line from i up to the
    // block's closing brace. The index after it; the line's size while the block goes on; -1
    // when something else stands where the block should open.
    int skipLeftOutBlock(const QByteArray& line, int i) {
        while (i < line.size() && (m_awaitBlock || m_depth > 0)) {
            const char c = line.at(i);
            if (isBlank(c)) {
                ++i;
            } else if (m_awaitBlock) {
                if (c != '{') {
                    m_error = QStringLiteral("line %1: %2 without its block")
                                  .arg(m_lineNo)
                                  .arg(QString::fromLatin1(m_blockName));
                    return -1;
                }
                m_awaitBlock = false;
                m_depth = 1;
                ++i;
            } else if (c == '"') {
                i = quoteEnd(line, i + 1) + 1;
            } else {
                if (c == '{')
                    ++m_depth;
                else if (c == '}')
                    --m_depth;
                ++i;
            }
        }
        return qMin(i, int(line.size()));
    }

    // The name after a file keyword, from i on: quoted, or a word.
    bool copyFileName(const QByteArray& line, int i) {
        i = skipBlanks(line, i);
        QByteArray name;
        int rest = 0;
        if (i < line.size() && line.at(i) == '"') {
            const int end = quoteEnd(line, i + 1);
            name = line.mid(i + 1, end - i - 1);
            rest = qMin(int(line.size()), end + 1);
        } else {
            const int end = wordEnd(line, i);
            name = line.mid(i, end - i);
            rest = end;
        }
        const QByteArray path = resolve(name);
        if (path.isEmpty())
            return false;
        if (!m_files.contains(path))
            m_files << path;
        m_text += '"' + path + '"' + line.mid(rest);
        return true;
    }

    QByteArray resolve(const QByteArray& name) {
        if (name.trimmed().isEmpty()) {
            m_error = QStringLiteral("line %1: a file is named by nothing").arg(m_lineNo);
            return QByteArray();
        }
        if (name.startsWith('/'))
            return cleaned(name);
        const QByteArray path = cleaned(m_folder + '/' + name);
        const QByteArray inside = m_folder.endsWith('/') ? m_folder : m_folder + '/';
        if (!path.startsWith(inside) || path.size() == inside.size()) {
            m_error = QStringLiteral("line %1: \"%2\" lies outside the TOC's folder")
                          .arg(m_lineNo)
                          .arg(QString::fromUtf8(name));
            return QByteArray();
        }
        return path;
    }

    QByteArray m_folder;
    QByteArray m_text;
    QList<QByteArray> m_files;
    QString m_error;
    int m_lineNo = 0;
    int m_blockLine = 0;
    QByteArray m_blockName;    // the left-out block's keyword
    bool m_awaitBlock = false; // its keyword seen, its "{" not yet
    int m_depth = 0;           // brace depth inside it
};

} // namespace

bool MakeTocCopyForLibcdio(const QByteArray& toc, const QByteArray& folder, TocCopy* copy,
                           QString* error) {
    TocCopy made;
    if (!Copier(folder).run(toc, &made, error))
        return false;
    if (copy)
        *copy = made;
    return true;
}
