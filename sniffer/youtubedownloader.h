#pragma once
// Fetches one sniffed media file again by replaying its sniffed request: the same URL and
// the request's header lines, minus those that would spoil the file (ranges, validators,
// encodings, hop-by-hop lines, Host, Content-Length). The request target goes out byte for
// byte as captured (a server that signs its URLs refuses any other spelling). It asks for
// the body as it is (the identity encoding). The body streams into a QSaveFile that is
// committed only when the transfer succeeded: a 2xx answer other than 206, not encoded, no
// network error, the answer's end as its framing marks it (every announced byte, a chunked
// answer's last chunk, or the close of an answer without either), every byte written, and
// as many bytes as the sniffed file has when its size is known. Redirects are not followed
// (a redirect is a failure), and m_nTransferTimeoutMs without data aborts the transfer.
//
// libcurl reads the answer on a thread of its own, which writes the file; the GUI thread
// only gets progress, at most ten times a second, and the end. The program's proxy setting
// holds: an HTTP proxy gets the request with its URL absolute (and the setting's
// credentials), and its own refusal is reported as the proxy's; a SOCKS proxy carries the
// connection. A download from this machine itself ("localhost", 127.0.0.0/8, ::1) never
// goes through the proxy. libcurl is loaded on the first start() (sniffer/curllib.h).
//
// The object lives on the GUI thread and every public method is called there. Use:
// construct, set the inputs, start(), let the event loop run until finished().

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>
#include <thread>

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
    enum {
        ErrorHttpStatus = 1001,
        ErrorWriteFailed = 1002,
        ErrorContentEncoding = 1003,
        ErrorLengthMismatch = 1004,
        ErrorProxyStatus = 1005, // the proxy answered for itself (m_nHttpStatus is its code)
        ErrorProxyFailed = 1006, // the proxy's handshake failed
    };

    CYouTubeDownloader();
    ~CYouTubeDownloader() override;

    // Inputs, set before start().
    QByteArray m_csUrl; // as captured: "http://" + Host + the target, byte for byte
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
    // Aborts the transfer at once, in any phase, a name lookup too (its thread has ended
    // on return); finished() has come on return. An abort that comes after the thread put
    // the whole, checked file in place is too late: the download ends as a success
    // (m_bAbort false), so the file is never lost, nor the one it replaced.
    void SetAbort();
    virtual void SetStatus(const char* text);

signals:
    void OnProgress(unsigned long long nBytesRead, bool bGotFileSize, unsigned long long nFileSize);
    void finished();

private:
    struct Transfer;
    // The transfer's thread has ended: its outcome is judged here.
    void onTransferDone();
    // Stops the transfer's thread, if any, and waits for its end.
    void stopTransfer();
    // Ends the transfer with this outcome (0: the answer ended where its framing says).
    void finish(int error, const QString& errorText = QString());

    std::unique_ptr<Transfer> m_transfer;
    std::thread m_thread;
    QSaveFile* m_pFile = nullptr;
    QString m_csReason;      // the answer's reason phrase
    QString m_csErrorString; // the network's error text
    QString m_csEncoding;    // the answer's content encoding when it was refused
    bool m_bFinished = false;
    qint64 m_llWritten = 0; // bytes of the body in the file
};

// Tests: called on the transfer's thread just before it puts the whole, checked file in
// place, so a test can land a Cancel there. nullptr (the default) for none.
void SetDownloadCommitHookForTests(void (*hook)());
