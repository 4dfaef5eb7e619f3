#pragma once
// The one diagnostics channel: every message goes to the log file while logging is
// on, else to standard error. The handler may run on any thread.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& text);
bool isLoggingEnabled();

// Opens (appending) the log file named for `when` in logsDir and makes it the
// destination. Returns the file's path, or an empty text when it could not be opened
// (logging then stays as it was).
QString openLogFile(const QString& logsDir, const QDateTime& when);
// Closes the log file; messages go to standard error again.
void closeLogFile();
// "MM.dd.yyyy_h:m:s.txt"
QString logFileName(const QDateTime& when);

// The user's switch (boxes included); GUI thread.
void setLoggingEnabled(bool enable);
void toggleLogging();
