#pragma once
// Shared dialogs and clipboard access. GUI thread only.

#include <QMessageBox>
#include <QString>

// Parentless modal box without icon; returns the StandardButton pressed.
int MsgBoxF(const QString& title, const QString& text, QMessageBox::StandardButtons buttons);
// The toolkit's folder chooser; empty when cancelled.
QString BrowserForUserDirectory(const QString& startFolder);
// The clipboard WAV announced as "QV3Copy: <path>" (or a bare path), when that file exists.
QString GetWAVPathFilenameExtensionFromClipboard(unsigned int unused = 0);
