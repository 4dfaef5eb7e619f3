#include "sniffer/sniffedmedia.h"

#include <QDebug>
#include <QRegularExpression>

std::deque<UrlData> g_urlData;
std::mutex g_urlDataMutex;

namespace {

std::vector<ListedFile> g_listedFiles; // under g_urlDataMutex

// The window drops a record of a listed URL or size; a queued record that it would list
// counts as listed already. Called under g_urlDataMutex.
bool repeatsAFile(const std::string& url, qint64 size) {
    const auto same = [&](const std::string& otherUrl, qint64 otherSize) {
        return otherUrl == url || (size >= kMinListedBytes && otherSize == size);
    };
    for (const ListedFile& f : g_listedFiles)
        if (same(f.url, f.sizeBytes))
            return true;
    for (const UrlData& d : g_urlData)
        if (d.sizeBytes >= kMinListedBytes && same(d.url, d.sizeBytes))
            return true;
    return false;
}

} // namespace

void SetListedFiles(std::vector<ListedFile> files) {
    std::lock_guard<std::mutex> lock(g_urlDataMutex);
    g_listedFiles = std::move(files);
}

void VideoSnifferCallback(std::string url, std::string header, std::string contentLength,
                          std::string contentType, bool fileSizeKnown) {
    UrlData d{"http://" + url, std::move(header), std::move(contentLength), std::move(contentType),
              fileSizeKnown};
    qDebug() << url.c_str();
    d.sizeBytes = ParseSniffedSize(QByteArray::fromStdString(d.contentLength));
    std::lock_guard<std::mutex> lock(g_urlDataMutex);
    if (repeatsAFile(d.url, d.sizeBytes))
        return;
    while (g_urlData.size() >= kMaxQueuedRecords)
        g_urlData.pop_front();
    g_urlData.push_back(std::move(d));
}

bool TakeSniffedRecord(UrlData* out) {
    std::lock_guard<std::mutex> lock(g_urlDataMutex);
    if (g_urlData.empty())
        return false;
    *out = std::move(g_urlData.front());
    g_urlData.pop_front();
    return true;
}

void ClearSniffedQueue() {
    std::lock_guard<std::mutex> lock(g_urlDataMutex);
    g_urlData.clear();
}

qint64 ParseSniffedSize(const QByteArray& contentLength) {
    bool ok = false;
    const qint64 n = contentLength.trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

QByteArray CleanSniffedType(const QByteArray& contentType) {
    QByteArray t = contentType;
    t.replace("x-", "");
    const int crlf = t.indexOf("\r\n");
    if (crlf > 0)
        t.truncate(crlf);
    return t;
}

QString SniffedTypeExtension(const QString& type) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    return safe.match(type).hasMatch() ? type : QStringLiteral("bin");
}
