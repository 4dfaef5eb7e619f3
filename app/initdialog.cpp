// Initial set-up after construction: recent files, slider ranges, control states.
#include "app/quavoro3dlg.h"

#include "app/recentfiles.h"
#include "engine/eqdlg.h"

#include <QDebug>

namespace {
void setRange(QObject* slider, int minimum, int maximum, int value) {
    if (!slider)
        return;
    // In this order: writing "minimum" and "value" makes the slider report.
    slider->setProperty("minimum", minimum);
    slider->setProperty("maximum", maximum);
    slider->setProperty("value", value);
}
} // namespace

int CQuavoro3Dlg::OnInitDialog() {
    qDebug() << "OnInitDialog";
    m_csStartUpError.clear();

    m_pRecentFiles = new CRecentFiles;
    if (!m_pRecentFiles->Create(QStringLiteral("Quavoro 3"))) {
        delete m_pRecentFiles;
        m_pRecentFiles = nullptr;
        m_csStartUpError = QStringLiteral(
            "the data folder \"Quavoro 3\" in the home folder does not exist and cannot be "
            "created, so the recent-files list cannot be kept.");
        return -1;
    }

    setRange(volumeSlider, 0, 100, 50);
    setRange(pitchSlider, -2400, 2400, 0);
    setRange(tempoSlider, 1000, 40000, 10000);

    m_pEQDlg = new CQuavoroEQDlg(this);
    connect(m_pEQDlg, &CQuavoroEQDlg::presetChanged, this, &CQuavoro3Dlg::OnEqPresetChanged);
    m_pEQDlg->hide();

    SetGUIStates();
    SetProjectSaved(true, SaveForUndoNone);
    return 1;
}
