#pragma once
// The waveform view: draws the open song (one peak curve per channel over a time
// axis), the highlighted section, markers, loops, the play line and a loop's details
// box into an off-screen image (raster engine: the loop tint is an inverting raster
// operation), answers hit tests, and forwards its mouse input to its receiver as the
// events 3000..3004, sent synchronously.
//
// Units: the models, the zoom and the highlight use seconds; the time axis and the
// play position use milliseconds; pixels are the view's own coordinates.
// GUI thread only. The view owns its axes and series and holds the marker and loop
// models by value; it does not own its receiver or the bitmap-properties object.
// Redraws are framed by EnableRefresh(false) ... EnableRefresh(true): a counter, 1
// after construction; a redraw asked for below 1 is made once when it returns to 1.

#include "waveview/wavedisplayloops.h"
#include "waveview/wavedisplaymarkers.h"
#include "waveview/wavedisplaypainters.h"

#include <QBitmap>
#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class CChartAxis;
class CChartLineSerie;
class CChartSerie;
class CChartStandardAxis;

enum EAxisPos { LeftAxis = 0, BottomAxis = 1, RightAxis = 2, TopAxis = 3 };

enum WaveDisplayMode { CCC_WAVEDISPLAY_SCROLL = 0, CCC_WAVEDISPLAY_PAGE = 1 };

// Where the play line lands when the window pages (page mode only).
enum {
    CCC_PLAYPOS_REFRESH = 0,
    CCC_PLAYPOS_LEFT = 1,
    CCC_PLAYPOS_NEARLEFT = 2,
    CCC_PLAYPOS_CENTER = 3,
    CCC_PLAYPOS_NEARRIGHT = 4,
    CCC_PLAYPOS_RIGHT = 5,
};

enum {
    CCC_CHARTREGIONV_NONE = 0,
    CCC_CHARTREGIONV_MARKER = 1,       // strip above the plot (flags)
    CCC_CHARTREGIONV_WAVEDISPLAY = 2,  // the plot
    CCC_CHARTREGIONV_TIMEPOSITION = 3, // at or below the plot's bottom (time labels)
};

enum {
    CCC_CHARTREGIONH_LEFT = 1,
    CCC_CHARTREGIONH_MIDDLE = 2,
    CCC_CHARTREGIONH_RIGHT = 3,
};

enum { CCC_NEAREST_MARKER = 0, CCC_NEAREST_LOOP = 1, CCC_NEAREST_HIGHLIGHT = 2 };

struct SChartClickRegion {
    int nV = CCC_CHARTREGIONV_NONE;
    int nH = 0;
};

struct SChartNearestObject {
    int nType = CCC_NEAREST_MARKER;
    int nIndex = -1;  // marker index or loop slot (pending slot included); -1 highlight
    int nSubItem = 0; // 0 start edge (or marker), 1 end edge
};

// Kept for the owner's bitmap set; nothing reads its fields.
class CPropertiesBitmap : public QBitmap {
public:
    CPropertiesBitmap() = default;
    virtual ~CPropertiesBitmap();
    int m_nProperty1 = 0;
    int m_nProperty2 = 0;
};

class CChartCtrl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPoint chartTopLeft READ chartTopLeft)

