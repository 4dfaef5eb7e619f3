#pragma once
// Blocking runs of the converter that only describe a file ("-i" and the path, no output).
// GUI thread (they read the converter settings); each blocks at most 30 seconds without
// processing events, and a converter still running then is killed.

#include <QString>

// The source's length in seconds from the converter's "Duration: " field. Replaces
// g_csCommandOutput with the converter's error output (empty when it cannot be started)
// and records the command line in "VSCmdTmp.bat" of the Temp folder (never executed).
// False, *seconds untouched, when no non-zero length was read.
bool GetVideoDuration(const QString& path, double* seconds);

// The source's audio bitrate in kbps read from the converter's listing; 0 when it gives
// none. Shows nothing.
int getBitRate(const QString& path);
