#pragma once
// The head of an HTTP answer as libcurl hands it over, one line at a time with its line
// end: the status line, the header lines, the blank line that ends the head. Interim
// answers (1xx) and a proxy's answer to CONNECT come as heads of their own before the
// answer itself; a new status line after a finished head starts the next head. Every
// byte is the server's: nothing here trusts a line's form. Qt Core only.
//
// Not thread-safe; one per transfer.

#include <QByteArray>
#include <QList>

class AnswerHead {
public:
    // Takes one line (CR LF, a bare LF or no line end at all). Returns true when the line
    // ended a head.
    bool addLine(const char* data, qsizetype size);

    // The last head begun: whether its blank line came, its status (0 when its first line
    // was no status line), its reason phrase and a header's value (the last line of that
    // name, any case, trimmed; empty when absent).
    bool complete() const { return m_bComplete; }
    int status() const { return m_nStatus; }
    QByteArray reason() const { return m_baReason; }
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // An interim answer (100 Continue, 103 Early Hints): the answer itself follows.
    bool interim() const { return m_nStatus >= 100 && m_nStatus <= 199 && m_nStatus != 101; }

private:
    void reset();

    bool m_bStarted = false;
    bool m_bComplete = false;
    int m_nStatus = 0;
    QByteArray m_baReason;
    QList<QByteArray> m_lines; // header lines, without their line ends
};
