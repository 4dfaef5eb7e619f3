// The main window's keys, the foot pedal, the nudges of the marker or loop edge under
// the pointer, and the four loop jumps. Every command here acts at the play position
// that the position slider shows.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr double kNudgeStep = 0.1;          // seconds
// Distance moved by each Left or Right arrow press.
constexpr double kScrubStep = 0.1;          // seconds
// The previous-loop jump searches this far past the play position first, then this far before the
// start it found.
constexpr double kPreviousLookAhead = 0.07; // seconds
// The begin-of-loop search starts this far past the play position.
constexpr double kBeginLookAhead = 0.05;    // seconds

// Pauses when the player reports playing or stalled and starts playback otherwise; Space and pedal
// button 1 share it.
void playOrPause(CQuavoro3Dlg* w) {
    if (w->m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        w->on_pauseButton_clicked();
    else
        w->on_playButton_clicked();
}
} // namespace

// Escape and Ctrl+Shift+L are handled before the open-file check. Every other key needs an open
// file and a chart, and any key not consumed here goes on to QMainWindow.
void CQuavoro3Dlg::keyPressEvent(QKeyEvent* pEvent) {
    const double dPosition = SliderPlayPositionSeconds();
    const bool bOpen = m_pcdbPlayer && m_pcdbPlayer->IsAudioFileOpen();
    const int nKey = pEvent->key();
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    const bool bCtrl = mods & Qt::ControlModifier;
    const bool bShift = mods & Qt::ShiftModifier;

    // Clears the highlight with -1 for both ends and forgets the nearest-object record if it named
    // the highlight, so no later nudge or menu item acts on it.
    if (nKey == Qt::Key_Escape && bOpen && mcChartCtrl) {
        mcChartCtrl->SetHighlightPoints(-1.0, -1.0);
        if (m_pcccNearestObject && m_pcccNearestObject->nType == CCC_NEAREST_HIGHLIGHT)
            m_pcccNearestObject = nullptr;
        mcChartCtrl->RefreshCtrl(true);
        return;
    }
    // Only reports a fixed Off state; nothing is changed.
    if (nKey == Qt::Key_L && bCtrl && bShift) {
        MsgBoxF(g_csQVProductName, QStringLiteral("Sniffer Logging set to: Off"), QMessageBox::Ok);
        return;
    }
    if (!bOpen || !mcChartCtrl) {
        QMainWindow::keyPressEvent(pEvent);
        return;
    }

    // Cases that break out, such as Ctrl+Z or Shift+V, reach QMainWindow::keyPressEvent below,
    // like any unlisted key.
    switch (nKey) {
    case Qt::Key_L:
        // As the Loop menu's shortcut: forward to the next loop start.
        if (bShift)
            break;
        on_loopNextLoopButton_clicked();
        return;
    case Qt::Key_Comma:
        on_loopPreviousLoopButton_clicked();
        return;
    case Qt::Key_Period:
    case Qt::Key_1:
        on_loopNextLoopButton_clicked();
        return;
    case Qt::Key_Space:
        playOrPause(this);
        return;
    // Plain Z sets the zoom slider to its maximum through its value property.
    case Qt::Key_Z:
        if (bCtrl)
            break;
        if (zoomSlider)
            zoomSlider->setProperty("value", zoomSlider->property("maximum"));
        return;
    case Qt::Key_C:
        if (bCtrl)
            break;
        NudgeObjectLeft();
        return;
    case Qt::Key_V:
        if (bCtrl || bShift)
            break;
        NudgeObjectRight();
        return;
    case Qt::Key_H:
        // Moves playback to the song's start, centred in the view.
        ChangeSongPlaybackPosition(0.0, CCC_PLAYPOS_CENTER);
        return;
    case Qt::Key_B:
        // As the Loop menu's shortcut: a loop start at the play position.
        on_loopStartButton_clicked();
        return;
    case Qt::Key_N:
        on_loopEndButton_clicked();
        return;
    case Qt::Key_M:
        // The project is marked unsaved only when AddMarker accepts the marker.
        if (mcChartCtrl->AddMarker(QString(), dPosition))
            SetProjectSaved(false, SaveForUndoProject);
        return;
    case Qt::Key_Left:
        ScrubThroughSongBackward(kScrubStep);
        return;
    case Qt::Key_Right:
        ScrubThroughSongForward(kScrubStep);
        return;
    case Qt::Key_Up:
        ZoomHalf();
        return;
    case Qt::Key_Down:
        ZoomDouble();
        return;
    default:
        break;
    }
    QMainWindow::keyPressEvent(pEvent);
}

// Buttons 0, 1 and 2 are previous loop, play/pause and next loop, and other numbers are ignored;
// unlike the keys, no open-file check is made here.
void CQuavoro3Dlg::onFootPedalButtonPressed(int nButton) {
    switch (nButton) {
    case 0:
        on_loopPreviousLoopButton_clicked();
        break;
    case 1:
        playOrPause(this);
        break;
    case 2:
        on_loopNextLoopButton_clicked();
        break;
    default:
        break;
    }
}

