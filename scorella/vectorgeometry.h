#pragma once
// What the vector items draw, computed from their two points in item coordinates.
// Every end point is truncated toward zero after the sum is formed; the triplet
// and the tie round their steps in single precision (the pad builds with
// -ffp-contract=off so no CPU fuses them differently).

#include <QLine>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

// The circle on which (x1, y1) and (x2, y2) lie sweep degrees apart: its radius and
// centre, and the angles (QPainter convention: counter-clockwise, y down) of the first
// and second point, angle1 - angle2 = sweep. Undefined (NaN) for equal points.
void ArcValuesFromPoints(float x1, float y1, float x2, float y2, float sweep, float* radius,
                         float* angle1, float* angle2, float* cx, float* cy);

struct ScorellaTripletDrawing {
    bool bDraws = false; // false when the two points coincide: no direction
    QPoint ptText;       // where "3" is drawn (base line)
    QList<QLine> lines;  // first hook, first arm, second arm, second hook
};
ScorellaTripletDrawing ScorellaTripletGeometry(QPointF p1, QPointF p2);

struct ScorellaTieArc {
    bool bDraws = false;    // false when the two points coincide
    QRect rcDraw;           // drawArc rectangle, truncated
    int nStart16 = 0;       // drawArc start, sixteenths of a degree
    int nSpan16 = 720;      // 45 degrees
    QRectF rcArc;           // the unrounded circle's rectangle
    double dStartAngle = 0; // angle2, degrees
};
ScorellaTieArc ScorellaTieArcFromPoints(QPointF p1, QPointF p2);

// The most lines a tablature item draws, whatever its height.
constexpr int kScorellaMaxTabLines = 1000;
// The vertical line first, then the horizontal lines from the top.
QList<QLine> ScorellaLineTabLines(QPointF p1, QPointF p2);

QLine ScorellaFreeLine(QPointF p1, QPointF p2);

// Upper staff (left end line, five lines, right end line), then the lower staff
// when the second point lies more than 80 below the first.
QList<QLine> ScorellaGrandstaffLines(QPointF p1, QPointF p2);

// The rectangle spanned by two points, normalised.
QRectF ScorellaSpanRect(QPointF p1, QPointF p2);
