#include "project/workingcopy.h"

#include "base/fileutil.h"
#include "project/projectfile.h"
#include "project/systemfilepath.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString firstFree(const QString& folder, const QString& base, int from) {
    for (int n = from; n > 0; ++n) {
        const QString candidate =
            folder + QLatin1Char('/') + base + QString::asprintf("-Copy%06d.wav", n);
        if (!FileExists(candidate))
            return candidate;
    }
    return QString();
}
} // namespace

QString ChooseWorkingCopyPath(const QString& source, const QString& projectFolder,
                              bool bFromProjectFile) {
    if (bFromProjectFile && source.contains(QLatin1String("-Copy0")))
        return source;
    CSystemFilePath path;
    path.SetPathFilenameExtension(source);
    return firstFree(projectFolder, CProjectFile::StorableName(path.GetFilename()), 1);
}

bool IsOwnWorkingCopy(const QString& projectPath, const QString& workingCopy) {
    if (!FileExists(workingCopy))
        return true;
    QVector<CProjectRecord> records;
    if (CProjectFile::Read(projectPath, records) != CProjectFile::ReadOk)
        return false;
    CSystemFilePath named;
    named.SetPathFilenameExtension(CProjectFile::StateFromRecords(records).m_csAudioFilePath);
    CSystemFilePath ours;
    ours.SetPathFilenameExtension(workingCopy);
    return named.GetPathFilenameExtension() == ours.GetPathFilenameExtension();
}

namespace {
// The folder of a path (as the path set keeps it) and its base name without the
// "-Copy" number; *number is that number (0 without one).
QString folderAndBase(const QString& file, QString* base, int* number) {
    CSystemFilePath path;
    path.SetPathFilenameExtension(file);
    const QString full = path.GetPathFilenameExtension();
    const int slash = full.lastIndexOf(QLatin1Char('/'));
    *base = path.GetFilename();
    *number = 0;
    static const QRegularExpression suffix(QStringLiteral("-Copy(\\d{6,})$"));
    const QRegularExpressionMatch m = suffix.match(*base);
    if (m.hasMatch()) {
        *number = m.captured(1).toInt();
        base->chop(m.capturedLength(0));
    }
    return slash >= 0 ? full.left(slash) : QStringLiteral(".");
}
} // namespace

QString NextFreeWorkingCopyPath(const QString& workingCopy) {
    QString base;
    int number = 0;
    const QString folder = folderAndBase(workingCopy, &base, &number);
    return firstFree(folder, base, number + 1 > 0 ? number + 1 : 1);
}

QString WorkingCopyBeside(const QString& projectPath, const QString& workingCopy) {
    if (workingCopy.isEmpty() || projectPath.isEmpty())
        return workingCopy;
    QString base, projectBase;
    int number = 0;
    const QString folder = folderAndBase(workingCopy, &base, &number);
    const QString projectFolder = folderAndBase(projectPath, &projectBase, &number);
    if (QFileInfo(folder).absoluteFilePath() == QFileInfo(projectFolder).absoluteFilePath())
        return workingCopy;
    return firstFree(projectFolder, base, 1);
}
