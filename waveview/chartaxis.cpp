/*
 * Implements the axis. The base class keeps the visible range and the range UndoZoom returns to,
 * converts values to pixels and back along the edge set by SetAxisSize, and shifts or narrows the
 * range for panning, zooming and scroll-bar steps. Each drawing of the view calls SetAxisSize,
 * Recalculate and ClipMargin, then SetAxisSize and Recalculate again and Draw. Recalculate must
 * come before the other two because they walk the ticks from the first tick value by the step it
 * sets. Draw refills the grid's tick list, so the grid lines follow only the latest drawing. The
 * standard axis picks a round step from the pixel length and formats labels as times, channel
 * percentages or plain numbers.
 */
#include "waveview/chartaxis.h"

#include "waveview/chartctrl.h"
#include "waveview/chartgrid.h"
#include "waveview/chartscrollbar.h"

#include <QFont>
#include <QPainter>
#include <QTextOption>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
// Pixels far outside any view; keeps conversions of huge or broken values defined.
constexpr double kPixelLimit = 1.0e9;

// NaN becomes 0. The clamp to a billion pixels keeps the cast to long defined for infinite or huge
// offsets.
long ToPixelOffset(double x) {
    if (std::isnan(x))
        return 0;
    x = std::clamp(x, -kPixelLimit, kPixelLimit);
    return static_cast<long>(std::floor(x) + 0.5);
}

// Measuring and drawing both use this font, so the measured label sizes match what is drawn; it is
// always upright.
QFont LabelFont(const std::string& strName, int nSize) {
    QFont font(QString::fromStdString(strName), nSize);
    font.setItalic(false);
    return font;
}

// Pixels between neighbouring time labels at the least.
constexpr int kLabelGap = 16;

// Safety net against a tick step too small to advance the value.
constexpr int kMaxTicks = 10000;
} // namespace

// The grid exists from construction; the scroll bar comes later from CreateScrollBar, once a
// parent is set.
CChartAxis::CChartAxis() : m_pGrid(new CChartGrid) {}

// Deletes the grid and scroll bar the axis owns; the series list is only emptied, and the series
// themselves are not deleted.
CChartAxis::~CChartAxis() {
    delete m_pGrid;
    delete m_pScrollBar;
    m_lstSeries.clear();
}

// Once the axis is attached, the view redraws its whole image.
void CChartAxis::SetDiscrete(bool bDiscrete) {
    m_bDiscrete = bDiscrete;
    if (m_pParentCtrl)
        m_pParentCtrl->RefreshCtrl(false);
}

long CChartAxis::GetAxisLength() const {
    return static_cast<long>(std::fabs(m_nEndPos - m_nStartPos + 0.5));
}

// Scales the offset from the minimum by pixels per value unit. On a 500-pixel axis showing 0 to
// 1000, value 250 gives 125. That is added to the start on a horizontal axis and subtracted on a
// vertical one, whose start is the plot's bottom edge. The range must not be empty; ValueToScreen
// checks that first.
long CChartAxis::ValueToScreenStandard(double dValue) const {
    const double x = (dValue - m_dMin) * GetAxisLength() / (m_dMax - m_dMin);
    const long p = ToPixelOffset(x);
    return m_bIsHorizontal ? m_nStartPos + p : m_nStartPos - p;
}

long CChartAxis::ValueToScreen(double dValue) const {
    // An empty range has no scale, so every value goes to the middle pixel: start 100 and end 300
    // give 200.
    if (IsRangeEmpty()) {
        const long h = static_cast<long>(std::fabs((m_nEndPos - m_nStartPos) * 0.5));
        return m_bIsHorizontal ? m_nStartPos + h : m_nStartPos - h;
    }
    return ValueToScreenStandard(dValue);
}

double CChartAxis::ScreenToValue(long nScreen) const {
    const long nLength = GetAxisLength();
    if (IsRangeEmpty() || nLength == 0)
        return m_dMin;
    // On a vertical axis pixels grow downward from the start at the bottom, so the distance is
    // taken the other way round.
    const double d =
        m_bIsHorizontal ? double(nScreen - m_nStartPos) : double(m_nStartPos - nScreen);
    return m_dMin + (d / nLength) * (m_dMax - m_dMin);
}

// Inclusive at both ends, whichever end is larger. With an empty range this always holds, because
// every value maps to the middle.
bool CChartAxis::IsLabelOnAxis(double dValue) const {
    const long p = ValueToScreen(dValue);
    return p >= std::min(m_nStartPos, m_nEndPos) && p <= std::max(m_nStartPos, m_nEndPos);
}

