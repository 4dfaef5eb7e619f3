#pragma once
// Where the program keeps its files: the per-user data folder and the five
// configured default folders. GUI thread only (reads g_settings).

#include <QString>

// HOME + "/" + name. Creates the folder when missing and sets it to mode 0700 on
// every call. ok (optional) tells whether a folder stands there afterwards.
QString GetAppDataDirectory(const QString& name, bool* ok = nullptr);

// Folder for "Audio", "Project", "Export", "Sniffer" or "Temp": the setting
// "Quavoro 3/<kind>FilePath" without one trailing separator, or the data folder's
// sub-folder (kind in lower case) when the setting is missing or empty.
// Neither creates nor tests the folder.
QString GetDefaultFilePath(const QString& kind);
