#pragma once
// One audio edit as an undo step, at file level: the operation writes its result to
// a temporary file beside the undo set, and only when it succeeded is the new step
// counted (which drops the redo branch) and the file renamed into the step's WAV. A
// failed edit therefore leaves no trace: no partial WAV, counters and redo as they
// were. Pure logic over files; GUI thread (the undo namer's thread).

#include <QString>
#include <QtGlobal>

#include <functional>

class CAppFilePaths;

struct CEditStepResult {
    int code = 0;        // a WavSectionCode; 0 = the step was made
    QString source;      // the audio of the current step (empty when none)
    QString destination; // the new step's WAV on success, else the file that failed
    QString project;     // the new step's project snapshot name (success only)
};

// op(source, destination) runs one WAV section operation and returns its code.
// Without any source WAV (no song open) the result is code 1 and op is not run.
CEditStepResult RunAudioEditStep(CAppFilePaths& paths,
                                 const std::function<int(const QString&, const QString&)>& op);

// The temporary file an edit writes before it becomes a step ("<base>-Edit.tmp").
QString EditTemporaryPath(const CAppFilePaths& paths);

// Facts of a sound file read from its header: frames (64-bit), rate (Hz), channels.
// False when it cannot be opened as a sound file.
bool ReadSoundFileFacts(const QString& path, qint64* frames, int* sampleRate, int* channels);

// Seconds to a frame index: truncated toward zero (never rounded), never negative.
qint64 SecondsToFrames(double seconds, int sampleRate);