// The visible range and the unzoom range both take the new values, so a later UndoZoom returns
// here. The scroll bar is refreshed before the redraw.
void CChartAxis::SetMinMax(double dMin, double dMax) {
    m_dMin = m_dUnzoomMin = dMin;
    m_dMax = m_dUnzoomMax = dMax;
    RefreshScrollBar();
    if (m_pParentCtrl)
        m_pParentCtrl->RefreshCtrl(false);
}

void CChartAxis::GetMinMax(double& dMin, double& dMax) const {
    dMin = m_dMin;
    dMax = m_dMax;
}

void CChartAxis::SetZoomMinMax(double dMin, double dMax) {
    if (!m_bZoomEnabled || IsRangeEmpty())
        return;
    m_dMin = dMin;
    m_dMax = (dMax - dMin < m_dZoomLimit) ? dMin + m_dZoomLimit : dMax;
    RefreshScrollBar();
}

// Example, with a 500-pixel horizontal axis starting at x 0 and showing 0 to 1000: a drag from x
// 100 to x 150 gives 200 minus 300. The range becomes -100 to 900, so value 200 now sits at x 150.
void CChartAxis::PanAxis(long nFrom, long nTo) {
    if (nFrom == nTo)
        return;
    const double d = ScreenToValue(nFrom) - ScreenToValue(nTo);
    SetZoomMinMax(m_dMin + d, m_dMax + d);
}

// The redraw comes from SetMinMax. The zoom-change count is then set to one pending rebuild per
// displayed channel.
void CChartAxis::UndoZoom() {
    SetMinMax(m_dUnzoomMin, m_dUnzoomMax);
    RefreshZoomChangeCount();
}

void CChartAxis::RefreshZoomChangeCount() {
    m_nZoomChangeCount = m_nWaveformDisplayChannelCount;
}

void CChartAxis::GetScrollbarSteps(int& nSteps, int& nCurrentStep) {
    // Ten steps per visible range over the range UndoZoom returns to.
    const double dVisible = m_dMax - m_dMin;
    const double dFull = m_dUnzoomMax - m_dUnzoomMin;
    if (dVisible <= 0.0 || dFull <= 0.0) {
        nSteps = 1;
        nCurrentStep = 0;
        return;
    }
    // Example: full range 0 to 100000 and visible 20000 to 30000 give a step of 1000, so 91 steps
    // (90 to reach the far end, plus one) and current step 20.
    const double dStep = dVisible / 10.0;
    nSteps = std::max(1, static_cast<int>(std::ceil((dFull - dVisible) / dStep)) + 1);
    nCurrentStep = static_cast<int>((m_dMin - m_dUnzoomMin) / dStep);
}

// Shifts the range by a tenth of its width per step, the same step GetScrollbarSteps counts in;
// inverted scrolling moves the other way. The parent then reruns the screen auto-range of every
// axis, with no redraw from here.
void CChartAxis::SetAxisToScrollStep(int nPreviousStep, int nCurrentStep, bool bScrollInverted) {
    const double dStep = (m_dMax - m_dMin) / 10.0;
    double dOffset = (nCurrentStep - nPreviousStep) * dStep;
    if (bScrollInverted)
        dOffset = -dOffset;
    SetZoomMinMax(m_dMin + dOffset, m_dMax + dOffset);
    if (m_pParentCtrl)
        m_pParentCtrl->RefreshScreenAutoAxes();
}

// A horizontal axis runs from the plot's left edge. Its right end is kept only when asked and when
// the old end still lies inside the plot; otherwise it follows the plot's right edge. Its strip is
// the control rectangle from the plot's bottom down. A vertical axis runs from the plot's bottom
// up to its top, with its strip left of the plot.
void CChartAxis::SetAxisSize(bool bKeepAxisEnd, const QRect& rcControl, const QRect& rcPlot) {
    if (m_bIsHorizontal) {
        m_nStartPos = rcPlot.left();
        const bool bKeep = bKeepAxisEnd && m_nEndPos != 0 && m_nEndPos <= rcPlot.right();
        if (!bKeep)
            m_nEndPos = rcPlot.right();
        m_rcAxis = rcControl;
        m_rcAxis.setTop(rcPlot.bottom());
    } else {
        m_nStartPos = rcPlot.bottom();
        m_nEndPos = rcPlot.top();
        m_rcAxis = rcControl;
        m_rcAxis.setRight(rcPlot.left());
    }
}

