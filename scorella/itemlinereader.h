#pragma once
// Reading the pad's item lines: the fields of each kind, taken from a line that may
// come from a stored project, another version of the pad or a damaged file. Pure.
//
// A line is a keyword, one blank and its fields separated by single blanks. Numbers
// outside the int range are clamped, a field that is not a number reads as 0, a
// rotation that is not finite reads as 0; a line with fewer fields than its kind needs
// is refused (false) and creates nothing.

#include <QString>
#include <QStringList>

// The keyword and the fields after it; false for a line without a blank after its
// first word or starting with a blank.
bool ScorellaSplitItemLine(const QString& line, QString* keyword, QStringList* fields);

int ScorellaFieldInt(const QString& field);
quint32 ScorellaFieldColour(const QString& field);
double ScorellaFieldReal(const QString& field);

// Pages a list asks for: the page-count line's number held within 1..999.
int ScorellaPageCountField(const QString& field);

// A point size: the field's number when it lies within 1..999, else 0 (none given:
// the item keeps its default size).
int ScorellaPointSizeField(const QString& field);

struct ScorellaTextLine {
    int x = 0, y = 0;
    QString text;
    QString family;
    int size = 0;       // 1..999, or 0: the default size
    quint32 colour = 0; // ARGB; its alpha is ignored
    double rotation = 0;
    QString style; // the optional "style=..." field, without its name
};

// A text line's fields (after the keyword). The four leading and three trailing fields
// are anchored; between them lie the text and the family, split at the longest of
// knownFamilies that ends them, else at the last blank.
bool ScorellaParseTextLine(const QStringList& fields, const QStringList& knownFamilies,
                           ScorellaTextLine* out);

struct ScorellaBlockLine {
    int x = 0, y = 0, w = 0, h = 0;
    int pointSize = 0; // 1..999, or 0: none given
    QString text;
};

// A text block element: the header's fields, its text up to the first line that begins
// with the end keyword (one leading "\" before "scorella_" taken off each text line),
// without the line feed before the end line.
bool ScorellaParseTextBlock(const QString& rest, ScorellaBlockLine* out);
