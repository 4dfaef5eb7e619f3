#include "sniffer/youtubedownloader.h"

#include "sniffer/answerhead.h"
#include "sniffer/curllib.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

bool isDropped(const QByteArray& name) {
    static const char* const kDropped[] = {"range",
                                           "if-range",
                                           "if-none-match",
                                           "if-modified-since",
                                           "if-unmodified-since",
                                           "if-match",
                                           "accept-encoding",
                                           "connection",
                                           "keep-alive",
                                           "te",
                                           "trailer",
                                           "transfer-encoding",
                                           "upgrade",
                                           "host",
                                           "content-length"};
    const QByteArray n = name.trimmed().toLower();
    if (n.startsWith("proxy-"))
        return true;
    for (const char* d : kDropped)
        if (n == d)
            return true;
    return false;
}

// A server's text for a message: short and without control bytes.
QString shownText(const QString& text, int length) {
    QString shown = text.left(length);
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return shown.trimmed();
}

bool isSecret(const QByteArray& name) {
    const QByteArray n = name.trimmed().toLower();
    return n == "cookie" || n == "authorization" || n == "proxy-authorization";
}

// The sniffed request's lines that carry a header: not empty, not the request line,
// holding ": " after a non-empty name.
QList<HeaderLine> headerLines(const QByteArray& request) {
    QList<HeaderLine> lines;
    for (const QByteArray& piece : request.split('\n')) {
        const QByteArray line = piece.endsWith('\r') ? piece.chopped(1) : piece;
        if (line.isEmpty())
            continue;
        const int blank = line.indexOf(' ');
        if ((blank < 0 ? line : line.left(blank)) == "GET")
            continue;
        const int colon = line.indexOf(": ");
        if (colon <= 0)
            continue;
        lines.append({line.left(colon), line.mid(colon + 2)});
    }
    return lines;
}

using Clock = std::chrono::steady_clock;

std::atomic<void (*)()> s_commitHook{nullptr};

