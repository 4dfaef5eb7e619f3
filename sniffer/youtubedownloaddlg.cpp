#include "sniffer/youtubedownloaddlg.h"

#include "sniffer/downloadtexts.h"
#include "sniffer/youtubedownloader.h"
#include "ui_httpdownloaddlg.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

CYouTubeDownloadDlg::CYouTubeDownloadDlg(QWidget* parent)
    : QDialog(parent), m_pDownloader(new CYouTubeDownloader), ui(new Ui_CHttpDownloadDlg) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Starting download..."));
    m_pDownloader->m_bAbort = false;
    connect(m_pDownloader, &CYouTubeDownloader::OnProgress, this, &CYouTubeDownloadDlg::OnProgress);
    connect(m_pDownloader, &CYouTubeDownloader::finished, this,
            &CYouTubeDownloadDlg::onThreadFinished);
    connect(ui->pbCancel, &QPushButton::clicked, this, &CYouTubeDownloadDlg::on_pbCanceled_clicked);
    m_clock.start();
}

CYouTubeDownloadDlg::~CYouTubeDownloadDlg() {
    m_bEnded = true;
    m_pDownloader->disconnect(this);
    delete ui;
    delete m_pDownloader;
}

void CYouTubeDownloadDlg::init() {
    m_nLastPercent = -1;
    m_ullLastBytes = 0;
    const QUrl url(QString::fromUtf8(m_pDownloader->m_csUrl), QUrl::TolerantMode);
    const QString source = url.path(QUrl::FullyDecoded) + url.fragment(QUrl::FullyDecoded);
    int i = source.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        i = source.lastIndexOf(QLatin1Char('\\'));
    m_csFileName = (i < 0 || source.size() <= 1) ? source : source.mid(i + 1);
    ui->lbFileStatus->setText(QStringLiteral("%1 from %2").arg(m_csFileName, url.host()));
    qDebug() << m_pDownloader->m_csUrl << "\"" << source << "\""
             << "\"" << url.host() << "\"";
    // Started from the modal loop, so that an end that comes at once still ends exec.
    QTimer::singleShot(0, m_pDownloader, &CYouTubeDownloader::start);
}

void CYouTubeDownloadDlg::OnProgress(unsigned long long nBytesRead, bool bGotFileSize,
                                     unsigned long long nFileSize) {
    if (m_nLastPercent == -1) {
        m_nStartTick = m_nLastRateTick = m_clock.elapsed();
    }
    if (bGotFileSize && nFileSize > 0) {
        const int p = int((nBytesRead * 100) / nFileSize);
        if (p != m_nLastPercent) {
            SetPercentage(p);
            m_nLastPercent = p;
        }
    }
    const qint64 now = m_clock.elapsed();
    const qint64 dt = now - m_nLastRateTick;
    if (dt <= 1000)
        return;
    SetTransferRate(double(nBytesRead - m_ullLastBytes) / double(dt));
    m_nLastRateTick = now;
    m_ullLastBytes = nBytesRead;
    if (bGotFileSize && nBytesRead != 0) {
        const double left = (double(now - m_nStartTick) / double(nBytesRead)) *
                            double(nFileSize - nBytesRead) / 1000.0;
        SetTimeLeft(int(left), nBytesRead, nFileSize);
    }
}

void CYouTubeDownloadDlg::SetPercentage(int nPercent) {
    ui->progressDownload->setValue(nPercent);
    setWindowTitle(QStringLiteral("%1% of %2 Completed").arg(nPercent).arg(m_csFileName));
}

void CYouTubeDownloadDlg::SetTimeLeft(int nSeconds, unsigned long long nBytesRead,
                                      unsigned long long nFileSize) {
    ui->lbTimeLeft->setText(FormatDownloadTimeLeft(nSeconds, nBytesRead, nFileSize));
}

void CYouTubeDownloadDlg::SetTransferRate(double dRate) {
    ui->lbTransferRate->setText(FormatDownloadRate(dRate));
}

void CYouTubeDownloadDlg::SetStatus(const char* pcText) {
    m_pDownloader->SetStatus(pcText);
    ui->lbCtrlStatus->setText(QString::fromUtf8(pcText));
}

void CYouTubeDownloadDlg::on_pbCanceled_clicked() {
    ui->pbCancel->setEnabled(false);
    SetStatus("Aborting transfer");
    m_pDownloader->SetAbort();
}

void CYouTubeDownloadDlg::reject() {
    if (!m_bEnded) {
        // Its finished() ends the dialog in onThreadFinished, as after Cancel: Rejected,
        // or Accepted when the whole file was already in place.
        m_pDownloader->SetAbort();
        if (m_bEnded)
            return;
        m_bEnded = true;
    }
    QDialog::done(QDialog::Rejected);
}

void CYouTubeDownloadDlg::onThreadFinished() {
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pDownloader->m_bAbort) {
        QDialog::done(QDialog::Rejected);
    } else if (m_pDownloader->m_nNetworkError == 0) {
        QDialog::done(QDialog::Accepted);
    } else {
        // One box saying what failed; the server's words are shown as plain text.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("Download failed.\n\n") + m_pDownloader->failureText(),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        QDialog::done(QDialog::Rejected);
    }
}

bool CYouTubeDownloadDlg::wasCancelled() const {
    return m_pDownloader->m_bAbort;
}
