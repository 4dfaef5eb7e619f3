#pragma once
// Waveform series of the view: one per audio channel. A series stores its points
// (X = time in milliseconds, Y = one 16-bit peak value; two points per millisecond
// for a song) and draws them through the view's time and amplitude axes as one
// polyline that runs, pixel column by pixel column, from the column's lowest to its
// highest point.
//
// Redraws cost the plot width, not the song length: a min/max summary of the points
// (blocks of 16, 256, 4096, ... points) answers each visible column with a few
// look-ups, whatever the zoom, and a per-column min/max cache keeps the visible
// columns while only the pan position changes (paging, scrolling with the play line),
// so a steady redraw reads none of the points. The polyline is built in a buffer that
// grows with the plot, so any plot width draws the whole visible song.
//
// GUI thread only. The view owns its series; a series owns its points, summary,
// buffers and labels, and unregisters itself from its axes when deleted.

#include <QPoint>
#include <QRect>
#include <QRgb>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class CChartAxis;
class CChartCtrl;
class QPainter;

// One stored point. (No caller data: nothing in the program attaches any, and a
// pointer per point would double the memory of an hour-long song.)
struct SChartXYPoint {
    int X = 0;   // milliseconds for the waveform
    short Y = 0; // one 16-bit peak value
};

enum PointsOrdering { PointsUnordered = 0, PointsOrderedByX = 1, PointsOrderedByY = 2 };

// The point store: a buffer that grows to exactly the largest count given and never
// shrinks.
template <class PointType> class CChartPointsArray {
public:
    explicit CChartPointsArray(unsigned uCapacity);

    void SetPoints(const PointType* pPoints, unsigned uCount);
    void SetOrdering(PointsOrdering nOrdering);
    PointsOrdering GetOrdering() const { return m_nOrdering; }
    void ReorderPoints();
    void RefreshMinMax();
    bool GetVisiblePoints(double dMin, double dMax, unsigned& uFirst, unsigned& uLast) const;
    unsigned BinarySearch(unsigned uLow, unsigned uHigh, double dValue) const;
    unsigned GetCount() const { return m_uCount; }
    unsigned GetCapacity() const { return static_cast<unsigned>(m_vecPoints.size()); }
    // No bounds check.
    PointType& operator[](unsigned i) { return m_vecPoints[i]; }
    const PointType& operator[](unsigned i) const { return m_vecPoints[i]; }
    // Writable buffer of uCount points (grown when needed); the caller fills it and
    // then calls Commit.
    PointType* Prepare(unsigned uCount);
    void Commit(unsigned uCount);
    // Empties the store and gives its memory back.
    void Release();

    static int ComparePointsOnX(const void* pA, const void* pB);
    static int ComparePointsOnY(const void* pA, const void* pB);

    double m_dXMin = 0.0, m_dXMax = 0.0;
    double m_dYMin = 0.0, m_dYMax = 0.0;

private:
    double Key(unsigned i) const;

    std::vector<PointType> m_vecPoints; // zero-filled when grown
    unsigned m_uCount = 0;
    PointsOrdering m_nOrdering = PointsOrderedByX;
};

// A label attached to one point; nothing in the program adds one.
template <class PointType> class CChartLabel {
public:
    virtual ~CChartLabel() = default;
    virtual void Draw(QPainter* pPainter, unsigned uPointIndex) = 0;
};

class CChartSerie {
public:
    explicit CChartSerie(CChartCtrl* pParent);
    virtual unsigned GetPointsCount() const = 0;
    virtual QPoint GetPointScreenCoord(unsigned uPointIndex) = 0;
    virtual bool GetSerieYMinMax(double& dMin, double& dMax) const = 0;
    virtual bool GetSerieXMinMax(double& dMin, double& dMax) const = 0;
    virtual bool GetSerieXScreenMinMax(double& dMin, double& dMax) const = 0;
    virtual bool GetSerieYScreenMinMax(double& dMin, double& dMax) const = 0;
    virtual ~CChartSerie();
    virtual bool IsPointOnSerie(const QPoint& screenPoint, unsigned& uIndex) const = 0;
    virtual bool GetVisiblePoints(unsigned& uFirst, unsigned& uLast) const = 0;
    virtual void DrawLegend(QPainter* pPainter, const QRect& rcBitmap) const = 0;
    virtual void Draw(QPainter* pPainter) = 0;
    virtual void DrawAll(QPainter* pPainter) = 0;
    virtual void DrawLabels(QPainter* pPainter) = 0;

