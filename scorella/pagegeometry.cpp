#include "scorella/pagegeometry.h"

namespace {
constexpr double kUnitsPerInchX = 88.0;
constexpr double kUnitsPerInchY = 90.0;
constexpr double kGapFraction = 0.05;
} // namespace

QRectF ScorellaPageGeometry::sceneRect(int nPages) const {
    return QRectF(0, 0, width(), nPages > 0 ? nPages * pitch() : 0.0);
}

float ScorellaPageGeometry::coordByPageNum(int nPage) const {
    return float((nPage - 1) * pitch());
}

int ScorellaPageGeometry::pageAt(double y) const {
    const double p = pitch();
    if (p <= 0)
        return 1;
    return int((y + 0.25 * height()) / p + 1.0);
}

ScorellaPageGeometry ScorellaComputePageGeometry(const QRectF& paper, const QMarginsF& m) {
    ScorellaPageGeometry g;
    const double w = paper.width() * kUnitsPerInchX;
    const double h = paper.height() * kUnitsPerInchY;
    g.rcPage = QRectF(paper.x(), paper.y(), w, h);
    g.dPageGap = h * kGapFraction;
    const double l = (paper.x() + m.left()) * kUnitsPerInchX;
    const double t = (paper.y() + m.top()) * kUnitsPerInchY;
    const double pw = (paper.x() + paper.width() - m.right()) * kUnitsPerInchX - l;
    const double ph = (paper.y() + paper.height() - m.bottom()) * kUnitsPerInchY - t;
    g.rcPrintable = QRectF(l, t, pw, ph);
    return g;
}
