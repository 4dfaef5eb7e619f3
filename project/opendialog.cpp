// The open dialog of the three open commands, with its "Autoplay" preview.
#include "project/opendialog.h"

#include "base/datafolders.h"
#include "engine/basicplayer.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

QuavoroBasicPlayer* g_pqvbp = nullptr;

QString OpenFileDialogFilter(EFileType type) {
    switch (type) {
    case FileTypeAudio:
        return QStringLiteral(
            "Audio Files (*.wav *.mp3 *.aac *.mp4 *.m4a *.mp1 *.aif *.wma *.ogg *.aiff);;");
    case FileTypeVideo:
        return QStringLiteral("Video Files (*.avi *.mp4 *.m4v *.mpg *.mov *.flv *.wmv *.rm);;");
    case FileTypeAllOpenable:
        break;
    }
    return QStringLiteral(
        "All Openable Files (*.wav *.mp3 *.aac *.mp4 *.m4a *.mp1 *.aif *.aiff *.wma *.ogg *.avi "
        "*.mp4 *.m4v *.mpg *.mov *.flv *.wmv *.rm *.qvp);;Audio Files (*.wav *.mp3 *.aac *.mp4 "
        "*.m4a *.mp1 *.aif *.wma *.ogg *.aiff);;Video Files (*.avi *.mp4 *.m4v *.mpg *.mov *.flv "
        "*.wmv *.rm);;Project Files (*.qvp);;");
}

void CQuavoro3Dlg::on_openButton_clicked() {
    qDebug() << "on_openButton_clicked";
    CreateOpenFileDialog(FileTypeAllOpenable);
}

void CQuavoro3Dlg::on_openAudioFromVideoButton_clicked() {
    qDebug() << "on_openAudioFromVideoButton_clicked";
    CreateOpenFileDialog(FileTypeVideo);
}

void CQuavoro3Dlg::on_openAudioTrackButton_clicked() {
    qDebug() << "on_openAudioTrackButton_clicked";
    CreateOpenFileDialog(FileTypeAudio);
}

void CQuavoro3Dlg::CreateOpenFileDialog(EFileType type) {
    qDebug() << "CreateOpenFileDialog" << int(type);
    static bool bGetDefaultPathTmp = true;
    if (m_pOpenFileDialog || RefuseWhileSongBusy())
        return;
    if (!AskUserToSaveProject())
        return;

    QString startLocation;
    if (bGetDefaultPathTmp) {
        bGetDefaultPathTmp = false;
        startLocation = GetDefaultFilePath(QStringLiteral("Audio"));
    } else {
        startLocation = m_csLastOpenFolder;
    }

    g_pqvbp = new QuavoroBasicPlayer;
    m_pOpenFileDialog =
        new QFileDialog(nullptr, QStringLiteral("Select Source File..."), startLocation);
    // The text ends with ";;", which this toolkit would show as an empty last list.
    m_pOpenFileDialog->setNameFilters(
        OpenFileDialogFilter(type).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    // The toolkit's own dialog, so the "Autoplay" box is shown on every platform.
    m_pOpenFileDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto* autoplay = new QCheckBox(QStringLiteral("Autoplay"), m_pOpenFileDialog);
    autoplay->setObjectName(QStringLiteral("autoplayCheckBox"));
    connect(autoplay, &QCheckBox::toggled, this, &CQuavoro3Dlg::toggleFileOpenAutoplay);
    connect(m_pOpenFileDialog, &QFileDialog::currentChanged, this,
            &CQuavoro3Dlg::openDialogFileSelected);
    if (auto* box = qobject_cast<QVBoxLayout*>(m_pOpenFileDialog->layout()))
        box->addWidget(autoplay);
    else if (auto* grid = qobject_cast<QGridLayout*>(m_pOpenFileDialog->layout()))
        grid->addWidget(autoplay, grid->rowCount(), 0);

    QString chosen;
    if (m_pOpenFileDialog->exec() == QDialog::Accepted &&
        !m_pOpenFileDialog->selectedFiles().isEmpty())
        chosen = m_pOpenFileDialog->selectedFiles().first();
    delete m_pOpenFileDialog;
    m_pOpenFileDialog = nullptr;
    delete g_pqvbp;
    g_pqvbp = nullptr;

    if (chosen.isEmpty()) {
        m_csLastOpenFolder = startLocation;
        return;
    }
    m_csLastOpenFolder = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    openWithinFrame(chosen, OpenByName);
}

void CQuavoro3Dlg::toggleFileOpenAutoplay(bool bChecked) {
    qDebug() << "toggleFileOpenAutoplay" << bChecked;
    if (!g_pqvbp)
        return;
    if (!bChecked) {
        g_pqvbp->Stop();
        return;
    }
    if (g_pqvbp->IsPlaying())
        g_pqvbp->Stop();
    if (!m_pOpenFileDialog)
        return;
    const QStringList selected = m_pOpenFileDialog->selectedFiles();
    if (selected.isEmpty())
        return;
    g_pqvbp->Create(selected.first());
    g_pqvbp->Play();
}

void CQuavoro3Dlg::openDialogFileSelected(const QString& path) {
    qDebug() << "openDialogFileSelected" << path;
    if (path.isEmpty() || !g_pqvbp || !g_pqvbp->IsPlaying())
        return;
    g_pqvbp->Stop();
    g_pqvbp->Create(path);
    g_pqvbp->Play();
}