    unsigned GetSerieId() const { return m_uId; }
    // Stores the colour and asks the view to redraw.
    void SetColor(QRgb rgbColor);
    QRgb GetColor() const { return m_rgbColor; }
    void SetVisible(bool bVisible);
    bool IsVisible() const { return m_bVisible; }
    void SetPlottingRect(const QRect& rc) { m_rcPlotting = rc; }
    void SetVerticalAxis(CChartAxis* pAxis) { m_pVerticalAxis = pAxis; }
    void SetHorizontalAxis(CChartAxis* pAxis) { m_pHorizontalAxis = pAxis; }
    CChartAxis* GetVerticalAxis() const { return m_pVerticalAxis; }
    CChartAxis* GetHorizontalAxis() const { return m_pHorizontalAxis; }
    // Refresh of the axes' automatic ranges, framed as one redraw of the view.
    void RefreshAutoAxes();

    CChartSerie(const CChartSerie&) = delete;
    CChartSerie& operator=(const CChartSerie&) = delete;

protected:
    static unsigned m_uNextFreeId;

    unsigned m_uId;
    CChartCtrl* m_pCtrl;
    CChartAxis* m_pVerticalAxis = nullptr;
    CChartAxis* m_pHorizontalAxis = nullptr;
    std::string m_strName;
    bool m_bVisible = true;
    bool m_bShadow = false;
    QRgb m_rgbColor = 0xff000000;
    QRect m_rcPlotting;
};

template <class PointType> class CChartSerieBase : public CChartSerie {
public:
    explicit CChartSerieBase(CChartCtrl* pParent);
    ~CChartSerieBase() override;

    unsigned GetPointsCount() const override { return m_arrPoints.GetCount(); }
    QPoint GetPointScreenCoord(unsigned uPointIndex) override;
    bool GetSerieYMinMax(double& dMin, double& dMax) const override;
    bool GetSerieXMinMax(double& dMin, double& dMax) const override;
    bool GetSerieXScreenMinMax(double& dMin, double& dMax) const override;
    bool GetSerieYScreenMinMax(double& dMin, double& dMax) const override;
    bool GetVisiblePoints(unsigned& uFirst, unsigned& uLast) const override;
    void DrawLabels(QPainter* pPainter) override;
    virtual void SetSeriesOrdering(PointsOrdering nOrdering);

    const PointType& GetPoint(unsigned uIndex) const { return m_arrPoints[uIndex]; }

protected:
    // Stores the points, then refreshes the axes (one redraw of the view).
    void SetPoints(const PointType* pPoints, unsigned uCount);

    CChartPointsArray<PointType> m_arrPoints;
    unsigned m_uLastDrawn = 0;
    std::map<unsigned, CChartLabel<PointType>*> m_mapLabels;
};

class CChartXYSerie : public CChartSerieBase<SChartXYPoint> {
public:
    explicit CChartXYSerie(CChartCtrl* pParent);

protected:
    // Builds the points from separate X and Y arrays (either may be null only when
    // uCount is 0).
    void SetPointsPrivate(const int* pX, const short* pY, unsigned uCount);
};

class CChartLineSerie : public CChartXYSerie {
public:
    // nChannelOffset: -1 first channel (upper half of a two-channel display),
    // +1 second channel (lower half).
    CChartLineSerie(CChartCtrl* pParent, int nChannelOffset);
    ~CChartLineSerie() override;

