#pragma once
// The names, step counters and per-step change flags of one song's undo set, and
// the deletion of its files. The set is a numbered run of steps in the temp folder
// under one base "<folder>//yyyyMMdd_hhmmss.zzz" (local time when the song was
// opened): step n is "<base>-%06d.qvp" (project snapshot) and "<base>-%06d.wav"
// (its WAV, when it has one); the clipboard WAV is "<base>-Clipboard.wav".
// The audio of step n is the WAV of the highest step at or below n whose WAV exists.
//
// The namer writes no contents: it makes names, counts steps, records per step
// whether the next step changed the audio, tests which step files exist (a file
// "exists" when it is regular and not empty) and deletes files. Two exceptions keep
// it safe:
// - Two instances share the temp folder. A new base is claimed by creating its
//   clipboard WAV empty and exclusively; a stamp already claimed or holding step
//   files is moved on by one millisecond, so two songs started in the same
//   millisecond get different bases. An empty clipboard WAV holds no clip for Paste.
// - While no undo set exists (no song open) nothing is named: the step operations
//   answer empty names and false, count nothing and delete nothing, so no file is
//   ever written or deleted relative to the working directory.
//
// GUI thread only. Never copied. The destructor deletes the undo set.

#include <QDateTime>
#include <QString>

class CUndoFileName {
public:
    CUndoFileName();
    ~CUndoFileName();
    CUndoFileName(const CUndoFileName&) = delete;
    CUndoFileName& operator=(const CUndoFileName&) = delete;

    // Cleans up, starts a new set in folder (no trailing separator) and names step 0.
    bool GetUndoFirstPathFilenameExtension(const QString& folder, QString& project, QString& wav);
    // The same with the clock reading given (tests).
    bool GetUndoFirstPathFilenameExtension(const QString& folder, QString& project, QString& wav,
                                           const QDateTime& now);
    // Records the flags on the step being left, makes current + 1 the current and last
    // step, deletes the files of that number and above, and names it. False (nothing
    // counted, names empty) while no undo set exists or the flag table cannot grow.
    bool GetUndoNewLastPathFilenameExtension(QString& project, QString& wav, bool bProjectFlag,
                                             bool bAudioFlag);
    // The current step's names; false with empty names while no undo set exists.
    bool GetUndoCurrentPathFilenameExtension(QString& project, QString& wav);
    // Steps back; false with empty names at step 0. wav is the newest existing WAV at
    // or below the new step when the step left changed the audio, else empty.
    bool GetUndoUndoPathFilenameExtension(QString& project, QString& wav);
    // Steps forward; false with empty names at the last step. No existence test.
    bool GetUndoRedoPathFilenameExtension(QString& project, QString& wav);
    // Newest existing project file and WAV at or below the current step, each searched
    // on its own; empty when none (and always while no undo set exists).
    bool GetUndoSavePathFilenameExtension(QString& project, QString& wav);
    bool GetClipboardWAVPathFilenameExtension(QString& path);
    QString GetUndoNumberAsQString(int n) const;
    // Deletes steps 0..max and the clipboard WAV (only while a base is set) and forgets
    // the set. The flag table keeps its size.
    void CleanUpAndReset();

    // State, for diagnostics and tests.
    bool HasUndoSet() const { return !m_csUndoBasePathFilename.isEmpty(); }
    QString GetUndoBase() const { return m_csUndoBasePathFilename; }
    int GetCurrentUndoNumber() const { return m_nCurrentUndoNumber; }
    int GetLastUndoNumber() const { return m_nLastUndoNumber; }
    int GetMaxUndoNumber() const { return m_nMaxUndoNumber; }
    int GetUndoCapacity() const { return m_nUndoCapacity; }

private:
    QString stepName(int n, const char* extension) const;
    bool audioFlag(int n) const;
    static void deleteFile(const QString& path);

    QString m_csUndoBasePathFilename;
    QString m_csClipboardWAVPathFilenameExtension;
    int m_nCurrentUndoNumber = 0;
    int m_nLastUndoNumber = 0;
    int m_nMaxUndoNumber = 0;
    int m_nUndoCapacity = 0;
    unsigned char* m_pUndoFlags = nullptr; // m_nUndoCapacity slots: [project, audio]
};
