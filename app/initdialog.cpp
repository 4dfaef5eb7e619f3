// Initial set-up after construction: recent files, slider ranges, control states.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/recentfiles.h"
#include "engine/eqdlg.h"
#include "platform/audiolib.h"
#include "waveview/chartaxis.h"
#include "waveview/chartserie.h"

#include <QDebug>
#include <QTimer>

namespace {
// The text for an audio-device error code; "%d" receives the code.
QString deviceErrorText(int code) {
    const char* format = "";
    switch (code) {
    case -1:
        format = "%d - General audio initialization problem.";
        break;
    case 1:
        format = "%d - There is insufficient memory.";
        break;
    case 3:
        format = "%d - There is no available device driver - the device may already be in use.";
        break;
    case 6:
        format = "%d - The specified format is not supported by the device.";
        break;
    case 14:
        format = "%d - The device has already been initialized.";
        break;
    case 21:
        format = "%d - The device has no 3D support.";
        break;
    case 23:
        format = "%d - The device number specified is invalid (is there a sound card on this "
                 "system, and are its drivers installed?)";
        break;
    default:
        break;
    }
    return QString::asprintf(format, code);
}

void setRange(QObject* slider, int minimum, int maximum, int value) {
    if (!slider)
        return;
    // In this order: writing "minimum" and "value" makes the slider report.
    slider->setProperty("minimum", minimum);
    slider->setProperty("maximum", maximum);
    slider->setProperty("value", value);
}
} // namespace

int CQuavoro3Dlg::OnInitDialog() {
    qDebug() << "OnInitDialog";
    m_csStartUpError.clear();

    if ((BASS_GetVersion() >> 16) != 0x0204) {
        MsgBoxF(g_csQVProductName, QStringLiteral("An incorrect version of BASS was loaded"),
                QMessageBox::Ok);
        m_csStartUpError = QStringLiteral("an incorrect version of the audio library was loaded.");
        return -1;
    }
    // Without an output device the layer plays through its no-sound device: no box.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) {
        MsgBoxF(
            g_csQVProductName,
            QStringLiteral("Sorry, but the audio device could not be initialized.  Error was: ") +
                deviceErrorText(BASS_ErrorGetCode()),
            QMessageBox::Ok);
    }

    m_pRecentFiles = new CRecentFiles;
    if (!m_pRecentFiles->Create(QStringLiteral("Quavoro 3"))) {
        delete m_pRecentFiles;
        m_pRecentFiles = nullptr;
        m_csStartUpError = QStringLiteral(
            "the data folder \"Quavoro 3\" in the home folder does not exist and cannot be "
            "created, so the recent-files list cannot be kept.");
        return -1;
    }

    if (mcChartCtrl) {
        // Drawn once, at the end, with everything set.
        mcChartCtrl->EnableRefresh(false);
        mcChartCtrl->m_rgbBackground = 0xffbad2ed;
        mcChartCtrl->RefreshCtrl(false);
        m_pBottomAxis = mcChartCtrl->CreateStandardAxis(BottomAxis);
        m_pBottomAxis->SetUseDecimalTimeValues(true);
        m_pBottomAxis->m_dZoomLimit = 500.0;
        mcChartCtrl->SetMarkerAxis(m_pBottomAxis);
        mcChartCtrl->SetLoopAxis(m_pBottomAxis);
        m_pLeftAxis = mcChartCtrl->CreateStandardAxis(LeftAxis);
        m_pLeftAxis->m_bZoomEnabled = false;
        m_pLeftAxis->SetMinMax(-65536.0, 65536.0);
        m_pLeftAxis->SetTickIncrement(false, 16384.0);
        m_pLeftAxis->SetWaveformDisplayChannelCount(2);
        m_pLeftChannelSerie = mcChartCtrl->CreateLineSerie(-1, false, false);
        m_pRightChannelSerie = mcChartCtrl->CreateLineSerie(1, false, false);
        m_pLeftChannelSerie->SetSeriesOrdering(PointsUnordered);
        m_pLeftChannelSerie->SetColor(0xff8000ff);
        m_pRightChannelSerie->SetSeriesOrdering(PointsUnordered);
        m_pRightChannelSerie->SetColor(0xff4000ff);
        mcChartCtrl->SetPlayPosition(0.0, CCC_PLAYPOS_LEFT);
        mcChartCtrl->EnableRefresh(true);
    }

    setRange(volumeSlider, 0, 100, 50);
    // A write of the program's: the pitch and tempo slots store nothing and write no
    // undo step; the labels and the engine take the start values once.
    m_bSettingSliders = true;
    setRange(pitchSlider, -2400, 2400, 0);
    setRange(tempoSlider, 1000, 40000, 10000);
    m_bSettingSliders = false;
    UpdatePitchAndTempo(false);

    if (mcChartCtrl)
        mcChartCtrl->UpdateLoopValuesAtPosition(0.0, 0, 10000, 0, QString());

    m_pEQDlg = new CQuavoroEQDlg(this);
    connect(m_pEQDlg, &CQuavoroEQDlg::presetChanged, this, &CQuavoro3Dlg::OnEqPresetChanged);
    m_pEQDlg->hide();

    SetGUIStates();
    SetProjectSaved(true, SaveForUndoNone);
    QTimer::singleShot(2000, this, &CQuavoro3Dlg::fixGeometry);
    return 1;
}
