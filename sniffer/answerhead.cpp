/*
 * Collects HTTP answer heads from libcurl one line at a time. The first line of a head is read as
 * its status line, later non-empty lines are kept as header lines, and an empty line marks the
 * head complete. The line that follows a complete head resets everything, so each interim or proxy
 * head is replaced by the next one.
 */
#include "sniffer/answerhead.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void AnswerHead::reset() {
    m_bStarted = false;
    m_bComplete = false;
    m_nStatus = 0;
    m_baReason.clear();
    m_lines.clear();
}

// Stripping LF and then CR handles CR LF, a bare LF, or no line end alike.
bool AnswerHead::addLine(const char* data, qsizetype size) {
    QByteArray line(data, size);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // The reset waits for the next line, so a finished head stays readable until then.
    if (m_bComplete)
        reset();
    // The first line of a head is always used up as its status line; when it is malformed, the
    // status stays 0 and the reason empty.
    if (!m_bStarted) {
        m_bStarted = true;
        // "HTTP/x.y NNN reason", the reason optional.
        const int blank = line.indexOf(' ');
        const QByteArray code = blank < 0 ? QByteArray() : line.mid(blank + 1, 3);
        // A status is 100 to 999: "099" is no status.
        if (line.startsWith("HTTP/") && code.size() == 3 && isDigit(code[0]) && code[0] != '0' &&
            isDigit(code[1]) && isDigit(code[2]) &&
            (line.size() == blank + 4 || line[blank + 4] == ' ')) {
            m_nStatus = code.toInt();
            m_baReason = line.mid(blank + 5);
        }
        return false;
    }
    if (line.isEmpty()) {
        m_bComplete = true;
        return true;
    }
    m_lines.append(line);
    return false;
}

// Every line is scanned and the last one of that name wins.
QByteArray AnswerHead::header(const QByteArray& name) const {
    QByteArray value;
    for (const QByteArray& line : m_lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            value = line.mid(colon + 1).trimmed();
    }
    return value;
}

bool AnswerHead::hasHeader(const QByteArray& name) const {
    for (const QByteArray& line : m_lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
