// The project state of the window as the project file stores it.
#include "app/quavoro3dlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/vocalreduction.h"
#include "project/projectfile.h"
#include "project/projectmodels.h"
#include "project/projectsnapshots.h"
#include "waveview/chartctrl.h"

#include <QDebug>

CProjectState CQuavoro3Dlg::CollectProjectState() const {
    CProjectState state;
    if (mcChartCtrl) {
        state.m_nMasterPitch = mcChartCtrl->GetMasterPitch();
        state.m_nMasterTempo = mcChartCtrl->GetMasterTempo();
        AddModelsToProjectState(state, mcChartCtrl->GetMarkerModel(), mcChartCtrl->GetLoopModel());
    }
    // The level and preset in force, not the view's master ones.
    state.m_nMasterVR = g_nVocalPosition.load();
    state.m_csMasterEQ = g_csEQPreset;
    const QObject* pt = qmlObject(QStringLiteral("ptButton"));
    state.m_bTranscribe = pt && pt->property("state").toString() == QLatin1String("pos1");
    state.m_csAudioFilePath = m_cAppFilePaths.GetAudioCopyPathFilenameExtension();
    state.m_slScData = m_slScData;
    return state;
}

bool CQuavoro3Dlg::WriteProjectDataToFile(const QString& path) {
    qDebug() << "WriteProjectDataToFile" << path;
    QString error;
    if (!WriteProjectSnapshotFile(path, CollectProjectState(), &error)) {
        qDebug() << "WriteProjectDataToFile:" << error;
        ShowSnapshotWriteError(path, error);
        return false;
    }
    return true;
}

void CQuavoro3Dlg::ShowSnapshotWriteError(const QString& path, const QString& error) {
    MsgBoxF(QStringLiteral("Could Not Write Undo Step"),
            QStringLiteral("Was not able to write the project snapshot:\n\n\t%1\n\n%2\n\n"
                           "The change is shown, but it cannot be undone. Save the project "
                           "(Save Project As to another folder if this one is full or "
                           "write protected) to keep your work.")
                .arg(path, error),
            QMessageBox::Ok);
}
