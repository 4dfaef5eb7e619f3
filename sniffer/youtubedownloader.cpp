#include "sniffer/youtubedownloader.h"

#include <QDebug>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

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

// A network error of the socket's as the codes of QNetworkReply name them.
int networkErrorOf(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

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

CYouTubeDownloader::CYouTubeDownloader()
    : m_pSocket(new QTcpSocket(this)), m_pIdleTimer(new QTimer(this)) {
    m_pIdleTimer->setSingleShot(true);
    connect(m_pIdleTimer, &QTimer::timeout, this, [this] { finish(QNetworkReply::TimeoutError); });
    connect(m_pSocket, &QTcpSocket::connected, this, &CYouTubeDownloader::onConnected);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CYouTubeDownloader::onReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CYouTubeDownloader::onClosed);
    connect(m_pSocket, &QTcpSocket::errorOccurred, this, &CYouTubeDownloader::onSocketError);
}

CYouTubeDownloader::~CYouTubeDownloader() {
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    delete m_pFile; // never committed here: the partial file goes
}

void CYouTubeDownloader::start() {
    if (m_bFinished)
        return; // aborted before it started
    m_nNetworkError = 0;
    const QUrl url = QUrl::fromEncoded(m_csUrl.toUtf8(), QUrl::TolerantMode);
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    // An HTTP proxy (the program's proxy setting) takes a plain-HTTP request whole, its URL
    // absolute, as Qt's HTTP layer sends it; a SOCKS proxy carries the socket itself.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    const bool viaHttpProxy =
        proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
    if (viaHttpProxy)
        target = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    m_baRequest = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (viaHttpProxy && !proxy.user().isEmpty())
        m_baRequest += "Proxy-Authorization: Basic " +
                       (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() +
                       "\r\n";
    bool agent = false;
    for (const HeaderLine& h : ReplayedHeaderLines(m_strRequestHeader)) {
        // A line break inside a line would start a line of its own.
        if (h.first.contains('\r') || h.second.contains('\r'))
            continue;
        m_baRequest += h.first + ": " + h.second + "\r\n";
        agent = agent || h.first.compare("User-Agent", Qt::CaseInsensitive) == 0;
        qDebug() << "\"" << h.first << "\"*******\""
                 << (isSecret(h.first) ? QByteArray("<hidden>") : h.second) << "\"";
    }
    // Some servers refuse a request without one; Qt's HTTP layer named itself so too.
    if (!agent)
        m_baRequest += "User-Agent: Mozilla/5.0\r\n";
    // The body as it is, so that the announced length counts the bytes that arrive; one
    // answer, so that the connection's close ends an answer without a length.
    m_baRequest += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    qDebug() << "-------Header------" << RedactedRequestText(m_strRequestHeader) << url;

    m_pFile = new QSaveFile(m_csDownloadFile);
    if (!m_pFile->open(QIODevice::WriteOnly)) {
        qDebug() << "cannot write" << m_csDownloadFile << m_pFile->errorString();
        // Ended from the event loop, as every other outcome is.
        QTimer::singleShot(0, this, [this] { finish(ErrorWriteFailed); });
        return;
    }
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || host.isEmpty()) {
        QTimer::singleShot(0, this, [this, url] {
            finish(QNetworkReply::ProtocolUnknownError,
                   QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
        });
        return;
    }
    if (m_nTransferTimeoutMs > 0)
        m_pIdleTimer->start(m_nTransferTimeoutMs);
    if (viaHttpProxy) {
        m_pSocket->setProxy(QNetworkProxy::NoProxy);
        m_pSocket->connectToHost(proxy.hostName(), proxy.port());
    } else {
        m_pSocket->connectToHost(url.host(), quint16(url.port(80)));
    }
}

void CYouTubeDownloader::SetAbort() {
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
    case ErrorHttpStatus: {
        if (m_nHttpStatus == 0)
            return QStringLiteral("The server's answer was not an HTTP answer.");
        const QString reason = shownText(m_csReason, 80);
        const QString answer = reason.isEmpty()
                                   ? QString::number(m_nHttpStatus)
                                   : QStringLiteral("%1 %2").arg(m_nHttpStatus).arg(reason);
        return QStringLiteral("The server answered \"%1\".").arg(answer);
    }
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

void CYouTubeDownloader::onConnected() {
    m_pSocket->write(m_baRequest);
}

void CYouTubeDownloader::onReadyRead() {
    if (m_bFinished)
        return;
    const QByteArray data = m_pSocket->readAll();
    if (data.isEmpty())
        return;
    if (m_nTransferTimeoutMs > 0)
        m_pIdleTimer->start(m_nTransferTimeoutMs);
    readAnswer(data, false);
}

void CYouTubeDownloader::onSocketError() {
    if (m_bFinished)
        return;
    // The close is the end of an answer without a length: it is judged with what came.
    if (m_pSocket->error() == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    finish(networkErrorOf(m_pSocket->error()), m_pSocket->errorString());
}

void CYouTubeDownloader::onClosed() {
    if (m_bFinished)
        return;
    readAnswer(m_pSocket->readAll(), true);
}

void CYouTubeDownloader::readAnswer(const QByteArray& data, bool closed) {
    QByteArray body;
    HttpAnswerReader::State state = m_reader.feed(data, &body);
    if (closed)
        state = m_reader.close();
    if (!m_bHeadChecked && m_reader.status() != 0) {
        m_bHeadChecked = true;
        if (!headAcceptable())
            return;
    }
    if (!body.isEmpty()) {
        if (m_pFile->write(body) != body.size()) {
            finish(ErrorWriteFailed);
            return;
        }
        m_llWritten += body.size();
        const qint64 total = m_reader.contentLength();
        if (total > 0)
            emit OnProgress((unsigned long long)m_llWritten, true, (unsigned long long)total);
    }
    if (state == HttpAnswerReader::State::Done) {
        finish(0);
    } else if (state == HttpAnswerReader::State::Failed) {
        switch (m_reader.failure()) {
        case HttpAnswerReader::Failure::NotHttp:
            finish(ErrorHttpStatus);
            break;
        case HttpAnswerReader::Failure::Cut:
            finish(QNetworkReply::RemoteHostClosedError, m_reader.failureText());
            break;
        default:
            finish(QNetworkReply::ProtocolFailure, m_reader.failureText());
        }
    }
}

bool CYouTubeDownloader::headAcceptable() {
    m_nHttpStatus = m_reader.status();
    m_csReason = QString::fromLatin1(m_reader.reason());
    if (m_nHttpStatus < 200 || m_nHttpStatus > 299 || m_nHttpStatus == 206) {
        finish(ErrorHttpStatus);
        return false;
    }
    // A server that encodes the body all the same: its bytes are not the media file.
    const QByteArray encoding = m_reader.header("Content-Encoding");
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
        m_csEncoding = QString::fromLatin1(encoding);
        finish(ErrorContentEncoding);
        return false;
    }
    return true;
}

void CYouTubeDownloader::finish(int error, const QString& errorText) {
    if (m_bFinished)
        return;
    m_bFinished = true;
    m_pIdleTimer->stop();
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    m_nNetworkError = error;
    m_csErrorString = errorText;
    qDebug() << "finished!!" << error << errorText;
    // An answer can end cleanly and still not be the sniffed file: a connection closed
    // without a length, a shorter length announced, an error page.
    if (m_nNetworkError == 0 && m_llExpectedBytes >= 0 && m_llWritten != m_llExpectedBytes)
        m_nNetworkError = ErrorLengthMismatch;
    if (m_nNetworkError == 0 && m_pFile && !m_pFile->commit())
        m_nNetworkError = ErrorWriteFailed;
    delete m_pFile;
    m_pFile = nullptr;
    emit finished();
}
