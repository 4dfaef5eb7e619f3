/*
 * Turns stored item lines back into values and tolerates damage. Each numeric field goes through
 * one of the Field helpers, which never fail: they fall back to 0, a clamp or a default colour.
 * ScorellaSplitItemLine separates the keyword, then ScorellaParseTextLine or
 * ScorellaParseTextBlock builds a text item's or text block's values from the rest. They refuse
 * only lines that are too short or blocks with no end line. Block text is unescaped by the same
 * rule the writer's escape uses, so no text line can end a block early.
 */
#include "scorella/itemlinereader.h"

#include <cmath>
#include <limits>

namespace {
const QLatin1String kBlockEnd("scorella_textblock_end");
const QLatin1String kPadPrefix("scorella_");

// True when the line's run of leading backslashes, possibly empty, is followed by the keyword
// start. A line of two backslashes then "scorella_x" is true; a backslash then "foo" is false.
bool isEscapedPadLine(const QString& line) {
    int i = 0;
    while (i < line.size() && line[i] == QLatin1Char('\\'))
        ++i;
    return QStringView(line).mid(i).startsWith(kPadPrefix);
}
} // namespace

bool ScorellaSplitItemLine(const QString& line, QString* keyword, QStringList* fields) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // blank is -1 when there is no blank and 0 for a leading blank, and both are refused. Fields
    // are split at every single blank, so "kw 1  2" gives the three fields 1, empty and 2, which
    // keeps an empty text in its place.
    if (blank <= 0)
        return false;
    *keyword = line.left(blank);
    *fields = line.mid(blank + 1).split(QLatin1Char(' '));
    return true;
}

