#pragma once
// One run's folder for audio-CD volumes in the Temp folder: "AudioCD-<pid>-<random>",
// made on first use and removed when the run ends. Its hidden ".lock" file is locked
// (flock) for as long as the run lives; the lock ends with the process however the
// process ends, so the folders of runs that were killed or crashed are known by their
// free lock and removed at the next start. A folder is never used or removed under a
// run that lives: a name is never made twice (a process id alone repeats where every
// run starts with the same one, as in containers), and a folder appears under its name
// only with its lock already held.
//
// GUI thread only.

#include <QString>

class CdRunFolder {
public:
    CdRunFolder() = default;
    // Removes the folder and all it holds.
    ~CdRunFolder();

    // The folder, made in tempFolder at the first call; the same folder afterwards.
    // Empty, with *error saying why, when it cannot be made.
    QString Path(const QString& tempFolder, QString* error = nullptr);

    CdRunFolder(const CdRunFolder&) = delete;
    CdRunFolder& operator=(const CdRunFolder&) = delete;

private:
    QString m_path;
    int m_lockFd = -1;
};

// Removes from tempFolder the audio-CD folders of runs that have ended (and those made
// before folders had locks); leaves the folders of runs that go on and everything else
// there (undo sets, converter scripts). Returns how many it removed.
int RemoveEndedAudioCDFolders(const QString& tempFolder);
