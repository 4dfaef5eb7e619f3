#include "media/quavororipcdtrackdlg.h"

#include "base/datafolders.h"
#include "base/fileutil.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/basicplayer.h"
#include "media/cdpreviewfeed.h"
#include "media/cdvolumes.h"
#include "media/converter.h"
#include "media/quavoroimportprogressdlg.h"
#include "media/ripnames.h"
#include "platform/audiolib.h"
#include "ui_quavororipcdtrackdlg.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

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

// The length of the audio file at path in seconds, through the audio library with every
// frame counted (a prescan, so no estimate from a header that a cut file may still hold),
// and whether its format is lossless. False when the library cannot read it.
bool audioFileSeconds(const QString& path, double* seconds, bool* lossless) {
    const QByteArray name = path.toUtf8();
    const HSTREAM stream =
        BASS_StreamCreateFile(FALSE, name.constData(), 0, 0,
                              BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT);
    if (!stream)
        return false;
    BASS_CHANNELINFO info{};
    const QWORD bytes = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    const bool ok = BASS_ChannelGetInfo(stream, &info) && info.freq > 0 && info.chans > 0 &&
                    bytes != static_cast<QWORD>(-1);
    if (ok) {
        *seconds = double(bytes / (4ULL * info.chans)) / info.freq;
        *lossless = info.origres > 0;
    }
    BASS_StreamFree(stream);
    return ok;
}

// Why the converted file at written does not hold every frame of the track file, or empty.
// A converter whose last writes failed may still exit with 0 and leave a file that looks
// whole; only its frames tell.
QString ripOutputShortfall(const QString& track, const QString& written) {
    double trackSeconds = 0.0;
    bool trackLossless = false;
    if (!audioFileSeconds(track, &trackSeconds, &trackLossless))
        return QString(); // the converter read it; nothing to measure against
    double writtenSeconds = 0.0;
    bool lossless = false;
    if (!audioFileSeconds(written, &writtenSeconds, &lossless))
        return QStringLiteral("the converted file cannot be read back");
    // A lossless file holds every frame (half a frame allows for the rounding); a lossy
    // encoder may leave out the end of its last block, 2048 frames at most (FFmpeg's WMA
    // ends up to 1,600 frames short on every track).
    const double tolerance = lossless ? 0.5 / 44100.0 : 2048.0 / 44100.0;
    if (writtenSeconds + tolerance >= trackSeconds)
        return QString();
    return QStringLiteral("the converted file holds only %1 of the track's %2 seconds")
        .arg(writtenSeconds, 0, 'f', 2)
        .arg(trackSeconds, 0, 'f', 2);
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
    m_pPreviewFeed = std::make_unique<CdPreviewFeed>();
    // Discs are shown by name; the folder the tracks are read from is the item's data.
    for (const QString& root : getAudioCDFSVolumeList())
        ui->cb_cdDrive->addItem(getAudioCDVolumeName(root), root);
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
    m_pPreviewFeed.reset();
    delete m_pPreviewPlayer;
}

void CQuavoroRipCDTrackDlg::stopPreview() {
    m_pPreviewFeed->Stop();
    if (m_pPreviewPlayer->IsPlaying())
        m_pPreviewPlayer->Stop();
}

QString CQuavoroRipCDTrackDlg::volumeFolder() const {
    return ui->cb_cdDrive->currentData().toString();
}

