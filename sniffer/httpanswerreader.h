#pragma once
// Reads one HTTP/1.x answer to a GET from the bytes its connection delivers, in pieces of
// any size: the head (after any interim 1xx answers), then the body as the head frames it
// (Content-Length, chunked, or up to the connection's close). An answer is whole only
// where its framing says it ends: every announced byte, a chunked answer's last chunk and
// trailer, or the close of an answer framed by neither. Every byte is untrusted: a head,
// a chunk's size line and a trailer line each have a size limit. Qt Core only.
//
// Not thread-safe; one reader per answer.

#include <QByteArray>
#include <QList>
#include <QString>

class HttpAnswerReader {
public:
    enum class State {
        Head,   // the head has not all come yet
        Body,   // the head is read; body bytes may follow
        Done,   // the answer ended where its framing says
        Failed, // the answer broke off or broke its framing; see failure()
    };
    enum class Failure {
        None,
        NotHttp, // no status line, or a head beyond the limit
        Framing, // a chunk's size line or length that breaks the chunked framing
        Cut,     // the connection closed before the answer's end
    };

    static constexpr int kMaxHeadBytes = 65536;
    static constexpr int kMaxLineBytes = 8192;

    // Takes the next bytes of the connection; appends the body bytes they complete to
    // *body (decoded from chunks). Bytes after the answer's end are ignored.
    State feed(const QByteArray& data, QByteArray* body);
    // The connection closed: an answer framed by its close is Done, one short of its
    // framed end Failed (Cut).
    State close();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    // The failure in words, for a network error message ("Connection closed after 1000
    // of 200000 bytes"); empty when nothing failed.
    QString failureText() const;

    // After the head: its status code, its reason phrase, and a header's value (the
    // last line of that name, any case; trimmed; empty when absent).
    int status() const { return m_nStatus; }
    QByteArray reason() const { return m_baReason; }
    QByteArray header(const QByteArray& name) const;
    bool chunked() const { return m_bChunked; }
    qint64 contentLength() const { return m_llContentLength; } // -1 when not announced
    qint64 bodyBytes() const { return m_llBodyBytes; }         // body bytes handed out

private:
    enum class Part { Head, Sized, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailer };
    // Reads what the buffer holds as far as it goes.
    void consume(QByteArray* body);
    bool readHead();
    void take(qint64 count, QByteArray* body);
    void fail(Failure f, const QString& text);

    QByteArray m_baBuffer;
    State m_state = State::Head;
    Failure m_failure = Failure::None;
    QString m_csFailure;
    Part m_part = Part::Head;
    int m_nStatus = 0;
    QByteArray m_baReason;
    QList<QByteArray> m_headLines; // header lines, without their line ends
    bool m_bChunked = false;
    qint64 m_llContentLength = -1;
    qint64 m_llLeft = 0; // bytes still due of the body (Sized) or of the chunk
    qint64 m_llBodyBytes = 0;
};
