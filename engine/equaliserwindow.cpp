// The main window's side of the equaliser and the vocal-reduction panel.
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "engine/eqdlg.h"
#include "engine/vocalreductiondlg.h"

#include <QDebug>

void CQuavoro3Dlg::on_eqButton_clicked() {
    qDebug() << "on_eqButton_clicked";
    if (m_pEQDlg)
        m_pEQDlg->show();
}

void CQuavoro3Dlg::on_vocalReductionButton_clicked() {
    auto* panel = new CVocalReductionDlg(this);
    panel->move(750, 90);
    panel->show();
}

void CQuavoro3Dlg::OnEqPresetChanged(QString name) {
    qDebug() << "OnEqPresetChanged " << name;
    g_csEQPreset = name;
    SetProjectSaved(false, SaveForUndoProject);
}
