#pragma once
// The configuration file "Quavoro3.ini": its default contents and the checks start-up
// makes of what it reads. No widgets; the window shows the results.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QSettings;

// One default equaliser preset: name and nine gains in dB.
struct DefaultEQPreset {
    const char* name;
    int gains[9];
};
extern const DefaultEQPreset kDefaultEQPresets[8];

// A string value in the escaped form QSettings writes in INI files, so that reading
// the key back yields exactly `value`.
QByteArray IniEscapedValue(const QString& value);

// The exact 20 lines of a new configuration file for the given data folder.
QByteArray DefaultConfigText(const QString& dataDir);

// Writes the default file with mode 0600 (it may later hold a proxy password).
bool WriteDefaultConfig(const QString& path, const QString& dataDir);

// The tool settings read at start-up, in order, with the boxes they call for.
struct ToolSettings {
    QString ffmpegExe, ffplayExe, ffmpegAud, faacExe;
    QStringList messages; // texts of the critical boxes, in the order to show them
};
// Relative executable paths are tested against programDir.
ToolSettings ReadToolSettings(QSettings& settings, const QString& iniPath,
                              const QString& programDir);

// The optional "proxy" group.
struct ProxySetting {
    bool set = false; // a proxy is to be applied
    int type = 0;     // QNetworkProxy::ProxyType
    QString host, user, password;
    quint16 port = 0;
    QString warning; // why a requested proxy was not applied (no secrets in it)
};
ProxySetting ReadProxySetting(QSettings& settings);
