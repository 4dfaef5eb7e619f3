/*
 * Builds the text of each item line: numbers are truncated through ScorellaTruncToInt, fields are
 * joined by single blanks, and every line ends in a line feed. A text item is flattened onto one
 * line. A text block keeps its line feeds and is closed by an end line. Its text lines are escaped
 * so that none begins with the keyword start, and ScorellaUnescapeBlockText undoes that.
 */
#include "scorella/itemlines.h"

#include "scorella/itemnumbers.h"

#include <QStringList>

namespace {
QString num(double d) {
    return QString::number(ScorellaTruncToInt(d));
}

// No text may hold a NUL: the link ends its messages with one.
QString withoutNul(QString s) {
    s.remove(QChar(0));
    return s;
}

const QLatin1String kKeywordStart("scorella_");

// Length of the run of "\" that starts the line, or -1 when the run is not followed
// by the keyword start.
int escapeRun(const QString& line) {
    // "scorella_a" gives 0 and two backslashes then "scorella_a" give 2; "x", or a backslash then
    // "x", gives -1.
    int n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char('\\'))
        ++n;
    return QStringView(line).mid(n).startsWith(kKeywordStart) ? n : -1;
}
} // namespace

QString ScorellaVectorItemLine(const QString& keyword, QPointF pos, QPointF p1, QPointF p2) {
    const QChar sp(' ');
    return keyword + sp + num(pos.x()) + sp + num(pos.y()) + sp + num(p1.x()) + sp + num(p1.y()) +
           sp + num(p2.x()) + sp + num(p2.y()) + QLatin1Char('\n');
}

QString ScorellaTimeSigLine(const QString& keyword, QPointF pos, int numerator, int denominator) {
    const QChar sp(' ');
    return keyword + sp + num(pos.x()) + sp + num(pos.y()) + sp + QString::number(numerator) + sp +
           QString::number(denominator) + QLatin1Char('\n');
}

QString ScorellaTextItemLine(const ScorellaTextLineFields& f) {
    const QChar sp(' ');
    QString text = withoutNul(f.text);
    // Each item is a single line, so a line feed or carriage return in the text would split it.
    text.replace(QLatin1Char('\n'), sp);
    text.replace(QLatin1Char('\r'), sp);
    // -0.0 compares equal to 0, so it is replaced by +0.0, which prints as 0.
    const double rotation = f.rotation == 0 ? 0.0 : f.rotation; // never "-0"
    // The colour is eight zero-padded hex digits, so 0xff0000 writes 00ff0000. The rotation keeps
    // up to six significant digits, so 12.3456789 writes 12.3457.
    QString line = f.keyword + sp + num(f.pos.x()) + sp + num(f.pos.y()) + sp +
                   num(f.size.width()) + sp + num(f.size.height()) + sp + text + sp +
                   withoutNul(f.family) + sp + QString::number(f.pointSize) + sp +
                   QString::number(f.rgb, 16).rightJustified(8, QLatin1Char('0')) + sp +
                   QString::number(rotation, 'g', 6);
    // The letters follow the fixed order b, i, u: bold with underline writes style=bu.
    if (f.bold || f.italic || f.underline) {
        line += QLatin1String(" style=");
        if (f.bold)
            line += QLatin1Char('b');
        if (f.italic)
            line += QLatin1Char('i');
        if (f.underline)
            line += QLatin1Char('u');
    }
    return line + QLatin1Char('\n');
}

QString ScorellaEscapeBlockText(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // escapeRun gives 0 or more here, so even a line with no backslash gets one.
    // "scorella_textblock_end" inside the text becomes a backslash plus it, which the reader does
    // not take for the end line.
    for (QString& l : lines)
        if (escapeRun(l) >= 0)
            l.prepend(QLatin1Char('\\'));
    return lines.join(QLatin1Char('\n'));
}

QString ScorellaUnescapeBlockText(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (escapeRun(l) > 0)
            l.remove(0, 1);
    return lines.join(QLatin1Char('\n'));
}

QString ScorellaTextBlockLines(const QString& keyword, QPointF pos, QSizeF size,
                               const QString& text, int pointSize) {
    const QChar sp(' ');
    QString header = keyword + sp + num(pos.x()) + sp + num(pos.y()) + sp + num(size.width()) + sp +
                     num(size.height());
    // A pointSize of 0 or below writes no field, which the reader reads as 0.
    if (pointSize > 0)
        header += QLatin1String(" pt=") + QString::number(pointSize);
    // NULs are removed before escaping. The line feed before the end line is the one the reader
    // drops.
    return header + QLatin1Char('\n') + ScorellaEscapeBlockText(withoutNul(text)) +
           QLatin1Char('\n') + QLatin1String("scorella_textblock_end") + QLatin1Char('\n');
}
