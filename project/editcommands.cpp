// The edits that take the highlighted section or a place in the song: the four
// level edits, Delete and Insert Silence.
#include "app/quavoro3dlg.h"

#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "engine/wavsection.h"
#include "project/editdialogs.h"
#include "project/editstep.h"

#include <QDebug>
#include <QVariant>

#include <cmath>
#include <cstdio>

namespace {
// Fades are asked for with these gains; every real gain is 0 or more.
constexpr double kFadeIn = -1.0;
constexpr double kFadeOut = -2.0;
} // namespace

void CQuavoro3Dlg::runLevelEdit(double dGain) {
    if (RefuseWhileSongBusy())
        return;
    double start = 0.0, end = 0.0;
    if (!editSelection(&start, &end))
        return;
    const double centre = GetWaveDisplayCenterTimePosition();
    const qint64 first = SecondsToFrames(start, m_nSampleRate);
    const qint64 last = SecondsToFrames(end, m_nSampleRate);
    const CEditStepResult r =
        RunAudioEditStep(m_cAppFilePaths, [&](const QString& src, const QString& dst) {
            if (dGain == kFadeIn)
                return FadeAudioVolumeOfFileIn(0, src, dst, first, last);
            if (dGain == kFadeOut)
                return FadeAudioVolumeOfFileOut(0, src, dst, first, last);
            return ChangeAudioVolumeOfFile(0, src, dst, dGain, first, last);
        });
    if (r.code != WavSectionDone) {
        showEditFailure(r.code, r.source, r.destination);
        return;
    }
    setPeakSplice(first, last - first + 1, last - first + 1);
    finishEditStep(r.destination, r.project, centre, nullptr);
}

void CQuavoro3Dlg::OnMenuEditSilenceHighlighted() {
    qDebug() << "OnMenuEditSilenceHighlighted";
    runLevelEdit(0.0);
}

void CQuavoro3Dlg::OnMenuEditChangeVolume() {
    qDebug() << "OnMenuEditChangeVolume";
    if (RefuseWhileSongBusy())
        return;
    double start = 0.0, end = 0.0;
    if (!editSelection(&start, &end))
        return;
    double percent = 100.0;
    {
        CChangeVolumeDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        percent = dlg.m_dPercent;
    }
    if (percent == 100.0)
        return;
    // The selection is asked for again by the shared run; it is still in place.
    runLevelEdit(percent / 100.0);
}

void CQuavoro3Dlg::OnMenuEditFadeIn() {
    runLevelEdit(kFadeIn);
}

void CQuavoro3Dlg::OnMenuEditFadeOut() {
    qDebug() << "OnMenuEditFadeOut";
    runLevelEdit(kFadeOut);
}

void CQuavoro3Dlg::OnMenuEditDelete() {
    qDebug() << "OnMenuEditDelete";
    if (RefuseWhileSongBusy())
        return;
    double start = 0.0, end = 0.0;
    if (!editSelection(&start, &end))
        return;
    const double centre = GetWaveDisplayCenterTimePosition();
    double position = editPlayPosition(nullptr);
    const qint64 first = SecondsToFrames(start, m_nSampleRate);
    const qint64 last = SecondsToFrames(end, m_nSampleRate);
    const CEditStepResult r =
        RunAudioEditStep(m_cAppFilePaths, [&](const QString& src, const QString& dst) {
            return DeleteAudioSectionFromFile(0, src, dst, first, last);
        });
    if (r.code != WavSectionDone) {
        showEditFailure(r.code, r.source, r.destination);
        return;
    }
    setPeakSplice(first, last - first + 1, 0);
    finishEditStep(r.destination, r.project, centre, [&] {
        writeZoomSliderAfterEdit(true);
        mcChartCtrl->ResetMarkersAndLoopsDelete(start, end);
        if (position >= m_dSongDuration)
            position = std::max(0.0, m_dSongDuration - 1.0);
        if (m_pcdbPlayer && m_pcdbPlayer->IsAudioFileOpen())
            RefreshPositionIndicators(CCC_PLAYPOS_CENTER,
                                      m_pcdbPlayer->GetBytesFromSeconds(position));
        int pitch = 0, tempo = 0, vr = 0, index = -1;
        QString preset;
        mcChartCtrl->GetLoopValuesByPosition(position, &pitch, &tempo, &vr, preset, &index);
        // The values in force at the play position; not a change by the user, so no
        // undo step of their own.
        SetPitchAndTempoSliders(pitch, tempo);
        UpdatePitchAndTempo(true);
    });
}

void CQuavoro3Dlg::OnMenuEditInsertsilence() {
    qDebug() << "OnMenuEditInsertsilence";
    if (RefuseWhileSongBusy())
        return;
    const double centre = GetWaveDisplayCenterTimePosition();
    qint64 bytes = 0;
    const double position = editPlayPosition(&bytes);
    double amount = 0.0;
    int where = 1;
    {
        CInsertSilenceDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        amount = dlg.m_dAmount;
        where = dlg.m_nPosition;
    }
    std::printf("Amount: %f, Position: %d\n", amount, where);
    std::fflush(stdout);
    const qint64 count = SecondsToFrames(amount, m_nSampleRate);
    // Nothing to insert (0, negative, not a number) or more than a song can hold: a step
    // holding an unchanged copy would only confuse undo.
    if (!std::isfinite(amount) || amount <= 0.0 ||
        (m_nSampleRate > 0 && (count <= 0 || count > qint64(INT32_MAX)))) {
        MsgBoxF(QStringLiteral("Insert Silence"),
                QStringLiteral("Please enter an amount of silence in seconds above 0."),
                QMessageBox::Ok);
        return;
    }
    qint64 at = 0;
    double atSeconds = 0.0;
    if (where == 1) {
        at = SecondsToFrames(position, m_nSampleRate);
        atSeconds = position;
    } else if (where == 2) {
        at = SecondsToFrames(m_dSongDuration, m_nSampleRate) + 1;
        atSeconds = m_dSongDuration;
    }
    const CEditStepResult r =
        RunAudioEditStep(m_cAppFilePaths, [&](const QString& src, const QString& dst) {
            return InsertAudioSilenceIntoFile(0, src, dst, at, count);
        });
    if (r.code != WavSectionDone) {
        showEditFailure(r.code, r.source, r.destination);
        return;
    }
    setPeakSplice(at, 0, count);
    finishEditStep(r.destination, r.project, centre, [&] {
        writeZoomSliderAfterEdit(false);
        mcChartCtrl->ResetMarkersAndLoopsInsert(atSeconds, amount);
        if (m_pcdbPlayer && m_pcdbPlayer->IsAudioFileOpen())
            RefreshPositionIndicators(CCC_PLAYPOS_CENTER, bytes);
    });
}
