// The main window's export: the popup, the three export commands, the dispatcher and
// the renderer's window side (its settings, progress and messages).
#include "app/quavoro3dlg.h"

#include "base/datafolders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "media/converter.h"
#include "media/converterruns.h"
#include "media/exportcommands.h"
#include "media/exportformats.h"
#include "media/exportrender.h"
#include "media/songbusy.h"

#include <QCursor>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

enum class ExportKind { CurrentLoop, AllLoops, EntireSong };

const char* const kWavFilter = "WAV (*.wav)";

} // namespace

bool CQuavoro3Dlg::RefuseWhileSongBusy() {
    if (!IsSongBusy())
        return false;
    qDebug() << "RefuseWhileSongBusy";
    MsgBoxF(g_csQVProductName, SongBusyText(), QMessageBox::Ok);
    return true;
}

// The loop the current-loop command exports, or -1 (see ExportCurrentLoopIndex).
static int CurrentExportLoop(CQuavoro3Dlg* w) {
    const int count = w->mcChartCtrl ? w->mcChartCtrl->GetLoopCount() : 0;
    int atPosition = -1;
    if (count > 1 && w->m_pcdbPlayer && w->positionSlider) {
        const double value = w->positionSlider->property("value").toDouble();
        const long long bytes = static_cast<long long>(value * 100.0);
        atPosition = w->mcChartCtrl->GetLoopNumberByPosition(
            w->m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes));
    }
    return ExportCurrentLoopIndex(count, atPosition, w->m_nCurrentLoop);
}

void CQuavoro3Dlg::on_exportButton_clicked() {
    qDebug() << "CQuavoro3Dlg::on_exportButton_clicked";
    const int loop = CurrentExportLoop(this);
    QString label = loop >= 0 ? mcChartCtrl->GetLoopLabel(loop) : QStringLiteral("none");
    label.replace(QLatin1Char('&'), QLatin1String("&&")); // shown as typed, not as a shortcut
    const QString current = QStringLiteral("Current Loop [%1]").arg(label);
    QMenu menu(this);
    menu.addAction(current, this, &CQuavoro3Dlg::OnMenuExportcurrentloop);
    menu.addAction(QStringLiteral("All Loops"), this, &CQuavoro3Dlg::OnMenuExportallloops);
    menu.addAction(QStringLiteral("Entire Song"), this, &CQuavoro3Dlg::OnMenuExportsong);
    menu.exec(QCursor::pos());
}

