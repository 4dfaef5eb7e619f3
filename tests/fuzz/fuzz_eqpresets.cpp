// The equaliser presets as read from the settings: one stored value, and the whole
// group from an INI file of any bytes.
#include "engine/eqpresets.h"
#include "fuzzutil.h"

#include <QSettings>

namespace {
QString s_iniPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    s_iniPath = fuzzutil::setUp() + QStringLiteral("/presets.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    SEQPreset preset;
    if (ParseEQPresetValue(value, &preset)) {
        for (int gain : preset.m_nGain)
            if (gain < -15 || gain > 15)
                std::abort();
        EQPresetValue(preset);
    }
    if (!fuzzutil::writeFile(s_iniPath, data, size))
        return 0;
    QSettings settings(s_iniPath, QSettings::IniFormat);
    static SEQPreset rows[kMaxEQPresets];
    const int count = LoadEQPresets(settings, rows);
    if (count < 0 || count > kMaxEQPresets)
        std::abort();
    return 0;
}
