/*
 * Gathers the application's paths for the project, the original audio, its copy, and the undo and
 * clipboard files. Each accessor is forwarded to the member that keeps that path. It can also hold
 * the played WAV open read-only through m_pPlayedAudio until that file is released or replaced.
 * CleanUpAndReset clears every path, closes the held file and resets the undo names in one call.
 */
#include "project/appfilepaths.h"

#include <QFile>

CAppFilePaths::CAppFilePaths() = default;
CAppFilePaths::~CAppFilePaths() = default;

bool CAppFilePaths::HoldPlayedAudio(const QString& wav) {
    // On failure the previously held file is released too, so a false return always means no file
    // is held.
    auto file = std::make_unique<QFile>(wav);
    if (!file->open(QIODevice::ReadOnly)) {
        m_pPlayedAudio.reset();
        return false;
    }
    // Assigning destroys the file held before, and only once the new one is already open.
    m_pPlayedAudio = std::move(file);
    return true;
}

void CAppFilePaths::ReleasePlayedAudio() {
    m_pPlayedAudio.reset();
}

void CAppFilePaths::SetProjectPathFilenameExtension(const QString& path) {
    m_cProjectPath.SetPathFilenameExtension(path);
}
void CAppFilePaths::SetAudioOriginalPathFilenameExtension(const QString& path) {
    m_cAudioOriginalPath.SetPathFilenameExtension(path);
}
void CAppFilePaths::SetAudioCopyPathFilenameExtension(const QString& path) {
    m_cAudioCopyPath.SetPathFilenameExtension(path);
}
QString CAppFilePaths::GetProjectPathFilenameExtension() const {
    return m_cProjectPath.GetPathFilenameExtension();
}
QString CAppFilePaths::GetAudioOriginalPathFilenameExtension() const {
    return m_cAudioOriginalPath.GetPathFilenameExtension();
}
QString CAppFilePaths::GetAudioCopyPathFilenameExtension() const {
    return m_cAudioCopyPath.GetPathFilenameExtension();
}
QString CAppFilePaths::GetProjectFilenameExtension() const {
    return m_cProjectPath.GetFilenameExtension();
}
QString CAppFilePaths::GetAudioOriginalFilenameExtension() const {
    return m_cAudioOriginalPath.GetFilenameExtension();
}
QString CAppFilePaths::GetAudioCopyFilename() const {
    return m_cAudioCopyPath.GetFilename();
}
bool CAppFilePaths::IsSetAudioCopy() const {
    return m_cAudioCopyPath.IsSet();
}

// Undo and clipboard queries pass straight to m_cUndoFileName, which alone decides their results.
bool CAppFilePaths::GetUndoFirstPathFilenameExtension(const QString& folder, QString& project,
                                                      QString& wav) {
    return m_cUndoFileName.GetUndoFirstPathFilenameExtension(folder, project, wav);
}
bool CAppFilePaths::GetUndoNewLastPathFilenameExtension(QString& project, QString& wav,
                                                        bool bProjectFlag, bool bAudioFlag) {
    return m_cUndoFileName.GetUndoNewLastPathFilenameExtension(project, wav, bProjectFlag,
                                                               bAudioFlag);
}
bool CAppFilePaths::GetUndoCurrentPathFilenameExtension(QString& project, QString& wav) {
    return m_cUndoFileName.GetUndoCurrentPathFilenameExtension(project, wav);
}
bool CAppFilePaths::GetUndoUndoPathFilenameExtension(QString& project, QString& wav) {
    return m_cUndoFileName.GetUndoUndoPathFilenameExtension(project, wav);
}
bool CAppFilePaths::GetUndoRedoPathFilenameExtension(QString& project, QString& wav) {
    return m_cUndoFileName.GetUndoRedoPathFilenameExtension(project, wav);
}
bool CAppFilePaths::GetUndoSavePathFilenameExtension(QString& project, QString& wav) {
    return m_cUndoFileName.GetUndoSavePathFilenameExtension(project, wav);
}
bool CAppFilePaths::GetClipboardWAVPathFilenameExtension(QString& path) {
    return m_cUndoFileName.GetClipboardWAVPathFilenameExtension(path);
}

void CAppFilePaths::CleanUpAndReset() {
    m_pPlayedAudio.reset();
    // Each path is cleared through the same setter that sets it, given an empty string.
    m_cProjectPath.SetPathFilenameExtension(QString());
    m_cAudioOriginalPath.SetPathFilenameExtension(QString());
    m_cAudioCopyPath.SetPathFilenameExtension(QString());
    m_cUndoFileName.CleanUpAndReset();
}
