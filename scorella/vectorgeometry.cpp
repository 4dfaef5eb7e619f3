/*
 * Turns an item's two points into what its painter draws: a triplet bracket, a tie arc, tablature
 * lines, a free line, a grand staff and a normalised span. Every end point goes through tr, which
 * truncates toward zero only after the sum has been formed in double, so the order of operations
 * decides the pixels. The triplet and the tie first reject points that are equal in single
 * precision and then return their default, non-drawing result. The tie also gives up when the arc
 * values are not finite.
 */
#include "scorella/vectorgeometry.h"

#include "scorella/itemnumbers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

int tr(double d) {
    return ScorellaTruncToInt(d);
}

QLine line(double x1, double y1, double x2, double y2) {
    return QLine(tr(x1), tr(y1), tr(x2), tr(y2));
}

// Equal in single precision: the slope would be 0/0.
bool coincide(QPointF p1, QPointF p2) {
    return float(p1.x()) == float(p2.x()) && float(p1.y()) == float(p2.y());
}
} // namespace

void ArcValuesFromPoints(float x1, float y1, float x2, float y2, float sweep, float* radius,
                         float* angle1, float* angle2, float* cx, float* cy) {
    // When x1 == x2 and y1 != y2, the slope is an infinity, which atan maps to ±90 degrees, so a
    // vertical chord still yields an arc.
    const float t = (y2 - y1) / (x2 - x1);
    const float theta = float(std::atan(double(t)) * 180.0 / kPi);
    // a is the chord's perpendicular, and the two end angles lie half the sweep on either side of
    // it, so a1 - a2 == sweep. For a horizontal chord running right with a sweep of 45, theta is
    // 0, a is -90, a1 is 112.5 and a2 is 67.5.
    const float a = theta - 90.0f;
    float a1 = sweep * 0.5f - a;
    float a2 = -(sweep * 0.5f + a);
    // atan only covers -90..90, so for a chord running right to left both angles turn by 180 to
    // stay on the same side of the direction of travel.
    if (x2 < x1) {
        a1 += 180.0f;
        a2 += 180.0f;
    }
    // These are the lines from each point along its radius; tan takes the negated angle because y
    // grows downward. The centre is where the two lines meet, at x = (b2 - b1) / (m1 - m2).
    const float m1 = float(std::tan(double(-a1) * kPi / 180.0));
    const float m2 = float(std::tan(double(-a2) * kPi / 180.0));
    const float b1 = y1 - x1 * m1;
    const float b2 = y2 - x2 * m2;
    const float x = (b2 - b1) / (m1 - m2);
    // A near-vertical first radius line has a huge slope that would swamp y, so y is taken from
    // the second line instead.
    const float y = std::fabs(m1) < 100000.0f ? m1 * x + b1 : m2 * x + b2;
    const float dx = x1 - x;
    const float dy = y1 - y;
    *radius = std::sqrt(dx * dx + dy * dy);
    *angle1 = a1;
    *angle2 = a2;
    *cx = x;
    *cy = y;
}

// For p1 (0,0) and p2 (100,0): L is 100, h is 50 and k is 40, giving arms 0..40 and 60..100 with a
// 20-wide gap. The "3" goes at (50,7) and the hooks run from y = 10 up to each point.
ScorellaTripletDrawing ScorellaTripletGeometry(QPointF p1, QPointF p2) {
    ScorellaTripletDrawing d;
    if (coincide(p1, p2))
        return d;
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    const float L = std::sqrt(float(dx * dx + dy * dy));
    const float h = L * 0.5f;
    const float t = (float(p2.y()) - float(p1.y())) / (float(p2.x()) - float(p1.x()));
    const float theta = float(std::atan(double(t)) * 180.0 / kPi);
    float phi = theta;
    double s = 10.0;
    // When p1 lies right of p2, the direction turns by 180 and the hooks point up (s = -10)
    // instead of down.
    if (!(p1.x() <= p2.x())) {
        phi = theta + 180.0f;
        s = -10.0;
    }
    const double c = std::cos(double(phi) * kPi / 180.0);
    const double sn = std::sin(double(phi) * kPi / 180.0);
    const float k = h - 10.0f;
    d.bDraws = true;
    const int mx = tr(p1.x() + double(h) * c);
    const int my = tr(p1.y() + double(h) * sn);
    // The text baseline sits 7 below the truncated midpoint.
    d.ptText = QPoint(mx, tr(double(my) + 7.0));
    const double ax = p1.x() + double(k) * c, ay = p1.y() + double(k) * sn;
    const double bx = p2.x() - double(k) * c, by = p2.y() - double(k) * sn;
    d.lines << line(p1.x(), p1.y() + s, p1.x(), p1.y()) << line(p1.x(), p1.y(), ax, ay)
            << line(bx, by, p2.x(), p2.y()) << line(p2.x(), p2.y(), p2.x(), p2.y() + s);
    return d;
}

