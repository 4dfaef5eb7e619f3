#include "project/workingcopy.h"

#include "app/fileutil.h"
#include "project/projectfile.h"
#include "project/systemfilepath.h"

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

QString NextFreeWorkingCopyPath(const QString& workingCopy) {
    CSystemFilePath path;
    path.SetPathFilenameExtension(workingCopy);
    const QString full = path.GetPathFilenameExtension();
    const int slash = full.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? full.left(slash) : QStringLiteral(".");
    QString base = path.GetFilename();
    static const QRegularExpression suffix(QStringLiteral("-Copy(\\d{6,})$"));
    int from = 1;
    const QRegularExpressionMatch m = suffix.match(base);
    if (m.hasMatch()) {
        from = m.captured(1).toInt() + 1;
        base.chop(m.capturedLength(0));
    }
    return firstFree(folder, base, from > 0 ? from : 1);
}
