#pragma once
// Small stateless file and folder helpers shared by the whole program.
// Paths are handed to the operating system in UTF-8.

#include <QString>
#include <QtGlobal>

#include <functional>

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

// Copies the whole of source over target (created or truncated; mode 0644), letting the
// kernel move the bytes: a shared-extent clone where the file system has one, else
// copy_file_range, else plain reads and writes. No sync: for the Temp folder's working
// files, which nothing needs back after a crash. On failure the target is left partial
// and errorText (optional) says why. progress (optional) is called after each block
// (64 MiB) with the bytes copied and the source's size, on the copying thread; when it
// returns false the copy stops as a failure.
bool CopyFileInKernel(const QString& source, const QString& target, QString* errorText = nullptr,
                      const std::function<bool(qint64, qint64)>& progress = nullptr);

// Copies count bytes from offset inOffset of fdIn to offset outOffset of fdOut in the
// kernel (copy_file_range; pread/pwrite where that is refused). Neither file offset
// moves. False on a read or write error or when the source ends early.
bool CopyRangeInKernel(int fdIn, qint64 inOffset, int fdOut, qint64 outOffset, qint64 count);
