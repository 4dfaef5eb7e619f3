#pragma once
// The peaks of an undo step's WAV kept beside the undo set, so undo and redo show a
// step's waveform without scanning it again.
//
// Stored format ("QVPK", version 1, little-endian): magic[4], u32 version, u32
// channels (1 or 2), u32 reserved (0), i64 WAV size in bytes, i64 WAV modification
// time (ms since the epoch), i64 count (values per channel, even), then count int16
// of the first channel and, with two channels, count of the second. A file whose WAV
// no longer has the recorded size and time, or whose length does not match its header,
// is not used. Files live in the folder PeakCacheFolder names, one per WAV.
// GUI thread; pure file work.

#include <QString>

// The cache folder for WAVs of undoFolder.
QString PeakCacheFolder(const QString& undoFolder);
// The cache file of a WAV.
QString PeakCachePath(const QString& wav);

// Writes the peaks of wav (left, and right with two channels; count values each).
// False, leaving no file, when it cannot be written.
bool SavePeakCache(const QString& wav, int channels, const short* left, const short* right,
                   int count);
// Reads wav's peaks into arrays allocated with malloc (the caller frees them). False,
// touching nothing, when there is no valid file for wav as it is now.
bool LoadPeakCache(const QString& wav, int channels, short** left, short** right, int* count);
// Removes every cache file of undoFolder.
void ClearPeakCache(const QString& undoFolder);
