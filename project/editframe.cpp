// What the edit commands share: the window-wide edit actions, the edit popup, the
// selection test, the failure boxes, the reopen and the view restore after a step.
#include "app/quavoro3dlg.h"

#include "base/fileutil.h"
#include "base/msgbox.h"
#include "engine/diracbass.h"
#include "engine/wavsection.h"
#include "project/editstep.h"
#include "project/peakcache.h"

#include <QFile>

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QVariant>

namespace {
QString withPath(const char* text, const QString& path) {
    return QString::fromUtf8(text).arg(path);
}
} // namespace

void CQuavoro3Dlg::createEditActions() {
    struct Entry {
        QAction** member;
        const char* text;
        const char* shortcut;
        void (CQuavoro3Dlg::*slot)();
    };
    const Entry entries[] = {
        {&m_pActionCut, "Cut", "Ctrl+X", &CQuavoro3Dlg::OnMenuEditCut},
        {&m_pActionCopy, "Copy", "Ctrl+C", &CQuavoro3Dlg::OnMenuEditCopy},
        {&m_pActionPaste, "Paste", "Ctrl+V", &CQuavoro3Dlg::OnMenuEditPaste},
        {&m_pActionDelete, "Delete", "Backspace", &CQuavoro3Dlg::OnMenuEditDelete},
        {&m_pActionInsertSilence, "Insert Silence", "Shift+S",
         &CQuavoro3Dlg::OnMenuEditInsertsilence},
        {&m_pActionSilenceHighlighted, "Silence Highlighted Section", "Shift+L",
         &CQuavoro3Dlg::OnMenuEditSilenceHighlighted},
        {&m_pActionChangeVolume, "Change Volume", "Shift+V", &CQuavoro3Dlg::OnMenuEditChangeVolume},
        {&m_pActionFadeIn, "Fade In", "Shift+I", &CQuavoro3Dlg::OnMenuEditFadeIn},
        {&m_pActionFadeOut, "Fade Out", "Shift+O", &CQuavoro3Dlg::OnMenuEditFadeOut},
    };
    for (const Entry& e : entries) {
        auto* action = new QAction(QString::fromUtf8(e.text), this);
        action->setShortcut(QKeySequence(QString::fromUtf8(e.shortcut)));
        connect(action, &QAction::triggered, this, e.slot);
        addAction(action);
        *e.member = action;
    }
}

void CQuavoro3Dlg::on_editButton_clicked() {
    qDebug() << "on_editButton_clicked";
    // Owned here, not deleted on close: the chosen edit runs inside exec(), and its
    // reopen processes events, which would delete a delete-on-close menu under exec().
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("editPopup"));
    menu.addAction(m_pActionCut);
    menu.addAction(m_pActionCopy);
    menu.addAction(m_pActionPaste);
    menu.addSeparator();
    menu.addAction(m_pActionDelete);
    menu.addAction(m_pActionInsertSilence);
    menu.addAction(m_pActionSilenceHighlighted);
    menu.addAction(m_pActionChangeVolume);
    menu.addAction(m_pActionFadeIn);
    menu.addAction(m_pActionFadeOut);
    menu.exec(QCursor::pos());
}

bool CQuavoro3Dlg::editSelection(double* pdStart, double* pdEnd) {
    *pdStart = *pdEnd = -1.0;
    if (mcChartCtrl && mcChartCtrl->GetHighlightPositions(pdStart, pdEnd) && *pdStart >= 0.0 &&
        *pdEnd >= 0.0)
        return true;
    MsgBoxF(QStringLiteral("Nothing Highlighted"),
            QStringLiteral("Nothing has been selected.  Please highlight an area of the "
                           "Waveform first, thanks."),
            QMessageBox::Ok);
    return false;
}

double CQuavoro3Dlg::editPlayPosition(qint64* pllBytes) {
    const double value = positionSlider ? positionSlider->property("value").toDouble() : 0.0;
    const qint64 bytes = value > 0.0 ? qint64(value * 100.0) : 0;
    if (pllBytes)
        *pllBytes = bytes;
    if (!m_pcdbPlayer || !m_pcdbPlayer->IsAudioFileOpen())
        return 0.0;
    return m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes);
}

