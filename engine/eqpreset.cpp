// The window's side of the equaliser: the preset the user picked.
#include "app/globals.h"
#include "app/quavoro3dlg.h"

void CQuavoro3Dlg::OnEqPresetChanged(QString name) {
    g_csEQPreset = name;
    SetProjectSaved(false, SaveForUndoProject);
}
