#include "media/exportcommands.h"

#include "media/converter.h"
#include "project/appfilepaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The canonical folder of path (its own folder resolved even when the file is missing)
// and its file name.
void CanonicalParts(const QString& path, QString* folder, QString* name) {
    const QFileInfo fi(path);
    QString resolved = fi.exists() ? fi.canonicalFilePath() : QString();
    if (resolved.isEmpty()) {
        const QString f = QFileInfo(fi.absolutePath()).canonicalFilePath();
        resolved = (f.isEmpty() ? QDir::cleanPath(fi.absolutePath()) : f) + QLatin1Char('/') +
                   fi.fileName();
    }
    const QFileInfo r(resolved);
    *folder = r.path();
    *name = r.fileName();
}

} // namespace

int ExportCurrentLoopIndex(int nLoopCount, int nLoopAtPosition, int nCurrentLoop) {
    if (nLoopCount == 1)
        return 0;
    if (nLoopAtPosition >= 0 && nLoopAtPosition < nLoopCount)
        return nLoopAtPosition;
    if (nCurrentLoop >= 0 && nCurrentLoop < nLoopCount)
        return nCurrentLoop;
    return -1;
}

QString ExportDefaultFileName(const QString& csLabel) {
    QString name = csLabel;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

bool IsProtectedExportDestination(const CAppFilePaths& paths, const QString& dest) {
    if (dest.isEmpty())
        return false;
    const QString copy = paths.GetAudioCopyPathFilenameExtension();
    if (!copy.isEmpty() && (dest.compare(copy, Qt::CaseInsensitive) == 0 || IsSameFile(dest, copy)))
        return true;
    const QString base = paths.UndoFileName().GetUndoBase();
    if (base.isEmpty())
        return false;
    // Every step file and the clipboard WAV are named "<base>-...".
    QString baseFolder, stamp, destFolder, destName;
    CanonicalParts(base, &baseFolder, &stamp);
    CanonicalParts(dest, &destFolder, &destName);
    return destFolder == baseFolder && destName.startsWith(stamp + QLatin1Char('-'));
}

QString ExportDuplicateTitle() {
    return QStringLiteral("Duplicate File Name");
}

QString ExportDuplicateText() {
    return QStringLiteral("The Destination File Name is the same as the Source File Name.  "
                          "Please use a different File Name, thanks.");
}

QString ExportOverwriteText(const QString& dest) {
    return QStringLiteral("%1 already exists.\nDo you want to replace it?")
        .arg(QDir::toNativeSeparators(dest));
}

QString SongBusyText() {
    return QStringLiteral(
        "Please wait until the export or import in progress has finished, thanks.");
}
