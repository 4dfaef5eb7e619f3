#pragma once
// Fetches one sniffed media file again by replaying its sniffed request: the same URL and
// the request's header lines, minus those that would spoil the file (ranges, validators,
// encodings, hop-by-hop lines, Host, Content-Length). It asks for the body as it is (the
// identity encoding). The body streams into a QSaveFile that is committed only when the
// transfer succeeded: a 2xx answer other than 206, not encoded, no network error, the
// answer's end as its framing marks it (every announced byte, a chunked answer's last
// chunk, or the close of an answer without either), every byte written, and as many bytes
// as the sniffed file has when its size is known. Redirects are not followed (a redirect
// is a failure), and 60 s without data aborts the transfer.
//
// The answer is read from the connection here rather than through Qt's HTTP layer: that
// layer takes a chunked answer cut by a closing connection for a whole one at times, and
// a sniffed URL is always plain HTTP. The program's proxy setting holds as it did there:
// an HTTP proxy gets the request with its URL absolute (and the setting's credentials),
// a SOCKS proxy carries the connection.
//
// GUI thread only; no thread is started. Use: construct, set the inputs, start(), let
// the event loop run until finished().

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "sniffer/httpanswerreader.h"

class QSaveFile;
class QTcpSocket;
class QTimer;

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
    enum {
        ErrorHttpStatus = 1001,
        ErrorWriteFailed = 1002,
        ErrorContentEncoding = 1003,
        ErrorLengthMismatch = 1004,
    };

    CYouTubeDownloader();
    ~CYouTubeDownloader() override;

    // Inputs, set before start().
    QString m_csUrl;
    QByteArray m_strRequestHeader;
    QString m_csDownloadFile;
    int m_nTransferTimeoutMs = 60000; // without any data for this long, the transfer fails
    qint64 m_llExpectedBytes = -1;    // the sniffed file's size in bytes; -1 when not known

    // Outcome, valid after finished(): 0 exactly when the media file was written.
    bool m_bAbort = false;
    int m_nNetworkError = 0;
    int m_nHttpStatus = 0;
    // What failed, for the user: the server's answer, the network's error or the file
    // that could not be written; empty after a success or an abort.
    QString failureText() const;

    void start();
    // Aborts the running transfer at once; finished() follows.
    void SetAbort();
    virtual void SetStatus(const char* text);

signals:
    void OnProgress(unsigned long long nBytesRead, bool bGotFileSize, unsigned long long nFileSize);
    void finished();

private:
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onSocketError();
    // Reads the connection's next bytes (and its close): the head is judged before any
    // body byte is written.
    void readAnswer(const QByteArray& data, bool closed);
    // Whether the answer's head is that of the file as it is; ends the transfer if not.
    bool headAcceptable();
    // Ends the transfer with this outcome (0: the answer ended where its framing says).
    void finish(int error, const QString& errorText = QString());

    QTcpSocket* m_pSocket = nullptr;
    QTimer* m_pIdleTimer = nullptr;
    QSaveFile* m_pFile = nullptr;
    QByteArray m_baRequest;
    HttpAnswerReader m_reader;
    bool m_bHeadChecked = false;
    QString m_csReason;      // the answer's reason phrase
    QString m_csErrorString; // the network's error text
    QString m_csEncoding;    // the answer's content encoding when it was refused
    bool m_bFinished = false;
    qint64 m_llWritten = 0; // bytes of the body in the file
};
