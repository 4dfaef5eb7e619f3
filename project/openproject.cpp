// Opening a project file: its song, master values, mode, markers, loops and pad lines
// become the window's state; the same reader restores undo snapshots into the open song.
//
// The file is read whole and its song checked (and made ready) before anything
// changes, so a file that is no project, or a project whose song cannot be opened,
// leaves the window as it was.
#include "project/songsource.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "project/projectfile.h"
#include "waveview/chartctrl.h"

#include <QDebug>

#include <algorithm>
#include <memory>

bool CQuavoro3Dlg::OpenProject(const QString& path, bool bUndoRedo) {
    return openProjectFile(path, bUndoRedo) == OpenDone;
}

CQuavoro3Dlg::EOpenOutcome CQuavoro3Dlg::openProjectFile(const QString& path, bool bUndoRedo) {
    qDebug() << "OpenProject" << path << (bUndoRedo ? "true" : "false");
    QVector<CProjectRecord> records;
    QString whyNot;
    if (CProjectFile::Read(path, records, &whyNot) != CProjectFile::ReadOk) {
        MsgBoxF(QStringLiteral("Can't Open Project File"),
                QStringLiteral("Could not open the Project File:\n\n\t") + path +
                    QStringLiteral("\n\n") + whyNot,
                QMessageBox::Ok);
        return OpenRefused;
    }

    // A user open: the song the project names must be ready before the state changes.
    std::unique_ptr<CSongOpenScope> scope;
    SSongSource source;
    if (!bUndoRedo) {
        QString audioPath;
        for (const CProjectRecord& r : records) {
            if (r.m_eKind == CProjectRecord::AudioFilePath) {
                audioPath = r.m_csText;
                break;
            }
        }
        scope = std::make_unique<CSongOpenScope>(this);
        if (!prepareSong(audioPath, source)) {
            sendExportProgressEvent("");
            return OpenRefused;
        }
    }

    m_slScData.clear();
    m_nCurrentLoop = -1;
    bool bSongOpened = bUndoRedo;
    for (const CProjectRecord& r : records) {
        switch (r.m_eKind) {
        case CProjectRecord::MasterPitch:
            mcChartCtrl->SetMasterPitch(r.m_nValue);
            break;
        case CProjectRecord::MasterTempo:
            mcChartCtrl->SetMasterTempo(r.m_nValue);
            break;
        case CProjectRecord::MasterVR:
            SetVocalReductionLevel(r.m_nValue);
            mcChartCtrl->SetMasterVR(r.m_nValue);
            break;
        case CProjectRecord::MasterEQ:
            g_csEQPreset = r.m_csText;
            mcChartCtrl->SetMasterEQ(r.m_csText);
            break;
        case CProjectRecord::PerformanceTranscribe: {
            QObject* pt = qmlObject(QStringLiteral("ptButton"));
            if (r.m_nValue == 0) {
                if (pt)
                    pt->setProperty("state", QStringLiteral("pos2"));
                SetDiracProperties(kDiracQualityBest, kDiracLambdaPerformance);
                SwitchToPerformance(false);
            } else {
                if (pt)
                    pt->setProperty("state", QStringLiteral("pos1"));
                SetDiracProperties(kDiracQualityBest, kDiracLambdaTranscribe);
                SwitchToTranscribe(false);
            }
            break;
        }
        case CProjectRecord::AudioFilePath:
            // The first line names the song; a snapshot restore keeps the open song.
            if (bSongOpened)
                break;
            bSongOpened = true;
            if (commitSong(source, false, false, true) != OpenDone) {
                sendExportProgressEvent("");
                return OpenFailed;
            }
            break;
        case CProjectRecord::Marker:
            // Beyond the song's end (a hand-edited file, another song's project) the
            // marker is placed as the user's own would be: at the end, unless one is
            // there already.
            if (m_dSongDuration > 0.0 && r.m_marker.m_dPosition > m_dSongDuration)
                mcChartCtrl->AddMarker(r.m_marker.m_csLabel, r.m_marker.m_dPosition);
            else
                mcChartCtrl->LoadMarker(r.m_marker.m_csLabel, r.m_marker.m_dPosition);
            break;
        case CProjectRecord::Loop: {
            const CProjectLoop& l = r.m_loop;
            double dEnd = CProjectFile::SnapLoopEnd(l.m_dEnd, m_dSongDuration);
            // A loop is kept within the song: one that starts at or after its end is
            // dropped, one that runs past it ends there.
            if (m_dSongDuration > 0.0) {
                if (l.m_dStart >= m_dSongDuration)
                    break;
                dEnd = std::min(dEnd, m_dSongDuration);
            }
            // Whole or not at all: a refused edge leaves no half loop for the next one.
            mcChartCtrl->LoadLoop(l.m_csLabel, l.m_dStart, dEnd, l.m_nPitch, l.m_nTempo, l.m_nVR,
                                  l.m_csEQ, l.m_nRepeatCount, l.m_nDelay);
            break;
        }
        case CProjectRecord::PadElement:
            m_slScData.append(r.m_csText);
            break;
        }
    }

    if (!bUndoRedo) {
        m_cAppFilePaths.SetProjectPathFilenameExtension(path);
        QString project, wav;
        if (m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(project, wav))
            WriteProjectDataToFile(project);
        SetProjectSaved(true, SaveForUndoNone);
    }

    int nPitch = 0, nTempo = 10000, nVR = 0, nIndex = -1;
    QString csEQ;
    mcChartCtrl->GetLoopValuesByPosition(0.0, &nPitch, &nTempo, &nVR, csEQ, &nIndex);
    SetPitchAndTempoSliders(nPitch, nTempo);
    applyProjectEqualiser();
    CVocalReductionDlg::SetLiveVocalReductionValue(g_nVocalPosition.load());
    UpdatePitchAndTempo(false);
    // A restored step is sent by undo and redo themselves.
    if (!bUndoRedo)
        SendPadList();
    return OpenDone;
}

void CQuavoro3Dlg::applyProjectEqualiser() {
    if (!m_pEQDlg || !m_pcdbPlayer->IsAudioFileOpen())
        return;
    m_pEQDlg->ResetEqualizerFX(m_pcdbPlayer->m_pInfo->hsPush);
    if (m_pEQDlg->SelectPresetFromName(g_csEQPreset) >= 0)
        return;
    MsgBoxF(g_csQVProductName,
            QStringLiteral("The EQ Preset associated with this Project was either deleted or "
                           "renamed, therefore no EQ settings have been applied."),
            QMessageBox::Ok);
    // The preset named from now on (status, snapshots, exports) is the one heard.
    g_csEQPreset = m_pEQDlg->GetFirstPresetName();
    m_pEQDlg->SelectPresetFromName(g_csEQPreset);
}
