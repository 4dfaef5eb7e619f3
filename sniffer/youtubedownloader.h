#pragma once
// Fetches one sniffed media file again by replaying its sniffed request: the same URL and
// the request's header lines, minus those that would spoil the file (ranges, validators,
// encodings, hop-by-hop lines, Host, Content-Length). It asks for the body as it is (the
// identity encoding). The body streams into a QSaveFile that is committed only when the
// transfer succeeded: a 2xx answer other than 206, not encoded, no network error, every
// announced byte received and written. Redirects are not followed (a redirect is a
// failure), and 60 s without data aborts the transfer.
//
// GUI thread only; no thread is started. Use: construct, set the inputs, start(), let
// the event loop run until finished().

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

using HeaderLine = QPair<QByteArray, QByteArray>;

// The header lines of a sniffed request that a download replays, in order, byte for
// byte; a later line of the same name (any case) replaces the earlier one.
QList<HeaderLine> ReplayedHeaderLines(const QByteArray& sniffedRequest);
// The sniffed request text for the log: Cookie and Authorization values hidden.
QByteArray RedactedRequestText(const QByteArray& sniffedRequest);

class CYouTubeDownloader : public QObject {
    Q_OBJECT

public:
    // Outcomes beside QNetworkReply's own codes.
    enum { ErrorHttpStatus = 1001, ErrorWriteFailed = 1002, ErrorContentEncoding = 1003 };

    CYouTubeDownloader();
    ~CYouTubeDownloader() override;

    // Inputs, set before start().
    QString m_csUrl;
    QByteArray m_strRequestHeader;
    QString m_csDownloadFile;
    int m_nTransferTimeoutMs = 60000; // without any data for this long, the transfer fails

    // Outcome, valid after finished(): 0 exactly when the media file was written.
    bool m_bAbort = false;
    int m_nNetworkError = 0;
    int m_nHttpStatus = 0;
    // What failed, for the user: the server's answer, the network's error or the file
    // that could not be written; empty after a success or an abort.
    QString failureText() const;

    QNetworkAccessManager* m_pNetworkManager = nullptr;

    void start();
    // Aborts the running transfer at once; finished() follows.
    void SetAbort();
    virtual void SetStatus(const char* text);

signals:
    void OnProgress(unsigned long long nBytesRead, bool bGotFileSize, unsigned long long nFileSize);
    void finished();

private slots:
    void onDownloadProgress(qint64 received, qint64 total);
    void onReadyRead();
    void onDownloadFinished(QNetworkReply* reply);

private:
    bool statusAcceptable();
    // Whether the answer's body comes as it is; notes the encoding it names otherwise.
    bool encodingAcceptable();
    void writeAvailable();

    QNetworkReply* m_pReply = nullptr;
    QSaveFile* m_pFile = nullptr;
    QString m_csReason;      // the answer's reason phrase
    QString m_csErrorString; // the network's error text
    QString m_csEncoding;    // the answer's content encoding when it was refused
    bool m_bStatusChecked = false;
    bool m_bStatusRefused = false;
    bool m_bEncodingRefused = false;
    bool m_bWriteFailed = false;
    bool m_bFinished = false;
    qint64 m_llWritten = 0; // bytes of the body in the file
};
