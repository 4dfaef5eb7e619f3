#pragma once
// Writing the user's data safely: through a QSaveFile whose temporary file replaces
// the target only when every byte is known to be on the disk. QSaveFile::commit()
// alone can rename a short or empty file over the target when its last flush fails
// (a full disk), so the flush, the written size and a data sync are checked first.
// Pure logic (Qt Core). Any thread; one file per call.

#include <QByteArray>
#include <QString>

class QFileDevice;
class QSaveFile;

// Writes all of bytes to file. A write the disk cuts short reports no error of its own,
// so the rest is written again until the system refuses it and says why. False, the
// file's error text in errorText (optional), when not every byte went in.
bool WriteWhole(QFileDevice& file, const QByteArray& bytes, QString* errorText = nullptr);

// Finishes a QSaveFile opened for writing and written with expectedSize bytes: flush,
// size check, data sync, then commit. On any failure the temporary file is dropped,
// the target keeps its old content, errorText (optional) says why, and the result
// is false.
bool CommitSaveFileChecked(QSaveFile& file, qint64 expectedSize, QString* errorText = nullptr);

// Replaces path with bytes through CommitSaveFileChecked. False on any failure (the
// old file untouched); errorText (optional) says why.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
