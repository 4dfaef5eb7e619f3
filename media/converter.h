#pragma once
// The external converter's command lines and the texts it writes: pure functions,
// callable from any thread, no process is started here.
//
// A command is a program followed by its arguments, every path exactly one argument;
// it is started directly, never through a shell. Paths are made absolute first so that
// a name starting with "-" is never read as an option and a name holding "name:" never
// as a protocol.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The configured converter (g_csFFMpegExe) resolved against the program's folder.
// GUI thread (reads the global).
QString ConverterProgram();

// An absolute, cleaned form of path; an empty path stays empty.
QString AbsoluteMediaPath(const QString& path);

// Option text split at blanks; no empty arguments (an empty text gives none).
QStringList SplitConverterOptions(const QString& options);

// Import of any audio or video source into a WAV:
// program, "-y", "-i", source, options..., "-ac", "2", destination.
QStringList DefaultImportCommand(const QString& program, const QString& source,
                                 const QString& audioOptions, const QString& dest);

// Conversion of a rendered WAV into the format that dest's extension names:
// program, "-y", "-i", source, options..., destination (output options follow the input).
QStringList ExportConversionCommand(const QString& program, const QString& source,
                                    const QString& options, const QString& dest);

// The record of a command for its script file: words separated by single blanks, the
// program and every argument equal to source or dest (absolute forms) in double quotes.
// Only a record: nothing executes it.
QString CommandRecordLine(const QStringList& command, const QString& source, const QString& dest);

// Seconds after the first " time=" in text (NUL-terminated): plain seconds ("12.50") or
// the clock form "HH:MM:SS.cc" (an optional sign before either). 0.0 without " time=",
// for "N/A" and for a clock form that is not complete.
double GetCurrentTimeFromFFMpegText(const char* text);

// Collects the converter's error output in pieces and hands back only complete lines
// (ended by "\r" or "\n"), so a progress report split between two reads is never read
// half. One object per run; not thread-safe.
class ConverterProgressReader {
public:
    // Adds chunk; when the complete lines gathered so far hold " time=", the first one's
    // seconds go to *seconds and the result is true.
    bool feed(const QByteArray& chunk, double* seconds);

private:
    QByteArray m_pending; // text after the last line end, kept for the next chunk
};

// New value of a progress bar of range 0..10000: time / duration * 10000 truncated, or
// previous when the time is not above 0, is 1e10 or more, the duration is not above 0,
// or the value falls outside the range.
int ConverterProgressValue(double seconds, double duration, int previous);

// Length in seconds from the first "Duration: " of a converter listing (two-digit hours,
// minutes and seconds with fraction at fixed places). False, *seconds untouched, when there
// is no such field or the length is 0.
bool ParseDurationText(const QString& text, double* seconds);

// The audio bitrate in kbps from a converter listing: the fifth comma-separated field of
// the first "Audio: " stream line (" 128 kb/s" gives 128), else the number after
// "bitrate: " on its line. 0 when neither holds a whole number.
int ParseBitrateText(const QString& text);

// The system's error that the converter's error output names last (such as "No space left
// on device" when the disk is full): the text of an error number, in the converter's
// words, at the end of a line after ": ". Lines end at "\r" or "\n"; text after a NUL is
// not read. Empty when no line ends so.
QString ConverterSystemError(const QByteArray& errorOutput);

// True when the converter's error output says that writing its output failed: a packet,
// the trailer or the closing of the file ("Error writing trailer of ...", "Error closing
// file ...", "av_interleaved_write_frame(): ..."), or a disk that is full or refuses more
// ("... : No space left on device", quota, file size limit). FFmpeg 5.1 exits with 0 after
// a failed trailer, so its exit code alone does not tell. Text after a NUL is not read.
bool ConverterReportedWriteError(const QByteArray& errorOutput);

// The one rule for a converter run's success: it exited normally with code 0, reported no
// write error in its error output (errorOutput, its end is enough) and left a destination
// of at least one byte.
bool ConverterRunSucceeded(bool normalExit, int exitCode, const QString& dest,
                           const QByteArray& errorOutput = QByteArray());

// True when a and b name the same file: equal canonical paths (links and "." / ".."
// resolved; a missing file by its folder's canonical path), or the same inode.
bool IsSameFile(const QString& a, const QString& b);