// The first tick is a multiple of the step, so the step is chosen first.
void CChartAxis::Recalculate() {
    if (m_bAutoTicks)
        RefreshTickIncrement();
    RefreshFirstTick();
}

// Only shrinks the plot, never grows it. A horizontal axis keeps the label height plus 6 pixels
// below the plot, and pulls the right edge in by half the widest label less 3 so a label centred
// on the last tick fits. A vertical axis keeps the label width plus 10 on the left, and lowers the
// top by half a label height plus 3. A hidden axis takes no room.
int CChartAxis::ClipMargin(QRect rcControl, QRect& rcPlot, QPainter* pPainter) {
    if (!m_bIsVisible)
        return 0;
    const QSize size = GetLargestTick(pPainter);
    const int w = size.width();
    const int h = size.height();
    if (m_bIsHorizontal) {
        m_nMarginSize = h + 6;
        rcPlot.setBottom(std::min(rcPlot.bottom(), rcControl.bottom() - m_nMarginSize));
        rcPlot.setRight(std::min(rcPlot.right(), rcControl.right() - w / 2 + 3));
    } else {
        m_nMarginSize = w + 10;
        rcPlot.setLeft(std::max(rcPlot.left(), rcControl.left() + m_nMarginSize));
        rcPlot.setTop(std::max(rcPlot.top(), rcControl.top() + h / 2 + 3));
    }
    return m_nMarginSize;
}

// Measures each label whose value lies on the axis, using the axis font, and puts the painter's
// font back afterwards; an empty range measures the minimum's single label. The walk stops past
// the maximum, when a step no longer changes the value, or after kMaxTicks ticks.
QSize CChartAxis::GetLargestTick(QPainter* pPainter) {
    const QFont fontOld = pPainter->font();
    pPainter->setFont(LabelFont(m_strFontName, m_nFontSize));
    QSize size(0, 0);
    if (IsRangeEmpty()) {
        const QString csLabel = QString::fromStdString(GetTickLabel(m_dMin));
        size = pPainter->boundingRect(QRect(), Qt::AlignLeft, csLabel).size();
    } else {
        double dWidth = 0.0;
        double dHeight = 0.0;
        double v = GetFirstTickValue();
        bool bMore = true;
        for (int n = 0; bMore && n < kMaxTicks; ++n) {
            if (IsLabelOnAxis(v)) {
                const QString csLabel = QString::fromStdString(GetTickLabel(v));
                const QRectF rc = pPainter->boundingRect(QRectF(), csLabel, QTextOption());
                dWidth = std::max(dWidth, rc.width());
                dHeight = std::max(dHeight, rc.height());
            }
            const double vPrev = v;
            bMore = GetNextTickValue(vPrev, v) && v != vPrev;
        }
        size = QSize(static_cast<int>(dWidth), static_cast<int>(dHeight));
    }
    pPainter->setFont(fontOld);
    return size;
}

// Pen, font and background mode are saved and restored. The axis line sits one pixel inside the
// strip's edge next to the plot.
void CChartAxis::Draw(QPainter* pPainter) {
    if (!m_bIsVisible)
        return;
    const QPen penOld = pPainter->pen();
    const QFont fontOld = pPainter->font();
    const Qt::BGMode modeOld = pPainter->backgroundMode();

    pPainter->setPen(QPen(QColor::fromRgba(m_rgbAxisColor), 0, Qt::SolidLine));
    pPainter->setFont(LabelFont(m_strFontName, m_nFontSize));
    pPainter->setBackgroundMode(Qt::TransparentMode);

    if (m_bIsHorizontal)
        pPainter->drawLine(m_nStartPos, m_rcAxis.top() + 1, m_nEndPos, m_rcAxis.top() + 1);
    else
        pPainter->drawLine(m_rcAxis.right() - 1, m_nStartPos, m_rcAxis.right() - 1, m_nEndPos);

    // Each DrawTick adds its pixel to the grid, so the list is cleared first; otherwise the grid
    // would also draw ticks from earlier drawings.
    m_pGrid->ClearTicks();
    if (IsRangeEmpty()) {
        DrawTick(pPainter, m_dMin);
    } else {
        double v = GetFirstTickValue();
        DrawTick(pPainter, v);
        for (int n = 0; n < kMaxTicks; ++n) {
            const double vPrev = v;
            if (!GetNextTickValue(vPrev, v) || v == vPrev)
                break;
            DrawTick(pPainter, v);
        }
    }
    m_pGrid->Draw(pPainter);

    pPainter->setPen(penOld);
    pPainter->setFont(fontOld);
    pPainter->setBackgroundMode(modeOld);
}

