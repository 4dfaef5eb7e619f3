// The main window's position indicators (position slider, position text, play line),
// the time under the middle of the view, and the window's resize handling.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/positiontext.h"

#include <QDebug>
#include <QResizeEvent>
#include <QVariant>

#include <algorithm>

void CQuavoro3Dlg::RefreshPositionIndicators(int nPlacement, qint64 llBytePosition) {
    if (positionSlider)
        positionSlider->setProperty("value", static_cast<double>(llBytePosition / 100));
    const double dPosition =
        m_pcdbPlayer ? m_pcdbPlayer->GetTruePlaybackPositionSeconds(llBytePosition) : 0.0;
    const double dLength = m_pcdbPlayer ? m_pcdbPlayer->GetTrueSourceDurationSeconds() : 0.0;
    if (currentPositionText)
        currentPositionText->setProperty("text", FormatPositionText(dPosition, dLength));
    if (mcChartCtrl)
        mcChartCtrl->SetPlayPosition(dPosition, nPlacement);
}

double CQuavoro3Dlg::GetWaveDisplayCenterTimePosition() {
    if (!mcChartCtrl || !m_pBottomAxis)
        return 0.0;
    const int x = static_cast<int>((mcChartCtrl->width() - 1) * 0.5 + 2);
    const double t = m_pBottomAxis->ScreenToValue(x) / 1000.0;
    if (!(t >= 0.0))
        return 0.0;
    return std::min(t, m_dSongDuration);
}

void CQuavoro3Dlg::resizeEvent(QResizeEvent* pEvent) {
    qDebug() << "resizeEvent";
    // The view follows its scene item by itself; no scene item is moved from here.
    QMainWindow::resizeEvent(pEvent);
}
