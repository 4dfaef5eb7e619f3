/*
 * Parses one HTTP/1.x answer as a state machine. feed appends bytes to a buffer and consume walks
 * the parts as far as the buffer allows. readHead parses the head and chooses the framing: Sized
 * counts down m_llLeft, chunked cycles ChunkSize, ChunkData and ChunkEnd until a zero-size chunk
 * leads to Trailer, and UntilClose takes everything and ends only through close(). Once Done or
 * Failed, both feed and close return at once, and a failure clears the buffer.
 */
#include "sniffer/httpanswerreader.h"

#include <algorithm>

HttpAnswerReader::State HttpAnswerReader::feed(const QByteArray& data, QByteArray* body) {
    // After the end, new bytes are neither appended nor parsed.
    if (m_state == State::Done || m_state == State::Failed)
        return m_state;
    m_baBuffer += data;
    consume(body);
    return m_state;
}

HttpAnswerReader::State HttpAnswerReader::close() {
    if (m_state == State::Done || m_state == State::Failed)
        return m_state;
    // The default case covers the chunk parts: ChunkSize, ChunkData, ChunkEnd and Trailer.
    switch (m_part) {
    case Part::UntilClose:
        m_state = State::Done;
        break;
    case Part::Head:
        fail(Failure::Cut, QStringLiteral("Connection closed"));
        break;
    case Part::Sized:
        fail(Failure::Cut, QStringLiteral("Connection closed after %1 of %2 bytes")
                               .arg(m_llBodyBytes)
                               .arg(m_llContentLength));
        break;
    default:
        fail(Failure::Cut,
             QStringLiteral("Connection closed before the chunked answer's end, after %1 bytes")
                 .arg(m_llBodyBytes));
    }
    return m_state;
}

QString HttpAnswerReader::failureText() const {
    return m_csFailure;
}

QByteArray HttpAnswerReader::header(const QByteArray& name) const {
    QByteArray value;
    for (const QByteArray& line : m_headLines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            value = line.mid(colon + 1).trimmed();
    }
    return value;
}

void HttpAnswerReader::fail(Failure f, const QString& text) {
    m_state = State::Failed;
    m_failure = f;
    m_csFailure = text;
    // With the buffer cleared, no further bytes are parsed after a failure.
    m_baBuffer.clear();
}

// Callers pass at most the buffer's size. A null body still counts the bytes and drops them.
void HttpAnswerReader::take(qint64 count, QByteArray* body) {
    if (body)
        body->append(m_baBuffer.constData(), count);
    m_baBuffer.remove(0, count);
    m_llBodyBytes += count;
}

// Returns true when consume should go on with the part it set (another head after an interim
// answer, or the body framing). Returns false when it must stop, because more bytes are needed or
// the answer is failed or done.
bool HttpAnswerReader::readHead() {
    // Only CR LF CR LF ends a head; its lines are then split on LF and a trailing CR is dropped.
    const int end = m_baBuffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // With no end found yet, a buffer beyond the limit fails now instead of growing further.
        if (m_baBuffer.size() > kMaxHeadBytes)
            fail(Failure::NotHttp, QStringLiteral("The answer's head is too long"));
        return false;
    }
    if (end > kMaxHeadBytes) {
        fail(Failure::NotHttp, QStringLiteral("The answer's head is too long"));
        return false;
    }
    QList<QByteArray> lines = m_baBuffer.left(end).split('\n');
    m_baBuffer.remove(0, end + 4);
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // "HTTP/x.y NNN reason", the reason optional.
    const QByteArray statusLine = lines.takeFirst();
    const int blank = statusLine.indexOf(' ');
    const QByteArray code = blank < 0 ? QByteArray() : statusLine.mid(blank + 1, 3);
    const bool digits = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    if (!statusLine.startsWith("HTTP/") || !digits ||
        (statusLine.size() > blank + 4 && statusLine[blank + 4] != ' ')) {
        fail(Failure::NotHttp, QStringLiteral("The answer has no status line"));
        return false;
    }
    const int status = code.toInt();
    // An interim answer (100 Continue, 103 Early Hints) comes before the answer itself.
    if (status >= 100 && status <= 199 && status != 101)
        return true;
    m_nStatus = status;
    m_baReason = statusLine.mid(blank + 5);
    m_headLines = lines;
    m_state = State::Body;
    // These answers have no body: the reader is Done at once, and any bytes left in the buffer are
    // ignored.
    if (status == 101 || status == 204 || status == 205 || status == 304) {
        m_state = State::Done;
        return false;
    }
    // A case-insensitive value ending in "chunked", such as "gzip, chunked", selects chunking
    // ahead of any Content-Length.
    if (header("Transfer-Encoding").toLower().endsWith("chunked")) {
        m_bChunked = true;
        m_part = Part::ChunkSize;
        return true;
    }
    const QByteArray length = header("Content-Length");
    // With neither framing present, the body runs until close() is called.
    if (length.isEmpty()) {
        m_part = Part::UntilClose;
        return true;
    }
    // At most 18 digits, so toLongLong cannot overflow; "-5" and "1e3" fail.
    const bool number =
        length.size() <= 18 &&
        std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number) {
        fail(Failure::Framing, QStringLiteral("The answer's length is not a number"));
        return false;
    }
    m_llContentLength = m_llLeft = length.toLongLong();
    m_part = Part::Sized;
    // "Content-Length: 0" ends the answer with the head.
    if (m_llLeft == 0) {
        m_state = State::Done;
        return false;
    }
    return true;
}

