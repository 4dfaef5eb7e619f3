#pragma once
// The save dialog of a sniffed download's converted sound.

#include <QString>

// Asks where the converted file goes: opens in GetDefaultFilePath(kind) on
// "untitled.wav", WAV or MP3. Appends the chosen type's extension when the name lacks
// it, and then asks before replacing a file of that new name (the dialog itself asked
// about the name as typed). Empty when cancelled.
QString GetSaveAsWAVFullPath(const char* kind);
