#include "media/quavororipcdtrackdlg.h"

#include "app/datafolders.h"
#include "app/fileutil.h"
#include "app/globals.h"
#include "app/msgbox.h"
#include "engine/basicplayer.h"
#include "media/cdvolumes.h"
#include "media/converter.h"
#include "media/quavoroimportprogressdlg.h"
#include "media/ripnames.h"
#include "ui_quavororipcdtrackdlg.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>

QString g_csRipPath;

namespace {

const char* const kFileTypeTexts[7] = {
    "WAV (*.wav)",    "MPEG-Layer 3 (*.mp3)", "Advanced Audio Coding (*.aac)",
    "MPEG-4 (*.mp4)", "MP4 Audio (*.m4a)",    "Windows Media (*.wma)",
    "AIF (*.aif)"};

QString canonicalFolder(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

} // namespace

CQuavoroRipCDTrackDlg::CQuavoroRipCDTrackDlg(QWidget* parent)
    : QDialog(parent), ui(new Ui_CQuavoroRipCDTrackDlg) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Rip CD Track"));
    if (g_csRipPath.isEmpty())
        g_csRipPath = GetDefaultFilePath(QStringLiteral("Audio"));
    ui->le_wheretosave->setText(g_csRipPath);
    m_bOverwrite = false;
    m_pPreviewPlayer = new QuavoroBasicPlayer;
    ui->cb_cdDrive->addItems(getAudioCDFSVolumeList());
    for (const char* text : kFileTypeTexts)
        ui->cb_filetype->addItem(QString::fromLatin1(text));
    ui->cb_filetype->setCurrentIndex(6);
    m_nFileType = 6;

    connect(ui->cb_filetype, qOverload<int>(&QComboBox::activated), this,
            &CQuavoroRipCDTrackDlg::cdFiletypeChanged);
    connect(ui->pb_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pb_browse, &QPushButton::clicked, this, &CQuavoroRipCDTrackDlg::browse);
    connect(ui->cb_cdDrive, qOverload<int>(&QComboBox::activated), this,
            &CQuavoroRipCDTrackDlg::cdDriveChanged);
    connect(ui->lw_cdtrack, &QListWidget::itemSelectionChanged, this,
            &CQuavoroRipCDTrackDlg::cdTrackSelectionChanged);
    connect(ui->chb_overwrite, &QCheckBox::toggled, this, &CQuavoroRipCDTrackDlg::overwriteToggled);
    connect(ui->chb_autoplay, &QCheckBox::toggled, this, &CQuavoroRipCDTrackDlg::autoplayToggled);
    connect(ui->pb_riptrack, &QPushButton::clicked, this, &CQuavoroRipCDTrackDlg::riptrack);

    ui->lw_cdtrack->setSelectionMode(QAbstractItemView::MultiSelection);
    cdDriveChanged(0);
}

CQuavoroRipCDTrackDlg::~CQuavoroRipCDTrackDlg() {
    autoplayToggled(false);
    delete ui;
    delete m_pPreviewPlayer;
}

void CQuavoroRipCDTrackDlg::stopPreview() {
    if (m_pPreviewPlayer->IsPlaying())
        m_pPreviewPlayer->Stop();
}

void CQuavoroRipCDTrackDlg::UpdateTrackList() {
    stopPreview();
    ui->lw_cdtrack->clear();
    const QString drive = ui->cb_cdDrive->currentText();
    // An empty text would name the working folder; it names no volume.
    if (drive.isEmpty() || !QFileInfo(drive).isDir())
        return;
    const QStringList names = QDir(drive).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        qDebug() << name;
        const QString shown = RipTrackShownText(name);
        if (shown == name)
            qDebug() << "else " << name;
        else
            qDebug() << shown;
        auto* item = new QListWidgetItem(shown);
        item->setData(Qt::UserRole, name);
        ui->lw_cdtrack->addItem(item);
    }
    ui->lw_cdtrack->sortItems(Qt::AscendingOrder);
}

void CQuavoroRipCDTrackDlg::cdDriveChanged(int) {
    UpdateTrackList();
}

void CQuavoroRipCDTrackDlg::cdTrackSelectionChanged() {
    const QList<QListWidgetItem*> selected = ui->lw_cdtrack->selectedItems();
    ui->pb_riptrack->setEnabled(!selected.isEmpty());
    if (!ui->chb_autoplay->isChecked() || selected.size() != 1)
        return;
    const QString path = ui->cb_cdDrive->currentText() + QLatin1Char('/') +
                         selected.first()->data(Qt::UserRole).toString();
    stopPreview();
    if (!PrepareAudioCDTrack(path))
        return;
    if (m_pPreviewPlayer->Create(path) == 0)
        m_pPreviewPlayer->Play();
}

void CQuavoroRipCDTrackDlg::browse() {
    const QString folder = BrowserForUserDirectory(ui->le_wheretosave->text());
    if (folder.isEmpty())
        return;
    g_csRipPath = folder;
    ui->le_wheretosave->setText(g_csRipPath);
}

