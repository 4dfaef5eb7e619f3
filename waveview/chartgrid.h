#pragma once
// Grid lines of one axis, drawn over the view's plot rectangle at the pixels of the
// axis's ticks of the same drawing: dotted vertical lines for the time axis, the
// channel lines (solid and dashed) for the amplitude axis. GUI thread only; owned by
// its axis.

#include <QRgb>

#include <list>

class CChartCtrl;
class QPainter;

class CChartGrid {
public:
    CChartGrid();
    virtual ~CChartGrid();

    void ClearTicks();
    void AddTick(int nTickPos);
    void Draw(QPainter* pPainter);

    const std::list<int>& GetTicks() const { return m_lstTickPos; }

    QRgb m_rgbGridColor = 0xff808080;
    CChartCtrl* m_pParentCtrl = nullptr;
    bool m_bIsVisible = true;
    std::list<int> m_lstTickPos; // in drawing order, lowest value first
    bool m_bIsHorizontal = true;
};
