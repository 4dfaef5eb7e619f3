/*
 * Stores the points of chart series and draws the waveform from them. A point array holds X/Y
 * pairs, keeps them sorted by X or Y if asked, tracks their extremes, and finds the visible index
 * range by binary search. The line series either copies points into that array or points at a peak
 * array whose X comes from the index; either way a multi-level min/max summary is rebuilt on each
 * change. Drawing turns each pixel column of the plot into the min and max of the points in it,
 * caches those columns per horizontal scale so pans only compute new ones, and draws them as one
 * polyline, written straight into the raster image when the painter allows it.
 */
#include "waveview/chartserie.h"

#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/rasterdirect.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The last index in [uLow, uHigh] whose key is at most dValue (uLow when none is),
// over keys that grow with the index.
template <class KeyAt>
unsigned SearchSortedKeys(unsigned uLow, unsigned uHigh, double dValue, KeyAt keyAt) {
    // The uMid <= uLow and uMid >= uHigh checks stop the loop before uHigh = uMid - 1 can wrap
    // around below zero in unsigned arithmetic.
    for (;;) {
        const unsigned uMid = uLow + (uHigh - uLow) / 2;
        if (keyAt(uMid) > dValue) {
            if (uMid <= uLow)
                return uLow;
            uHigh = uMid - 1;
        } else {
            if (uMid >= uHigh)
                return uHigh;
            uLow = uMid + 1;
        }
    }
}
} // namespace
#include <cstdlib>

const QRgb pSeriesColorTable[10] = {0xff0000ff, 0xff009600, 0xffff0000, 0xff00ffff, 0xffffff00,
                                    0xff0080ff, 0xff800080, 0xff008080, 0xffff00ff, 0xff808040};

// ---------------------------------------------------------------------------
// Point store

template <class PointType>
CChartPointsArray<PointType>::CChartPointsArray(unsigned uCapacity) : m_vecPoints(uCapacity) {}

// Returns a buffer for at least uCount points, which the caller fills before calling Commit.
// Capacity never shrinks here. Growth throws away the old content, and the stored count does not
// change until Commit.
template <class PointType> PointType* CChartPointsArray<PointType>::Prepare(unsigned uCount) {
    if (uCount > m_vecPoints.size()) {
        // Grow to exactly the new count; the old points are not needed.
        std::vector<PointType>().swap(m_vecPoints);
        m_vecPoints.resize(uCount);
    }
    return m_vecPoints.data();
}

// The count has to be set before the sort and the extremes scan, because both read only the first
// m_uCount points.
template <class PointType> void CChartPointsArray<PointType>::Commit(unsigned uCount) {
    m_uCount = uCount;
    ReorderPoints();
    RefreshMinMax();
}

// Frees the storage entirely, so the next Prepare reallocates it.
template <class PointType> void CChartPointsArray<PointType>::Release() {
    std::vector<PointType>().swap(m_vecPoints);
    m_uCount = 0;
    m_dXMin = m_dXMax = m_dYMin = m_dYMax = 0.0;
}

template <class PointType>
void CChartPointsArray<PointType>::SetPoints(const PointType* pPoints, unsigned uCount) {
    PointType* pBuffer = Prepare(uCount);
    // With a zero count the copy is skipped, so pPoints may then be null.
    if (uCount)
        std::copy(pPoints, pPoints + uCount, pBuffer);
    Commit(uCount);
}

template <class PointType>
void CChartPointsArray<PointType>::SetOrdering(PointsOrdering nOrdering) {
    m_nOrdering = nOrdering;
    // Changing the ordering re-sorts the points already stored, right away.
    ReorderPoints();
}

template <class PointType> void CChartPointsArray<PointType>::ReorderPoints() {
    if (m_uCount < 2)
        return;
    if (m_nOrdering == PointsOrderedByX)
        std::qsort(m_vecPoints.data(), m_uCount, sizeof(PointType), ComparePointsOnX);
    else if (m_nOrdering == PointsOrderedByY)
        std::qsort(m_vecPoints.data(), m_uCount, sizeof(PointType), ComparePointsOnY);
}

template <class PointType> void CChartPointsArray<PointType>::RefreshMinMax() {
    // An empty store reports every extreme as 0.
    if (m_uCount == 0) {
        m_dXMin = m_dXMax = m_dYMin = m_dYMax = 0.0;
        return;
    }
    m_dXMin = m_dXMax = m_vecPoints[0].X;
    m_dYMin = m_dYMax = m_vecPoints[0].Y;
    for (unsigned i = 0; i < m_uCount; ++i) {
        const PointType& p = m_vecPoints[i];
        m_dXMin = std::min<double>(m_dXMin, p.X);
        m_dXMax = std::max<double>(m_dXMax, p.X);
        m_dYMin = std::min<double>(m_dYMin, p.Y);
        m_dYMax = std::max<double>(m_dYMax, p.Y);
    }
}

