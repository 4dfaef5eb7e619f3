#pragma once
// Small stateless file and folder helpers shared by the whole program.
// Paths are handed to the operating system in UTF-8.

#include <QString>
#include <QtGlobal>

// A regular file (links followed) of at least one byte.
bool FileExists(const QString& path);
// Size in bytes of a file that FileExists accepts, else 0. 64-bit: long songs pass 2 GiB.
qint64 FileSize(const QString& path);
// Replaces the file's contents with text + "\n". A file that cannot be opened is ignored.
void WriteStringToFile(const QString& path, const QString& text);
// Replaces \ / : * ? " < > | by '-'; the length does not change.
void ReplaceInvalidFileNameCharacters(QString& name);
// HOME + "/Library/Application Support/" + name (HOME from the password database when unset).
QString GetAppSupportDirectory(const QString& name);
// Exactly three characters: a letter, ':' and '/' or '\'.
bool IsRootDrivePath(const QString& path);
// "C:" becomes "C:/"; anything else is left alone.
void AdjustRootDrivePath(QString& path);
// An existing folder; one trailing backslash is dropped first (not for a drive root).
bool DirectoryExists(const QString& path);
// The user's home folder: HOME, or the account's home when HOME is unset or empty.
QString HomeDirectory();

// Per-channel float buffers: one zeroed array of frames floats per channel.
// Free with myDeallocateAudioBuffer and the same channel count.
float** myAllocateAudioBuffer(int channels, int frames);
void myDeallocateAudioBuffer(float** buffer, int channels);