void HttpAnswerReader::consume(QByteArray* body) {
    // Each case either sets the next part and breaks to loop again, or returns when it needs more
    // bytes or has finished.
    while (m_state == State::Head || m_state == State::Body) {
        switch (m_part) {
        case Part::Head:
            if (!readHead())
                return;
            break;
        case Part::UntilClose:
            // Everything buffered belongs to the body; only close() makes this answer Done.
            take(m_baBuffer.size(), body);
            return;
        case Part::Sized: {
            const qint64 n = std::min<qint64>(m_llLeft, m_baBuffer.size());
            take(n, body);
            m_llLeft -= n;
            if (m_llLeft == 0)
                m_state = State::Done;
            return;
        }
        case Part::ChunkSize: {
            const int eol = m_baBuffer.indexOf("\r\n");
            // With no CR LF yet, the reader waits unless the buffer already holds more than
            // kMaxLineBytes, and a CR LF found beyond the limit also fails.
            if (eol < 0 || eol > kMaxLineBytes) {
                if (eol > kMaxLineBytes || m_baBuffer.size() > kMaxLineBytes)
                    fail(Failure::Framing, QStringLiteral("A chunk's size line is too long"));
                return;
            }
            QByteArray line = m_baBuffer.left(eol);
            m_baBuffer.remove(0, eol + 2);
            // Chunk extensions after ';' are dropped, so "1a;name=x" gives 26. Up to 15 hex digits
            // fit a qint64, and an explicit sign is refused even though toLongLong accepts it.
            const int extension = line.indexOf(';');
            if (extension >= 0)
                line.truncate(extension);
            line = line.trimmed();
            bool ok = false;
            const qint64 size = line.size() <= 15 ? line.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0 || line.startsWith('+') || line.startsWith('-')) {
                fail(Failure::Framing, QStringLiteral("A chunk's size is not a number"));
                return;
            }
            m_llLeft = size;
            // A zero-size chunk ends the data and moves on to the trailer.
            m_part = size == 0 ? Part::Trailer : Part::ChunkData;
            break;
        }
        case Part::ChunkData: {
            const qint64 n = std::min<qint64>(m_llLeft, m_baBuffer.size());
            take(n, body);
            m_llLeft -= n;
            if (m_llLeft > 0)
                return;
            m_part = Part::ChunkEnd;
            break;
        }
        case Part::ChunkEnd:
            if (m_baBuffer.size() < 2)
                return;
            // Exactly CR LF must follow each chunk's data.
            if (!m_baBuffer.startsWith("\r\n")) {
                fail(Failure::Framing, QStringLiteral("A chunk is longer than its size"));
                return;
            }
            m_baBuffer.remove(0, 2);
            m_part = Part::ChunkSize;
            break;
        case Part::Trailer: {
            // Trailer lines, if any, up to the empty line that ends the answer.
            const int eol = m_baBuffer.indexOf("\r\n");
            if (eol < 0 || eol > kMaxLineBytes) {
                if (eol > kMaxLineBytes || m_baBuffer.size() > kMaxLineBytes)
                    fail(Failure::Framing, QStringLiteral("A trailer line is too long"));
                return;
            }
            m_baBuffer.remove(0, eol + 2);
            // An empty line ends the answer; any other trailer line is discarded.
            if (eol == 0)
                m_state = State::Done;
            break;
        }
        }
    }
}
