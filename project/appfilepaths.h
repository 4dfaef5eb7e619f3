#pragma once
// The path set of the open song: the project file, the source the song was opened
// from, the working-copy WAV (the audio a saved project names) and the song's undo
// namer. The main window holds one for its whole life; the open flow may make a
// short-lived one that never names a step. Destroying or resetting a path set
// deletes its undo set, so it is never copied. GUI thread only.

#include "project/systemfilepath.h"
#include "project/undofilename.h"

#include <QString>

#include <memory>

class QFile;

class CAppFilePaths {
public:
    CAppFilePaths();
    ~CAppFilePaths(); // the namer goes first and deletes the undo set
    CAppFilePaths(const CAppFilePaths&) = delete;
    CAppFilePaths& operator=(const CAppFilePaths&) = delete;

    void SetProjectPathFilenameExtension(const QString& path);
    void SetAudioOriginalPathFilenameExtension(const QString& path);
    void SetAudioCopyPathFilenameExtension(const QString& path);
    QString GetProjectPathFilenameExtension() const;
    QString GetAudioOriginalPathFilenameExtension() const;
    QString GetAudioCopyPathFilenameExtension() const;
    QString GetProjectFilenameExtension() const;
    QString GetAudioOriginalFilenameExtension() const;
    QString GetAudioCopyFilename() const;
    bool IsSetAudioCopy() const;

    // Forwarded unchanged to the undo namer (see CUndoFileName).
    bool GetUndoFirstPathFilenameExtension(const QString& folder, QString& project, QString& wav);
    bool GetUndoNewLastPathFilenameExtension(QString& project, QString& wav, bool bProjectFlag,
                                             bool bAudioFlag);
    bool GetUndoCurrentPathFilenameExtension(QString& project, QString& wav);
    bool GetUndoUndoPathFilenameExtension(QString& project, QString& wav);
    bool GetUndoRedoPathFilenameExtension(QString& project, QString& wav);
    bool GetUndoSavePathFilenameExtension(QString& project, QString& wav);
    bool GetClipboardWAVPathFilenameExtension(QString& path);

    // The WAV the engine plays, held open from its opening until the next one (or the
    // reset): should its file vanish (the Temp folder deleted), a save still copies
    // the audio from here. False, holding nothing, when it cannot be opened.
    bool HoldPlayedAudio(const QString& wav);
    void ReleasePlayedAudio();
    // The held WAV open for reading, or null; its fileName() is the path it was held by.
    QFile* PlayedAudio() const { return m_pPlayedAudio.get(); }

    // Empties the three paths, lets the played audio go and deletes and forgets the
    // undo set.
    void CleanUpAndReset();

    CUndoFileName& UndoFileName() { return m_cUndoFileName; }
    const CUndoFileName& UndoFileName() const { return m_cUndoFileName; }

private:
    // Declared in this order so that the namer is destroyed first.
    std::unique_ptr<QFile> m_pPlayedAudio;
    CSystemFilePath m_cProjectPath;
    CSystemFilePath m_cAudioOriginalPath;
    CSystemFilePath m_cAudioCopyPath;
    CUndoFileName m_cUndoFileName;
};
