#pragma once
// Names of the rip dialog: the text a track file is listed under and the file a ripped
// track is written to. Pure functions, any thread.

#include <QString>

// The seven output types of the rip dialog, in the order of its type list.
extern const char* const g_pcOutputFileTypes[7];

// "1 Audio Track.aiff" is listed as "01 Audio Track": the number before the first blank
// of the base name with at least two digits (0 when it is not a number), a blank and the
// rest. A name without a base name holding a blank is listed whole.
QString RipTrackShownText(const QString& fileName);

// The destination name of a track: invalid file-name characters and control characters
// become "-", every
// ".aiff" (exact case) becomes extension; when there was none, the last extension is
// replaced (or extension appended), so the name always names the chosen type.
QString RipDestinationName(const QString& fileName, const QString& extension);