// The tick mark is three pixels long and is drawn only between the axis ends. The label is drawn
// only when its value lies on the axis: centred under the tick on a horizontal axis, or 4 pixels
// from the strip's left on a vertical one, with its baseline a quarter label height below the
// tick. Labels change the pen, so the axis pen is set again at the end.
void CChartAxis::DrawTick(QPainter* pPainter, double dValue) {
    const QString csText = QString::fromStdString(GetTickLabel(dValue));
    const QSize size = pPainter->boundingRect(QRect(), Qt::AlignCenter, csText).size();
    const long at = ValueToScreen(dValue);
    // An empty range has no pixel scale: only its label is drawn, at the middle.
    const bool bEmpty = IsRangeEmpty();
    const long tick = bEmpty ? at : GetTickPos(dValue);
    const QPen penAxis(QColor::fromRgba(m_rgbAxisColor), 0, Qt::SolidLine);

    if (m_bIsHorizontal) {
        if (!bEmpty && tick >= m_nStartPos && tick <= m_nEndPos)
            pPainter->drawLine(int(tick), m_rcAxis.top() + 1, int(tick), m_rcAxis.top() + 4);
        if (IsLabelOnAxis(dValue)) {
            pPainter->setPen(QColor::fromRgba(0xff016db8));
            pPainter->drawText(QPoint(int(at - size.width() / 2), m_rcAxis.bottom() - 5), csText);
        }
    } else {
        if (!bEmpty && tick >= m_nEndPos && tick <= m_nStartPos)
            pPainter->drawLine(m_rcAxis.right() - 1, int(tick), m_rcAxis.right() - 4, int(tick));
        if (IsLabelOnAxis(dValue)) {
            pPainter->setPen(QColor::fromRgba(0xff9f2e34));
            pPainter->drawText(QPoint(m_rcAxis.left() + 4, int(at + size.height() / 4)), csText);
        }
    }
    if (!bEmpty)
        m_pGrid->AddTick(int(tick));
    pPainter->setPen(penAxis);
}

// The grid gets the same parent and orientation, so it draws for the same view and direction.
void CChartAxis::SetParent(CChartCtrl* pParent) {
    m_pParentCtrl = pParent;
    m_pGrid->m_pParentCtrl = pParent;
}

void CChartAxis::SetHorizontal(bool bHorizontal) {
    m_bIsHorizontal = bHorizontal;
    m_pGrid->m_bIsHorizontal = bHorizontal;
}

// Needs a parent and runs only once; later calls keep the existing bar.
void CChartAxis::CreateScrollBar() {
    if (!m_pParentCtrl || m_pScrollBar)
        return;
    m_pScrollBar =
        new CChartScrollBar(m_bIsHorizontal ? Qt::Horizontal : Qt::Vertical, m_pParentCtrl, this);
    m_pScrollBar->CreateScrollBar(m_pParentCtrl->GetPlottingRect());
}

void CChartAxis::RefreshScrollBar() {
    if (m_pScrollBar)
        m_pScrollBar->Refresh();
}

// Places the bar inside the plot at its preferred thickness. A primary horizontal axis puts it
// along the plot's bottom and a secondary one along the top; a vertical axis puts it at the left,
// or at the right when secondary.
void CChartAxis::UpdateScrollBarPos() {
    if (!m_pScrollBar || !m_pParentCtrl)
        return;
    const QRect rcPlot = m_pParentCtrl->GetPlottingRect();
    const QSize hint = m_pScrollBar->sizeHint();
    if (m_bIsHorizontal) {
        const int y = m_bIsSecondary ? rcPlot.top() : rcPlot.bottom() - hint.height();
        m_pScrollBar->setGeometry(rcPlot.left(), y, rcPlot.width(), hint.height());
    } else {
        const int x = m_bIsSecondary ? rcPlot.right() - hint.width() : rcPlot.left();
        m_pScrollBar->setGeometry(x, rcPlot.top(), hint.width(), rcPlot.height());
    }
}

// A series already listed is ignored, so each series appears only once.
void CChartAxis::RegisterSeries(CChartSerie* pSeries) {
    if (std::find(m_lstSeries.begin(), m_lstSeries.end(), pSeries) == m_lstSeries.end())
        m_lstSeries.push_back(pSeries);
}

