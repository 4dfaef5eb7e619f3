#pragma once
// Opens a text file in the user's editor through the desktop's opener.
// GUI thread (or any thread); returns at once.

#include <QString>

// Starts "xdg-open" found on PATH, detached, with absolutePath as its one argument:
// no shell and no wait, since the opener may stay until the editor closes. A path
// that is not absolute is refused, so it can never read as an option. False when
// the path is refused, no opener is on PATH or it cannot be started.
bool PlatformOpenTextFile(const QString& absolutePath);
