// The sniffer window's downloads: save dialog, download under its progress dialog,
// conversion under the converter dialog, and the entry's state on the way.
#include "sniffer/quavorosnifferwindow.h"

#include "base/datafolders.h"
#include "base/fileutil.h"
#include "base/globals.h"
#include "media/quavoroimportprogressdlg.h"
#include "sniffer/savewavpath.h"
#include "sniffer/videosniffer.h"
#include "sniffer/youtubedownloaddlg.h"
#include "sniffer/youtubedownloader.h"
#include "ui_quavorosnifferwindow.h"

#include <QDebug>
#include <QMessageBox>

void QuavoroSnifferWindow::on_pbPreview_clicked() {}

void QuavoroSnifferWindow::on_pbDownloadOnly_clicked() {
    const int row = GetCurSel();
    if (row < 0)
        return;
    DownloadYouTubeVideoFromSniffedURL(m_nItemCount - 1 - row, "Sniffer");
}

void QuavoroSnifferWindow::on_pbDownloadPlay_clicked() {
    const int row = GetCurSel();
    if (row < 0)
        return;
    if (!DownloadYouTubeVideoFromSniffedURL(m_nItemCount - 1 - row, "Project").isEmpty())
        emit downloadFinished(GetWAVFullPath());
}

QString QuavoroSnifferWindow::DownloadYouTubeVideoFromSniffedURL(int index, const char* kind) {
    if (index < 0 || index >= m_nItemCount)
        return QString();
    const QString wavPath = GetSaveAsWAVFullPath(kind);
    if (wavPath.isEmpty())
        return QString();
    // The dialog's modal loop may have let the timer move the entry: hold it by number.
    index = FindByNumber(m_items[index].m_nNumber);
    if (index < 0)
        return QString();
    const SniffedItem entry = m_items[index];
    const int number = entry.m_nNumber;
    const QByteArray url = entry.m_csURL.trimmed();
    const QString folder = GetDefaultFilePath(QStringLiteral("Sniffer"));
    const QString base =
        folder + QStringLiteral("/Sniffer_%1_%2").arg(index).arg(entry.m_lSizeBytes);
    const QString mediaPath = base + QLatin1Char('.') + SniffedTypeExtension(entry.m_csType);
    WriteStringToFile(base + QStringLiteral(".txt"), QString::fromUtf8(url));
    const QString fileLabel = QStringLiteral("Saving to \"%1\"").arg(wavPath);

    auto* dlg = new CYouTubeDownloadDlg(this);
    dlg->m_pDownloader->m_csUrl = url;
    dlg->m_pDownloader->m_strRequestHeader = entry.m_sHeader;
    dlg->m_pDownloader->m_csDownloadFile = mediaPath;
    // Where the sniffed answer told the file's size, an answer of another length is not
    // the file (cut short, an error page), and is not converted.
    dlg->m_pDownloader->m_llExpectedBytes = entry.m_bFileSizeKnown ? entry.m_lSizeBytes : -1;
    const std::string own = QByteArray(url).replace("http://", "").toStdString();
    for (CVideoSniffer* s : g_videoSniffers)
        s->ignoreUrl(own, 1);
    SetDownloadState(index, 1);
    ui->pbDownloadPlay->setEnabled(false);
    dlg->init();
    const int downloaded = dlg->exec();
    const bool cancelled = dlg->wasCancelled();
    delete dlg;
    // The download's own request is over: a later fetch of the URL is the user's.
    for (CVideoSniffer* s : g_videoSniffers)
        s->endIgnoreUrl(own);

    index = FindByNumber(number);
    if (downloaded != QDialog::Accepted) {
        if (index >= 0)
            SetDownloadState(index, 0);
        ui->pbDownloadPlay->setEnabled(m_nItemCount > 0);
        // A failure has said what failed in the download dialog's own box.
        if (cancelled)
            QMessageBox::information(this, g_csQVProductName, QStringLiteral("Download canceled."),
                                     QMessageBox::Ok);
        return QString();
    }
    if (index >= 0)
        SetDownloadState(index, 2);

    // A file already there stays until the converted one replaces it.
    const bool hadFile = FileExists(wavPath);
    QuavoroImportProgressDlg conv(
        QStringLiteral("Preparing audio..."), QStringLiteral("Importing:"), fileLabel,
        base + QStringLiteral(".bat"), mediaPath, wavPath, g_csFFMpegAud, nullptr);
    conv.init();
    const int converted = conv.exec();
    const bool succeeded = conv.m_bSucceeded;
    const QString why = !conv.m_csFailure.isEmpty() ? conv.m_csFailure : conv.m_csSystemError;
    ui->pbDownloadPlay->setEnabled(m_nItemCount > 0);
    if (converted != QDialog::Accepted) {
        QMessageBox::warning(nullptr, g_csQVProductName, QStringLiteral("Import canceled."),
                             QMessageBox::Ok);
        return QString();
    }
    if (!succeeded || !FileExists(wavPath)) {
        QString text = QStringLiteral("The converted file was not created:\n\n%1").arg(wavPath);
        if (!why.isEmpty())
            text += QStringLiteral("\n\nThe converter failed: %1").arg(why);
        if (hadFile)
            text += QStringLiteral("\n\nThe file that was there is unchanged.");
        text += QStringLiteral("\n\nThe downloaded media file is kept:\n\n%1").arg(mediaPath);
        QMessageBox::warning(nullptr, g_csQVProductName, text, QMessageBox::Ok);
        return QString();
    }
    m_csWAVFullPath = wavPath;
    return wavPath;
}
