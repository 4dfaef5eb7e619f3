#include "engine/eqpresets.h"

#include "core/parseregions.h"

#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdlib>

namespace {
const QString kGroupKey = QStringLiteral("EQPresets/Preset%1");

int readGain(const char* token) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(token, &end, 10);
    if (end == token)
        return 0;
    if (v < -15)
        v = -15;
    if (v > 15)
        v = 15;
    return static_cast<int>(v);
}
} // namespace

QString EQPresetValue(const SEQPreset& preset) {
    QString value = QLatin1Char('"') + preset.m_csName + QLatin1Char('"');
    for (int g : preset.m_nGain)
        value += QLatin1Char(' ') + QString::number(g);
    return value;
}

bool ParseEQPresetValue(const QString& value, SEQPreset* out) {
    if (value.startsWith(QLatin1Char('<')))
        return false;
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() >= kMaxEQPresetValueBytes)
        return false;
    ParseRegions tokens(bytes.constData());
    if (tokens.m_nCount != kEQBands + 1)
        return false;
    out->m_csName = QString::fromUtf8(tokens.m_ppcRegions[0]);
    for (int b = 0; b < kEQBands; ++b)
        out->m_nGain[b] = readGain(tokens.m_ppcRegions[b + 1]);
    return true;
}

int LoadEQPresets(QSettings& settings, SEQPreset* rows) {
    int count = 0;
    for (int n = 0; n < kMaxEQPresets; ++n) {
        const QString key = kGroupKey.arg(n);
        if (!settings.contains(key))
            continue;
        const QString value = settings.value(key).toString();
        if (ParseEQPresetValue(value, &rows[count]))
            ++count;
    }
    return count;
}

bool SaveEQPresets(QSettings& settings, const SEQPreset* rows, int count) {
    settings.remove(QStringLiteral("EQPresets"));
    for (int r = 0; r < count && r < kMaxEQPresets; ++r)
        settings.setValue(kGroupKey.arg(r), EQPresetValue(rows[r]));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    // The settings' own save cannot report a full disk that cut the file short (and
    // reading it back would only see the process's cache): a file shorter than the
    // presets it must hold is such a file.
    const QFileInfo file(settings.fileName());
    if (settings.format() != QSettings::IniFormat || !file.exists())
        return true;
    qint64 least = 0;
    for (int r = 0; r < count && r < kMaxEQPresets; ++r)
        least += EQPresetValue(rows[r]).toUtf8().size();
    return file.size() >= least;
}

bool IsStorableEQPresetName(const QString& name) {
    return !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}