// Bytes that would end the request line or start a line of their own where a captured
// target holds them (none that a request line carried): percent-encoded, all else as is.
QByteArray safeTarget(const QByteArray& target) {
    QByteArray out;
    for (const char c : target) {
        const auto u = quint8(c);
        if (u <= 0x20 || u == 0x7f)
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

// This machine itself: "localhost" or a loopback address (127.0.0.0/8, ::1). host as
// QUrl gives it: lower case, brackets taken off.
bool isLoopbackHost(QString host) {
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QByteArray bracketed(const QString& host) {
    return host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : host.toUtf8();
}

} // namespace

// The transfer's state. The thread reads and writes it while it runs; the GUI thread sets
// it up before and reads it after the thread's end, and meanwhile touches only `abort`
// and wakes the multi handle.
struct CYouTubeDownloader::Transfer {
    explicit Transfer(const CurlLib* lib) : curl(lib) {}

    const CurlLib* const curl;
    CYouTubeDownloader* owner = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::atomic<bool> abort{false};
    QSaveFile* file = nullptr;
    bool viaHttpProxy = false;
    int idleMs = 0;
    qint64 expected = -1; // the sniffed size; a body of another length is not committed

    // Written by the thread.
    AnswerHead head;
    bool headAccepted = false;
    int refusal = 0; // ErrorHttpStatus, ErrorProxyStatus, ErrorContentEncoding, ErrorWriteFailed
    int status = 0;
    QByteArray reason;
    QByteArray encoding;
    bool chunked = false;
    qint64 contentLength = -1;
    qint64 written = 0;
    qint64 shownBytes = -1;
    bool timedOut = false;
    bool committed = false; // the whole, checked body is in place under the file's name
    CURLcode result = CURLE_OK;
    long connectCode = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Clock::time_point lastData;
    Clock::time_point lastProgress;

    ~Transfer() {
        if (multi && easy)
            curl->multi_remove_handle(multi, easy);
        if (easy)
            curl->easy_cleanup(easy);
        if (multi)
            curl->multi_cleanup(multi);
        curl->slist_free_all(headers);
    }

    // Judges a finished head; false ends the transfer.
    bool judgeHead() {
        if (head.interim())
            return true;
        status = head.status();
        reason = head.reason();
        // Through an HTTP proxy, a refusal that names the proxy's own authentication is
        // the proxy's, not the server's.
        if (viaHttpProxy &&
            (status == 407 || (status == 401 && head.hasHeader("Proxy-Authenticate") &&
                               !head.hasHeader("WWW-Authenticate")))) {
            refusal = ErrorProxyStatus;
            return false;
        }
        if (status < 200 || status > 299 || status == 206) {
            refusal = ErrorHttpStatus;
            return false;
        }
        // A server that encodes the body all the same: its bytes are not the media file.
        const QByteArray e = head.header("Content-Encoding");
        if (!e.isEmpty() && e.compare("identity", Qt::CaseInsensitive) != 0) {
            encoding = e;
            refusal = ErrorContentEncoding;
            return false;
        }
        chunked = head.header("Transfer-Encoding").toLower().endsWith("chunked");
        curl_off_t length = -1;
        if (curl->easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            contentLength = length;
        headAccepted = true;
        return true;
    }

    void reportProgress(bool last) {
        if (contentLength <= 0 || written == shownBytes)
            return;
        const Clock::time_point now = Clock::now();
        if (!last && now - lastProgress < std::chrono::milliseconds(100))
            return;
        lastProgress = now;
        shownBytes = written;
        // Queued to the GUI thread, where the owner lives.
        emit owner->OnProgress((unsigned long long)written, true,
                               (unsigned long long)contentLength);
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->lastData = Clock::now();
        const size_t n = size * count;
        if (t->head.addLine(data, qsizetype(n)) && !t->judgeHead())
            return 0;
        return n;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        t->lastData = Clock::now();
        if (!t->headAccepted || t->abort.load(std::memory_order_relaxed))
            return 0;
        if (t->file->write(data, qint64(n)) != qint64(n)) {
            t->refusal = ErrorWriteFailed;
            return 0;
        }
        t->written += qint64(n);
        t->reportProgress(false);
        return n;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(self)->abort.load() ? 1 : 0;
    }

    // The thread: drives the one transfer until it ends, is aborted, or no data came for
    // idleMs. The multi handle's wait wakes at once for an abort.
    void run() {
        lastData = Clock::now();
        for (;;) {
            int running = 0;
            const CURLMcode m = curl->multi_perform(multi, &running);
            if (m != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                std::snprintf(errorBuffer, sizeof errorBuffer, "%s", curl->multi_strerror(m));
                break;
            }
            if (running == 0) {
                int queued = 0;
                while (CURLMsg* msg = curl->multi_info_read(multi, &queued))
                    if (msg->msg == CURLMSG_DONE)
                        result = msg->data.result;
                break;
            }
            if (abort.load())
                break;
            int waitMs = 1000;
            if (idleMs > 0) {
                const auto idle =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastData)
                        .count();
                if (idle >= idleMs) {
                    timedOut = true;
                    break;
                }
                waitMs = int(std::min<long long>(waitMs, idleMs - idle));
            }
            curl->multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
        curl->easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (result == CURLE_OK && !timedOut && !abort.load() && headAccepted && refusal == 0) {
            reportProgress(true);
            // Here rather than on the GUI thread: the commit waits for the disk.
            if (expected < 0 || written == expected) {
                if (void (*hook)() = s_commitHook.load())
                    hook();
                committed = file->commit();
            }
        }
        CYouTubeDownloader* o = owner;
        QMetaObject::invokeMethod(
            o, [o] { o->onTransferDone(); }, Qt::QueuedConnection);
    }
};

QList<HeaderLine> ReplayedHeaderLines(const QByteArray& sniffedRequest) {
    QList<HeaderLine> result;
    for (const HeaderLine& h : headerLines(sniffedRequest)) {
        if (isDropped(h.first))
            continue;
        bool replaced = false;
        for (HeaderLine& r : result) {
            if (r.first.compare(h.first, Qt::CaseInsensitive) == 0) {
                r.second = h.second;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.append(h);
    }
    return result;
}

QByteArray RedactedRequestText(const QByteArray& sniffedRequest) {
    QList<QByteArray> out;
    for (const QByteArray& piece : sniffedRequest.split('\n')) {
        const int colon = piece.indexOf(':');
        if (colon > 0 && isSecret(piece.left(colon)))
            out.append(piece.left(colon) + ": <hidden>" + (piece.endsWith('\r') ? "\r" : ""));
        else
            out.append(piece);
    }
    return out.join('\n');
}

CYouTubeDownloader::CYouTubeDownloader() = default;

CYouTubeDownloader::~CYouTubeDownloader() {
    stopTransfer();
    delete m_pFile; // never committed here: the partial file goes
}

void CYouTubeDownloader::start() {
    if (m_bFinished || m_transfer)
        return; // aborted before it started, or started already
    m_nNetworkError = 0;
    // The captured URL is "http://" + the request's Host + its target: split as bytes, so
    // that the target goes out as captured.
    const QByteArray& raw = m_csUrl;
    const int schemeEnd = raw.indexOf("://");
    const QByteArray scheme = schemeEnd < 0 ? QByteArray() : raw.left(schemeEnd);
    const QByteArray rest = schemeEnd < 0 ? raw : raw.mid(schemeEnd + 3);
    int authorityEnd = int(rest.size());
    for (const char c : {'/', '?', '#'}) {
        const int at = rest.indexOf(c);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    const QByteArray authority = rest.left(authorityEnd);
    QByteArray target = safeTarget(rest.mid(authorityEnd));
    if (!target.startsWith('/'))
        target.prepend('/');

    // An HTTP proxy (the program's proxy setting) takes a plain-HTTP request whole, its URL
    // absolute; a SOCKS proxy carries the connection. This machine's own server is reached
    // directly, as Qt's network layer always did: a proxy's "localhost" is another host.
    const QNetworkProxy proxy =
        isLoopbackHost(QUrl(QString::fromUtf8("http://" + authority)).host())
            ? QNetworkProxy(QNetworkProxy::NoProxy)
            : QNetworkProxy::applicationProxy();
    const bool viaHttpProxy =
        proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
    const bool viaSocks = proxy.type() == QNetworkProxy::Socks5Proxy;
    if (viaHttpProxy)
        target = raw.left(schemeEnd + 3) + authority + target;

    QList<QByteArray> lines;
    bool agent = false, accept = false;
    for (const HeaderLine& h : ReplayedHeaderLines(m_strRequestHeader)) {
        // A line break inside a line would start a line of its own.
        if (h.first.contains('\r') || h.second.contains('\r'))
            continue;
        // "Name;" is libcurl's form of a line with an empty value.
        lines << (h.second.isEmpty() ? h.first + ';' : h.first + ": " + h.second);
        agent = agent || h.first.compare("User-Agent", Qt::CaseInsensitive) == 0;
        accept = accept || h.first.compare("Accept", Qt::CaseInsensitive) == 0;
        qDebug() << "\"" << h.first << "\"*******\""
                 << (isSecret(h.first) ? QByteArray("<hidden>") : h.second) << "\"";
    }
    // Some servers refuse a request without one; Qt's HTTP layer named itself so too.
    if (!agent)
        lines << "User-Agent: Mozilla/5.0";
    // The body as it is, so that the announced length counts the bytes that arrive; one
    // answer, so that the connection's close ends an answer without a length. libcurl's
    // own Accept and Proxy-Connection lines are left out: the request is the browser's.
    lines << "Accept-Encoding: identity"
          << "Connection: close"
          << "Proxy-Connection:";
    if (!accept)
        lines << "Accept:";
    qDebug() << "-------Header------" << RedactedRequestText(m_strRequestHeader) << m_csUrl;

    m_pFile = new QSaveFile(m_csDownloadFile);
    if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qDebug() << "cannot write" << m_csDownloadFile << m_pFile->errorString();
        // Ended from the event loop, as every other outcome is.
        QTimer::singleShot(0, this, [this] { finish(ErrorWriteFailed); });
        return;
    }
    if (scheme.compare("http", Qt::CaseInsensitive) != 0 || authority.isEmpty()) {
        QTimer::singleShot(0, this, [this, scheme] {
            finish(QNetworkReply::ProtocolUnknownError,
                   QStringLiteral("Protocol \"%1\" is unknown").arg(QString::fromUtf8(scheme)));
        });
        return;
    }

    QString whyNoCurl;
    const CurlLib* c = LoadCurlLib(&whyNoCurl);
    if (!c) {
        QTimer::singleShot(
            0, this, [this, whyNoCurl] { finish(QNetworkReply::UnknownNetworkError, whyNoCurl); });
        return;
    }
    m_transfer = std::make_unique<Transfer>(c);
    Transfer* t = m_transfer.get();
    t->owner = this;
    t->file = m_pFile;
    t->viaHttpProxy = viaHttpProxy;
    t->idleMs = m_nTransferTimeoutMs;
    t->expected = m_llExpectedBytes;
    t->multi = c->multi_init();
    t->easy = c->easy_init();
    for (const QByteArray& line : lines)
        t->headers = c->slist_append(t->headers, line.constData());
    CURL* e = t->easy;
    const QByteArray server = "http://" + authority + "/";
    c->easy_setopt(e, CURLOPT_URL, server.constData());
    c->easy_setopt(e, CURLOPT_REQUEST_TARGET, target.constData());
    c->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    c->easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    c->easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    c->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    c->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A name lookup still running when the transfer ends is left to finish on its own
    // thread: a lookup that gets no answer would hold Cancel until the resolver gives up.
    c->easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    c->easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
    c->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    c->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    c->easy_setopt(e, CURLOPT_HEADERDATA, t);
    c->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    c->easy_setopt(e, CURLOPT_WRITEDATA, t);
    c->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    c->easy_setopt(e, CURLOPT_XFERINFODATA, t);
    c->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (viaHttpProxy || viaSocks) {
        const QByteArray address = (viaSocks ? "socks5h://" : "http://") +
                                   bracketed(proxy.hostName()) + ':' +
                                   QByteArray::number(proxy.port());
        c->easy_setopt(e, CURLOPT_PROXY, address.constData());
        if (!proxy.user().isEmpty()) {
            c->easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
            c->easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
            c->easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    } else {
        // Not the environment's proxy either: the program's setting says none.
        c->easy_setopt(e, CURLOPT_PROXY, "");
    }
    c->multi_add_handle(t->multi, e);
    m_thread = std::thread([t] { t->run(); });
}

void CYouTubeDownloader::stopTransfer() {
    if (!m_transfer)
        return;
    if (m_thread.joinable()) {
        m_transfer->abort = true;
        m_transfer->curl->multi_wakeup(m_transfer->multi);
        m_thread.join();
    }
}

void CYouTubeDownloader::SetAbort() {
    if (m_bFinished)
        return;
    stopTransfer();
    // Too late: the thread had put the whole, checked file in place (over any earlier
    // file of that name) before it saw the abort. The download stands as a success.
    if (m_transfer && m_transfer->committed) {
        onTransferDone();
        return;
    }
    m_bAbort = true;
    finish(QNetworkReply::OperationCanceledError);
}

QString CYouTubeDownloader::failureText() const {
    if (m_nNetworkError == 0 || m_bAbort)
        return QString();
    switch (m_nNetworkError) {
    case ErrorWriteFailed:
        return QStringLiteral("The downloaded file could not be written:\n\n%1")
            .arg(m_csDownloadFile);
    case ErrorLengthMismatch:
        return QStringLiteral("The server sent %1 bytes, but the sniffed file has %2 bytes: "
                              "the download is not that file.")
            .arg(m_llWritten)
            .arg(m_llExpectedBytes);
    case ErrorContentEncoding:
        return QStringLiteral("The server sent the file encoded as \"%1\", though it was "
                              "asked for the file as it is.")
            .arg(shownText(m_csEncoding, 40));
    case ErrorHttpStatus:
    case ErrorProxyStatus: {
        if (m_nHttpStatus == 0)
            return QStringLiteral("The server's answer was not an HTTP answer.");
        const QString reason = shownText(m_csReason, 80);
        const QString answer = reason.isEmpty()
                                   ? QString::number(m_nHttpStatus)
                                   : QStringLiteral("%1 %2").arg(m_nHttpStatus).arg(reason);
        return m_nNetworkError == ErrorProxyStatus
                   ? QStringLiteral("The proxy answered \"%1\".").arg(answer)
                   : QStringLiteral("The server answered \"%1\".").arg(answer);
    }
    case ErrorProxyFailed:
        return QStringLiteral("The proxy failed: %1.").arg(shownText(m_csErrorString, 200));
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Nobody aborted it: the transfer's own time limit did.
        return QStringLiteral("No data came from the server for %1 seconds.")
            .arg(m_nTransferTimeoutMs / 1000.0);
    default:
        return m_csErrorString.isEmpty()
                   ? QStringLiteral("Network error %1.").arg(m_nNetworkError)
                   : QStringLiteral("Network error: %1.").arg(m_csErrorString);
    }
}

void CYouTubeDownloader::SetStatus(const char* text) {
    qDebug() << text;
}

void CYouTubeDownloader::onTransferDone() {
    if (m_bFinished || !m_transfer)
        return;
    if (m_thread.joinable())
        m_thread.join();
    const Transfer& t = *m_transfer;
    m_llWritten = t.written;
    m_nHttpStatus = t.status;
    m_csReason = QString::fromLatin1(t.reason);
    const QString curlText =
        QString::fromUtf8(t.errorBuffer[0] ? t.errorBuffer : t.curl->easy_strerror(t.result));
    if (t.timedOut) {
        finish(QNetworkReply::TimeoutError);
    } else if (t.refusal == ErrorContentEncoding) {
        m_csEncoding = QString::fromLatin1(t.encoding);
        finish(ErrorContentEncoding);
    } else if (t.refusal != 0) {
        finish(t.refusal);
    } else if (t.connectCode >= 300) {
        // A tunnel the proxy would not open: the head read is the proxy's answer.
        m_nHttpStatus = int(t.connectCode);
        finish(ErrorProxyStatus);
    } else {
        switch (t.result) {
        case CURLE_OK:
            // A connection closed inside the head ends libcurl's transfer without error.
            if (t.headAccepted)
                finish(0);
            else
                finish(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            if (!t.headAccepted)
                finish(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed"));
            else if (t.chunked || t.contentLength < 0)
                finish(QNetworkReply::RemoteHostClosedError,
                       QStringLiteral("Connection closed before the chunked answer's end, after "
                                      "%1 bytes")
                           .arg(t.written));
            else
                finish(QNetworkReply::RemoteHostClosedError,
                       QStringLiteral("Connection closed after %1 of %2 bytes")
                           .arg(t.written)
                           .arg(t.contentLength));
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
            // No status line: HTTP/0.9 or bytes of no protocol at all.
            m_nHttpStatus = 0;
            finish(ErrorHttpStatus);
            break;
        case CURLE_RECV_ERROR:
            // libcurl's words for a broken chunked framing, as this program says them.
            if (t.chunked && curlText.contains(QLatin1String("hexadecimal")))
                finish(QNetworkReply::ProtocolFailure,
                       QStringLiteral("A chunk's size is not a number"));
            else if (t.chunked && curlText.contains(QLatin1String("Malformed encoding")))
                finish(QNetworkReply::ProtocolFailure,
                       QStringLiteral("A chunk is longer than its size"));
            else if (t.chunked && curlText.contains(QLatin1String("Out of memory")))
                // libcurl keeps at most 4 KB of trailer lines.
                finish(QNetworkReply::ProtocolFailure,
                       QStringLiteral("The chunked answer's trailer is too long"));
            else
                finish(QNetworkReply::UnknownNetworkError, curlText);
            break;
        case CURLE_COULDNT_CONNECT:
            finish(QNetworkReply::ConnectionRefusedError, curlText);
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
            finish(QNetworkReply::HostNotFoundError, curlText);
            break;
        case CURLE_PROXY:
        case CURLE_COULDNT_RESOLVE_PROXY:
            finish(ErrorProxyFailed, curlText);
            break;
        default:
            finish(QNetworkReply::UnknownNetworkError, curlText);
        }
    }
}

void CYouTubeDownloader::finish(int error, const QString& errorText) {
    if (m_bFinished)
        return;
    m_bFinished = true;
    stopTransfer();
    m_nNetworkError = error;
    m_csErrorString = errorText;
    qDebug() << "finished!!" << error << errorText;
    // An answer can end cleanly and still not be the sniffed file: a connection closed
    // without a length, a shorter length announced, an error page.
    if (m_nNetworkError == 0 && m_llExpectedBytes >= 0 && m_llWritten != m_llExpectedBytes)
        m_nNetworkError = ErrorLengthMismatch;
    if (m_nNetworkError == 0 && m_pFile) {
        // The thread committed the file (its flush to disk can take seconds).
        const bool committed = m_transfer ? m_transfer->committed : m_pFile->commit();
        if (!committed)
            m_nNetworkError = ErrorWriteFailed;
    }
    delete m_pFile;
    m_pFile = nullptr;
    emit finished();
}

void SetDownloadCommitHookForTests(void (*hook)()) {
    s_commitHook = hook;
}