public:
    CChartCtrl(QWidget* pParent, CPropertiesBitmap* pBitmap);
    ~CChartCtrl() override;

    // Makes pReceiver the object that gets the forwarded mouse events and whose bool
    // property "capturing" silences presses and moves. Hides QWidget::setParent and
    // leaves the widget's Qt parent unchanged (use QWidget::setParent to place it).
    void setParent(QWidget* pReceiver);
    QWidget* GetReceiver() const { return m_pReceiver; }
    QPoint chartTopLeft() const { return m_ptChartTopLeft; }

    // --- frame ---
    void RefreshCtrl(bool bKeepAxisEnd);
    void EnableRefresh(bool bEnable);
    int GetRefreshEnableCount() const { return m_nRefreshEnable; }
    void AttachCustomAxis(CChartAxis* pAxis, EAxisPos pos);
    CChartStandardAxis* CreateStandardAxis(EAxisPos pos);
    CChartAxis* GetAxis(EAxisPos pos) const;
    void AttachCustomSerie(CChartSerie* pSerie, bool bSecondaryHorizAxis, bool bSecondaryVertAxis);
    CChartLineSerie* CreateLineSerie(int nChannelOffset, bool bSecondaryHorizAxis,
                                     bool bSecondaryVertAxis);
    CChartSerie* GetSerie(unsigned uId) const;
    void RefreshScreenAutoAxes();
    // Plot rectangle of the last drawing (the whole image without a bottom axis).
    QRect GetPlottingRect() const { return m_rcPlot; }
    // The image every drawing goes into.
    const QImage& GetOffscreenImage() const { return m_imgOffscreen; }
    // Number of completed drawings (for checks of the redraw framing).
    int GetDrawCount() const { return m_nDrawCount; }

    // --- markers (seconds) ---
    void SetMarkerAxis(CChartAxis* pAxis);
    bool AddMarker(const QString& csLabel, double dSeconds);
    // Loading path of saved markers (see CWaveDisplayMarkers::LoadMarker); redraws.
    bool LoadMarker(const QString& csLabel, double dSeconds);
    int GetMarkerCount() const;
    double GetMarkerPosition(int nIndex) const;
    bool SetMarkerPosition(int nIndex, double dSeconds);
    // No redraw: the caller asks for it.
    void DeleteMarker(int nIndex);
    CWaveDisplayMarker* GetMarkerPointer(int nIndex);
    void ClearMarkers(bool bRefresh);
    const CWaveDisplayMarkers& GetMarkerModel() const { return m_cWaveDisplayMarkers; }

    // --- loops (seconds) and master values ---
    void SetLoopAxis(CChartAxis* pAxis);
    void SetAudioDuration(double dSeconds);
    double GetAudioDuration() const { return m_dAudioDuration; }
    // True when the call completed a loop; false when refused or still pending.
    bool AddStartLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo, int nVR,
                      const QString& csEQ, int nRepeatCount, int nDelay, int* pnLoop);
    bool AddEndLoop(const QString& csLabel, double dSeconds, int nPitch, int nTempo, int nVR,
                    const QString& csEQ, int nRepeatCount, int nDelay, int* pnLoop);
    // Loading path of saved loops (see CWaveDisplayLoops::LoadLoop); redraws. Returns
    // the loop's index or -1.
    int LoadLoop(const QString& csLabel, double dStart, double dEnd, int nPitch, int nTempo,
                 int nVR, const QString& csEQ, int nRepeatCount, int nDelay);
    bool SetLoopPosition(const CWaveDisplayLoop* pLoop, int nEdge, double dSeconds);
    bool SetLoopPosition(int nIndex, int nEdge, double dSeconds);
    // Both edges or neither (see CWaveDisplayLoops::SetLoopEdges); redraws when moved.
    bool SetLoopEdges(int nIndex, double dStart, double dEnd);
    void DeleteLoop(int nIndex);
    void ClearLoops(bool bRefresh);
    void ClearMarkersAndLoops(bool bRefresh, bool bClearHighlight, bool bResetMaster);
    bool ResetMarkersAndLoopsDelete(double dStart, double dEnd);
    bool ResetMarkersAndLoopsInsert(double dPosition, double dLength);
    // Outside loops the outputs get the master values and the index -1.
    void GetLoopValuesByPosition(double dSeconds, int* pnPitch, int* pnTempo, int* pnVR,
                                 QString& csEQ, int* pnIndex) const;
    // For an index that is no complete loop: start = end = 0 and the master values.
    void GetLoopValuesByNumber(int nIndex, double* pdStart, double* pdEnd, int* pnPitch,
                               int* pnTempo, int* pnVR, QString& csEQ) const;
    // Into the loop at t (1 ms tolerance), else into the master values; clamped to
    // the controls' ranges.
    void UpdateLoopValuesAtPosition(double dSeconds, int nPitch, int nTempo, int nVR,
                                    const QString& csEQ);
    int GetMasterPitch() const { return m_nMasterPitch; }
    int GetMasterTempo() const { return m_nMasterTempo; }
    int GetMasterVR() const { return m_nMasterVR; }
    QString GetMasterEQ() const { return m_csMasterEQ; }
    // Ignored outside -2400..2400, 1000..40000, 0..255.
    void SetMasterPitch(int nPitch);
    void SetMasterTempo(int nTempo);
    void SetMasterVR(int nVR);
    void SetMasterEQ(const QString& csEQ);
    int GetLoopCount() const;
    CWaveDisplayLoop* GetLoopPointer(int nIndex);
    QString GetLoopLabel(int nIndex) const;
    int GetLoopNumberByPosition(double dSeconds) const;
    double GetStartPosition(int nIndex) const;
    double GetEndPosition(int nIndex) const;
    int GetDelay(int nIndex) const;
    bool IsLastLoopComplete() const;
    void IncrementLoopRepeatCount(int nIndex);
    void ResetLoopRepeatCount(int nIndex);
    bool IsLoopRepeatAtMax(int nIndex) const;
    void ResetAllLoopRepeatCounts();
    double GetNextLoopPositionAny(double dSeconds) const;
    double GetPrevLoopPositionStart(double dSeconds) const;
    double GetNextLoopPositionStart(double dSeconds) const;
    const CWaveDisplayLoops& GetLoopModel() const { return m_cWaveDisplayLoops; }

    // --- view state (zoom and highlight in seconds, play position in milliseconds) ---
    void SetZoom(double dZoomSeconds, bool bUseCentre, double dCentreSeconds);
    void RefreshZoom(bool bUseCentre, double dCentreMs);
    double GetZoom() const { return m_dZoom; }
    void UndoPanZoom();
    void ScrollLeftByPercentage(double dPercent);
    void ScrollRightByPercentage(double dPercent);
    void SetWaveDisplayMode(WaveDisplayMode nMode);
    WaveDisplayMode GetWaveDisplayMode() const { return m_nDisplayMode; }
    void SetPlayPosition(double dSeconds, int nPlacement);
    double GetPlayPosition() const { return m_dPlayPosition; } // milliseconds
    void RefreshPlayPosition(int nPlacement);
    void SetHighlightPoints(double dFirst, double dSecond);
    bool GetHighlightPositions(double* pdStart, double* pdEnd) const;
    int SetHighlightPosition(int nIndex, int nSubItem, double dSeconds);
    bool GetHighlightScreenPoints(int* pnStart, int* pnEnd) const;
    bool GetMarkerScreenPoint(int nIndex, int* pnX) const;
    bool GetLoopScreenPoints(int nIndex, int* pnStart, int* pnEnd) const;
    SChartClickRegion* GetChartClickRegion(int x, int y);
    // The flag or highlight edge within 2 pixels of the pointer, or null; sets the
    // pointer's shape. The second form takes a position in the view's coordinates.
    SChartNearestObject* GetNearestObject();
    SChartNearestObject* GetNearestObjectAt(QPoint ptClient);
    SChartNearestObject* GetNearestObjectPointer() const { return m_pNearestObject; }
    QPoint screenToClient(QPoint ptGlobal) const;
    bool IsOverrideCursorSet() const { return m_bOverrideCursorSet; }

    // Written directly by the owner.
    QPoint m_ptChartTopLeft;
    QRgb m_rgbBackground = 0xffbad2ed;

