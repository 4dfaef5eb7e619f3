#pragma once
// The equaliser's named presets as stored in the settings group "EQPresets":
// one key "Preset<n>" per row, value `"<name>" g1 .. g9` (gains in whole dB, band
// order 80 Hz .. 16 kHz). No widgets; GUI thread (QSettings).

#include <QString>

class QSettings;

constexpr int kEQBands = 9;
constexpr int kMaxEQPresets = 100;
// Stored values of this many UTF-8 bytes or more are skipped on reading.
constexpr int kMaxEQPresetValueBytes = 200;

struct SEQPreset {
    QString m_csName;
    int m_nGain[kEQBands] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The stored value of one row: the quoted name and " %d" per band.
QString EQPresetValue(const SEQPreset& preset);

// Parses one stored value; false when it is to be skipped (starts with '<', too long,
// not exactly ten tokens). Gains read like strtol from the token's start, clamped to
// -15..15; a token without digits reads 0.
bool ParseEQPresetValue(const QString& value, SEQPreset* out);

// Reads "EQPresets/Preset0" .. "Preset99" in key order into rows (capacity
// kMaxEQPresets), skipping missing and unreadable keys; returns the row count.
int LoadEQPresets(QSettings& settings, SEQPreset* rows);

// Rewrites the whole group from the rows, "Preset0" upwards, so no stale key is left
// behind to duplicate a row on the next load. Returns false when the settings could
// not be written.
bool SaveEQPresets(QSettings& settings, const SEQPreset* rows, int count);

// A name the stored form can carry: no double quote, no line break.
bool IsStorableEQPresetName(const QString& name);