void CQuavoro3Dlg::NudgeObjectLeft() {
    qDebug() << "NudgeObjectLeft";
    NudgeObject(-kNudgeStep);
}

void CQuavoro3Dlg::NudgeObjectRight() {
    qDebug() << "NudgeObjectRight";
    NudgeObject(kNudgeStep);
}

void CQuavoro3Dlg::NudgeObject(double dStep) {
    // The object under the pointer now, not as of the last move: a deletion since
    // may have given its index to another object.
    if (mcChartCtrl && m_pcdbPlayer->IsAudioFileOpen() && !isCapturing())
        m_pcccNearestObject = mcChartCtrl->GetNearestObject();
    // With no record (nothing near, or the refresh skipped while capturing), the nudge only beeps.
    if (!m_pcccNearestObject || !mcChartCtrl) {
        QApplication::beep();
        return;
    }
    // Copied so the rest of the nudge works from one snapshot of the record.
    const SChartNearestObject object = *m_pcccNearestObject;
    const bool bLeft = dStep < 0.0;
    // Moves t one step within 0..song length; false when it already stands at the bound.
    auto nudged = [&](double t, double* pdNew) {
        // Example: moving left from 0.05 gives max(0, -0.05) = 0; the next left press returns
        // false because t is already 0.
        if (bLeft ? t <= 0.0 : t >= m_dSongDuration)
            return false;
        *pdNew = bLeft ? std::max(0.0, t + dStep) : std::min(m_dSongDuration, t + dStep);
        return true;
    };
    double dNew = 0.0;
    if (object.nType == CCC_NEAREST_MARKER) {
        // The marker stays put if the new time equals another marker's, so marker times stay
        // distinct.
        if (!nudged(mcChartCtrl->GetMarkerPosition(object.nIndex), &dNew) ||
            IsMarkerTimeTaken(object.nIndex, dNew))
            return;
        if (mcChartCtrl->SetMarkerPosition(object.nIndex, dNew))
            SetProjectSaved(false, SaveForUndoProject);
    } else if (object.nType == CCC_NEAREST_LOOP) {
        double dStart = 0.0, dEnd = 0.0;
        int nPitch = 0, nTempo = 0, nVR = 0;
        QString csEQ;
        mcChartCtrl->GetLoopValuesByNumber(object.nIndex, &dStart, &dEnd, &nPitch, &nTempo, &nVR,
                                           csEQ);
        // Sub-item 0 selects the start edge and 1 the end edge; any other value is not nudged.
        if (object.nSubItem != 0 && object.nSubItem != 1)
            return;
        if (!nudged(object.nSubItem == 0 ? dStart : dEnd, &dNew))
            return;
        // The undo step is recorded only when SetLoopPosition reports that the move was applied.
        if (mcChartCtrl->SetLoopPosition(object.nIndex, object.nSubItem, dNew))
            SetProjectSaved(false, SaveForUndoProject);
    }
}

void CQuavoro3Dlg::on_loopPreviousLoopButton_clicked() {
    qDebug() << "on_loopPreviousLoopButton_clicked";
    if (!mcChartCtrl)
        return;
    const double s1 =
        mcChartCtrl->GetPrevLoopPositionStart(SliderPlayPositionSeconds() + kPreviousLookAhead);
    // Only this second result is checked; a negative one leaves the play position unchanged.
    const double s2 = mcChartCtrl->GetPrevLoopPositionStart(s1 - kPreviousLookAhead);
    if (s2 < 0.0)
        return;
    ChangeSongPlaybackPosition(s2, CCC_PLAYPOS_CENTER);
}

void CQuavoro3Dlg::on_loopNextLoopButton_clicked() {
    qDebug() << "on_loopNextLoopButton_clicked";
    if (!mcChartCtrl)
        return;
    // A negative result means there is no later loop start, and the position is left as it is.
    const double s = mcChartCtrl->GetNextLoopPositionStart(SliderPlayPositionSeconds());
    if (s < 0.0)
        return;
    ChangeSongPlaybackPosition(s, CCC_PLAYPOS_CENTER);
}

void CQuavoro3Dlg::on_loopBeginLoopButton_clicked() {
    qDebug() << "on_loopBeginLoopButton_clicked";
    if (!mcChartCtrl)
        return;
    const double s =
        mcChartCtrl->GetPrevLoopPositionStart(SliderPlayPositionSeconds() + kBeginLookAhead);
    if (s < 0.0)
        return;
    ChangeSongPlaybackPosition(s, CCC_PLAYPOS_CENTER);
}

void CQuavoro3Dlg::on_loopEndLoopButton_clicked() {
    qDebug() << "on_loopEndLoopButton_clicked";
    if (!mcChartCtrl)
        return;
    // Looks up any next loop position rather than only a start, and centres the view on it.
    const double e = mcChartCtrl->GetNextLoopPositionAny(SliderPlayPositionSeconds());
    if (e < 0.0)
        return;
    ChangeSongPlaybackPosition(e, CCC_PLAYPOS_CENTER);
}