int ScorellaFieldInt(const QString& field) {
    bool ok = false;
    const qlonglong v = field.trimmed().toLongLong(&ok, 10);
    // toLongLong fails both for non-numbers and for digit strings beyond 64 bits, and only the
    // latter are clamped. A 20-digit number gives INT_MAX; "12a" gives 0.
    if (!ok) {
        // Beyond even 64 bits: the sign decides the clamp.
        const QString t = field.trimmed();
        bool digits = !t.isEmpty();
        for (qsizetype i = (t.startsWith(QLatin1Char('-')) ? 1 : 0); i < t.size(); ++i)
            digits = digits && t[i].isDigit();
        // A lone minus passes the digit loop, which then has nothing to check, so it is refused
        // here.
        if (!digits || t == QLatin1String("-"))
            return 0;
        return t.startsWith(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                              : std::numeric_limits<int>::max();
    }
    // Within 64 bits but beyond int, the value is clamped: 3000000000 gives 2147483647.
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

quint32 ScorellaFieldColour(const QString& field) {
    bool ok = false;
    const quint32 v = field.trimmed().toUInt(&ok, 16);
    // Anything that is not hexadecimal reads as 0xff000000, the value ScorellaTextLineFields also
    // starts with.
    return ok ? v : 0xff000000u;
}

double ScorellaFieldReal(const QString& field) {
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    // NaN and the infinities read as 0, the same as a non-number.
    return ok && std::isfinite(v) ? v : 0.0;
}

int ScorellaPageCountField(const QString& field) {
    // 0 gives 1, 5000 gives 999, and a non-number (read as 0) gives 1.
    return qBound(1, ScorellaFieldInt(field), 999);
}

int ScorellaPointSizeField(const QString& field) {
    const int n = ScorellaFieldInt(field);
    // A damaged size is not pulled to the nearest bound: 1 pt or 999 pt text would
    // be unreadable or fill the page. The item keeps its default size instead.
    return n >= 1 && n <= 999 ? n : 0;
}

bool ScorellaParseTextLine(const QStringList& fieldsIn, const QStringList& knownFamilies,
                           ScorellaTextLine* out) {
    // A copy, because the trailing line feed is trimmed and the style field is taken off.
    QStringList fields = fieldsIn;
    if (!fields.isEmpty())
        fields.last() = fields.last().trimmed(); // the line's own line feed
    QString style;
    // The style field is removed before the count check, so it never counts toward the nine.
    if (!fields.isEmpty() && fields.last().startsWith(QLatin1String("style="))) {
        style = fields.takeLast().mid(6);
    }
    // x y w h text family size colour rotation: at least nine, an empty text counts.
    if (fields.size() < 9)
        return false;
    // Fields 2 and 3, the width and height, are skipped.
    out->x = ScorellaFieldInt(fields[0]);
    out->y = ScorellaFieldInt(fields[1]);
    const qsizetype n = fields.size();
    out->size = ScorellaPointSizeField(fields[n - 3]);
    out->colour = ScorellaFieldColour(fields[n - 2]);
    out->rotation = ScorellaFieldReal(fields[n - 1]);
    out->style = style;
    // Rejoins fields 4 through n-4. With the fields 10 20 30 40 Hello world Times New Roman 12
    // ff000000 0, n is 12 and middle is "Hello world Times New Roman".
    const QString middle = fields.mid(4, n - 7).join(QLatin1Char(' '));
    // The longest known family that ends the middle, after a blank.
    QString family;
    // Requiring middle to be longer than f and to end in a blank plus f keeps a blank before the
    // family, so a middle that is only the family never matches.
    for (const QString& f : knownFamilies) {
        if (f.size() > family.size() && middle.size() > f.size() &&
            middle.endsWith(QLatin1Char(' ') + f))
            family = f;
    }
    // When no known family matches, the last word is the family: "Roman" in the example, leaving
    // "Hello world Times New" as the text. An empty text field makes middle start with its blank,
    // so blank is 0 and the text stays empty.
    if (family.isEmpty()) {
        const qsizetype blank = middle.lastIndexOf(QLatin1Char(' '));
        family = middle.mid(blank + 1);
        out->text = blank < 0 ? QString() : middle.left(blank);
    } else {
        // With "Times New Roman" known, the text is "Hello world".
        out->text = middle.left(middle.size() - family.size() - 1);
    }
    out->family = family;
    return true;
}

bool ScorellaParseTextBlock(const QString& rest, ScorellaBlockLine* out) {
    const qsizetype lf = rest.indexOf(QLatin1Char('\n'));
    if (lf < 0)
        return false;
    // Unlike item lines, the header skips empty parts, so doubled blanks are harmless; x, y, w and
    // h must all be present.
    const QStringList header = rest.left(lf).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (header.size() < 4)
        return false;
    QStringList lines = rest.mid(lf + 1).split(QLatin1Char('\n'));
    qsizetype end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An escaped text line starts with a backslash, so it never matches the end keyword here.
        if (lines[i].startsWith(kBlockEnd)) {
            end = i;
            break;
        }
    }
    // With no end line the block is refused instead of taking in the rest of the input.
    if (end < 0)
        return false;
    lines = lines.mid(0, end);
    for (QString& l : lines) {
        // Exactly one backslash comes off, which inverts ScorellaEscapeBlockText.
        if (l.startsWith(QLatin1Char('\\')) && isEscapedPadLine(l))
            l.remove(0, 1);
    }
    out->x = ScorellaFieldInt(header[0]);
    out->y = ScorellaFieldInt(header[1]);
    out->w = ScorellaFieldInt(header[2]);
    out->h = ScorellaFieldInt(header[3]);
    out->pointSize = 0;
    // A later pt= overrides an earlier one, other extra fields are ignored, and a bad size leaves
    // 0.
    for (qsizetype i = 4; i < header.size(); ++i) {
        if (header[i].startsWith(QLatin1String("pt=")))
            out->pointSize = ScorellaPointSizeField(header[i].mid(3));
    }
    // The writer ends the text with one line feed before the end line.
    out->text = lines.join(QLatin1Char('\n'));
    return true;
}
