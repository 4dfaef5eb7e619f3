#pragma once
// The axis's scroll bar: a child widget of the view that stays hidden for its whole
// life (nothing enables it, gives it a range or listens to it). The visible window is
// moved by zoom, paging, scrolling and panning instead. GUI thread only; owned by its
// axis (and deleted by it, which also removes it from the view).

#include <QScrollBar>

class CChartAxis;

class CChartScrollBar : public QScrollBar {
public:
    CChartScrollBar(Qt::Orientation orientation, QWidget* pParent, CChartAxis* pAxis);
    ~CChartScrollBar() override;

    void CreateScrollBar(const QRect& rcGeometry);
    void Refresh();

    // Automatic showing and hiding, only while enabled and auto-hiding.
    void OnEnter();
    void OnLeave();

    CChartAxis* m_pParentAxis = nullptr;
    bool m_bEnabled = false;
    bool m_bAutoHide = true;

protected:
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
};
