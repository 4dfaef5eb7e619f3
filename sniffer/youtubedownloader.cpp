#include "sniffer/youtubedownloader.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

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

CYouTubeDownloader::CYouTubeDownloader() : m_pNetworkManager(new QNetworkAccessManager) {
    connect(m_pNetworkManager, &QNetworkAccessManager::finished, this,
            &CYouTubeDownloader::onDownloadFinished);
}

CYouTubeDownloader::~CYouTubeDownloader() {
    if (m_pReply) {
        m_pReply->disconnect(this);
        m_pReply->abort();
    }
    m_pNetworkManager->disconnect(this);
    delete m_pFile; // never committed here: the partial file goes
    delete m_pNetworkManager;
}

void CYouTubeDownloader::start() {
    m_nNetworkError = 0;
    QNetworkRequest request(QUrl::fromEncoded(m_csUrl.toUtf8(), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_nTransferTimeoutMs);
    for (const HeaderLine& h : ReplayedHeaderLines(m_strRequestHeader)) {
        request.setRawHeader(h.first, h.second);
        qDebug() << "\"" << h.first << "\"*******\""
                 << (isSecret(h.first) ? QByteArray("<hidden>") : h.second) << "\"";
    }
    // The body as it is: the end of a decoded stream is not checked by the network layer,
    // so a cut compressed body would pass for a whole one; the announced length then
    // counts the bytes that arrive.
    request.setRawHeader("Accept-Encoding", "identity");
    qDebug() << "-------Header------" << RedactedRequestText(m_strRequestHeader) << request.url();

    m_pFile = new QSaveFile(m_csDownloadFile);
    if (!m_pFile->open(QIODevice::WriteOnly)) {
        qDebug() << "cannot write" << m_csDownloadFile << m_pFile->errorString();
        m_bWriteFailed = true;
    }
    m_pReply = m_pNetworkManager->get(request);
    connect(m_pReply, &QNetworkReply::downloadProgress, this,
            &CYouTubeDownloader::onDownloadProgress);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CYouTubeDownloader::onReadyRead);
    connect(m_pReply, &QNetworkReply::errorOccurred, this,
            [](QNetworkReply::NetworkError code) { qDebug() << "ERRROROR!!!!!!!! " << int(code); });
    if (m_bWriteFailed)
        m_pReply->abort();
}

void CYouTubeDownloader::SetAbort() {
    m_bAbort = true;
    if (m_pReply && !m_bFinished)
        m_pReply->abort();
}

QString CYouTubeDownloader::failureText() const {
    if (m_nNetworkError == 0 || m_bAbort)
        return QString();
    switch (m_nNetworkError) {
    case ErrorWriteFailed:
        return QStringLiteral("The downloaded file could not be written:\n\n%1")
            .arg(m_csDownloadFile);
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

bool CYouTubeDownloader::encodingAcceptable() {
    if (!m_pReply)
        return true;
    const QByteArray encoding = m_pReply->rawHeader("Content-Encoding").trimmed();
    if (encoding.isEmpty() || encoding.compare("identity", Qt::CaseInsensitive) == 0)
        return true;
    m_csEncoding = QString::fromLatin1(encoding);
    return false;
}

bool CYouTubeDownloader::statusAcceptable() {
    if (!m_bStatusChecked && m_pReply) {
        const QVariant status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            m_bStatusChecked = true;
            m_nHttpStatus = status.toInt();
            m_bStatusRefused = m_nHttpStatus < 200 || m_nHttpStatus > 299 || m_nHttpStatus == 206;
        }
    }
    return m_bStatusChecked && !m_bStatusRefused;
}

void CYouTubeDownloader::writeAvailable() {
    if (!m_pReply || !m_pReply->isOpen() || m_bWriteFailed || m_bStatusRefused ||
        m_bEncodingRefused)
        return;
    if (!statusAcceptable()) {
        if (m_bStatusRefused)
            m_pReply->abort();
        return;
    }
    // A server that encodes the body all the same: its bytes are not the media file.
    if (!encodingAcceptable()) {
        m_bEncodingRefused = true;
        m_pReply->abort();
        return;
    }
    const QByteArray data = m_pReply->readAll();
    if (!data.isEmpty() && m_pFile->write(data) != data.size()) {
        m_bWriteFailed = true;
        m_pReply->abort();
        return;
    }
    m_llWritten += data.size();
}

void CYouTubeDownloader::onReadyRead() {
    writeAvailable();
}

void CYouTubeDownloader::onDownloadProgress(qint64 received, qint64 total) {
    qDebug() << received << " ****** " << total;
    if (total > 0)
        emit OnProgress((unsigned long long)received, true, (unsigned long long)total);
}

void CYouTubeDownloader::onDownloadFinished(QNetworkReply* reply) {
    if (reply != m_pReply || m_bFinished)
        return;
    m_bFinished = true;
    qDebug() << "finished!!"
             << "\"" << reply->errorString() << "\"";
    writeAvailable();
    m_nNetworkError = int(reply->error());
    m_csErrorString = reply->errorString();
    m_csReason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (m_bWriteFailed)
        m_nNetworkError = ErrorWriteFailed;
    else if (m_nNetworkError == 0 && !statusAcceptable())
        m_nNetworkError = ErrorHttpStatus;
    else if (m_bStatusRefused)
        m_nNetworkError = ErrorHttpStatus;
    // An answer encoded all the same is refused whatever became of its transfer: its
    // bytes could not have been the file.
    else if (m_bEncodingRefused || (statusAcceptable() && !encodingAcceptable()))
        m_nNetworkError = ErrorContentEncoding;
    // A connection closed before the announced length is not always reported as an error
    // (seen on a loaded machine): the body's length decides.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_nNetworkError == 0 && length.isValid() && m_llWritten < length.toLongLong()) {
        m_nNetworkError = QNetworkReply::RemoteHostClosedError;
        m_csErrorString = QStringLiteral("Connection closed after %1 of %2 bytes")
                              .arg(m_llWritten)
                              .arg(length.toLongLong());
    }
    if (m_nNetworkError == 0 && !m_pFile->commit())
        m_nNetworkError = ErrorWriteFailed;
    delete m_pFile;
    m_pFile = nullptr;
    m_pReply = nullptr;
    reply->deleteLater();
    emit finished();
}
