#pragma once
// Program-wide values set once at start-up (configuration) and read everywhere.
// GUI thread only unless stated.

#include <QString>

class QSettings;

extern QSettings* g_settings;           // the configuration file, created by loadConfig
extern const QString g_csQVProductName; // "Quavoro": title of boxes that name the product
extern QString g_csAppPath;
extern QString g_csINIPath;
extern QString g_csFFMpegExe; // converter path as stored ("./ffmpeg" by default)
extern QString g_csFFPlayExe;
extern QString g_csFFMpegAud; // audio options of the import command
extern QString g_csFAACExe;
extern QString g_csGuidePath;
extern QString g_csCommandOutput; // the converter's report from the last duration probe
extern QString g_csEQPreset;      // equaliser preset in force, empty at start
extern bool g_bDisableAllTimers;  // engine tick does nothing while set

extern int g_argc;
extern char** g_argv;

// The folder the program's own relative paths ("./ffmpeg") resolve against:
// the executable's folder, whatever directory the program was started from.
QString ProgramDirectory();
// A configured tool path made absolute against ProgramDirectory(); the stored text is untouched.
QString ResolveToolPath(const QString& configured);
