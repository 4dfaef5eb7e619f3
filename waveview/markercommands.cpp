// The main window's marker commands: the marker button, and the marker-area popup of
// the strip above the plot, whose items edit or delete the flag under the pointer.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"
#include "waveview/chartctrl.h"
#include "waveview/editmarkerdlg.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>

// A linear scan with exact equality that skips nIndex, so a marker never collides with its own
// time; an index outside the table tests against every marker. Returns false when there is no
// chart.
bool CQuavoro3Dlg::IsMarkerTimeTaken(int nIndex, double dSeconds) const {
    if (!mcChartCtrl)
        return false;
    for (int i = 0; i < mcChartCtrl->GetMarkerCount(); ++i) {
        if (i != nIndex && mcChartCtrl->GetMarkerPosition(i) == dSeconds)
            return true;
    }
    return false;
}

void CQuavoro3Dlg::on_addMarkerButton_clicked() {
    qDebug() << "on_addMarkerButton_clicked";
    if (!mcChartCtrl)
        return;
    // A refused marker (table full, one already there) changed nothing to record.
    if (mcChartCtrl->AddMarker(QString(), SliderPlayPositionSeconds()))
        SetProjectSaved(false, SaveForUndoProject);
}

// The menu lives on the stack, and exec() blocks until an item is chosen or the menu is dismissed;
// the chosen slot runs inside exec() and reads the nearest-object record at that moment.
void CQuavoro3Dlg::PopupMenu() {
    qDebug() << "PopupMenu";
    QMenu menu(this);
    QAction* pEdit = menu.addAction(QStringLiteral("Edit..."));
    QAction* pDelete = menu.addAction(QStringLiteral("Delete"));
    connect(pEdit, &QAction::triggered, this, &CQuavoro3Dlg::OnMenuMarkerareaEdit);
    connect(pDelete, &QAction::triggered, this, &CQuavoro3Dlg::OnMenuMarkerareaDelete);
    menu.exec(QCursor::pos());
}

void CQuavoro3Dlg::OnMenuMarkerareaEdit() {
    qDebug() << "OnMenuMarkerareaEdit";
    if (!m_pcccNearestObject || !mcChartCtrl)
        return;
    // Copied before the modal dialog, whose event loop may change the record.
    const SChartNearestObject object = *m_pcccNearestObject;
    if (object.nType == CCC_NEAREST_LOOP) {
        EditLoopDetails(mcChartCtrl->GetLoopPointer(object.nIndex), object.nIndex);
        return;
    }
    if (object.nType != CCC_NEAREST_MARKER)
        return;
    CWaveDisplayMarker* pMarker = mcChartCtrl->GetMarkerPointer(object.nIndex);
    if (!pMarker)
        return;
    CEditMarkerDlg dlg(pMarker->m_csLabel, pMarker->m_dPosition, m_dSongDuration, this);
    // Every other marker's position is collected so the dialog can refuse a duplicate before it
    // closes.
    QVector<double> others;
    for (int i = 0; i < mcChartCtrl->GetMarkerCount(); ++i) {
        if (i != object.nIndex)
            others << mcChartCtrl->GetMarkerPosition(i);
    }
    dlg.SetOtherMarkerPositions(others);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The table may have changed while the dialog was open.
    if (mcChartCtrl->GetMarkerPointer(object.nIndex) != pMarker ||
        IsMarkerTimeTaken(object.nIndex, dlg.m_dPosition))
        return;
    // Nothing changed, so there is no redraw and no undo step.
    if (pMarker->m_csLabel == dlg.m_csLabel && pMarker->m_dPosition == dlg.m_dPosition)
        return;
    pMarker->m_csLabel = dlg.m_csLabel;
    pMarker->m_dPosition = dlg.m_dPosition;
    // The redraw is skipped only while playing in display mode 1; the project is marked unsaved
    // either way.
    if (!(m_pcdbPlayer->IsAudioFilePlaying() && m_nWaveDisplayMode == 1))
        mcChartCtrl->RefreshCtrl(true);
    SetProjectSaved(false, SaveForUndoProject);
}

void CQuavoro3Dlg::OnMenuMarkerareaDelete() {
    qDebug() << "OnMenuMarkerareaDelete";
    if (!m_pcccNearestObject || !mcChartCtrl)
        return;
    // Deleting forgets the record, so it is read first.
    const SChartNearestObject object = *m_pcccNearestObject;
    if (object.nType == CCC_NEAREST_MARKER) {
        // An out-of-range index is ignored, and nothing is marked unsaved.
        if (object.nIndex < 0 || object.nIndex >= mcChartCtrl->GetMarkerCount())
            return;
        mcChartCtrl->DeleteMarker(object.nIndex);
        if (!(m_pcdbPlayer->IsAudioFilePlaying() && m_nWaveDisplayMode == 1))
            mcChartCtrl->RefreshCtrl(true);
        SetProjectSaved(false, SaveForUndoProject);
    } else if (object.nType == CCC_NEAREST_LOOP) {
        // DeleteLoop also shifts the current-loop index, reapplies the pitch and tempo at the play
        // position and records the undo step.
        DeleteLoop(object.nIndex);
    }
}
