#pragma once
// The modal dialog under which one sniffed file downloads: file and host, percentage,
// time left, rate, Cancel. Accepted when the media file was written, also when Cancel,
// Escape or the close control came only as the whole file was being put in place;
// Rejected after them otherwise, or after a failure (after one box that says what failed:
// the server's answer, the network's error or the file not written). Cancel and Escape
// abort the transfer at once, in any phase. Owns its downloader. GUI thread only.

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class CYouTubeDownloader;
class Ui_CHttpDownloadDlg;

class CYouTubeDownloadDlg : public QDialog {
    Q_OBJECT

public:
    explicit CYouTubeDownloadDlg(QWidget* parent = nullptr);
    ~CYouTubeDownloadDlg() override;

    // Shows the file line and starts the transfer; call once, before exec.
    void init();
    void reject() override;

    virtual void SetPercentage(int nPercent);
    virtual void SetTimeLeft(int nSeconds, unsigned long long nBytesRead,
                             unsigned long long nFileSize);
    virtual void SetStatus(const char* pcText);
    virtual void SetTransferRate(double dRate);

    QString fileName() const { return m_csFileName; }
    // After exec: whether the user ended the download (Cancel, Escape, the close control)
    // rather than the transfer failing or succeeding.
    bool wasCancelled() const;

    CYouTubeDownloader* m_pDownloader = nullptr;

public slots:
    void OnProgress(unsigned long long nBytesRead, bool bGotFileSize, unsigned long long nFileSize);
    void onThreadFinished();
    void on_pbCanceled_clicked();

private:
    QString m_csFileName;
    unsigned long long m_ullLastBytes = 0;
    int m_nLastPercent = -1;
    qint64 m_nLastRateTick = 0;
    qint64 m_nStartTick = 0;
    Ui_CHttpDownloadDlg* ui = nullptr;
    QElapsedTimer m_clock;
    bool m_bEnded = false;
};
