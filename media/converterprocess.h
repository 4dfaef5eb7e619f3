#pragma once
// How a converter run meets the system. Its process ends with the program however the
// program ends, and its output goes to a new temporary file beside the destination that
// is renamed into place only after a run that succeeded: neither a crash or kill of the
// program nor a converter that stops half way leaves a half-written file under the
// destination's name.

#include <QString>

class QProcess;

// Makes process, once started, end with this program (on Linux the system kills it when
// the thread that started it ends, so start it from the GUI thread, which lives as long
// as the program; a program already gone when it starts ends it at once). Call before
// start. Elsewhere it does nothing.
void EndWithThisProgram(QProcess& process);

// Creates a new empty file to write dest's content into: hidden, in dest's folder (so the
// final rename is atomic), ending in dest's extension (the converter picks the format by
// it), with a random part that never names an existing file (".song.part-a1B2c3.aif"
// for "song.aif"). Its permissions are those of any new file. Empty, errorText (optional)
// saying why, when no file can be made there. Any thread.
QString CreateConverterOutputFile(const QString& dest, QString* errorText = nullptr);

// Renames written to dest, replacing what is there, in one step. False, errorText
// (optional) saying why, when it cannot; written is left as it was. Any thread.
bool PutConverterOutputInPlace(const QString& written, const QString& dest,
                               QString* errorText = nullptr);