void CQuavoroRipCDTrackDlg::autoplayToggled(bool state) {
    if (state) {
        cdTrackSelectionChanged();
        return;
    }
    std::printf("AP: Off\n");
    std::fflush(stdout);
    stopPreview();
}

void CQuavoroRipCDTrackDlg::overwriteToggled(bool on) {
    m_bOverwrite = on;
    if (!on)
        return;
    if (MsgBoxF(QStringLiteral("Overwrite Existing Files?"),
                QStringLiteral("Automatically overwrite existing files?"),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        m_bOverwrite = false;
        ui->chb_overwrite->setChecked(false);
    }
}

void CQuavoroRipCDTrackDlg::cdFiletypeChanged(int index) {
    m_nFileType = index;
}

void CQuavoroRipCDTrackDlg::riptrack() {
    const QString folder = ui->le_wheretosave->text();
    if (!DirectoryExists(folder)) {
        MsgBoxF(g_csQVProductName,
                QStringLiteral("The destination path can not be found:\n\n\t") + folder,
                QMessageBox::Ok);
        return;
    }
    g_csRipPath = folder;
    ui->le_wheretosave->setText(g_csRipPath);
    if (ui->lw_cdtrack->selectedItems().isEmpty()) {
        MsgBoxF(QStringLiteral("No Tracks Selected"),
                QStringLiteral("No Tracks have been selected.  Please select some Tracks first, "
                               "thanks."),
                QMessageBox::Ok);
        return;
    }
    const QString volume = ui->cb_cdDrive->currentText();
    // Writing into the disc's own folder could replace the very track being read.
    if (canonicalFolder(volume) == canonicalFolder(g_csRipPath)) {
        MsgBoxF(g_csQVProductName,
                QStringLiteral("The tracks can not be saved into the CD's own folder:\n\n\t") +
                    g_csRipPath + QStringLiteral("\n\nPlease choose another folder."),
                QMessageBox::Ok);
        return;
    }
    const QString extension = QString::fromLatin1(g_pcOutputFileTypes[qBound(0, m_nFileType, 6)]);
    const int rows = ui->lw_cdtrack->count();
    for (int row = 0; row < rows; ++row) {
        QListWidgetItem* item = ui->lw_cdtrack->item(row);
        if (!item || !item->isSelected())
            continue;
        const QString fileName = item->data(Qt::UserRole).toString();
        const QString source = volume + QLatin1Char('/') + fileName;
        const QString destName = RipDestinationName(fileName, extension);
        const QString dest = g_csRipPath + QLatin1Char('/') + destName;
        qDebug() << "csTrackSelectionTmp1 " << fileName;
        qDebug() << "csTrackSelectionTmp2 " << destName;
        qDebug() << "Rip path: " << dest;
        if (!m_bOverwrite && FileExists(dest)) {
            if (MsgBoxF(QStringLiteral("Overwrite?"),
                        QStringLiteral("The destination file already exists:\n\n\t") + dest +
                            QStringLiteral("\n\nDo you want to overwrite it?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                continue;
        }
        ImportCDFileToWAV(source.toUtf8().constData(), dest.toUtf8().constData());
    }
}

bool CQuavoroRipCDTrackDlg::ImportCDFileToWAV(const char* source, const char* destination) {
    // Absolute paths: a title starting with "-" or holding ":" is never an option or protocol.
    const QString src = AbsoluteMediaPath(QString::fromUtf8(source));
    const QString dst = AbsoluteMediaPath(QString::fromUtf8(destination));
    const QString script =
        GetDefaultFilePath(QStringLiteral("Temp")) + QStringLiteral("/ExtractAudioFromVideo.bat");
    qDebug() << src << dst;
    if (!PrepareAudioCDTrack(src))
        return false;
    const QStringList command{ConverterProgram(), QStringLiteral("-y"), QStringLiteral("-i"), src,
                              dst};
    qDebug() << command;
    auto* dlg = new QuavoroImportProgressDlg(
        QStringLiteral("Extracting Audio"), QStringLiteral("Importing:"),
        QStringLiteral("Saving to \"") + dst + QLatin1Char('"'), script, src, dst, g_csFFMpegAud,
        this);
    dlg->init(command);
    const int result = dlg->exec();
    const bool succeeded = dlg->m_bSucceeded;
    delete dlg;
    if (result != QDialog::Accepted) {
        QMessageBox::information(this, g_csQVProductName, QStringLiteral("Import canceled."),
                                 QMessageBox::Ok);
        return false;
    }
    return succeeded;
}

void RunRipCDCommand(QWidget* parent) {
    if (!isAudioCDAvailable()) {
        MsgBoxF(QStringLiteral("Error"), QStringLiteral("No audio CD found."), QMessageBox::Ok);
        return;
    }
    auto* dlg = new CQuavoroRipCDTrackDlg(parent);
    dlg->exec();
    delete dlg;
}
