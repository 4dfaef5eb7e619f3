// The main window's zoom controls and float button, which set the waveform view's
// visible width and display mode.
#include "app/quavoro3dlg.h"

#include "waveview/chartctrl.h"

#include <QDebug>
#include <QVariant>

void CQuavoro3Dlg::on_sliderZoom_valueChanged(double dValue) {
    m_dZoomSeconds = dValue;
    const int n = static_cast<int>(dValue);
    QString csText;
    // A width of the song's length or more is the whole song, also for a song shorter
    // than the slider's smallest step of one second.
    if (n == static_cast<int>(m_dSongDuration) || dValue >= m_dSongDuration) {
        if (mcChartCtrl)
            mcChartCtrl->SetZoom(-1.0, false, 0.0);
        csText = QStringLiteral("Zoom: All");
    } else {
        if (mcChartCtrl)
            mcChartCtrl->SetZoom(n, false, 0.0);
        csText = QString::asprintf("Zoom: %d second%s", n, n == 1 ? "" : "s");
    }
    if (zoomText)
        zoomText->setProperty("text", csText);
}

void CQuavoro3Dlg::ZoomAll() {
    qDebug() << "ZoomAll";
    if (zoomSlider)
        zoomSlider->setProperty("value", zoomSlider->property("maximum"));
}

void CQuavoro3Dlg::ZoomHalf() {
    qDebug() << "ZoomHalf";
    if (!mcChartCtrl || !zoomSlider)
        return;
    double z = mcChartCtrl->GetZoom();
    if (z < 0)
        z = m_dSongDuration;
    const double v = z * 0.5 + 0.5;
    const int nValue = v < 1.0 ? 1 : static_cast<int>(v);
    zoomSlider->setProperty("value", nValue);
}

void CQuavoro3Dlg::ZoomDouble() {
    qDebug() << "ZoomDouble";
    if (!mcChartCtrl || !zoomSlider)
        return;
    const double w = 2.0 * mcChartCtrl->GetZoom();
    if (w > m_dSongDuration || w < 0) {
        zoomSlider->setProperty("value", m_dSongDuration);
        return;
    }
    mcChartCtrl->SetZoom(w, false, 0.0);
    zoomSlider->setProperty("value", w);
}

void CQuavoro3Dlg::on_floatButton_clicked() {
    qDebug() << "on_floatButton_clicked";
    QObject* pButton = qmlObject(QStringLiteral("floatButton"));
    // The click has already flipped the state: "pos2" is page mode.
    const QString csState = pButton ? pButton->property("state").toString() : QString();
    if (csState == QLatin1String("pos2")) {
        m_nWaveDisplayMode = 0;
        if (mcChartCtrl)
            mcChartCtrl->SetWaveDisplayMode(CCC_WAVEDISPLAY_PAGE);
    } else {
        m_nWaveDisplayMode = 1;
        if (mcChartCtrl)
            mcChartCtrl->SetWaveDisplayMode(CCC_WAVEDISPLAY_SCROLL);
    }
    if (mcChartCtrl)
        mcChartCtrl->RefreshPlayPosition(CCC_PLAYPOS_CENTER);
}