void CChartAxis::UnregisterSeries(CChartSerie* pSeries) {
    m_lstSeries.remove(pSeries);
}

bool CChartAxis::RefreshAutoAxis() {
    // Only the explicit range is in use; the automatic modes change nothing.
    RefreshScrollBar();
    return false;
}

// Only the visible-points mode reaches RefreshAutoAxis, which changes no range, so every path
// returns false.
bool CChartAxis::RefreshScreenAutoAxis() {
    RefreshScrollBar();
    if (m_nAutoMode == AutoRangeVisiblePoints)
        return RefreshAutoAxis();
    return false;
}

// ---------------------------------------------------------------------------

CChartStandardAxis::CChartStandardAxis() = default;
CChartStandardAxis::~CChartStandardAxis() = default;

// Places a value at the middle of the tick slot that holds it: with step 10, value 23 falls in
// slot 20 and is drawn at the pixel of 25. The small nudge away from zero keeps a value that lies
// on a boundary but computes a hair short of it in its own slot. A zero step maps linearly.
long CChartStandardAxis::ValueToScreenDiscrete(double dValue) const {
    if (m_dTickIncrement == 0.0)
        return ValueToScreenStandard(dValue);
    const double d = dValue >= 0 ? dValue + 1e-10 : dValue - 1e-10;
    const double dMiddle =
        std::trunc(d / m_dTickIncrement) * m_dTickIncrement + m_dTickIncrement / 2.0;
    return ValueToScreenStandard(dMiddle);
}

double CChartStandardAxis::GetFirstTickValue() const {
    return m_dFirstTickValue;
}

// A zero step means the first tick is the only one.
bool CChartStandardAxis::GetNextTickValue(double dPrevious, double& dNext) const {
    if (m_dTickIncrement == 0.0)
        return false;
    dNext = dPrevious + m_dTickIncrement;
    return dNext <= m_dMax;
}

long CChartStandardAxis::GetTickPos(double dValue) const {
    return ValueToScreenStandard(dValue);
}

std::string CChartStandardAxis::GetTickLabel(double dValue) const {
    char sz[64];
    if (m_bUseDecimalTimeValues) {
        // Whole hundredths of a second, truncated; counted from the millisecond value
        // so that a tick at 1150 ms reads "1.15" and not "1.14" through rounding error.
        if (!(dValue >= 0.0) || dValue > 1.0e12)
            return std::string();
        // Example with two digits: 75250 ms is 7525 hundredths, which is 75 seconds, so "1:15.25".
        // Negative, NaN and huge values give an empty label.
        const int nDigits = m_nTimeLabelDigits;
        long long nScale = 1;
        for (int i = 0; i < nDigits; ++i)
            nScale *= 10;
        const long long nUnits =
            static_cast<long long>(std::floor(dValue / 1000.0 * double(nScale) + 1e-6));
        const long long nSeconds = nUnits / nScale;
        if (nSeconds >= 60)
            std::snprintf(sz, sizeof sz, "%lld:%02lld.%0*lld", nSeconds / 60, nSeconds % 60,
                          nDigits, nUnits % nScale);
        else
            std::snprintf(sz, sizeof sz, "%lld.%0*lld", nSeconds, nDigits, nUnits % nScale);
        return sz;
    }
    // Clamped before the cast so a huge value cannot overflow long long; non-finite values count
    // as 0.
    const long long n =
        std::isfinite(dValue)
            ? static_cast<long long>(std::trunc(std::clamp(dValue, -1.0e15, 1.0e15)))
            : 0;
    // Only the listed exact values get text; any other tick, such as 1000, gets an empty label.
    if (m_nWaveformDisplayChannelCount == 1) {
        switch (n) {
        case 49152:
            return " 75";
        case 32768:
            return " 50";
        case 16384:
            return " 25";
        case 0:
            return "  0";
        case -16384:
            return "-25";
        case -32768:
            return "-50";
        case -49152:
            return "-75";
        default:
            return std::string();
        }
    }
    // With two channels, the same three labels repeat in each half of the range.
    if (m_nWaveformDisplayChannelCount == 2) {
        switch (n) {
        case 49152:
            return " 50";
        case 32768:
            return "  0";
        case 16384:
            return "-50";
        case -16384:
            return " 50";
        case -32768:
            return "  0";
        case -49152:
            return "-50";
        default:
            return std::string();
        }
    }
    // Channel count 0 prints the value with the number of decimals the step needs; any other count
    // gets no labels.
    if (m_nWaveformDisplayChannelCount == 0) {
        std::ostringstream stream;
        stream.setf(std::ios::fixed, std::ios::floatfield);
        stream.precision(m_nDecimals);
        stream << dValue;
        return stream.str();
    }
    return std::string();
}