    // Replaces all points by (x[i], y[i]) and stores the song's channel count
    // (2 = stacked display, anything else = one channel over the whole height).
    // (null, null, 0, 0) empties the series.
    void SetPoints(const int* pX, const short* pY, unsigned uCount, int nChannels);
    // Shows a peak array in place, without copying it: point i is (i / 2, pY[i]) (two
    // values per millisecond). The array stays the caller's and must outlive its use
    // here: call SetPeaks(nullptr, 0, 0) or SetPoints before freeing it. After a change
    // of values (not of count) in [uFirst, uEnd), PeaksChanged refreshes what was
    // derived from them.
    void SetPeaks(const short* pY, unsigned uCount, int nChannels);
    void PeaksChanged();
    const short* GetPeaks() const { return m_pPeaks; }

    unsigned GetPointsCount() const override;
    QPoint GetPointScreenCoord(unsigned uPointIndex) override;
    bool GetSerieYMinMax(double& dMin, double& dMax) const override;
    bool GetSerieXMinMax(double& dMin, double& dMax) const override;
    bool GetSerieXScreenMinMax(double& dMin, double& dMax) const override;
    bool GetSerieYScreenMinMax(double& dMin, double& dMax) const override;
    bool GetVisiblePoints(unsigned& uFirst, unsigned& uLast) const override;
    int GetChannelCount() const { return m_nChannelCount; }
    int GetChannelOffset() const { return m_nChannelOffset; }

    bool IsPointOnSerie(const QPoint& screenPoint, unsigned& uIndex) const override;
    void DrawLegend(QPainter* pPainter, const QRect& rcBitmap) const override;
    void Draw(QPainter* pPainter) override;
    void DrawAll(QPainter* pPainter) override;

    // The polyline of the last DrawAll, in image pixels (for checks).
    const std::vector<QPoint>& GetLastPolyline() const { return m_vecDrawBuffer; }

private:
    struct SColumnScale;
    // Point access for both stores: the copied points or the peak array in place.
    unsigned Count() const { return m_pPeaks ? m_uPeakCount : m_arrPoints.GetCount(); }
    int XAt(unsigned i) const { return m_pPeaks ? int(i / 2) : m_arrPoints[i].X; }
    short YAt(unsigned i) const { return m_pPeaks ? m_pPeaks[i] : m_arrPoints[i].Y; }
    bool MakeScale(SColumnScale& scale) const;
    void BuildSummary();
    void MinMaxOfRange(unsigned uBegin, unsigned uEnd, short& nMin, short& nMax) const;
    void AppendColumn(const SColumnScale& scale, int nColumn, short nMin, short nMax);
    void FillColumns(const SColumnScale& scale, long long nFirstColumn, long long nLastColumn);
    void UpdateColumnCache(const SColumnScale& scale, long long nFirstColumn, long long nLastColumn,
                           bool bRebuild);
    void CollectAny(const SColumnScale& scale, long long nFirstColumn, long long nLastColumn);

    // The peak array shown in place (not owned), or null when the points are copied.
    const short* m_pPeaks = nullptr;
    unsigned m_uPeakCount = 0;
    short m_nPeakYMin = 0, m_nPeakYMax = 0;

    int m_nLineWidth = 1;
    int m_nPenStyle = 1; // solid
    bool m_bSmooth = false;
    int m_nChannelOffset;
    int m_nChannelCount = 0;
    // True while the X values never decrease (as for peak arrays): columns are then
    // contiguous runs of points and the min/max summary applies.
    bool m_bMonotonicX = true;
    // Points per X step when X[i] = X[0] + i / k throughout (k = 2 for peak arrays),
    // else 0.
    unsigned m_uPointsPerX = 0;
    // Min/max of Y per block: level k holds blocks of 16^(k+1) points, as
    // (min, max) pairs.
    std::vector<std::vector<short>> m_vecSummary;
    // Per-column (min, max) of Y for the visible columns at the scale it was made
    // for; kept across redraws while only the pan position changes.
    bool m_bCacheValid = false;
    double m_dCacheXScale = 0.0;
    long long m_nCacheFirst = 0; // column index of entry 0
    std::vector<short> m_vecCacheMinMax;
    std::vector<unsigned char> m_vecCacheHas; // the column holds points
    std::vector<QPoint> m_vecDrawBuffer;
};

extern const QRgb pSeriesColorTable[10];