void CQuavoroRipCDTrackDlg::UpdateTrackList() {
    stopPreview();
    ui->lw_cdtrack->clear();
    const QString drive = volumeFolder();
    // An empty folder would name the working folder; it names no volume.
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
    const QString path =
        volumeFolder() + QLatin1Char('/') + selected.first()->data(Qt::UserRole).toString();
    stopPreview();
    // A track still on its disc plays while it is read: the window never waits for it.
    if (std::unique_ptr<CdTrackReader> reader = OpenAudioCDTrackReader(path)) {
        if (m_pPreviewPlayer->CreatePush(path, 44100, 2) != 0)
            return;
        m_pPreviewFeed->Start(std::move(reader), m_pPreviewPlayer->m_hStream);
        m_pPreviewPlayer->Play();
        return;
    }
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
    const QString volume = volumeFolder();
    // Writing into the disc's own folder could replace the very track being read.
    if (canonicalFolder(volume) == canonicalFolder(g_csRipPath)) {
        MsgBoxF(g_csQVProductName,
                QStringLiteral("The tracks can not be saved into the CD's own folder:\n\n\t") +
                    g_csRipPath + QStringLiteral("\n\nPlease choose another folder."),
                QMessageBox::Ok);
        return;
    }
    // Found out now rather than after every track has been read and converted for nothing.
    {
        QTemporaryFile probe(g_csRipPath + QStringLiteral("/.quavoro-rip-XXXXXX"));
        if (!probe.open()) {
            MsgBoxF(g_csQVProductName,
                    QStringLiteral("The destination folder can not be written:\n\n\t") +
                        g_csRipPath + QStringLiteral("\n\n") + probe.errorString(),
                    QMessageBox::Ok);
            return;
        }
    }
    const QString extension = QString::fromLatin1(g_pcOutputFileTypes[qBound(0, m_nFileType, 6)]);
    int selectedCount = 0;
    QStringList failed;
    QStringList partial;
    const int rows = ui->lw_cdtrack->count();
    for (int row = 0; row < rows; ++row) {
        QListWidgetItem* item = ui->lw_cdtrack->item(row);
        if (!item || !item->isSelected())
            continue;
        ++selectedCount;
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
        const bool ripped =
            ImportCDFileToWAV(source.toUtf8().constData(), dest.toUtf8().constData());
        if (!ripped && !m_csFailure.isEmpty()) {
            qWarning().noquote() << "Rip of" << source << "failed:" << m_csFailure;
            failed << QStringLiteral("\t") + item->text() + QStringLiteral(": ") + m_csFailure;
        } else if (ripped && !m_csWarning.isEmpty()) {
            qWarning().noquote() << "Rip of" << source << "is short:" << m_csWarning;
            partial << QStringLiteral("\t") + item->text() + QStringLiteral(": ") + m_csWarning;
        }
    }
    // A track that failed is named, so a rip that made nothing never looks done.
    QStringList report;
    if (!failed.isEmpty())
        report << QStringLiteral("%1 of %2 tracks could not be ripped:\n\n")
                          .arg(failed.size())
                          .arg(selectedCount) +
                      failed.join(QLatin1Char('\n'));
    if (!partial.isEmpty())
        report << QStringLiteral("%1 of %2 tracks could be ripped only in part:\n\n")
                          .arg(partial.size())
                          .arg(selectedCount) +
                      partial.join(QLatin1Char('\n'));
    if (!report.isEmpty())
        MsgBoxF(g_csQVProductName, report.join(QStringLiteral("\n\n")), QMessageBox::Ok);
}

bool CQuavoroRipCDTrackDlg::ImportCDFileToWAV(const char* source, const char* destination) {
    m_csFailure.clear();
    m_csWarning.clear();
    // Absolute paths: a title starting with "-" or holding ":" is never an option or protocol.
    const QString src = AbsoluteMediaPath(QString::fromUtf8(source));
    const QString dst = AbsoluteMediaPath(QString::fromUtf8(destination));
    const QString script =
        GetDefaultFilePath(QStringLiteral("Temp")) + QStringLiteral("/ExtractAudioFromVideo.bat");
    qDebug() << src << dst;
    const std::shared_ptr<CdTrackJob> track = StartAudioCDTrack(src);
    const QStringList command{ConverterProgram(), QStringLiteral("-y"), QStringLiteral("-i"), src,
                              dst};
    qDebug() << command;
    auto* dlg = new QuavoroImportProgressDlg(
        QStringLiteral("Extracting Audio"), QStringLiteral("Importing:"),
        QStringLiteral("Saving to \"") + dst + QLatin1Char('"'), script, src, dst, g_csFFMpegAud,
        this);
    dlg->setOutputCheck([src](const QString& written) { return ripOutputShortfall(src, written); });
    if (track->IsFinished() && track->Succeeded())
        dlg->init(command);
    else
        dlg->initAfter(track, command); // read in the background, Cancel working throughout
    const int result = dlg->exec();
    const bool succeeded = dlg->m_bSucceeded;
    const QString failure = dlg->m_csFailure;
    const QString systemError = dlg->m_csSystemError;
    const int exitCode = dlg->m_nExitCode;
    delete dlg;
    if (result != QDialog::Accepted) {
        QMessageBox::information(this, g_csQVProductName, QStringLiteral("Import canceled."),
                                 QMessageBox::Ok);
        return false;
    }
    if (!succeeded) {
        if (!failure.isEmpty())
            m_csFailure = failure;
        else if (!systemError.isEmpty()) // such as a full disk: what the system said
            m_csFailure = QStringLiteral("the converter failed: %1").arg(systemError);
        else if (exitCode > 0)
            m_csFailure = QStringLiteral("the converter failed (exit code %1)").arg(exitCode);
        else if (exitCode == 0)
            m_csFailure = QStringLiteral("the converter wrote no file");
        else
            m_csFailure = QStringLiteral("the converter did not run to its end");
        return false;
    }
    m_csWarning = track->Warning();
    return true;
}

void RunRipCDCommand(QWidget* parent) {
    if (!isAudioCDAvailable()) {
        QString text = QStringLiteral("No audio CD found.");
        const QStringList problems = getAudioCDImageProblems();
        if (!problems.isEmpty())
            text += QStringLiteral("\n\nThe CD images that are set could not be opened:\n\n") +
                    problems.join(QLatin1Char('\n'));
        MsgBoxF(QStringLiteral("Error"), text, QMessageBox::Ok);
        return;
    }
    auto* dlg = new CQuavoroRipCDTrackDlg(parent);
    dlg->exec();
    delete dlg;
}
