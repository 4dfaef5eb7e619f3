#pragma once
// Axes of the waveform view. An axis holds its visible range, maps values to pixels
// and back, lays out its strip beside the plot and draws its line, ticks, labels and
// (through its grid) the grid lines.
//
// The time axis counts milliseconds of the song; the amplitude axis runs from -65536
// to 65536. Pixels are the view's image coordinates (x right, y down); rectangles use
// Qt's inclusive edges. GUI thread only. The view owns its axes; an axis owns its grid
// and scroll bar and does not own the series registered on it.

#include <QRect>
#include <QRgb>
#include <QSize>

#include <list>
#include <string>

class CChartCtrl;
class CChartGrid;
class CChartScrollBar;
class CChartSerie;
class QPainter;

enum EAxisAutoModes { AutoRangeOff = 0, AutoRangeAllPoints = 1, AutoRangeVisiblePoints = 2 };

class CChartAxis {
public:
    CChartAxis();
    virtual ~CChartAxis();

    virtual void SetDiscrete(bool bDiscrete);
    // Pixel to value, without rounding. An empty range or an axis of length 0 gives
    // the minimum.
    virtual double ScreenToValue(long nScreen) const;
    virtual long ValueToScreenDiscrete(double dValue) const = 0;
    // Linear mapping with floor rounding; values outside the range give pixels
    // outside the axis.
    virtual long ValueToScreenStandard(double dValue) const;
    virtual double GetFirstTickValue() const = 0;
    virtual bool GetNextTickValue(double dPrevious, double& dNext) const = 0;
    virtual long GetTickPos(double dValue) const = 0;
    virtual std::string GetTickLabel(double dValue) const = 0;
    virtual void RefreshTickIncrement() = 0;
    virtual void RefreshFirstTick() = 0;
    virtual void GetScrollbarSteps(int& nSteps, int& nCurrentStep);
    virtual void SetAxisToScrollStep(int nPreviousStep, int nCurrentStep, bool bScrollInverted);
    // Shifts the range so that the value under nFrom moves to nTo; no redraw.
    virtual void PanAxis(long nFrom, long nTo);
    // Sets the range within the zoom limit when zooming is enabled; no redraw.
    virtual void SetZoomMinMax(double dMin, double dMax);

    long GetAxisLength() const;
    // As ValueToScreenStandard, except that an empty range maps to the axis middle.
    long ValueToScreen(double dValue) const;
    bool IsLabelOnAxis(double dValue) const;

    // Sets the range and the range UndoZoom returns to, then asks the view to redraw.
    void SetMinMax(double dMin, double dMax);
    void GetMinMax(double& dMin, double& dMax) const;
    void UndoZoom();
    void RefreshZoomChangeCount();

    // Layout and drawing, called by the view's chart drawing.
    void SetAxisSize(bool bKeepAxisEnd, const QRect& rcControl, const QRect& rcPlot);
    void Recalculate();
    int ClipMargin(QRect rcControl, QRect& rcPlot, QPainter* pPainter);
    QSize GetLargestTick(QPainter* pPainter);
    void Draw(QPainter* pPainter);
    void DrawTick(QPainter* pPainter, double dValue);

    // Wiring, called by the view.
    void SetParent(CChartCtrl* pParent);
    CChartCtrl* GetParent() const { return m_pParentCtrl; }
    void SetHorizontal(bool bHorizontal);
    bool IsHorizontal() const { return m_bIsHorizontal; }
    void SetSecondary(bool bSecondary) { m_bIsSecondary = bSecondary; }
    void CreateScrollBar();
    void RefreshScrollBar();
    void UpdateScrollBarPos();
    CChartScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CChartGrid* GetGrid() const { return m_pGrid; }
    void RegisterSeries(CChartSerie* pSeries);
    void UnregisterSeries(CChartSerie* pSeries);
    bool RefreshAutoAxis();
    bool RefreshScreenAutoAxis();

    void SetWaveformDisplayChannelCount(int nCount) { m_nWaveformDisplayChannelCount = nCount; }
    int GetWaveformDisplayChannelCount() const { return m_nWaveformDisplayChannelCount; }

    // Fields are public: the view writes the range directly when it centres or pages
    // the play line, and the owner writes the zoom settings at start-up.
    int m_nStartPos = 0; // plot's left edge (horizontal) or bottom edge (vertical)
    int m_nEndPos = 0;   // plot's right edge (horizontal) or top edge (vertical)
    double m_dMax = 0.0;
    double m_dMin = 0.0;
    int m_nWaveformDisplayChannelCount = 0;
    // Series cache rebuilds still due after a zoom change (one per channel).
    int m_nZoomChangeCount = 0;
    CChartCtrl* m_pParentCtrl = nullptr;
    bool m_bIsHorizontal = true;
    bool m_bIsInverted = false;
    EAxisAutoModes m_nAutoMode = AutoRangeOff;
    bool m_bIsVisible = true;
    bool m_bIsSecondary = false;
    double m_dUnzoomMin = 0.0;
    double m_dUnzoomMax = 0.0;
    bool m_bAutoTicks = true;
    bool m_bDiscrete = false;
    QRect m_rcAxis;
    int m_nFontSize = 12; // points
    std::string m_strFontName = "Arial";
    QRgb m_rgbAxisColor = 0xff000000;
    CChartGrid* m_pGrid = nullptr;
    std::list<CChartSerie*> m_lstSeries;
    bool m_bAutoMargin = true;
    int m_nMarginSize = 0;
    bool m_bZoomEnabled = true;
    double m_dZoomLimit = 0.001; // smallest width SetZoomMinMax accepts
    CChartScrollBar* m_pScrollBar = nullptr;

    CChartAxis(const CChartAxis&) = delete;
    CChartAxis& operator=(const CChartAxis&) = delete;

protected:
    bool IsRangeEmpty() const { return m_dMax == m_dMin; }
};

class CChartStandardAxis : public CChartAxis {
public:
    CChartStandardAxis();
    ~CChartStandardAxis() override;

    long ValueToScreenDiscrete(double dValue) const override;
    double GetFirstTickValue() const override;
    bool GetNextTickValue(double dPrevious, double& dNext) const override;
    long GetTickPos(double dValue) const override;
    // Times ("59.99", "1:01.25") on a time axis (values in milliseconds), channel
    // percentages on the amplitude axis; plain ASCII.
    std::string GetTickLabel(double dValue) const override;
    void RefreshTickIncrement() override;
    void RefreshFirstTick() override;

    // Automatic or fixed step; no redraw.
    void SetTickIncrement(bool bAuto, double dIncrement);
    double GetTickIncrement() const { return m_dTickIncrement; }
    int GetDecimals() const { return m_nDecimals; }
    void SetUseDecimalTimeValues(bool bUse) { m_bUseDecimalTimeValues = bUse; }

    bool m_bUseDecimalTimeValues = false;
    double m_dFirstTickValue = 0.0;
    double m_dTickIncrement = 1.0; // 0 = a single tick
    int m_nDecimals = 0;
    // Decimals of a time label: hundredths, or more when the automatic ticks lie closer
    // than 10 ms (a song of a few milliseconds).
    int m_nTimeLabelDigits = 2;
};