// The three commands: checks, pause, the save dialog until an acceptable name or
// Cancel, then the export.
static void RunExportCommand(CQuavoro3Dlg* w, ExportKind kind) {
    if (w->RefuseWhileSongBusy())
        return;
    if (!w->m_pcdbPlayer || !w->m_pcdbPlayer->IsAudioFileOpen()) {
        MsgBoxF(QStringLiteral("No Audio Files Open"),
                QStringLiteral("Please open an Audio File first, thanks."), QMessageBox::Ok);
        return;
    }
    const int loopCount = w->mcChartCtrl ? w->mcChartCtrl->GetLoopCount() : 0;
    int code = -1;
    QString caption = QStringLiteral("Export Song As...");
    QString defaultName = QStringLiteral("untitled.wav");
    if (kind == ExportKind::CurrentLoop) {
        code = CurrentExportLoop(w);
        if (code < 0) {
            MsgBoxF(
                QStringLiteral("Export Loop"),
                QStringLiteral("Please put the Position indicator between a Loop first, thanks."),
                QMessageBox::Ok);
            return;
        }
        const QString label = w->mcChartCtrl->GetLoopLabel(code);
        caption = QStringLiteral("Export Loop \"%1\" As...").arg(label);
        defaultName = ExportDefaultFileName(label);
    } else if (kind == ExportKind::AllLoops) {
        if (loopCount < 1) {
            MsgBoxF(QStringLiteral("Export Loop"),
                    QStringLiteral("No Loops have been defined.  Please create some Loops "
                                   "first, thanks."),
                    QMessageBox::Ok);
            return;
        }
        code = ExportAllLoops;
        caption = QStringLiteral("Export All Loops As...");
    }

    // Pauses a playing song (a stalled one plays on), as before every save or export.
    if (w->m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        w->m_pcdbPlayer->Pause();

    const QString start =
        GetDefaultFilePath(QStringLiteral("Export")) + QLatin1Char('/') + defaultName;
    QString dest;
    for (;;) {
        QString filter = QLatin1String(kWavFilter);
        const QString chosen =
            QFileDialog::getSaveFileName(nullptr, caption, start, exportFilterString(), &filter);
        if (chosen.isEmpty())
            return;
        dest = fixExtension(chosen, filter);
        if (IsProtectedExportDestination(w->m_cAppFilePaths, dest)) {
            MsgBoxF(ExportDuplicateTitle(), ExportDuplicateText(), QMessageBox::Ok);
            continue;
        }
        // The dialog asked about the name typed; the extension may have made another.
        if (dest != chosen && QFileInfo::exists(dest) &&
            MsgBoxF(caption, ExportOverwriteText(dest), QMessageBox::Yes | QMessageBox::No) !=
                QMessageBox::Yes)
            continue;
        break;
    }
    w->ExportAudioData(dest.toUtf8().constData(), code);
}

void CQuavoro3Dlg::OnMenuExportcurrentloop() {
    qDebug() << "CQuavoro3Dlg::OnMenuExportcurrentloop";
    RunExportCommand(this, ExportKind::CurrentLoop);
}

void CQuavoro3Dlg::OnMenuExportallloops() {
    qDebug() << "CQuavoro3Dlg::OnMenuExportallloops";
    RunExportCommand(this, ExportKind::AllLoops);
}

void CQuavoro3Dlg::OnMenuExportsong() {
    qDebug() << "CQuavoro3Dlg::OnMenuExportsong";
    RunExportCommand(this, ExportKind::EntireSong);
}

void CQuavoro3Dlg::ExportAudioData(const char* pcDestPath, int nLoop) {
    const QString dest = QString::fromUtf8(pcDestPath ? pcDestPath : "");
    qDebug() << "CQuavoro3Dlg::ExportAudioData" << dest << nLoop;
    SongBusyScope busy(m_nSongBusy);
    QString project, source;
    m_cAppFilePaths.GetUndoSavePathFilenameExtension(project, source);
    // Writing there would destroy the audio being read.
    if (IsProtectedExportDestination(m_cAppFilePaths, dest) || IsSameFile(dest, source)) {
        MsgBoxF(ExportDuplicateTitle(), ExportDuplicateText(), QMessageBox::Ok);
        return;
    }
    const QByteArray sourceBytes = source.toUtf8();
    media::ExportRenderedAudio(this, dest, [&](const QString& wav) {
        return SaveAudioDataWAVAll(sourceBytes.constData(), wav.toUtf8().constData(), nLoop) == 1;
    });
}

int CQuavoro3Dlg::SaveAudioDataWAVAll(const char* pcSourcePath, const char* pcDestPath, int nLoop) {
    SongBusyScope busy(m_nSongBusy);
    CalculateExportSampleCount(nLoop);

    ExportRenderSettings settings;
    if (mcChartCtrl) {
        double start = 0, end = 0;
        int pitch = 0, tempo = 10000, vr = 0;
        QString eq;
        for (int i = 0; i < mcChartCtrl->GetLoopCount(); ++i) {
            mcChartCtrl->GetLoopValuesByNumber(i, &start, &end, &pitch, &tempo, &vr, eq);
            settings.loops.push_back({start, end, pitch, tempo});
        }
        mcChartCtrl->GetLoopValuesByNumber(-1, &start, &end, &pitch, &tempo, &vr, eq);
        settings.nMasterPitch = pitch;
        settings.nMasterTempo = tempo;
    }
    const double volume = volumeSlider ? volumeSlider->property("value").toDouble() : 100.0;
    settings.fVolume = static_cast<float>(std::clamp(volume, 0.0, 100.0) / 100.0);
    settings.nVocalLevel = g_nVocalPosition.load();
    settings.nLambda = m_nDiracLambda;
    settings.nQuality = m_nDiracQuality;
    if (m_pEQDlg) {
        CQuavoroEQDlg* eq = m_pEQDlg;
        settings.fnApplyEqualiser = [eq](HSTREAM h) { eq->ApplyCurrentEQSettings(h); };
    }

    CExportRenderer renderer(std::move(settings),
                             [this](long long samples) { DisplayExportSampleProgress(samples); });
    const int result = renderer.SaveAudioDataWAVAll(pcSourcePath, pcDestPath, nLoop);
    if (result != 1)
        MsgBoxF(g_csQVProductName, renderer.ErrorText(), QMessageBox::Ok);
    return result;
}

void CQuavoro3Dlg::CalculateExportSampleCount(int nLoop) {
    m_llExportSamplesDone = 0;
    m_llExportSamplesTotal = 0;
    if (!mcChartCtrl || !m_pcdbPlayer || !m_pcdbPlayer->m_pInfo)
        return;
    const BASS_CHANNELINFO& info = m_pcdbPlayer->m_pInfo->ciSource;
    std::vector<ExportLoopValues> loops;
    double start = 0, end = 0;
    int pitch = 0, tempo = 10000, vr = 0;
    QString eq;
    for (int i = 0; i < mcChartCtrl->GetLoopCount(); ++i) {
        mcChartCtrl->GetLoopValuesByNumber(i, &start, &end, &pitch, &tempo, &vr, eq);
        loops.push_back({start, end, pitch, tempo});
    }
    mcChartCtrl->GetLoopValuesByNumber(-1, &start, &end, &pitch, &tempo, &vr, eq);
    m_llExportSamplesTotal =
        ExportSampleTotal(nLoop, loops, tempo, m_pcdbPlayer->GetTrueSourceDurationSeconds(),
                          static_cast<int>(info.freq), static_cast<int>(info.chans));
}

void CQuavoro3Dlg::DisplayExportSampleProgress(qint64 llSamples) {
    m_llExportSamplesDone += llSamples;
    sendExportProgressEvent(ExportProgressText(m_llExportSamplesDone, m_llExportSamplesTotal));
}