signals:
    // Markers or loops were deleted, cleared, shifted or reloaded: marker and loop
    // indices handed out before (the nearest-object record among them) may name
    // another object now. The view forgets its own nearest object first.
    void objectsRemoved();

public slots:
    void sizeCursorSlot();
    void arrowCursorSlot();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    virtual void DrawChart(bool bKeepAxisEnd, QPainter* pPainter, QRect rc);
    virtual void DrawBackground(QPainter* pPainter, QRect rc);

private:
    CChartAxis* TimeAxis() const { return m_pAxes[BottomAxis]; }
    bool IsReceiverCapturing() const;
    void SendToReceiver(QEvent::Type type, QMouseEvent* pEvent, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers);
    void PushSizeCursor();
    void ForgetObjects();
    int TimeToScreen(double dSeconds) const;

    CPropertiesBitmap* m_pPropertiesBitmap = nullptr;
    QWidget* m_pReceiver = nullptr;
    int m_nRefreshEnable = 1;
    bool m_bRefreshPending = false;
    QImage m_imgOffscreen;
    bool m_bFirstPaintDone = false;
    // The play line as last drawn on top of everything in m_imgOffscreen, with the
    // pixels it covers, so a move of the line alone redraws two columns, not the chart.
    bool m_bPlayLineSaved = false;
    int m_nPlayLineX = 0;
    QRegion m_rgnPlayLineClip;
    double m_dPlayLineMin = 0.0, m_dPlayLineMax = 0.0; // time axis range of that drawing
    std::vector<QRgb> m_vecPlayLineUnder;
    void SavePlayLineColumn(int x, int nTop, int nBottom);
    bool MovePlayLineOnly();
    QRect m_rcPlot;
    QBrush m_brushHighlight;
    QPen m_penHighlightEdge;
    std::map<unsigned, CChartSerie*> m_mapSeries;
    CChartAxis* m_pAxes[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_bPanEnabled = true;
    bool m_bPanning = false;
    QPoint m_ptPanStart;
    WaveDisplayMode m_nDisplayMode = CCC_WAVEDISPLAY_PAGE;
    double m_dAudioDuration = 0.0; // seconds
    double m_dPlayPosition = 0.0;  // milliseconds
    double m_dZoom = -1.0;         // seconds; negative = the whole song
    SChartNearestObject* m_pNearestObject = nullptr;
    SChartClickRegion m_sClickRegion;
    CWaveDisplayMarkers m_cWaveDisplayMarkers;
    CWaveDisplayMarkersPainter m_cMarkersPainter;
    CWaveDisplayLoops m_cWaveDisplayLoops;
    CWaveDisplayLoopsPainter m_cLoopsPainter;
    int m_nMasterPitch = 0;
    int m_nMasterTempo = 10000;
    int m_nMasterVR = 0;
    QString m_csMasterEQ;
    double m_dHighlightStart = -1.0; // seconds
    double m_dHighlightEnd = -1.0;
    // The application override cursor this view pushed (at most one at a time).
    bool m_bOverrideCursorSet = false;
    int m_nDrawCount = 0;
};