ScorellaTieArc ScorellaTieArcFromPoints(QPointF p1, QPointF p2) {
    ScorellaTieArc arc;
    if (coincide(p1, p2))
        return arc;
    float r = 0, a1 = 0, a2 = 0, cx = 0, cy = 0;
    // The sweep is fixed at 45 degrees, matching nSpan16 = 45 * 16 = 720.
    ArcValuesFromPoints(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), 45.0f, &r, &a1,
                        &a2, &cx, &cy);
    // a1 is not part of the result, so it is not checked.
    if (!std::isfinite(r) || !std::isfinite(a2) || !std::isfinite(cx) || !std::isfinite(cy))
        return arc;
    arc.bDraws = true;
    // rcDraw truncates each coordinate on its own; rcArc keeps the unrounded circle.
    arc.rcDraw = QRect(tr(cx - r), tr(cy - r), tr(2 * r), tr(2 * r));
    arc.nStart16 = tr(double(a2 * 16.0f));
    arc.nSpan16 = 720;
    arc.rcArc = QRectF(double(cx - r), double(cy - r), double(2 * r), double(2 * r));
    arc.dStartAngle = double(a2);
    return arc;
}

QList<QLine> ScorellaLineTabLines(QPointF p1, QPointF p2) {
    // One line every 14 units, so a height of 50 gives n = 3 lines at 0, 14 and 28, with the
    // vertical running 0..28. A negative or small height still gives 2 lines, and the count never
    // exceeds kScorellaMaxTabLines.
    int n = tr((p2.y() - p1.y()) / 14.0);
    if (n < 2)
        n = 2;
    if (n > kScorellaMaxTabLines)
        n = kScorellaMaxTabLines;
    QList<QLine> lines;
    lines.reserve(n + 1);
    lines << line(p1.x(), p1.y(), p1.x(), p1.y() + double((n - 1) * 14));
    for (int i = 0; i < n; ++i)
        lines << line(p1.x(), p1.y() + double(14 * i), p2.x(), p1.y() + double(14 * i));
    return lines;
}

QLine ScorellaFreeLine(QPointF p1, QPointF p2) {
    return line(p1.x(), p1.y(), p2.x(), p2.y());
}

QList<QLine> ScorellaGrandstaffLines(QPointF p1, QPointF p2) {
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    QList<QLine> lines;
    lines << line(x1, y1, x1, y1 + 32);
    for (int d = 0; d <= 32; d += 8)
        lines << line(x1, y1 + d, x2, y1 + d);
    lines << line(x2, y1, x2, y1 + 32);
    // For example, y1 = 0 and y2 = 100 add lines at 68..100, and the end lines then run the full
    // 0..100.
    if (y2 - y1 > 80) {
        lines << line(x1, y1, x1, y2);
        for (int d = 32; d >= 0; d -= 8)
            lines << line(x1, y2 - d, x2, y2 - d);
        lines << line(x2, y1, x2, y2);
    }
    return lines;
}

QRectF ScorellaSpanRect(QPointF p1, QPointF p2) {
    return QRectF(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y()), std::fabs(p2.x() - p1.x()),
                  std::fabs(p2.y() - p1.y()));
}
