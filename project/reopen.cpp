// Reopening the working copy: the engine leaves its WAV for another WAV of the undo set
// (after an edit, an undo or a redo) while everything but the sound carries over.
#include "app/quavoro3dlg.h"

#include "app/fileutil.h"
#include "app/globals.h"
#include "app/msgbox.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "waveview/chartctrl.h"

#include <QDebug>

bool CQuavoro3Dlg::OpenAudioFileUndoRedo(const char* pszPath) {
    const QString path = QString::fromUtf8(pszPath ? pszPath : "");
    qDebug() << "OpenAudioFileUndoRedo" << path;
    // The status reports and the peak scan run the event loop; no other command may
    // start on a song that is half reopened.
    CCommandGuard::Scope busy(m_cCommandGuard);
    ForcePause();
    if (!FileExists(path)) {
        MsgBoxF(QStringLiteral("File Not Found"),
                QStringLiteral("The Source file was not found:\n\n\t") + path +
                    QStringLiteral("\n\nSorry, can't continue."),
                QMessageBox::Ok);
        setEnabled(true);
        sendExportProgressEvent("");
        return false;
    }

    double dPosition = 0.0;
    if (m_pcdbPlayer->IsAudioFileOpen() && positionSlider) {
        const qint64 bytes = qint64(positionSlider->property("value").toDouble() * 100.0);
        dPosition = m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes);
        m_pcdbPlayer->CloseAudioFile();
    }
    if (processingPersentText)
        processingPersentText->setProperty("text", QStringLiteral("Opening..."));
    sendExportProgressEvent("Scanning Peaks...");

    if (m_pcdbPlayer->OpenAudioFileInternal(path.toUtf8().constData(), m_nDiracQuality,
                                            m_nDiracLambda, false) != 0) {
        // The caller says which file could not be opened; the label is not left behind.
        sendExportProgressEvent("");
        return false;
    }
    m_llSampleCount = m_pcdbPlayer->GetAudioSampleCount();
    m_dSongDuration = m_pcdbPlayer->GetTrueSourceDurationSeconds();
    if (dPosition >= m_dSongDuration)
        dPosition = qMax(0.0, m_dSongDuration - 1.0);
    if (positionSlider)
        positionSlider->setProperty("maximum",
                                    double(m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
    RefreshPositionIndicators(true, CCC_PLAYPOS_CENTER,
                              m_pcdbPlayer->GetBytesFromSeconds(dPosition));
    m_bRestartPlaybackPending = true;
    UpdatePitchAndTempo(false);

    if (mcChartCtrl) {
        mcChartCtrl->SetAudioDuration(m_dSongDuration);
        mcChartCtrl->ResetAllLoopRepeatCounts();
    }
    if (!scanPeaksIntoView()) {
        sendExportProgressEvent("");
        return false;
    }

    if (m_pEQDlg) {
        m_pEQDlg->ResetEqualizerFX(m_pcdbPlayer->m_pInfo->hsPush);
        m_pEQDlg->SelectPresetFromName(g_csEQPreset);
    }
    // The new push stream has no vocal reduction of its own: the level in force goes on.
    CVocalReductionDlg::SetLiveVocalReductionValue(g_nVocalPosition.load());
    SetVolumePerSlider();
    SetProjectSaved(false, SaveForUndoNone);
    sendExportProgressEvent("");
    setEnabled(true);
    return true;
}

bool CQuavoro3Dlg::RestoreUndoRedoAudioFile(const QString& path) {
    qDebug() << "RestoreUndoRedoAudioFile" << path;
    CCommandGuard::Scope busy(m_cCommandGuard);
    if (mcChartCtrl) {
        mcChartCtrl->EnableRefresh(false);
        mcChartCtrl->ResetAllLoopRepeatCounts();
    }
    const bool bOpened = OpenAudioFileUndoRedo(path.toUtf8().constData());
    if (!bOpened)
        MsgBoxF(QStringLiteral("Open File Error"),
                QStringLiteral("Was not able to open the Destination Undo/Redo file:\n\n\t") +
                    path + QStringLiteral("\n\nSorry, can't continue."),
                QMessageBox::Ok);
    if (mcChartCtrl) {
        mcChartCtrl->EnableRefresh(true);
        mcChartCtrl->RefreshCtrl(true);
    }
    return bOpened;
}
