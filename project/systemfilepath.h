#pragma once
// One file path and its parts. Paths use "/" only: every backslash is turned into
// "/" when the path is set; nothing else is checked or normalised, and the file
// system is never asked. A part that is absent reads "(unknown)", exactly so: callers
// compare against it. GUI thread only; never copied.

#include <QString>

class CSystemFilePath {
public:
    CSystemFilePath() = default;
    CSystemFilePath(const CSystemFilePath&) = delete;
    CSystemFilePath& operator=(const CSystemFilePath&) = delete;

    void SetPathFilenameExtension(const QString& path);
    QString GetPathFilenameExtension() const;
    // After the last "/"; "(unknown)" without one.
    QString GetFilenameExtension() const;
    // Between the last "/" and the last "."; "(unknown)" without a "/" or without a
    // "." past the first character. A dot that only a folder name holds leaves the
    // whole name.
    QString GetFilename() const;
    // After the last "." of the whole path, lower-cased; "(unknown)" without one.
    QString GetExtension() const;
    bool IsSet() const;

    bool IsWAVFileExtension() const;
    bool IsAudioFileExtension() const; // "mp2" is audio and video: test audio first
    bool IsVideoFileExtension() const;

private:
    QString m_csPathFilenameExtension;
    int m_nLength = 0;
};

// The text that stands for an absent part.
inline QString UnknownPathPart() {
    return QStringLiteral("(unknown)");
}
