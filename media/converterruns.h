#pragma once
// The program's converter runs under the progress dialog: importing any audio or video
// source into a WAV, converting a rendered WAV into another format, and the converted
// export around the renderer. GUI thread; each returns when its modal run is over.
// parent is the window the dialogs are modal to (may be null).

#include <QString>

#include <functional>

class QWidget;

namespace media {

// Told the file the converter is about to write: dest's content until the run succeeds,
// when it is renamed to dest.
using WritingObserver = std::function<void(const QString& writingPath)>;

// Extracts source's sound into the WAV dest (two channels, the configured audio options).
// True when the converter succeeded; after a cancel (the box "Import canceled." is shown)
// or a failure (the converter's listing of the source goes to standard output) dest is as
// it was and the result is false. writing (optional) is told the file written
// before the converter starts.
bool ImportVideoFileToWAV(QWidget* parent, const QString& source, const QString& dest,
                          const WritingObserver& writing = {});

// Converts the WAV source into dest, whose extension names the format, with the output
// options (such as "-ab 192k"). True on success. A cancel shows "Import canceled.", a
// failure a message box; after either dest is as it was (an old file there stays).
bool ExportWavFileToAny(QWidget* parent, const QString& source, const QString& dest,
                        const QString& options);

// Writes one rendered section as a 16-bit WAV at wavPath; true when the file is complete.
// Reports its own failures.
using ExportRenderer = std::function<bool(const QString& wavPath)>;

// An export into dest by its type: "wav" is rendered for dest directly; other types ask
// for a bitrate ("aif" uses 1411 kbps), render into a new temporary WAV beside dest,
// convert it and remove it. A cancelled bitrate question writes nothing; a failed render
// is not converted. Only files the export created are removed. True when dest was written.
bool ExportRenderedAudio(QWidget* parent, const QString& dest, const ExportRenderer& render);

} // namespace media
