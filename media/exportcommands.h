#pragma once
// The export commands' decisions, kept apart from the window so they can be tested:
// which loop is current, the default file name, and which destinations are refused.
// GUI thread (reads the path set).

#include <QString>

class CAppFilePaths;

// The current loop: loop 0 when there is exactly one; else the loop at the play
// position (nLoopAtPosition, -1 when none); else nCurrentLoop when it names an existing
// loop; else -1.
int ExportCurrentLoopIndex(int nLoopCount, int nLoopAtPosition, int nCurrentLoop);

// A loop label as a file name: "/" and "\" become "-", so the name stays in the
// export folder.
QString ExportDefaultFileName(const QString& csLabel);

// True when dest names a file of the open song that an export must not overwrite: the
// working copy (also when the names differ only in letter case), any file of the undo
// set (its steps and its clipboard WAV, present or future), compared by canonical path.
bool IsProtectedExportDestination(const CAppFilePaths& paths, const QString& dest);

// The texts of the commands' own boxes.
QString ExportDuplicateTitle();
QString ExportDuplicateText();
QString ExportOverwriteText(const QString& dest);
QString SongBusyText();