// An unordered store gives 0 for every index. Its searches are never used, because
// GetVisiblePoints returns the whole range for it.
template <class PointType> double CChartPointsArray<PointType>::Key(unsigned i) const {
    if (m_nOrdering == PointsOrderedByX)
        return m_vecPoints[i].X;
    if (m_nOrdering == PointsOrderedByY)
        return m_vecPoints[i].Y;
    return 0.0;
}

template <class PointType>
unsigned CChartPointsArray<PointType>::BinarySearch(unsigned uLow, unsigned uHigh,
                                                    double dValue) const {
    return SearchSortedKeys(uLow, uHigh, dValue, [this](unsigned u) { return Key(u); });
}

template <class PointType>
bool CChartPointsArray<PointType>::GetVisiblePoints(double dMin, double dMax, unsigned& uFirst,
                                                    unsigned& uLast) const {
    if (m_uCount == 0)
        return false;
    if (m_nOrdering == PointsUnordered) {
        uFirst = 0;
        uLast = m_uCount - 1;
        return true;
    }
    // The second search starts at uFirst, so uLast is never below uFirst.
    uFirst = BinarySearch(0, m_uCount - 1, dMin);
    uLast = BinarySearch(uFirst, m_uCount - 1, dMax);
    return true;
}

template <class PointType>
int CChartPointsArray<PointType>::ComparePointsOnX(const void* pA, const void* pB) {
    const int a = static_cast<const PointType*>(pA)->X;
    const int b = static_cast<const PointType*>(pB)->X;
    // Compares rather than subtracts, so extreme values cannot overflow the result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <class PointType>
int CChartPointsArray<PointType>::ComparePointsOnY(const void* pA, const void* pB) {
    const short a = static_cast<const PointType*>(pA)->Y;
    const short b = static_cast<const PointType*>(pB)->Y;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Only SChartXYPoint stores are compiled from these definitions.
template class CChartPointsArray<SChartXYPoint>;

// ---------------------------------------------------------------------------
// Series base

unsigned CChartSerie::m_uNextFreeId = 0;

// Each new series takes the next value of a static counter as its id.
CChartSerie::CChartSerie(CChartCtrl* pParent) : m_uId(m_uNextFreeId++), m_pCtrl(pParent) {}

CChartSerie::~CChartSerie() {
    // Both axes are told to drop this series before it goes away.
    if (m_pHorizontalAxis)
        m_pHorizontalAxis->UnregisterSeries(this);
    if (m_pVerticalAxis)
        m_pVerticalAxis->UnregisterSeries(this);
}

void CChartSerie::SetColor(QRgb rgbColor) {
    m_rgbColor = rgbColor;
    if (m_pCtrl)
        m_pCtrl->RefreshCtrl(false);
}

void CChartSerie::SetVisible(bool bVisible) {
    m_bVisible = bVisible;
    if (m_pCtrl)
        m_pCtrl->RefreshCtrl(false);
}

void CChartSerie::RefreshAutoAxes() {
    if (!m_pCtrl)
        return;
    // Refresh is held off while both axes recompute, so the two axis updates do not each redraw
    // the control.
    m_pCtrl->EnableRefresh(false);
    if (m_pHorizontalAxis)
        m_pHorizontalAxis->RefreshAutoAxis();
    if (m_pVerticalAxis)
        m_pVerticalAxis->RefreshAutoAxis();
    m_pCtrl->RefreshCtrl(false);
    m_pCtrl->EnableRefresh(true);
}

template <class PointType>
CChartSerieBase<PointType>::CChartSerieBase(CChartCtrl* pParent)
    : CChartSerie(pParent), m_arrPoints(1000) {}

template <class PointType> CChartSerieBase<PointType>::~CChartSerieBase() {
    // The series owns its labels and deletes them.
    for (auto& entry : m_mapLabels)
        delete entry.second;
}

template <class PointType>
QPoint CChartSerieBase<PointType>::GetPointScreenCoord(unsigned uPointIndex) {
    // An index out of range or a missing axis gives a default QPoint at (0,0).
    if (uPointIndex >= m_arrPoints.GetCount() || !m_pHorizontalAxis || !m_pVerticalAxis)
        return QPoint();
    const PointType& p = m_arrPoints[uPointIndex];
    return QPoint(int(m_pHorizontalAxis->ValueToScreen(p.X)),
                  int(m_pVerticalAxis->ValueToScreen(p.Y)));
}

template <class PointType>
bool CChartSerieBase<PointType>::GetSerieYMinMax(double& dMin, double& dMax) const {
    if (m_arrPoints.GetCount() == 0)
        return false;
    dMin = m_arrPoints.m_dYMin;
    dMax = m_arrPoints.m_dYMax;
    return true;
}

template <class PointType>
bool CChartSerieBase<PointType>::GetSerieXMinMax(double& dMin, double& dMax) const {
    if (m_arrPoints.GetCount() == 0)
        return false;
    dMin = m_arrPoints.m_dXMin;
    dMax = m_arrPoints.m_dXMax;
    return true;
}

template <class PointType>
bool CChartSerieBase<PointType>::GetSerieXScreenMinMax(double& dMin, double& dMax) const {
    // The visible points' X range.
    unsigned uFirst = 0, uLast = 0;
    if (!GetVisiblePoints(uFirst, uLast))
        return false;
    dMin = dMax = m_arrPoints[uFirst].X;
    // The visible range is scanned point by point, because the store keeps extremes only for all
    // points.
    for (unsigned i = uFirst; i <= uLast; ++i) {
        dMin = std::min<double>(dMin, m_arrPoints[i].X);
        dMax = std::max<double>(dMax, m_arrPoints[i].X);
    }
    return true;
}

template <class PointType>
bool CChartSerieBase<PointType>::GetSerieYScreenMinMax(double& dMin, double& dMax) const {
    unsigned uFirst = 0, uLast = 0;
    if (!GetVisiblePoints(uFirst, uLast))
        return false;
    dMin = dMax = m_arrPoints[uFirst].Y;
    for (unsigned i = uFirst; i <= uLast; ++i) {
        dMin = std::min<double>(dMin, m_arrPoints[i].Y);
        dMax = std::max<double>(dMax, m_arrPoints[i].Y);
    }
    return true;
}

template <class PointType>
bool CChartSerieBase<PointType>::GetVisiblePoints(unsigned& uFirst, unsigned& uLast) const {
    if (m_arrPoints.GetCount() == 0)
        return false;
    double dMin = 0.0, dMax = 0.0;
    // Which axis gives the visible range follows the store's ordering. An unordered store leaves
    // the range at 0..0, and the store then returns every point anyway.
    if (m_arrPoints.GetOrdering() == PointsOrderedByX && m_pHorizontalAxis)
        m_pHorizontalAxis->GetMinMax(dMin, dMax);
    else if (m_arrPoints.GetOrdering() == PointsOrderedByY && m_pVerticalAxis)
        m_pVerticalAxis->GetMinMax(dMin, dMax);
    return m_arrPoints.GetVisiblePoints(dMin, dMax, uFirst, uLast);
}

template <class PointType> void CChartSerieBase<PointType>::DrawLabels(QPainter* pPainter) {
    for (auto& entry : m_mapLabels)
        entry.second->Draw(pPainter, entry.first);
}

template <class PointType>
void CChartSerieBase<PointType>::SetSeriesOrdering(PointsOrdering nOrdering) {
    m_arrPoints.SetOrdering(nOrdering);
}

template <class PointType>
void CChartSerieBase<PointType>::SetPoints(const PointType* pPoints, unsigned uCount) {
    m_arrPoints.SetPoints(pPoints, uCount);
    RefreshAutoAxes();
}

template class CChartSerieBase<SChartXYPoint>;

CChartXYSerie::CChartXYSerie(CChartCtrl* pParent) : CChartSerieBase<SChartXYPoint>(pParent) {}

void CChartXYSerie::SetPointsPrivate(const int* pX, const short* pY, unsigned uCount) {
    // If either array is null, nothing is stored and the count becomes 0.
    if (!pX || !pY)
        uCount = 0;
    SChartXYPoint* pPoints = m_arrPoints.Prepare(uCount);
    for (unsigned i = 0; i < uCount; ++i) {
        pPoints[i].X = pX[i];
        pPoints[i].Y = pY[i];
    }
    m_arrPoints.Commit(uCount);
}

// ---------------------------------------------------------------------------
// Waveform series

namespace {
// Each summary entry covers 16 entries of the level below; at level 0 it covers 16 points.
constexpr unsigned kSummaryFanOut = 16;

// Writes a one-pixel polyline of an opaque colour straight into the painter's image
// when nothing else is asked of the painter (raster engine, no clip, no transform,
// plain source-over, no antialiasing): a whole-song view is thousands of long strokes,
// and this keeps its redraw within a few milliseconds. False when the painter must
// draw it.
bool DrawPolylineDirect(QPainter* pPainter, const std::vector<QPoint>& points, QRgb rgbColor) {
    // A colour that is not fully opaque, any clip, or another composition mode leaves the drawing
    // to QPainter. DirectRasterImage returns null when the painter's target cannot be written
    // directly.
    if (qAlpha(rgbColor) != 255 || pPainter->hasClipping() ||
        pPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QImage* pImage = DirectRasterImage(pPainter);
    if (!pImage)
        return false;
    const int w = pImage->width(), h = pImage->height();
    uchar* pBits = pImage->bits();
    const qsizetype nStride = pImage->bytesPerLine();
    auto plot = [&](int x, int y) {
        // The unsigned casts turn negative coordinates into huge values, so one comparison checks
        // both edges.
        if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
            reinterpret_cast<QRgb*>(pBits + y * nStride)[x] = rgbColor;
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        int x0 = points[i].x(), y0 = points[i].y();
        const int x1 = points[i + 1].x(), y1 = points[i + 1].y();
        if (x0 == x1) {
            // A column's stroke: one run down the scan lines.
            if (unsigned(x0) >= unsigned(w))
                continue;
            // The run is clamped to the image rows, so part of a stroke outside the image is
            // dropped.
            const int yTop = std::max(0, std::min(y0, y1));
            const int yBottom = std::min(h - 1, std::max(y0, y1));
            for (int y = yTop; y <= yBottom; ++y)
                reinterpret_cast<QRgb*>(pBits + y * nStride)[x0] = rgbColor;
            continue;
        }
        // Bresenham, both ends included.
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        // Standard integer error term. Each step moves in x, in y or in both, until the end point
        // is plotted.
        int err = dx + dy;
        for (;;) {
            plot(x0, y0);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    return true;
}

// Bound of a column index, far beyond any view.
constexpr double kColumnLimit = 4.0e15;
} // namespace

// The mapping for one drawing, from point values to pixel columns and screen rows, built by
// MakeScale.
struct CChartLineSerie::SColumnScale {
    double dXScale = 0.0;
    double dYScale = 0.0;
    long nHStart = 0;
    long nVStart = 0;
    double dVMin = 0.0;
    long nXShift = 0;
    long nYShift = 0;
    bool bTwoChannels = false;

    long long Column(int nX) const {
        // Truncates toward zero and clamps, so the cast to long long cannot overflow. For example,
        // nX = 1500 with dXScale = 0.01 gives column 15.
        const double d = std::trunc(nX * dXScale);
        return static_cast<long long>(std::clamp(d, -kColumnLimit, kColumnLimit));
    }
    int ScreenY(short nY) const {
        // Mono doubles the sample before mapping. For example, with dVMin = -32768, dYScale =
        // 0.005 and nY = 0, d = 32768 * 0.005 = 163.84, truncated to 163, so y = nVStart - 163.
        // Two-channel series add their own nYShift.
        const double d =
            bTwoChannels ? nY * dYScale - dVMin * dYScale : (2.0 * nY - dVMin) * dYScale;
        return int(nVStart - static_cast<long>(std::trunc(d)) + nYShift);
    }
};

CChartLineSerie::CChartLineSerie(CChartCtrl* pParent, int nChannelOffset)
    : CChartXYSerie(pParent), m_nChannelOffset(nChannelOffset) {}

CChartLineSerie::~CChartLineSerie() = default;

void CChartLineSerie::SetPoints(const int* pX, const short* pY, unsigned uCount, int nChannels) {
    // The peak pointer is cleared first, so Count, XAt and YAt read the copied points.
    m_pPeaks = nullptr;
    m_uPeakCount = 0;
    SetPointsPrivate(pX, pY, uCount);
    m_nChannelCount = nChannels;
    const unsigned n = m_arrPoints.GetCount();
    // A monotonic X selects the cached column path in DrawAll; any other order goes through
    // CollectAny.
    m_bMonotonicX = true;
    for (unsigned i = 1; i < n && m_bMonotonicX; ++i)
        m_bMonotonicX = m_arrPoints[i - 1].X <= m_arrPoints[i].X;
    // A fixed number of points per X step (two for peak arrays)?
    m_uPointsPerX = 0;
    // For example, X = 5,5,6,6,7,7 gives k = 2 and every X equals 5 + i/2, so m_uPointsPerX = 2.
    // For X = 5,6,6, k = 1 but point 2 should be 7, so m_uPointsPerX stays 0.
    if (n > 0 && m_bMonotonicX) {
        unsigned k = 1;
        while (k < n && m_arrPoints[k].X == m_arrPoints[0].X)
            ++k;
        bool bRegular = true;
        const int nFirstX = m_arrPoints[0].X;
        for (unsigned i = 0; i < n && bRegular; ++i)
            bRegular = m_arrPoints[i].X == nFirstX + int(i / k);
        if (bRegular)
            m_uPointsPerX = k;
    }
    BuildSummary();
    m_bCacheValid = false;
    // Points, channel count and summary are in place before the redraw it asks for.
    RefreshAutoAxes();
}

void CChartLineSerie::BuildSummary() {
    m_vecSummary.clear();
    const unsigned n = Count();
    // Fewer than 32 points get no summary. For example, 1000 points give a level 0 of 63 min/max
    // pairs; since 63 >= 32 a level 1 of 4 pairs follows, and 4 < 32 ends the build.
    if (n < 2 * kSummaryFanOut)
        return;
    // Level 0 from the points.
    std::vector<short> level((n + kSummaryFanOut - 1) / kSummaryFanOut * 2);
    for (unsigned b = 0; b * kSummaryFanOut < n; ++b) {
        const unsigned uEnd = std::min(n, (b + 1) * kSummaryFanOut);
        // The starting extremes are the opposite limits, so the first value replaces both.
        short nMin = SHRT_MAX, nMax = SHRT_MIN;
        for (unsigned i = b * kSummaryFanOut; i < uEnd; ++i) {
            nMin = std::min(nMin, YAt(i));
            nMax = std::max(nMax, YAt(i));
        }
        level[2 * b] = nMin;
        level[2 * b + 1] = nMax;
    }
    m_vecSummary.push_back(std::move(level));
    // Higher levels from the one below, while they still summarise several blocks.
    while (m_vecSummary.back().size() / 2 >= 2 * kSummaryFanOut) {
        const std::vector<short>& below = m_vecSummary.back();
        const size_t nBelow = below.size() / 2;
        std::vector<short> next((nBelow + kSummaryFanOut - 1) / kSummaryFanOut * 2);
        for (size_t b = 0; b * kSummaryFanOut < nBelow; ++b) {
            const size_t uEnd = std::min(nBelow, (b + 1) * kSummaryFanOut);
            short nMin = SHRT_MAX, nMax = SHRT_MIN;
            for (size_t i = b * kSummaryFanOut; i < uEnd; ++i) {
                nMin = std::min(nMin, below[2 * i]);
                nMax = std::max(nMax, below[2 * i + 1]);
            }
            next[2 * b] = nMin;
            next[2 * b + 1] = nMax;
        }
        m_vecSummary.push_back(std::move(next));
    }
}

// Min and max of points [uBegin, uEnd). Partial blocks at the two ends are scanned point by point,
// and whole blocks come from the summary one level higher each time. For example, [5, 1000) over
// 1000 points scans points 5..15 and 992..999, level-0 blocks 1..15 and 48..61, then level-1
// blocks 1..2. An empty range leaves SHRT_MAX and SHRT_MIN.
void CChartLineSerie::MinMaxOfRange(unsigned uBegin, unsigned uEnd, short& nMin,
                                    short& nMax) const {
    nMin = SHRT_MAX;
    nMax = SHRT_MIN;
    auto scanPoints = [&](size_t a, size_t z) {
        for (size_t i = a; i < z; ++i) {
            const short y = YAt(unsigned(i));
            nMin = std::min(nMin, y);
            nMax = std::max(nMax, y);
        }
    };
    auto scanLevel = [&](const std::vector<short>& level, size_t a, size_t z) {
        for (size_t i = a; i < z; ++i) {
            nMin = std::min(nMin, level[2 * i]);
            nMax = std::max(nMax, level[2 * i + 1]);
        }
    };
    auto up = [](size_t v) { return (v + kSummaryFanOut - 1) / kSummaryFanOut * kSummaryFanOut; };
    auto down = [](size_t v) { return v / kSummaryFanOut * kSummaryFanOut; };

    size_t lo = uBegin, hi = uEnd;
    if (m_vecSummary.empty() || up(lo) >= down(hi)) {
        scanPoints(lo, hi);
        return;
    }
    scanPoints(lo, up(lo));
    scanPoints(down(hi), hi);
    lo = up(lo) / kSummaryFanOut;
    hi = down(hi) / kSummaryFanOut;
    for (size_t k = 0;; ++k) {
        const std::vector<short>& level = m_vecSummary[k];
        // The top level, or a range too short for whole blocks above, is scanned entry by entry.
        if (k + 1 >= m_vecSummary.size() || up(lo) >= down(hi)) {
            scanLevel(level, lo, hi);
            return;
        }
        scanLevel(level, lo, up(lo));
        scanLevel(level, down(hi), hi);
        lo = up(lo) / kSummaryFanOut;
        hi = down(hi) / kSummaryFanOut;
    }
}

bool CChartLineSerie::MakeScale(SColumnScale& scale) const {
    const CChartAxis* pH = m_pHorizontalAxis;
    const CChartAxis* pV = m_pVerticalAxis;
    // With no mapping, DrawAll draws nothing.
    if (!pH || !pV)
        return false;
    // A mapping needs a non-empty range on both axes.
    if (!(pH->m_dMax > pH->m_dMin) || !(pV->m_dMax > pV->m_dMin))
        return false;
    // Pixels per value unit on each axis.
    scale.dXScale = pH->GetAxisLength() / (pH->m_dMax - pH->m_dMin);
    scale.dYScale = pV->GetAxisLength() / (pV->m_dMax - pV->m_dMin);
    scale.nHStart = pH->m_nStartPos;
    scale.nVStart = pV->m_nStartPos;
    scale.dVMin = pV->m_dMin;
    // The columns depend only on the scale; the pan position is a constant offset.
    scale.nXShift = pH->ValueToScreenStandard(0.0) - pH->ValueToScreenStandard(pH->m_dMin);
    scale.bTwoChannels = m_nChannelCount == 2;
    scale.nYShift = 0;
    if (scale.bTwoChannels) {
        const long nHeight =
            pV->ValueToScreenStandard(pV->m_dMin) - pV->ValueToScreenStandard(pV->m_dMax);
        // Each channel's series is moved by a quarter of the plot height times its channel offset.
        scale.nYShift = (nHeight / 4) * m_nChannelOffset;
    }
    return true;
}

void CChartLineSerie::AppendColumn(const SColumnScale& scale, int nColumn, short nMin, short nMax) {
    // The screen x of a column is the axis start plus the column plus the pan shift.
    const int x = int(scale.nHStart + nColumn + scale.nXShift);
    m_vecDrawBuffer.emplace_back(x, scale.ScreenY(nMin)); // lowest on screen
    m_vecDrawBuffer.emplace_back(x, scale.ScreenY(nMax)); // highest on screen
}

void CChartLineSerie::FillColumns(const SColumnScale& scale, long long nFirstColumn,
                                  long long nLastColumn) {
    const unsigned n = Count();
    // For the usual layout (a fixed number of points per X step) the X of a point is
    // computed, so the searches below never touch the large point array.
    const int nFirstX = n ? XAt(0) : 0;
    const unsigned uPerX = m_uPointsPerX;
    auto column = [&](unsigned i) {
        // For a regular layout the X is computed from the index; otherwise it is read from the
        // point.
        return scale.Column(uPerX ? nFirstX + int(i / uPerX) : XAt(i));
    };
    // First point whose column is at or after the first visible column.
    unsigned lo = 0, hi = n;
    // Lower bound on the column, which is valid because the column never decreases as the index
    // grows when X is monotonic.
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (column(mid) < nFirstColumn)
            lo = mid + 1;
        else
            hi = mid;
    }
    unsigned i = lo;
    while (i < n) {
        const long long c = column(i);
        if (c > nLastColumn)
            break;
        // End of the column's run: gallop, then bisect.
        unsigned uStep = 1, uLow = i;
        unsigned uHigh = i + 1;
        while (uHigh < n && column(uHigh) == c) {
            uLow = uHigh;
            uStep = uStep * 2;
            // uHigh is capped at n and never computed past it, so the unsigned sum cannot wrap.
            uHigh = (n - uHigh > uStep) ? uHigh + uStep : n;
        }
        // column(uLow) == c; column(uHigh) > c or uHigh == n.
        while (uHigh - uLow > 1) {
            const unsigned mid = uLow + (uHigh - uLow) / 2;
            if (column(mid) == c)
                uLow = mid;
            else
                uHigh = mid;
        }
        // The cache must already span [nFirstColumn, nLastColumn]. UpdateColumnCache sizes it
        // before it calls FillColumns.
        const size_t k = size_t(c - m_nCacheFirst);
        MinMaxOfRange(i, uHigh, m_vecCacheMinMax[2 * k], m_vecCacheMinMax[2 * k + 1]);
        // Columns with no points stay unmarked and DrawAll skips them.
        m_vecCacheHas[k] = 1;
        i = uHigh;
    }
}

void CChartLineSerie::UpdateColumnCache(const SColumnScale& scale, long long nFirstColumn,
                                        long long nLastColumn, bool bRebuild) {
    // The columns' content depends only on the horizontal scale: pans, pages and the
    // play line's scrolling reuse what was computed and add the columns that came
    // into view.
    const size_t nCount = size_t(nLastColumn - nFirstColumn + 1);
    // Cached columns are reused only when the scale is unchanged and no rebuild is forced.
    const bool bSameScale = m_bCacheValid && !bRebuild && m_dCacheXScale == scale.dXScale;
    const long long nOldFirst = m_nCacheFirst;
    // An empty cache gives nOldLast = nOldFirst - 1, so it overlaps nothing.
    const long long nOldLast = m_nCacheFirst + (long long)m_vecCacheHas.size() - 1;
    if (bSameScale && nOldFirst == nFirstColumn && nOldLast == nLastColumn)
        return;
    std::vector<short> vecOldMinMax;
    std::vector<unsigned char> vecOldHas;
    vecOldMinMax.swap(m_vecCacheMinMax);
    vecOldHas.swap(m_vecCacheHas);
    m_vecCacheMinMax.assign(2 * nCount, 0);
    m_vecCacheHas.assign(nCount, 0);
    m_nCacheFirst = nFirstColumn;
    m_dCacheXScale = scale.dXScale;
    m_bCacheValid = true;

    const long long nKeepFirst = std::max(nFirstColumn, nOldFirst);
    const long long nKeepLast = std::min(nLastColumn, nOldLast);
    // A new scale, or no overlap with the old window, computes every column fresh.
    if (!bSameScale || nKeepFirst > nKeepLast) {
        FillColumns(scale, nFirstColumn, nLastColumn);
        return;
    }
    // Columns both windows share are copied, whether or not they hold points.
    for (long long c = nKeepFirst; c <= nKeepLast; ++c) {
        const size_t kOld = size_t(c - nOldFirst), k = size_t(c - nFirstColumn);
        m_vecCacheHas[k] = vecOldHas[kOld];
        m_vecCacheMinMax[2 * k] = vecOldMinMax[2 * kOld];
        m_vecCacheMinMax[2 * k + 1] = vecOldMinMax[2 * kOld + 1];
    }
    if (nFirstColumn < nKeepFirst)
        FillColumns(scale, nFirstColumn, nKeepFirst - 1);
    if (nKeepLast < nLastColumn)
        FillColumns(scale, nKeepLast + 1, nLastColumn);
}

// Only consecutive points merge, so a column reached again later adds another stroke.
void CChartLineSerie::CollectAny(const SColumnScale& scale, long long nFirstColumn,
                                 long long nLastColumn) {
    // Points in any order: consecutive points of one column make one column.
    const unsigned n = Count();
    // LLONG_MIN is never a real column, because Column clamps to ±4.0e15.
    long long nPrevious = LLONG_MIN;
    short nMin = 0, nMax = 0;
    auto flush = [&]() {
        if (nPrevious != LLONG_MIN && nPrevious >= nFirstColumn && nPrevious <= nLastColumn)
            AppendColumn(scale, int(nPrevious), nMin, nMax);
    };
    for (unsigned i = 0; i < n; ++i) {
        const long long c = scale.Column(XAt(i));
        const short y = YAt(i);
        if (c != nPrevious) {
            flush();
            nPrevious = c;
            nMin = nMax = y;
        } else {
            nMin = std::min(nMin, y);
            nMax = std::max(nMax, y);
        }
    }
    flush();
}

void CChartLineSerie::DrawAll(QPainter* pPainter) {
    m_vecDrawBuffer.clear();
    if (!m_bVisible)
        return;
    unsigned uFirst = 0, uLast = 0;
    if (!GetVisiblePoints(uFirst, uLast))
        return;
    const unsigned n = Count();
    // One extra point on each side lets the curve reach the plot's edges.
    if (uFirst > 0)
        --uFirst;
    if (uLast < n - 1)
        ++uLast;
    if (uFirst == uLast)
        return;

    // One zoom change is seen once by each channel's series, which rebuilds its
    // column cache for it.
    bool bZoomChanged = false;
    // Each series that draws takes one of the axis's pending zoom changes and rebuilds its cache
    // for it.
    if (m_pHorizontalAxis && m_pHorizontalAxis->m_nZoomChangeCount > 0) {
        --m_pHorizontalAxis->m_nZoomChangeCount;
        bZoomChanged = true;
    }

    SColumnScale scale;
    if (!MakeScale(scale))
        return;
    const long nLeft = m_pHorizontalAxis->ValueToScreenStandard(m_pHorizontalAxis->m_dMin);
    const long nRight = m_pHorizontalAxis->ValueToScreenStandard(m_pHorizontalAxis->m_dMax);
    // Columns strictly inside the plot's edges, so the curve never covers the axes.
    const long long nFirstColumn = (long long)nLeft + 1 - scale.nHStart - scale.nXShift;
    const long long nLastColumn = (long long)nRight - 1 - scale.nHStart - scale.nXShift;
    if (nLastColumn < nFirstColumn)
        return;
    // The reservation is capped at 2^20 columns, two points each.
    m_vecDrawBuffer.reserve(size_t(std::min<long long>(nLastColumn - nFirstColumn + 1, 1 << 20)) *
                            2);
    if (m_bMonotonicX) {
        UpdateColumnCache(scale, nFirstColumn, nLastColumn, bZoomChanged);
        for (long long c = nFirstColumn; c <= nLastColumn; ++c) {
            const size_t k = size_t(c - m_nCacheFirst);
            if (m_vecCacheHas[k])
                AppendColumn(scale, int(c), m_vecCacheMinMax[2 * k], m_vecCacheMinMax[2 * k + 1]);
        }
    } else {
        CollectAny(scale, nFirstColumn, nLastColumn);
    }
    if (m_vecDrawBuffer.size() < 2)
        return;

    const QPen penOld = pPainter->pen();
    pPainter->setBackgroundMode(Qt::TransparentMode);
    pPainter->setPen(QPen(QColor::fromRgba(m_rgbColor), m_nLineWidth, Qt::PenStyle(m_nPenStyle)));
    // Lines wider than one pixel always go through QPainter.
    if (m_nLineWidth > 1 || !DrawPolylineDirect(pPainter, m_vecDrawBuffer, m_rgbColor))
        pPainter->drawPolyline(m_vecDrawBuffer.data(), int(m_vecDrawBuffer.size()));
    pPainter->setPen(penOld);
}

void CChartLineSerie::Draw(QPainter* pPainter) {
    // No incremental drawing for the waveform: the whole visible part is drawn.
    DrawAll(pPainter);
    // Records the full count as drawn, since the whole visible part is redrawn each time.
    m_uLastDrawn = Count();
}

void CChartLineSerie::SetPeaks(const short* pY, unsigned uCount, int nChannels) {
    // The copied points go: the series shows the caller's array.
    m_arrPoints.Release();
    // A zero count means no peaks, so the series falls back to the now empty point store.
    m_pPeaks = uCount ? pY : nullptr;
    m_uPeakCount = m_pPeaks ? uCount : 0;
    m_nChannelCount = m_pPeaks ? nChannels : 0;
    m_bMonotonicX = true;
    // A peak array has two values per X step, which makes X computable and monotonic.
    m_uPointsPerX = 2;
    PeaksChanged();
}

// Rescans the peak array for its extremes, rebuilds the summary from it, drops the column cache
// and refreshes the auto axes. SetPeaks calls it after taking a new array.
void CChartLineSerie::PeaksChanged() {
    m_nPeakYMin = m_nPeakYMax = 0;
    if (m_pPeaks) {
        short lo = SHRT_MAX, hi = SHRT_MIN;
        for (unsigned i = 0; i < m_uPeakCount; ++i) {
            lo = std::min(lo, m_pPeaks[i]);
            hi = std::max(hi, m_pPeaks[i]);
        }
        m_nPeakYMin = lo;
        m_nPeakYMax = hi;
    }
    BuildSummary();
    m_bCacheValid = false;
    RefreshAutoAxes();
}

unsigned CChartLineSerie::GetPointsCount() const {
    return Count();
}

QPoint CChartLineSerie::GetPointScreenCoord(unsigned uPointIndex) {
    if (!m_pPeaks)
        return CChartXYSerie::GetPointScreenCoord(uPointIndex);
    // An index out of range or a missing axis gives a default QPoint.
    if (uPointIndex >= m_uPeakCount || !m_pHorizontalAxis || !m_pVerticalAxis)
        return QPoint();
    return QPoint(int(m_pHorizontalAxis->ValueToScreen(XAt(uPointIndex))),
                  int(m_pVerticalAxis->ValueToScreen(YAt(uPointIndex))));
}

bool CChartLineSerie::GetSerieYMinMax(double& dMin, double& dMax) const {
    if (!m_pPeaks)
        return CChartXYSerie::GetSerieYMinMax(dMin, dMax);
    // Extremes from the last PeaksChanged scan, not from a new pass.
    dMin = m_nPeakYMin;
    dMax = m_nPeakYMax;
    return true;
}

bool CChartLineSerie::GetSerieXMinMax(double& dMin, double& dMax) const {
    if (!m_pPeaks)
        return CChartXYSerie::GetSerieXMinMax(dMin, dMax);
    // The minimum is taken as 0; the maximum is the X of the last peak, and at least one peak
    // exists whenever m_pPeaks is set.
    dMin = 0.0;
    dMax = XAt(m_uPeakCount - 1);
    return true;
}

bool CChartLineSerie::GetSerieXScreenMinMax(double& dMin, double& dMax) const {
    if (!m_pPeaks)
        return CChartXYSerie::GetSerieXScreenMinMax(dMin, dMax);
    unsigned uFirst = 0, uLast = 0;
    if (!GetVisiblePoints(uFirst, uLast))
        return false;
    dMin = XAt(uFirst);
    dMax = XAt(uLast);
    return true;
}

bool CChartLineSerie::GetSerieYScreenMinMax(double& dMin, double& dMax) const {
    if (!m_pPeaks)
        return CChartXYSerie::GetSerieYScreenMinMax(dMin, dMax);
    unsigned uFirst = 0, uLast = 0;
    if (!GetVisiblePoints(uFirst, uLast))
        return false;
    short lo = 0, hi = 0;
    // uLast is inclusive, while MinMaxOfRange takes a half-open range.
    MinMaxOfRange(uFirst, uLast + 1, lo, hi);
    dMin = lo;
    dMax = hi;
    return true;
}

bool CChartLineSerie::GetVisiblePoints(unsigned& uFirst, unsigned& uLast) const {
    if (!m_pPeaks)
        return CChartXYSerie::GetVisiblePoints(uFirst, uLast);
    double dMin = 0.0, dMax = 0.0;
    if (m_pHorizontalAxis)
        m_pHorizontalAxis->GetMinMax(dMin, dMax);
    // The point store's search, over the computed X of the peaks.
    auto search = [this](unsigned uLow, unsigned uHigh, double dValue) {
        return SearchSortedKeys(uLow, uHigh, dValue, [this](unsigned u) { return XAt(u); });
    };
    // m_uPeakCount is at least 1 here, so m_uPeakCount - 1 cannot wrap.
    uFirst = search(0, m_uPeakCount - 1, dMin);
    uLast = search(uFirst, m_uPeakCount - 1, dMax);
    return true;
}

// uIndex is an index into the last drawing's buffer, not a point index. The hit area is a 7 by 7
// pixel square around each drawn point.
bool CChartLineSerie::IsPointOnSerie(const QPoint& screenPoint, unsigned& uIndex) const {
    // Within 3 pixels of a drawn point of the last drawing.
    for (size_t i = 0; i < m_vecDrawBuffer.size(); ++i) {
        const QPoint d = m_vecDrawBuffer[i] - screenPoint;
        if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3) {
            uIndex = unsigned(i);
            return true;
        }
    }
    return false;
}

void CChartLineSerie::DrawLegend(QPainter* pPainter, const QRect& rcBitmap) const {
    const QPen penOld = pPainter->pen();
    pPainter->setPen(QPen(QColor::fromRgba(m_rgbColor), m_nLineWidth, Qt::PenStyle(m_nPenStyle)));
    const int y = rcBitmap.center().y();
    // A short stroke across the legend cell's vertical centre, two pixels in from each side.
    pPainter->drawLine(rcBitmap.left() + 2, y, rcBitmap.right() - 2, y);
    pPainter->setPen(penOld);
}
