/*
 * Draws the chart's grid and runs its scroll bar. The grid draws one line per tick at the pixel
 * positions collected by AddTick since the last ClearTicks, clipped to the parent view's last plot
 * rectangle. The scroll bar starts hidden and, when enabled and set to auto-hide, follows the
 * pointer in and out.
 */
#include "waveview/chartgrid.h"

#include "waveview/chartctrl.h"
#include "waveview/chartscrollbar.h"

#include <QPainter>

CChartGrid::CChartGrid() = default;
CChartGrid::~CChartGrid() = default;

void CChartGrid::ClearTicks() {
    m_lstTickPos.clear();
}

void CChartGrid::AddTick(int nTickPos) {
    m_lstTickPos.push_back(nTickPos);
}

// Draws nothing while hidden or without a parent view. The pen is saved and restored around each
// tick, so later drawing keeps the caller's pen.
void CChartGrid::Draw(QPainter* pPainter) {
    if (!m_bIsVisible || !m_pParentCtrl)
        return;
    const QRect rcPlot = m_pParentCtrl->GetPlottingRect();
    int i = 0;
    for (int t : m_lstTickPos) {
        const QPen penOld = pPainter->pen();
        if (m_bIsHorizontal) {
            pPainter->setPen(QPen(QColor::fromRgba(m_rgbGridColor), 0, Qt::SolidLine));
            if (rcPlot.bottom() > rcPlot.top()) {
                // Dashes are 3 pixels long every 6 pixels, going up from the plot's bottom: with
                // bottom 100 and top 10 they start at 100, 94, …, 16.
                for (int y = rcPlot.bottom(); y > rcPlot.top(); y -= 6)
                    pPainter->drawLine(t, y, t, y - 3);
            }
        } else {
            // Channel centres blue, the channel boundary and the top edge grey, the
            // quarter lines and the bottom edge dashed.
            if (i == 2 || i == 6 || i == 4 || i == 8) {
                const QRgb rgb = (i == 2 || i == 6) ? 0xff016db8 : 0xff949599;
                pPainter->setPen(QPen(QColor::fromRgba(rgb), 1, Qt::SolidLine));
                pPainter->drawLine(rcPlot.left(), t, rcPlot.right(), t);
            } else {
                pPainter->setPen(QPen(QColor::fromRgba(0xff9c2d34), 1, Qt::SolidLine));
                if (rcPlot.left() < rcPlot.right()) {
                    for (int x = rcPlot.left(); x < rcPlot.right(); x += 6)
                        pPainter->drawLine(x, t, x + 3, t);
                }
            }
        }
        pPainter->setPen(penOld);
        ++i;
    }
}

CChartScrollBar::CChartScrollBar(Qt::Orientation orientation, QWidget* pParent, CChartAxis* pAxis)
    : QScrollBar(orientation, pParent), m_pParentAxis(pAxis) {
    // Explicitly hidden, so showing the view never shows it.
    setVisible(false);
}

CChartScrollBar::~CChartScrollBar() = default;

void CChartScrollBar::CreateScrollBar(const QRect& rcGeometry) {
    setGeometry(rcGeometry);
}

void CChartScrollBar::Refresh() {}

// The bar only follows the pointer when both m_bEnabled and m_bAutoHide are set; otherwise its
// visibility stays as it was.
void CChartScrollBar::OnEnter() {
    if (m_bEnabled && m_bAutoHide)
        setVisible(true);
}

void CChartScrollBar::OnLeave() {
    if (m_bEnabled && m_bAutoHide)
        setVisible(false);
}

void CChartScrollBar::enterEvent(QEnterEvent* pEvent) {
    OnEnter();
    QScrollBar::enterEvent(pEvent);
}

void CChartScrollBar::leaveEvent(QEvent* pEvent) {
    OnLeave();
    QScrollBar::leaveEvent(pEvent);
}
