/*
 * Turns texts into NUL-terminated UTF-8 frames and back, escapes and splits "|"-joined lists,
 * groups report lines into elements, and builds socket paths under the runtime folder. PadFrame
 * produces the bytes one end writes. PadMessageReader is the receiving side: append collects bytes
 * into one buffer, and next takes complete messages out of that same buffer in arrival order.
 * PadListMessage and PadSplitList are inverses of each other for the escaping.
 */
#include "padwire/padwire.h"

#include <QStandardPaths>
#include <QStringDecoder>

namespace {
// PadGroupReport starts a text block at a line beginning with this keyword.
const QLatin1String kBlockBegin("scorella_textblock_begin");
// The end line is recognised by this prefix of "scorella_textblock_end".
const QLatin1String kBlockEnd("scorella_textblock_en");

QString runtimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
} // namespace

QByteArray PadFrame(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // Every NUL is removed before one is appended, so the terminator is the only NUL and the
    // reader splits there and nowhere else.
    bytes.replace('\0', QByteArray());
    bytes.append('\0');
    return bytes;
}

bool PadMessageReader::append(const QByteArray& bytes) {
    m_buffer.append(bytes);
    // The buffer is dropped only when no NUL is present, so an oversized buffer that still holds a
    // complete message is kept for next.
    if (m_buffer.size() > kMaxPending && !m_buffer.contains('\0')) {
        m_buffer.clear();
        return false;
    }
    return true;
}

bool PadMessageReader::next(QString* text, bool* valid) {
    const qsizetype end = m_buffer.indexOf('\0');
    if (end < 0)
        return false;
    const QByteArray message = m_buffer.left(end);
    // The message and its NUL are removed together, so the next search starts at the following
    // message.
    m_buffer.remove(0, end + 1);
    // A stateless decoder makes each message decode on its own, so a broken sequence at the end of
    // one message cannot affect the next.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decode(message);
    *valid = !decode.hasError();
    *text = *valid ? decoded : QString();
    return true;
}

QString PadListMessage(const QStringList& elements) {
    QString out = QLatin1String(kQuavoroToPadPrefix);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i)
            out += QLatin1Char('|');
        QString e = elements[i];
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        e.replace(QLatin1Char('|'), QLatin1String("\\|"));
        out += e;
    }
    out += QLatin1Char('\n');
    return out;
}

QStringList PadSplitList(const QString& body) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A backslash followed by anything else, or standing last, is kept as a literal character.
        if (c == QLatin1Char('\\') && i + 1 < body.size() &&
            (body[i + 1] == QLatin1Char('\\') || body[i + 1] == QLatin1Char('|'))) {
            piece += body[++i];
        } else if (c == QLatin1Char('|')) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    return pieces;
}

QStringList PadGroupReport(const QString& body) {
    QStringList elements;
    const QStringList lines = body.split(QLatin1Char('\n'));
    QString block;
    bool inBlock = false;
    for (const QString& line : lines) {
        if (inBlock) {
            block += QLatin1Char('\n') + line;
            if (line.startsWith(kBlockEnd)) {
                elements << block;
                inBlock = false;
            }
            continue;
        }
        // Empty lines are dropped only outside a block; inside a block they were already kept by
        // the branch above.
        if (line.isEmpty())
            continue;
        if (line.startsWith(kBlockBegin)) {
            block = line;
            inBlock = true;
            continue;
        }
        elements << line;
    }
    if (inBlock) // a report cut inside a block keeps what it has
        elements << block;
    return elements;
}

QString PadServerPath(qint64 pid) {
    return runtimeFolder() + QStringLiteral("/quavorqt-") + QString::number(pid);
}

QString PadDefaultServerPath() {
    return runtimeFolder() + QStringLiteral("/quavorqt");
}