void CQuavoro3Dlg::showEditFailure(int code, const QString& source, const QString& destination,
                                   const QString& clip) {
    const QString title = QStringLiteral("File Error");
    switch (code) {
    case WavSectionDestinationFailed:
        MsgBoxF(title,
                withPath("Was not able to create the Destination file:\n\n\t%1\n\nSorry, can't "
                         "continue.",
                         destination),
                QMessageBox::Ok);
        break;
    case WavSectionWriteFailed:
        MsgBoxF(title,
                withPath("Disk Full - was not able to write to the Destination file:\n\n\t%1\n\n"
                         "Sorry, can't continue.",
                         destination),
                QMessageBox::Ok);
        break;
    case WavSectionClipFailed:
        MsgBoxF(title,
                withPath("Was not able to open the Clipboard file:\n\n\t%1\n\nSorry, can't "
                         "continue.",
                         clip),
                QMessageBox::Ok);
        break;
    case WavSectionClipMismatch:
        MsgBoxF(title,
                withPath("The Clipboard file has another sample rate or channel count than "
                         "the song:\n\n\t%1\n\nSorry, can't continue.",
                         clip),
                QMessageBox::Ok);
        break;
    case WavSectionBadRange:
        MsgBoxF(title,
                QStringLiteral("The section to edit is not valid.\n\nSorry, can't continue."),
                QMessageBox::Ok);
        break;
    default: // source failed
        MsgBoxF(title,
                withPath("Was not able to open the Source file:\n\n\t%1\n\nSorry, can't continue.",
                         source),
                QMessageBox::Ok);
        break;
    }
}

bool CQuavoro3Dlg::ReopenEditedAudio(const QString& wav) {
    if (!FileExists(wav)) {
        MsgBoxF(QStringLiteral("File Not Found"),
                withPath("The Source file was not found:\n\n\t%1\n\nSorry, can't continue.", wav),
                QMessageBox::Ok);
        setEnabled(true);
        sendExportProgressEvent("");
        return false;
    }
    // The reopen of the working copy carries position, pitch, tempo, equaliser,
    // volume and vocal reduction over and redraws the waveform.
    if (!OpenAudioFileUndoRedo(wav.toUtf8().constData()))
        return false;
    SetProjectSaved(false, SaveForUndoNone);
    return true;
}

void CQuavoro3Dlg::setPeakSplice(qint64 at, qint64 removed, qint64 inserted) {
    m_peakSplice.valid = true;
    m_peakSplice.at = at;
    m_peakSplice.removed = removed;
    m_peakSplice.inserted = inserted;
}

bool CQuavoro3Dlg::finishEditStep(const QString& wav, const QString& project, double dCentre,
                                  const std::function<void()>& afterReopen) {
    // A step of this number may have been undone and dropped before: its peaks are not
    // this WAV's.
    QFile::remove(PeakCachePath(wav));
    mcChartCtrl->EnableRefresh(false);
    const bool bReopened = ReopenEditedAudio(wav);
    m_peakSplice = SPeakSplice();
    if (!bReopened) {
        MsgBoxF(QStringLiteral("Open File Error"),
                withPath("Was not able to open the Destination Undo/Redo file:\n\n\t%1\n\n"
                         "Sorry, can't continue.",
                         wav),
                QMessageBox::Ok);
        mcChartCtrl->EnableRefresh(true);
        mcChartCtrl->RefreshCtrl(true);
        return false;
    }
    if (afterReopen)
        afterReopen();
    m_bRestartPlaybackPending = true;
    WriteProjectDataToFile(project);
    mcChartCtrl->SetHighlightPoints(-1.0, -1.0);
    // The whole song is shown as the zoom slider's "All" shows it, over the new length.
    if (m_dZoomSeconds < 0.0)
        mcChartCtrl->SetZoom(-1.0, false, 0.0);
    else
        mcChartCtrl->SetZoom(m_dZoomSeconds, true, dCentre);
    mcChartCtrl->EnableRefresh(true);
    mcChartCtrl->RefreshCtrl(true);
    return true;
}

void CQuavoro3Dlg::writeZoomSliderAfterEdit(bool bWholeSeconds) {
    if (!zoomSlider)
        return;
    const double length = bWholeSeconds ? double(qint64(m_dSongDuration)) : m_dSongDuration;
    const double zoom = m_dZoomSeconds >= 0.0
                            ? (bWholeSeconds ? double(qint64(m_dZoomSeconds)) : m_dZoomSeconds)
                            : length;
    // A width at or beyond the new length is the whole song: the slider does not clamp
    // its value to a lowered maximum, and the view would keep the old width with an
    // empty right part.
    const bool bWhole = m_dZoomSeconds < 0.0 || zoom >= length;
    zoomSlider->setProperty("maximum", length);
    zoomSlider->setProperty("value", bWhole ? length : zoom);
    if (bWhole)
        m_dZoomSeconds = -1.0;
}
