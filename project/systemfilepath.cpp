#include "project/systemfilepath.h"

#include <initializer_list>

namespace {
bool extensionIn(const QString& extension, std::initializer_list<const char*> list) {
    for (const char* e : list) {
        if (extension == QLatin1String(e))
            return true;
    }
    return false;
}
} // namespace

void CSystemFilePath::SetPathFilenameExtension(const QString& path) {
    m_csPathFilenameExtension = path;
    m_csPathFilenameExtension.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_nLength = m_csPathFilenameExtension.size();
}

QString CSystemFilePath::GetPathFilenameExtension() const {
    return m_csPathFilenameExtension;
}

QString CSystemFilePath::GetFilenameExtension() const {
    const int s = m_csPathFilenameExtension.lastIndexOf(QLatin1Char('/'));
    if (s < 0)
        return UnknownPathPart();
    return m_csPathFilenameExtension.mid(s + 1, m_nLength - s - 1);
}

QString CSystemFilePath::GetFilename() const {
    const int s = m_csPathFilenameExtension.lastIndexOf(QLatin1Char('/'));
    const int d = m_csPathFilenameExtension.lastIndexOf(QLatin1Char('.'));
    if (s < 0 || d < 1)
        return UnknownPathPart();
    if (d > s)
        return m_csPathFilenameExtension.mid(s + 1, d - s - 1);
    return m_csPathFilenameExtension.mid(s + 1);
}

QString CSystemFilePath::GetExtension() const {
    const int d = m_csPathFilenameExtension.lastIndexOf(QLatin1Char('.'));
    if (d < 0)
        return UnknownPathPart();
    return m_csPathFilenameExtension.mid(d + 1, m_nLength - d - 1).toLower();
}

bool CSystemFilePath::IsSet() const {
    return m_nLength > 0;
}

bool CSystemFilePath::IsWAVFileExtension() const {
    return extensionIn(GetExtension(), {"wav"});
}

bool CSystemFilePath::IsAudioFileExtension() const {
    return extensionIn(GetExtension(), {"wav", "mp3", "aac", "m4a", "mp2", "mp1", "aif", "aiff",
                                        "wma", "ogg", "cda"});
}

bool CSystemFilePath::IsVideoFileExtension() const {
    return extensionIn(GetExtension(),
                       {"avi", "m4v", "mp4", "mp2", "mpg", "mov", "flv", "wmv", "rm"});
}
