#pragma once
// Writers of the item lines, free of any item so the reader's round-trip tests can
// call them. Numbers go through ScorellaTruncToInt; fields are joined by plain
// concatenation, so a "%1" inside a text is written as it stands.

#include <QPointF>
#include <QSizeF>
#include <QString>

// keyword x y p1x p1y p2x p2y, for the grand staff and the four vector items.
QString ScorellaVectorItemLine(const QString& keyword, QPointF pos, QPointF p1, QPointF p2);

// keyword x y numerator denominator.
QString ScorellaTimeSigLine(const QString& keyword, QPointF pos, int numerator, int denominator);

struct ScorellaTextLineFields {
    QString keyword;
    QPointF pos;
    QSizeF size; // the item's bounding rectangle; the reader ignores it
    QString text;
    QString family;
    int pointSize = 0;
    unsigned int rgb = 0xff000000u; // QColor::rgb()
    double rotation = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// keyword x y w h text family size colour rotation [style=biu]. A line feed or
// carriage return in the text becomes a blank (it would end the line); the style
// field is written only when one of the three is set.
QString ScorellaTextItemLine(const ScorellaTextLineFields& f);

// The block's header "keyword x y w h [pt=N]", its text and the end line. pointSize
// 0 writes no "pt=" field. Each text line beginning with zero or more "\" and then
// "scorella_" gets one more leading "\" so no text line reads as a keyword.
QString ScorellaTextBlockLines(const QString& keyword, QPointF pos, QSizeF size,
                               const QString& text, int pointSize = 0);

// The block text's escape and its inverse (the reader removes one "\").
QString ScorellaEscapeBlockText(const QString& text);
QString ScorellaUnescapeBlockText(const QString& text);