// Picks the smallest of 1, 2, 5 or 10 times a power of ten that is at least the range per label
// slot. Example: 800 pixels at 40 per slot is 20 slots, and 0 to 60000 ms gives 3000 per slot; the
// power is 1000, so the step is 5000 with 0 decimals. At 0.3 per slot the step is 0.5 with 1
// decimal.
void CChartStandardAxis::RefreshTickIncrement() {
    if (!m_bAutoTicks)
        return;
    if (IsRangeEmpty()) {
        m_dTickIncrement = 0.0;
        return;
    }
    int nSpacing = m_bIsHorizontal ? 40 : 20;
    // Time labels grow with the song ("59:59.00"): the ticks stand at least a label's
    // width and a gap apart, so the labels of a long song do not run into each other.
    if (m_bIsHorizontal && m_bUseDecimalTimeValues &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Font metrics need a GUI application; without one the fixed spacing stays. Both range
        // ends are measured because the longer label sets the width.
        const QFontMetrics metrics(LabelFont(m_strFontName, m_nFontSize));
        const int nWidest =
            std::max(metrics.horizontalAdvance(QString::fromStdString(GetTickLabel(m_dMin))),
                     metrics.horizontalAdvance(QString::fromStdString(GetTickLabel(m_dMax))));
        nSpacing = std::max(nSpacing, nWidest + kLabelGap);
    }
    // An axis shorter than one slot, or a width per slot that is not positive and finite, keeps
    // the previous step.
    const int n = std::abs((m_nEndPos - m_nStartPos) / nSpacing);
    if (n == 0)
        return;
    const double x = (m_dMax - m_dMin) / n;
    if (!(x > 0.0) || !std::isfinite(x))
        return;
    const int e = static_cast<int>(std::floor(std::log10(x)));
    const double p = std::pow(10.0, e);
    const int d = e < 0 ? -e : 0;
    if (p >= x) {
        m_dTickIncrement = p;
        m_nDecimals = d;
    } else if (2 * p >= x) {
        m_dTickIncrement = 2 * p;
        m_nDecimals = d;
    } else if (5 * p >= x) {
        m_dTickIncrement = 5 * p;
        m_nDecimals = d;
    } else {
        m_dTickIncrement = 10 * p;
        m_nDecimals = d > 0 ? d - 1 : 0;
    }
    // Time labels tell ticks apart that lie closer than a hundredth, up to microseconds.
    m_nTimeLabelDigits =
        m_dTickIncrement < 10.0
            ? std::clamp(static_cast<int>(std::ceil(-std::log10(m_dTickIncrement / 1000.0) - 1e-9)),
                         3, 6)
            : 2;
}

// Example with step 10: a minimum of 37 truncates to 30, which is below it, so the value climbs to
// 40. A minimum of -37 truncates to -30; the first loop steps down to -40 and the second back up
// to -30. A zero step or a non-finite product starts at the minimum itself.
void CChartStandardAxis::RefreshFirstTick() {
    const double dStep = m_dTickIncrement;
    if (dStep == 0.0) {
        m_dFirstTickValue = m_dMin;
        return;
    }
    if (m_dMin == 0.0) {
        m_dFirstTickValue = 0.0;
        return;
    }
    // The smallest multiple of the step at or above the minimum.
    double v = std::trunc(m_dMin / dStep) * dStep;
    if (!std::isfinite(v)) {
        m_dFirstTickValue = m_dMin;
        return;
    }
    for (int n = 0; v > m_dMin && n < kMaxTicks; ++n)
        v -= dStep;
    for (int n = 0; v < m_dMin && n < kMaxTicks; ++n)
        v += dStep;
    m_dFirstTickValue = v;
}

// A fixed step turns automatic ticks off and takes its decimals from its size: 0.25 gives one
// decimal, while 5, zero or a negative step give none. Turning automatic ticks on keeps the
// current step until the next RefreshTickIncrement.
void CChartStandardAxis::SetTickIncrement(bool bAuto, double dIncrement) {
    m_bAutoTicks = bAuto;
    if (bAuto)
        return;
    m_dTickIncrement = dIncrement;
    const int e = dIncrement > 0.0 ? static_cast<int>(std::floor(std::log10(dIncrement))) : 0;
    m_nDecimals = e < 0 ? -e : 0;
}
