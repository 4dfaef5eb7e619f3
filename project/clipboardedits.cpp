// Copy, Cut and Paste through the clipboard WAV, which the system clipboard's text
// "QV3Copy: <path>" announces to every running instance.
#include "app/quavoro3dlg.h"

#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "engine/wavsection.h"
#include "project/editstep.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFile>

bool CQuavoro3Dlg::DoMenuCopy() {
    qDebug() << "DoMenuCopy";
    double start = 0.0, end = 0.0;
    if (!editSelection(&start, &end))
        return false;
    const qint64 first = SecondsToFrames(start, m_nSampleRate);
    const qint64 last = SecondsToFrames(end, m_nSampleRate);
    QString project, source, clip;
    m_cAppFilePaths.GetUndoSavePathFilenameExtension(project, source);
    m_cAppFilePaths.GetClipboardWAVPathFilenameExtension(clip);
    QApplication::clipboard()->setText(QString(), QClipboard::Clipboard);
    // Written under another name and renamed when complete, so that a Paste in another
    // instance never reads a half-written clip.
    const QString temp = clip.isEmpty() ? QString() : clip + QStringLiteral(".tmp");
    int code = source.isEmpty() ? int(WavSectionSourceFailed)
                                : CopyAudioSectionFromFile(0, source, temp, first, last);
    if (code == WavSectionDone) {
        QFile::remove(clip);
        if (!QFile::rename(temp, clip))
            code = WavSectionDestinationFailed;
    }
    if (code != WavSectionDone) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        showEditFailure(code, source, clip);
        return false;
    }
    QApplication::clipboard()->setText(QStringLiteral("QV3Copy: ") + clip, QClipboard::Clipboard);
    return true;
}

void CQuavoro3Dlg::OnMenuEditCopy() {
    qDebug() << "OnMenuEditCopy";
    if (RefuseWhileSongBusy())
        return;
    DoMenuCopy();
}

void CQuavoro3Dlg::OnMenuEditCut() {
    qDebug() << "OnMenuEditCut";
    if (RefuseWhileSongBusy())
        return;
    if (DoMenuCopy())
        OnMenuEditDelete();
}

void CQuavoro3Dlg::OnMenuEditPaste() {
    qDebug() << "OnMenuEditPaste";
    if (RefuseWhileSongBusy())
        return;
    const QString clip = GetWAVPathFilenameExtensionFromClipboard(0);
    qDebug() << "CLIPBOARD" << clip;
    if (clip.isEmpty()) {
        MsgBoxF(QStringLiteral("Nothing In Clipboard"),
                QStringLiteral("Nothing has been copied to the Clipboard.  Please Cut or Copy "
                               "something into the Clipboard first, thanks."),
                QMessageBox::Ok);
        return;
    }
    // The clip is checked before any step is made: it must be a sound file of the
    // song's rate and channel count, since nothing converts it.
    qint64 clipFrames = 0;
    int clipRate = 0, clipChannels = 0;
    QString project, source;
    m_cAppFilePaths.GetUndoSavePathFilenameExtension(project, source);
    if (!source.isEmpty()) {
        if (!ReadSoundFileFacts(clip, &clipFrames, &clipRate, &clipChannels)) {
            showEditFailure(WavSectionClipFailed, source, QString(), clip);
            return;
        }
        qint64 frames = 0;
        int rate = 0, channels = 0;
        if (ReadSoundFileFacts(source, &frames, &rate, &channels) &&
            (rate != clipRate || channels != clipChannels)) {
            showEditFailure(WavSectionClipMismatch, source, QString(), clip);
            return;
        }
    }
    const double centre = GetWaveDisplayCenterTimePosition();
    qint64 bytes = 0;
    const double position = editPlayPosition(&bytes);
    const qint64 at = SecondsToFrames(position, m_nSampleRate);
    const CEditStepResult r =
        RunAudioEditStep(m_cAppFilePaths, [&](const QString& src, const QString& dst) {
            return PasteAudioSectionIntoFile(0, src, dst, clip, at);
        });
    if (r.code != WavSectionDone) {
        showEditFailure(r.code, r.source, r.destination, clip);
        return;
    }
    setPeakSplice(at, 0, clipFrames);
    const double length = clipRate > 0 ? double(clipFrames) / double(clipRate) : 0.0;
    finishEditStep(r.destination, r.project, centre, [&] {
        writeZoomSliderAfterEdit(true);
        if (length > 0.0)
            mcChartCtrl->ResetMarkersAndLoopsInsert(position, length);
        if (m_pcdbPlayer && m_pcdbPlayer->IsAudioFileOpen())
            RefreshPositionIndicators(CCC_PLAYPOS_CENTER, bytes);
    });
}
