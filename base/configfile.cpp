/*
 * Produces the default INI text and writes it atomically, reads the external tool entries with
 * messages for each problem, and reads an optional network proxy. IniEscapedValue lets QSettings
 * itself escape awkward values, so the hand-built file reads back through QSettings.
 */
#include "base/configfile.h"

#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

// Eight presets of nine gains each, written in this order as Preset0 to Preset7.
const DefaultEQPreset kDefaultEQPresets[8] = {
    {"Reset", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Volume +5", {5, 5, 5, 5, 5, 5, 5, 5, 5}},
    {"Volume +10", {10, 10, 10, 10, 10, 10, 10, 10, 10}},
    {"Classical", {10, 7, 5, 3, 0, 3, 5, 7, 0}},
    {"Rock", {0, 2, 3, -1, -1, 0, 0, 4, 4}},
    {"Acoustic", {0, 2, 0, 0, 0, 0, 0, 2, 2}},
    {"Vocal", {-2, 2, 6, 6, -2, -2, -2, -2, -2}},
    {"Bass", {15, 10, 8, 6, 0, -3, -6, -8, -8}},
};

QByteArray IniEscapedValue(const QString& value) {
    // Plain printable ASCII without the characters QSettings treats specially is
    // written as it stands; anything else is escaped by QSettings itself, so the
    // form always matches what the reader expects on this Qt version.
    bool plain = !value.isEmpty() && !value.startsWith(QLatin1Char(' ')) &&
                 !value.endsWith(QLatin1Char(' ')) && !value.startsWith(QLatin1Char('@'));
    for (QChar c : value) {
        const ushort u = c.unicode();
        if (u < 0x20 || u >= 0x7f || u == ';' || u == ',' || u == '=' || u == '"' || u == '\\') {
            plain = false;
            break;
        }
    }
    if (plain || value.isEmpty())
        return value.toUtf8();
    // The temporary directory and its file are removed when dir leaves scope. Any failure on this
    // path returns the raw UTF-8 text.
    QTemporaryDir dir;
    if (!dir.isValid())
        return value.toUtf8();
    const QString path = dir.filePath(QStringLiteral("escape.ini"));
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("k"), value);
        s.sync();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return value.toUtf8();
    const QList<QByteArray> lines = f.readAll().split('\n');
    // A key without a group lands under [General], so the first line starting "k=" holds the
    // escaped value.
    for (const QByteArray& line : lines)
        if (line.startsWith("k="))
            return line.mid(2);
    return value.toUtf8();
}

QByteArray DefaultConfigText(const QString& dataDir) {
    QByteArray out;
    // "%20" is QSettings' escaped space, so this section is the group "Quavoro 3" that
    // ReadToolSettings reads.
    out += "[Quavoro%203]\n";
    static const char* const keys[5][2] = {{"AudioFilePath", "/audio"},
                                           {"ProjectFilePath", "/project"},
                                           {"ExportFilePath", "/export"},
                                           {"SnifferFilePath", "/sniffer"},
                                           {"TempFilePath", "/temp"}};
    for (const auto& k : keys) {
        out += k[0];
        out += '=';
        out += IniEscapedValue(dataDir + QLatin1String(k[1]));
        out += '\n';
    }
    // Relative entries are resolved against the program directory by ReadToolSettings.
    out += "FFMpegExe=./ffmpeg\n";
    out += "FFPlayExe=./ffmpeg\n";
    out += "FAACExe=./ffmpeg\n";
    out += "FFMpegAud=-ab 192k\n";
    out += "\n";
    out += "[EQPresets]\n";
    for (int i = 0; i < 8; ++i) {
        // For example, the fourth preset gives the line Preset3=\"Classical\" 10 7 5 3 0 3 5 7 0.
        out += "Preset" + QByteArray::number(i) + "=\\\"" + kDefaultEQPresets[i].name + "\\\"";
        for (int g : kDefaultEQPresets[i].gains)
            out += ' ' + QByteArray::number(g);
        out += '\n';
    }
    return out;
}

