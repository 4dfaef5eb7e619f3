#pragma once
// The recent-files list "recent.lst" in the data folder: full paths, newest first,
// one per line (UTF-8, LF), at most ten. No copy is kept in memory: every operation
// reads the file again, so several running instances see each other's entries.
// Every rewrite goes through a temporary file private to this process and an atomic
// rename, so a reader (another instance) never sees a half-written list.
// Lines are read whole, however long. GUI thread only; pure logic, no widgets.

#include <QString>
#include <QStringList>

class CRecentFiles {
public:
    static constexpr int kMaxEntries = 10;

    CRecentFiles() = default;
    CRecentFiles(const CRecentFiles&) = delete;
    CRecentFiles& operator=(const CRecentFiles&) = delete;

    // Finds (making it when missing) the data folder `name` in the home folder; false
    // when it does not exist afterwards. Then purges the list (creating it empty).
    bool Create(const QString& name);
    // Creates an empty list file when it is missing; true when it was missing.
    bool CreateIfItDoesNotExist();
    // Keeps the first ten usable entries other than `path` (empty: no exception).
    void Purge(const QString& path);
    // Puts an existing `path` first, drops its older copy and unusable entries, keeps
    // at most ten. A path that names nothing is not added.
    void Insert(const QString& path);
    // Number of entries after a purge.
    int GetCount();
    // Entry `index` (0 = newest) when it still exists, else empty. Never rewrites.
    QString GetAt(int index);

    QString listPath() const { return m_csListPath; }
    QString tempPath() const { return m_csTempPath; }

private:
    // The file's lines (LF removed), at most maxLines of them; false when unreadable.
    bool readLines(QStringList& lines, int maxLines) const;
    // Replaces the list by these entries (temporary file, then rename).
    void rewrite(const QStringList& entries) const;

    QString m_csListPath;
    QString m_csTempPath;
};

// An entry is usable when its path names an existing file-system entry of any kind.
bool RecentEntryExists(const QString& path);
