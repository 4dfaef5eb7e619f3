#pragma once
// Removing a large file costs little for its name and much for its storage: freeing an
// hour of audio's pages and blocks takes a good part of a second, and where the file
// system discards freed blocks, the next journal commit (which every later sync of any
// file waits for) waits for the discards too. An open that drops the previous song's
// undo set must not make the user wait for that.
//
// While a CDeferredStorageRelease lives, RemoveFileLater takes a regular file's name
// away at once and keeps the file open; when the outermost scope ends, the held files
// are closed, and so freed, on a background thread. Without a scope, and for anything
// that is not a regular file, RemoveFileLater removes as QFile::remove does.
// GUI thread only.

#include <QString>

class CDeferredStorageRelease {
public:
    CDeferredStorageRelease();
    ~CDeferredStorageRelease();
    CDeferredStorageRelease(const CDeferredStorageRelease&) = delete;
    CDeferredStorageRelease& operator=(const CDeferredStorageRelease&) = delete;
};

// Removes the file or link at path; true when the name is gone.
bool RemoveFileLater(const QString& path);
