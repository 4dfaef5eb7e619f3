#pragma once
// Project snapshots of the undo set and the save that copies the newest ones into
// place. Pure logic over files; the main window supplies the state on screen and
// shows the messages. GUI thread.

#include "project/projectfile.h"

#include <QString>

#include <functional>

class CAppFilePaths;
class QFile;

// Writes one project snapshot; a Temp folder that went away is made again first.
// False when it cannot be written; errorText (optional) says why.
bool WriteProjectSnapshotFile(const QString& path, const CProjectState& state,
                              QString* errorText = nullptr);

// Records state as a new project-only undo step (its ".qvp" only). Nothing is
// counted or written while no song is open (no undo set). False when no step was
// made or its file could not be written (the step still counts then, and undo
// refuses to restore it); pathOut (optional) names the file, errorText says why.
bool WriteProjectSnapshot(CAppFilePaths& paths, const CProjectState& state,
                          QString* pathOut = nullptr, QString* errorText = nullptr);

// Copies source to target byte for byte through a temporary file beside the target
// that replaces it only when complete: a failed copy leaves the old target intact.
// An empty source path fails. errorText (optional) says why.
// progress (optional) is called after each block with the bytes copied and the
// source's size; when it returns false the copy stops as a failure ("Cancelled").
bool CopyFileReplacing(const QString& source, const QString& target, QString* errorText = nullptr,
                       const std::function<bool(qint64, qint64)>& progress = {});

// The same from a file already open (whose name may no longer exist), from its start.
bool CopyOpenFileReplacing(QFile& source, const QString& target, QString* errorText = nullptr);

enum ESaveProjectResult {
    SaveProjectDone,
    SaveProjectFileFailed, // the project file is not written (the working copy may be)
    SaveAudioFileFailed    // nothing written
};

// The save: the newest WAV snapshot at or below the current step goes to the working
// copy, then the newest project snapshot to the project path; the earlier project file
// stays as it was unless both were written.
// - The WAV the path set holds as played (HoldPlayedAudio) is the source when its file
//   has vanished: the audio on screen is saved even without the Temp folder.
// - When the current step has no snapshot of its own, current (the state on screen)
//   is written as that snapshot first, so the save holds what the user sees; without
//   current, or when that write fails, the save fails (SaveProjectFileFailed, nothing
//   written) rather than save an older state.
// - A working copy that is not this project's own (IsOwnWorkingCopy) is given the
//   next free name in the path set before anything is written.
// - The saved project file names the path set's working copy in its audio_file_path
//   line; the rest of the snapshot is copied unchanged.
// errorText (optional) says why a step failed.
ESaveProjectResult SaveProjectFromSnapshots(CAppFilePaths& paths, const CProjectState* current,
                                            QString* errorText = nullptr);
