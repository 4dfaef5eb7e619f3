#include "media/tocimage.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <memory>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Paths are handled as Latin-1 text so that every byte of a name stays as it is.
QByteArray cleaned(const QByteArray& path) {
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

// A file's name in a TOC as an absolute path: a relative one against folder, never out
// of it. Empty, with *why, when it can not be one.
QByteArray resolveName(const QByteArray& folder, const QByteArray& name, QString* why) {
    if (name.trimmed().isEmpty()) {
        *why = QStringLiteral("a file is named by nothing");
        return QByteArray();
    }
    if (name.contains('\0')) {
        *why = QStringLiteral("a file name holds a NUL byte");
        return QByteArray();
    }
    if (name.startsWith('/'))
        return cleaned(name);
    const QByteArray path = cleaned(folder + '/' + name);
    const QByteArray inside = folder.endsWith('/') ? folder : folder + '/';
    if (!path.startsWith(inside) || path.size() == inside.size()) {
        *why = QStringLiteral("\"%1\" lies outside the TOC's folder").arg(QString::fromUtf8(name));
        return QByteArray();
    }
    return path;
}

constexpr qint64 kSectorBytes = 2352;
constexpr qint64 kFrameBytes = 4;
constexpr qint64 kMaxCount = qint64(1) << 40; // samples or bytes: far beyond any disc
constexpr int kMaxTracks = 99;

struct Token {
    enum Kind { Word, Text, Number, Msf, Offset, Open, Close, Other, End } kind = End;
    QByteArray text;  // a word, a quoted text (unescaped), another character
    qint64 value = 0; // a number, an MM:SS:FF in sectors, an offset in bytes
    int line = 0;
};

// Why reading stopped, and on which line (0: no line).
struct Failure {
    int line = 0;
    QString why;
};

// The first quoted text that ran over lines, from the line of its opening quote to that of
// its closing one (or to where reading stopped inside it); open is 0 while there is none.
struct Span {
    int open = 0;
    int close = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || isDigit(c);
}

class Lexer {
public:
    explicit Lexer(const QByteArray& text) : m_text(text) {}

    const Span& span() const { return m_span; }

    // The next token; false, with *error, for one cdrdao would not read.
    bool next(Token* t, Failure* error) {
        skipSpace();
        *t = Token();
        t->line = m_line;
        if (m_pos >= m_text.size())
            return true;
        const char c = m_text.at(m_pos);
        if (c == '"')
            return text(t, error);
        if (c == '{' || c == '}') {
            t->kind = c == '{' ? Token::Open : Token::Close;
            ++m_pos;
            return true;
        }
        if (c == '#' && m_pos + 1 < m_text.size() && isDigit(m_text.at(m_pos + 1))) {
            ++m_pos;
            t->kind = Token::Offset;
            return number(&t->value, error);
        }
        if (isDigit(c))
            return numberOrTime(t, error);
        if (isWordChar(c)) {
            const int start = m_pos;
            while (m_pos < m_text.size() && isWordChar(m_text.at(m_pos)))
                ++m_pos;
            t->kind = Token::Word;
            t->text = m_text.mid(start, m_pos - start);
            return true;
        }
        t->kind = Token::Other;
        t->text = QByteArray(1, c);
        ++m_pos;
        return true;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos);
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (isBlank(c)) {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == '/') {
                while (m_pos < m_text.size() && m_text.at(m_pos) != '\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    bool fail(Failure* error, const QString& why) { return failAt(error, m_line, why); }

    static bool failAt(Failure* error, int line, const QString& why) {
        *error = Failure{line, why};
        return false;
    }

    // A quoted text as cdrdao reads it: to its closing quote, over lines, each line break
    // part of the text. Its two escapes are \" for a quote and \ooo (three octal digits)
    // for a byte; a backslash before anything else stands for itself, and before a digit
    // that begins no three octal digits is refused.
    bool text(Token* t, Failure* error) {
        const int open = m_line;
        ++m_pos;
        t->kind = Token::Text;
        while (m_pos < m_text.size()) {
            char c = m_text.at(m_pos++);
            if (c == '"') {
                noteSpan(open);
                return true;
            }
            if (c == '\n')
                ++m_line;
            const char next = m_pos < m_text.size() ? m_text.at(m_pos) : '\0';
            if (c == '\\' && next == '"') {
                c = next;
                ++m_pos;
            } else if (c == '\\' && isDigit(next)) {
                const QByteArray digits = m_text.mid(m_pos, 3);
                if (digits.size() < 3 || !std::all_of(digits.cbegin(), digits.cend(), isOctal)) {
                    noteSpan(open);
                    qsizetype shown = 0;
                    while (shown < digits.size() && isDigit(digits.at(shown)))
                        ++shown;
                    return fail(error, QStringLiteral("\"\\%1\" in a quoted text is no byte in "
                                                      "octal (three digits 0 to 7)")
                                           .arg(QString::fromLatin1(digits.left(shown))));
                }
                const int byte =
                    (digits.at(0) - '0') * 64 + (digits.at(1) - '0') * 8 + (digits.at(2) - '0');
                c = char(byte & 0xff); // \400 and up: the low byte
                m_pos += 3;
            }
            t->text += c;
        }
        return failAt(error, open, QStringLiteral("a quoted text opened here is not closed"));
    }

    // Reading has come to line m_line inside a text opened on line open.
    void noteSpan(int open) {
        if (m_line > open && !m_span.open)
            m_span = Span{open, m_line};
    }

    bool number(qint64* value, Failure* error) {
        qint64 v = 0;
        if (m_pos >= m_text.size() || !isDigit(m_text.at(m_pos)))
            return fail(error, QStringLiteral("a number is missing"));
        while (m_pos < m_text.size() && isDigit(m_text.at(m_pos))) {
            v = v * 10 + (m_text.at(m_pos++) - '0');
            if (v > kMaxCount)
                return fail(error, QStringLiteral("a number is too large"));
        }
        *value = v;
        return true;
    }

    // 1234 (a count) or MM:SS:FF (in sectors).
    bool numberOrTime(Token* t, Failure* error) {
        qint64 m = 0;
        if (!number(&m, error))
            return false;
        if (m_pos >= m_text.size() || m_text.at(m_pos) != ':') {
            t->kind = Token::Number;
            t->value = m;
            return true;
        }
        qint64 s = 0;
        qint64 f = 0;
        ++m_pos;
        if (!number(&s, error) || m_pos >= m_text.size() || m_text.at(m_pos) != ':')
            return fail(error, QStringLiteral("a time is not MM:SS:FF"));
        ++m_pos;
        if (!number(&f, error))
            return false;
        if (s > 59 || f > 74 || m > 99999)
            return fail(error, QStringLiteral("the time %1:%2:%3 is out of range")
                                   .arg(m, 2, 10, QLatin1Char('0'))
                                   .arg(s, 2, 10, QLatin1Char('0'))
                                   .arg(f, 2, 10, QLatin1Char('0')));
        t->kind = Token::Msf;
        t->value = (m * 60 + s) * 75 + f;
        return true;
    }

    const QByteArray& m_text;
    int m_pos = 0;
    int m_line = 1;
    Span m_span;
};

bool isSoundFileName(const QByteArray& path) {
    const QByteArray lower = path.toLower();
    for (const char* ext : {".wav", ".wave", ".aif", ".aiff", ".flac", ".mp3", ".ogg"}) {
        if (lower.endsWith(ext))
            return true;
    }
    return false;
}

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text == word;
}

bool isTime(const Token& t) {
    return t.kind == Token::Number || t.kind == Token::Msf;
}

// A time token's bytes of audio: MM:SS:FF counts sectors, a number samples.
qint64 audioBytes(const Token& t) {
    return t.kind == Token::Msf ? t.value * kSectorBytes : t.value * kFrameBytes;
}

// A data file's bytes per sector in a track's mode, as cdrdao reads them.
int dataSectorBytes(const QByteArray& mode) {
    if (mode == "MODE1" || mode == "MODE2_FORM1")
        return 2048;
    if (mode == "MODE2_FORM2")
        return 2324;
    if (mode == "MODE0" || mode == "MODE2" || mode == "MODE2_FORM_MIX")
        return 2336;
    return int(kSectorBytes); // AUDIO, MODE1_RAW, MODE2_RAW
}

struct Building {
    TocTrack track;
    QVector<TocPiece> pieces; // from the track's start, pregap included
    // An audio track's bytes; a data track's sectors, kSectorBytes each, so that its
    // START and PREGAP (in sectors) measure against them alike.
    qint64 bytes = 0;
    qint64 start = -1; // INDEX 01, bytes from the track's start; -1: at its start
    int line = 0;      // of its TRACK
    int startLine = 0;
    const char* startWord = "START"; // or PREGAP
    int dataSectorBytes = int(kSectorBytes);
};

class TocParser {
public:
    TocParser(const QByteArray& toc, const QByteArray& folder, const TocFileLength& length)
        : m_lexer(toc), m_folder(cleaned(folder)), m_length(length) {}

    bool run(TocImage* image, QString* error) {
        if (!advance())
            return finish(error);
        while (m_tok.kind != Token::End) {
            if (!statement())
                return finish(error);
        }
        if (!endTrack())
            return finish(error);
        if (m_image.tracks.isEmpty()) {
            m_error = Failure{0, QStringLiteral("it lists no track")};
            return finish(error);
        }
        *image = m_image;
        return true;
    }

private:
    // Lines are named as they stand in the file. Where reading stops after a quoted text
    // that ran over lines, its opening line is named first: a quote left out is the likely
    // cause, and cdrdao, whose line count stands still inside a text, names that line.
    bool finish(QString* error) {
        const Span& span = m_lexer.span();
        if (m_error.line <= 0)
            *error = m_error.why;
        else if (!span.open || span.open > m_error.line)
            *error = QStringLiteral("line %1: %2").arg(m_error.line).arg(m_error.why);
        else if (m_error.line <= span.close)
            *error = QStringLiteral("line %1: a quoted text opened here runs to line %2, where "
                                    "reading stops: %3")
                         .arg(span.open)
                         .arg(span.close)
                         .arg(m_error.why);
        else
            *error = QStringLiteral("line %1: a quoted text opened here runs to line %2; "
                                    "reading stops on line %3: %4")
                         .arg(span.open)
                         .arg(span.close)
                         .arg(m_error.line)
                         .arg(m_error.why);
        return false;
    }

    // An error of the statement being read, at its keyword's line.
    bool fail(const QString& why) { return failAt(m_line, why); }

    bool advance() { return m_lexer.next(&m_tok, &m_error); }

    QString shown(const Token& t) const {
        switch (t.kind) {
        case Token::Text:
            return QStringLiteral("\"%1\"").arg(QString::fromUtf8(t.text));
        case Token::Number:
        case Token::Msf:
        case Token::Offset:
            return QStringLiteral("a number");
        case Token::Open:
            return QStringLiteral("\"{\"");
        case Token::Close:
            return QStringLiteral("\"}\"");
        case Token::End:
            return QStringLiteral("the end");
        case Token::Other:
            return QStringLiteral("\"%1\"").arg(QString::fromLatin1(t.text));
        default:
            return QString::fromLatin1(t.text);
        }
    }

    bool statement() {
        const Token t = m_tok;
        m_line = t.line;
        if (t.kind != Token::Word)
            return fail(QStringLiteral("%1 where a keyword belongs").arg(shown(t)));
        const QByteArray& w = t.text;
        if (!advance())
            return false;
        if (w == "TRACK")
            return track();
        if (w == "CD_TEXT")
            return cdText();
        if (w == "CATALOG" || w == "ISRC")
            return text(w);
        if (!m_building) {
            if (isDiscKind(w))
                return true;
            return fail(QStringLiteral("%1 before any TRACK").arg(QString::fromLatin1(w)));
        }
        if (isTrackFlag(w))
            return true;
        if (w == "INDEX")
            return time(w, nullptr);
        if (w == "SILENCE")
            return silence(w);
        if (w == "ZERO") {
            while (m_tok.kind == Token::Word && (isMode(m_tok.text) || isSubChannel(m_tok.text))) {
                if (!advance())
                    return false;
            }
            return silence(w);
        }
        if (w == "FILE" || w == "AUDIOFILE" || w == "DATAFILE")
            return file(w);
        if (w == "START")
            return start();
        if (w == "PREGAP")
            return pregap();
        if (w == "FIFO")
            return fail(QStringLiteral("a FIFO is not read"));
        return fail(QStringLiteral("unknown word %1").arg(QString::fromLatin1(w)));
    }

    static bool isMode(const QByteArray& w) {
        for (const char* m : {"AUDIO", "MODE0", "MODE1", "MODE1_RAW", "MODE2", "MODE2_FORM1",
                              "MODE2_FORM2", "MODE2_FORM_MIX", "MODE2_RAW"}) {
            if (w == m)
                return true;
        }
        return false;
    }

    static bool isSubChannel(const QByteArray& w) { return w == "RW" || w == "RW_RAW"; }

    static bool isDiscKind(const QByteArray& w) {
        return w == "CD_DA" || w == "CD_ROM" || w == "CD_ROM_XA" || w == "CD_I";
    }

    static bool isTrackFlag(const QByteArray& w) {
        return w == "NO" || w == "COPY" || w == "PRE_EMPHASIS" || w == "TWO_CHANNEL_AUDIO" ||
               w == "FOUR_CHANNEL_AUDIO";
    }

    bool text(const QByteArray& w) {
        if (m_tok.kind != Token::Text)
            return fail(QStringLiteral("%1 without its text").arg(QString::fromLatin1(w)));
        return advance();
    }

    bool time(const QByteArray& w, qint64* bytes) {
        if (!isTime(m_tok))
            return fail(QStringLiteral("%1 without its time").arg(QString::fromLatin1(w)));
        if (bytes)
            *bytes = audioBytes(m_tok);
        return advance();
    }

    // A word that begins a statement cannot stand in a CD_TEXT block (ISRC is a CD-TEXT
    // item as well): met there, the block was left open, and reading on would take the
    // tracks after it for CD-TEXT.
    static bool isStatementWord(const Token& t) {
        if (t.kind != Token::Word)
            return false;
        for (const char* w : {"TRACK", "CD_TEXT", "CATALOG", "FILE", "AUDIOFILE", "DATAFILE",
                              "SILENCE", "ZERO", "START", "PREGAP", "INDEX", "FIFO"}) {
            if (t.text == w)
                return true;
        }
        return isDiscKind(t.text) || isTrackFlag(t.text);
    }

    // False, with the error, where the token shows that the CD_TEXT block was not closed:
    // at the TOC's end, or at a statement's word on that word's line.
    bool inCdText() {
        if (m_tok.kind == Token::End)
            return fail(QStringLiteral("the CD_TEXT block is not closed"));
        if (isStatementWord(m_tok))
            return failAt(m_tok.line, QStringLiteral("the CD_TEXT block is not closed before %1")
                                          .arg(QString::fromLatin1(m_tok.text)));
        return true;
    }

    // From a "{" to its "}", whatever is between.
    bool skipBlock() {
        int depth = 0;
        do {
            if (!inCdText())
                return false;
            if (m_tok.kind == Token::Open)
                ++depth;
            else if (m_tok.kind == Token::Close)
                --depth;
            if (!advance())
                return false;
        } while (depth > 0);
        return true;
    }

    // A token, or a block in braces with all it holds.
    bool skipItem() { return m_tok.kind == Token::Open ? skipBlock() : advance(); }

    // CD_TEXT { LANGUAGE_MAP { ... } LANGUAGE n { item "text" | item { bytes } ... } }: the
    // TITLE of language 0 is the album's before any TRACK, else the track's; the last one
    // given counts, as in cdrdao. The rest (other items, other languages, binary data,
    // words a later cdrdao may add) is passed over with its braces: titles never decide
    // whether the tracks are read. Only what can not be CD-TEXT refuses the TOC, as cdrdao
    // does, so that no track is taken for a title.
    bool cdText() {
        if (m_tok.kind != Token::Open)
            return fail(QStringLiteral("CD_TEXT without its block"));
        const int owner = m_building ? m_building->track.number : 0;
        if (!advance())
            return false;
        while (m_tok.kind != Token::Close) {
            if (!inCdText())
                return false;
            if (!isWord(m_tok, "LANGUAGE")) {
                if (!skipItem())
                    return false;
                continue;
            }
            if (!advance())
                return false;
            if (m_tok.kind != Token::Number)
                continue;
            const bool blockZero = m_tok.value == 0;
            if (!advance())
                return false;
            if (m_tok.kind == Token::Open && !language(blockZero ? owner : -1))
                return false;
        }
        return advance();
    }

    // A language's block, from its "{" on; its TITLE goes to owner (none when -1). Only
    // items, their texts and binary data, and the closing "}" may stand in it.
    bool language(int owner) {
        if (!advance())
            return false;
        while (m_tok.kind != Token::Close) {
            if (!inCdText())
                return false;
            if (m_tok.kind != Token::Word && m_tok.kind != Token::Text && m_tok.kind != Token::Open)
                return failAt(
                    m_tok.line,
                    QStringLiteral("%1 where a CD-TEXT item or \"}\" belongs").arg(shown(m_tok)));
            if (!isWord(m_tok, "TITLE")) {
                if (!skipItem())
                    return false;
                continue;
            }
            if (!advance())
                return false;
            if (m_tok.kind != Token::Text)
                continue;
            // A CD-TEXT text ends at its first NUL; an empty one leaves no title.
            QByteArray title = m_tok.text;
            if (const qsizetype nul = title.indexOf('\0'); nul >= 0)
                title.truncate(nul);
            if (owner >= 0 && title.isEmpty())
                m_image.titles.remove(owner);
            else if (owner >= 0)
                m_image.titles.insert(owner, title);
            if (!advance())
                return false;
        }
        return advance();
    }

    bool track() {
        if (!endTrack())
            return false;
        if (m_tok.kind != Token::Word || !isMode(m_tok.text))
            return fail(QStringLiteral("TRACK without a track mode"));
        if (m_image.tracks.size() >= kMaxTracks)
            return fail(QStringLiteral("more than %1 tracks").arg(kMaxTracks));
        m_building = std::make_unique<Building>();
        m_building->track.number = m_number + 1;
        m_building->track.audio = m_tok.text == "AUDIO";
        m_building->line = m_line;
        m_building->dataSectorBytes = dataSectorBytes(m_tok.text);
        if (!advance())
            return false;
        if (m_tok.kind == Token::Word && isSubChannel(m_tok.text)) {
            m_building->dataSectorBytes += 96; // each sector's sub-channel follows it
            return advance();
        }
        return true;
    }

    // Audio is kept in pieces; a data track's length only counts.
    void add(const TocPiece& piece) {
        if (piece.bytes <= 0)
            return;
        if (m_building->track.audio)
            m_building->pieces << piece;
        m_building->bytes += piece.bytes;
    }

    bool silence(const QByteArray& w) {
        TocPiece piece;
        if (!time(w, &piece.bytes))
            return false;
        add(piece);
        return true;
    }

    // The file's length through the caller, asked once a file.
    qint64 fileLength(const QByteArray& path, bool decoded, int line) {
        const QByteArray key = path + (decoded ? '\1' : '\0');
        if (const auto known = m_lengths.constFind(key); known != m_lengths.cend())
            return *known;
        QString why;
        const qint64 size = m_length ? m_length(path, decoded, &why) : -1;
        if (size < 0) {
            failAt(line, why.isEmpty()
                             ? QStringLiteral("\"%1\" can not be read").arg(fileName(path))
                             : why);
            return -1;
        }
        m_lengths.insert(key, size);
        return size;
    }

    bool file(const QByteArray& w) {
        const int line = m_line;
        if (m_tok.kind != Token::Text)
            return fail(QStringLiteral("%1 without its file's name").arg(QString::fromLatin1(w)));
        TocPiece piece;
        QString why;
        piece.file = resolveName(m_folder, m_tok.text, &why);
        if (piece.file.isEmpty())
            return failAt(line, why);
        if (!advance())
            return false;
        bool swap = false;
        qint64 offset = -1;
        qint64 start = 0;
        Token length;
        if (isWord(m_tok, "SWAP")) {
            swap = true;
            if (!advance())
                return false;
        }
        if (m_tok.kind == Token::Offset) {
            offset = m_tok.value;
            if (!advance())
                return false;
        }
        if (w != "DATAFILE") {
            if (!isTime(m_tok))
                return fail(QStringLiteral("%1 without its start").arg(QString::fromLatin1(w)));
            start = audioBytes(m_tok);
            if (!advance())
                return false;
        }
        if (isTime(m_tok)) {
            length = m_tok;
            if (!advance())
                return false;
        }
        if (isWord(m_tok, "SWAP")) {
            swap = true;
            if (!advance())
                return false;
        }
        const bool audio = m_building->track.audio;
        piece.decoded = audio && w != "DATAFILE" && isSoundFileName(piece.file);
        if (piece.decoded && offset >= 0)
            return failAt(line, QStringLiteral("a byte offset (#) is only for raw files, not "
                                               "for \"%1\"")
                                    .arg(fileName(piece.file)));
        piece.bigEndian = !piece.decoded && !swap;
        piece.offset = qMax<qint64>(offset, 0) + start;
        // Every file named must be there, whether or not its length counts.
        const qint64 size = fileLength(piece.file, piece.decoded, line);
        if (size < 0)
            return false;
        const bool givenLength = isTime(length) && length.value > 0;
        if (!audio) {
            // A data file's sectors, rounded up as cdrdao pads the last one; a number
            // counts its bytes.
            const qint64 sector = m_building->dataSectorBytes;
            qint64 data = 0;
            if (givenLength && length.kind == Token::Msf)
                data = length.value * sector;
            else
                data = givenLength ? length.value : size - piece.offset;
            if (data <= 0)
                return failAt(line, QStringLiteral("\"%1\" holds no data from its start on")
                                        .arg(fileName(piece.file)));
            piece.bytes = (data + sector - 1) / sector * kSectorBytes;
        } else if (givenLength) {
            piece.bytes = audioBytes(length);
        } else {
            piece.bytes = qMax<qint64>(0, size - piece.offset) & ~(kFrameBytes - 1);
            if (piece.bytes == 0)
                return failAt(line, QStringLiteral("\"%1\" holds no audio from its start on")
                                        .arg(fileName(piece.file)));
        }
        add(piece);
        return true;
    }

    bool failAt(int line, const QString& why) {
        m_error = Failure{line, why};
        return false;
    }

    static QString fileName(const QByteArray& path) {
        return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
    }

    bool start() {
        if (m_building->start >= 0)
            return fail(QStringLiteral("a second START or PREGAP in the track"));
        m_building->startLine = m_line;
        m_building->startWord = "START";
        if (!isTime(m_tok)) {
            m_building->start = m_building->bytes;
            return true;
        }
        m_building->start = audioBytes(m_tok);
        return advance();
    }

    bool pregap() {
        if (m_building->start >= 0)
            return fail(QStringLiteral("a second START or PREGAP in the track"));
        if (m_building->bytes > 0)
            return fail(QStringLiteral("PREGAP after the track's %1")
                            .arg(m_building->track.audio ? "audio" : "data"));
        m_building->startLine = m_line;
        m_building->startWord = "PREGAP";
        TocPiece silence;
        if (!time("PREGAP", &silence.bytes))
            return false;
        add(silence);
        m_building->start = silence.bytes;
        return true;
    }

    // The track being read is complete: what comes before its START ends the track before
    // (as on the disc), the rest is its own, which must hold something (cdrdao refuses a
    // track without it; left out, its audio would be heard under the track before).
    bool endTrack() {
        if (!m_building)
            return true;
        Building& b = *m_building;
        const qint64 start = qMax<qint64>(b.start, 0);
        if (start > b.bytes)
            return failAt(b.startLine, QStringLiteral("START lies beyond the track's end"));
        if (start == b.bytes && b.start >= 0)
            return failAt(b.startLine, QStringLiteral("the track holds nothing after its %1")
                                           .arg(QLatin1String(b.startWord)));
        if (start == b.bytes)
            return failAt(b.line, QStringLiteral("the track holds nothing"));
        QVector<TocPiece> before;
        qint64 at = 0;
        for (const TocPiece& p : b.pieces) {
            const qint64 cut = qBound<qint64>(0, start - at, p.bytes);
            if (cut > 0) {
                TocPiece head = p;
                head.bytes = cut;
                before << head;
            }
            if (cut < p.bytes) {
                TocPiece rest = p;
                rest.offset += p.file.isEmpty() ? 0 : cut;
                rest.bytes -= cut;
                b.track.pieces << rest;
            }
            at += p.bytes;
        }
        if (!m_image.tracks.isEmpty() && m_image.tracks.last().audio && b.track.audio)
            m_image.tracks.last().pieces << before;
        m_image.tracks << b.track;
        m_number = b.track.number;
        m_building.reset();
        return true;
    }

    Lexer m_lexer;
    QByteArray m_folder;
    const TocFileLength& m_length;
    Token m_tok;
    TocImage m_image;
    std::unique_ptr<Building> m_building;
    QHash<QByteArray, qint64> m_lengths; // by path and whether decoded
    int m_number = 0;
    int m_line = 0; // of the statement being read
    Failure m_error;
};

} // namespace

bool ParseTocImage(const QByteArray& toc, const QByteArray& folder, const TocFileLength& length,
                   TocImage* image, QString* error) {
    TocImage parsed;
    QString why;
    if (!TocParser(toc, folder, length).run(&parsed, &why)) {
        if (error)
            *error = why;
        return false;
    }
    if (image)
        *image = parsed;
    return true;
}
