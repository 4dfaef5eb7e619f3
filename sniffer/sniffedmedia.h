#pragma once
// The hand-off of sniffed media from the capture threads to the sniffer window, and
// the window's rules for turning a report into a list entry. No widgets.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One sniffed response on its way to the window.
struct UrlData {
    std::string url;           // "http://" + the reported URL
    std::string header;        // the request's header block
    std::string contentLength; // the size as reported (digits and CR LF, or empty)
    std::string contentType;   // as reported
    bool fileSizeKnown = true; // the size is the whole file's (a download must match it)
    qint64 sizeBytes = 0;      // contentLength as the window reads it
};

// The smallest reported size the window lists.
constexpr qint64 kMinListedBytes = 100000;

// The queue between the capture threads (append) and the window (take). A full queue
// drops its oldest record: the window lists one new entry per tick at most (repeats are
// taken and dropped at once). A repeat of a listed or queued file (its URL or its size,
// as the window's list tells them apart) takes no place in the queue, so a player's
// ranged fetches of one file cannot push a new file out.
constexpr std::size_t kMaxQueuedRecords = 256;
extern std::deque<UrlData> g_urlData;
extern std::mutex g_urlDataMutex;

// One entry of the window's list, as the queue tells repeats from new files.
struct ListedFile {
    std::string url; // "http://" + the reported URL
    qint64 sizeBytes = 0;
};
// The window's list as it now stands. GUI thread (the window).
void SetListedFiles(std::vector<ListedFile> files);

// Capture threads' callback: queues one report unless it repeats a listed or queued file.
// Any thread.
void VideoSnifferCallback(std::string url, std::string header, std::string contentLength,
                          std::string contentType, bool fileSizeKnown = true);
// Takes the oldest queued record; false when the queue is empty. Any thread.
bool TakeSniffedRecord(UrlData* out);
void ClearSniffedQueue();

// One entry of the sniffer window's list. URL and header stay bytes as captured.
struct SniffedItem {
    int m_nNumber = 0;
    QString m_csTime;
    QByteArray m_csURL;
    QByteArray m_sHeader;
    qint64 m_lSizeBytes = 0;
    bool m_bFileSizeKnown = false; // m_lSizeBytes is the whole file's: a download must match it
    QString m_csType;
    int m_nDownloadState = 0; // 0 not downloaded (red), 1 downloading (yellow), 2 done (green)
};

// The response length in bytes: a base-10 signed 64-bit number (files pass 2 GiB), blanks
// and CR LF around it allowed; anything else is 0.
qint64 ParseSniffedSize(const QByteArray& contentLength);
// Every "x-" removed, then cut before the first CR LF unless the text begins with it.
QByteArray CleanSniffedType(const QByteArray& contentType);
// The type as a file extension: 1 to 16 ASCII letters and digits, else "bin".
QString SniffedTypeExtension(const QString& type);