bool WriteDefaultConfig(const QString& path, const QString& dataDir) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failure
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner-only permissions are set before the content is written, and again on the final path
    // after the commit.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = DefaultConfigText(dataDir);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    if (!CommitSaveFileChecked(file, text.size()))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Every row is checked, and all problems are collected rather than stopping at the first. An empty
// path entry adds both its empty and its missing message.
ToolSettings ReadToolSettings(QSettings& settings, const QString& iniPath,
                              const QString& programDir) {
    struct Row {
        const char* key;
        QString ToolSettings::*field;
        const char* emptyText;
        const char* missingText; // null: not a path
    };
    static const Row rows[] = {
        {"Quavoro 3/FFMpegExe", &ToolSettings::ffmpegExe,
         "Can't initialize the ffmpeg path from:\n\n   %1\n\nSorry, can't continue.",
         "Can't find the ffmpeg executable, specified in:\n\n   %1\n\nSorry, can't continue."},
        {"Quavoro 3/FFPlayExe", &ToolSettings::ffplayExe,
         "Can't initialize the ffplay path from:\n\n   %1\n\nSorry, can't continue.",
         "Can't find the ffplay executable, specified in:\n\n   %1\n\nSorry, can't continue."},
        {"Quavoro 3/FFMpegAud", &ToolSettings::ffmpegAud,
         "Can't initialize the ffmpeg audio options from:\n\n   %1\n\nSorry, can't continue.",
         nullptr},
        {"Quavoro 3/FAACExe", &ToolSettings::faacExe,
         "Can't initialize the faac path from:\n\n   %1\n\nSorry, can't continue.",
         "Can't find the faac executable, specified in:\n\n   %1\n\nSorry, can't continue."},
    };
    ToolSettings result;
    for (const Row& row : rows) {
        const QString value = settings.value(QLatin1String(row.key)).toString();
        // A pointer to member picks the field, so one loop fills all four.
        result.*(row.field) = value;
        if (value.isEmpty())
            result.messages << QString::fromUtf8(row.emptyText).arg(iniPath);
        if (row.missingText) {
            // For example, "./ffmpeg" with program directory "/opt/q" resolves to "/opt/q/ffmpeg".
            // The audio options row has no missing text and so gets no existence check.
            const QString resolved = QFileInfo(value).isAbsolute() || value.isEmpty()
                                         ? value
                                         : QDir::cleanPath(programDir + QLatin1Char('/') + value);
            if (resolved.isEmpty() || !QFileInfo::exists(resolved))
                result.messages << QString::fromUtf8(row.missingText).arg(iniPath);
        }
    }
    return result;
}

ProxySetting ReadProxySetting(QSettings& settings) {
    ProxySetting p;
    bool ok = false;
    const int on = settings.value(QStringLiteral("proxy/on")).toString().toInt(&ok);
    // Anything but a value that parses to exactly 1 returns the untouched default, with no
    // warning.
    if (!ok || on != 1)
        return p;
    const QString type = settings.value(QStringLiteral("proxy/type")).toString();
    if (type == QLatin1String("default"))
        p.type = QNetworkProxy::DefaultProxy;
    else if (type == QLatin1String("socks5"))
        p.type = QNetworkProxy::Socks5Proxy;
    else if (type == QLatin1String("http"))
        p.type = QNetworkProxy::HttpProxy;
    else
        p.type = QNetworkProxy::NoProxy;
    const QString portText = settings.value(QStringLiteral("proxy/port")).toString().trimmed();
    const int port = portText.toInt(&ok);
    // Port 0 or 70000 gives a warning and returns before the host and credentials are read.
    if (!ok || port < 1 || port > 65535) {
        // A wrapped port would send traffic somewhere the user never named.
        p.warning = QStringLiteral("proxy/port \"%1\" is not a port number (1-65535); no proxy set")
                        .arg(portText);
        return p;
    }
    p.set = true;
    p.port = static_cast<quint16>(port);
    p.host = settings.value(QStringLiteral("proxy/host")).toString();
    p.user = settings.value(QStringLiteral("proxy/username")).toString();
    p.password = settings.value(QStringLiteral("proxy/password")).toString();
    return p;
}
