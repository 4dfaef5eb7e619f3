#include "project/projectsnapshots.h"

#include "app/fileutil.h"
#include "project/appfilepaths.h"
#include "project/workingcopy.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace {
const qint64 kCopyBlock = 1 << 20;

void setError(QString* errorText, const QString& text) {
    if (errorText)
        *errorText = text;
}

bool writeReplacing(const QString& target, const QByteArray& bytes, QString* errorText) {
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(errorText, out.errorString());
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        setError(errorText, out.errorString());
        out.cancelWriting();
        return false;
    }
    return true;
}
} // namespace

bool WriteProjectSnapshot(CAppFilePaths& paths, const CProjectState& state) {
    qDebug("SetProjectSaved %d project\n", 1);
    QString project, wav;
    if (!paths.GetUndoNewLastPathFilenameExtension(project, wav, true, false))
        return false;
    return CProjectFile::Write(project, state);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* errorText) {
    if (source.isEmpty() || target.isEmpty()) {
        setError(errorText, QStringLiteral("No file to copy"));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(errorText, in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(errorText, out.errorString());
        return false;
    }
    for (;;) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError || !in.atEnd()) {
                setError(errorText, in.errorString());
                out.cancelWriting();
                return false;
            }
            break;
        }
        if (out.write(block) != block.size()) {
            setError(errorText, out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        setError(errorText, out.errorString());
        return false;
    }
    return true;
}

ESaveProjectResult SaveProjectFromSnapshots(CAppFilePaths& paths, const CProjectState* current,
                                            QString* errorText) {
    const QString projectPath = paths.GetProjectPathFilenameExtension();
    QString copyPath = paths.GetAudioCopyPathFilenameExtension();
    if (!paths.UndoFileName().HasUndoSet() || projectPath.isEmpty() || copyPath.isEmpty()) {
        setError(errorText, QStringLiteral("No song is open"));
        return SaveProjectFileFailed;
    }

    if (!IsOwnWorkingCopy(projectPath, copyPath)) {
        copyPath = NextFreeWorkingCopyPath(copyPath);
        paths.SetAudioCopyPathFilenameExtension(copyPath);
        copyPath = paths.GetAudioCopyPathFilenameExtension();
    }

    QString currentProject, currentWav;
    paths.GetUndoCurrentPathFilenameExtension(currentProject, currentWav);
    if (current && !FileExists(currentProject)) {
        CProjectState state = *current;
        state.m_csAudioFilePath = copyPath;
        CProjectFile::Write(currentProject, state);
    }

    QString snapshot, wav;
    paths.GetUndoSavePathFilenameExtension(snapshot, wav);
    QFile in(snapshot);
    if (snapshot.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        setError(errorText,
                 snapshot.isEmpty() ? QStringLiteral("No project snapshot") : in.errorString());
        return SaveProjectFileFailed;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        setError(errorText, in.errorString());
        return SaveProjectFileFailed;
    }
    if (!writeReplacing(projectPath, CProjectFile::ReplaceAudioFilePath(bytes, copyPath),
                        errorText))
        return SaveProjectFileFailed;
    if (!CopyFileReplacing(wav, copyPath, errorText))
        return SaveAudioFileFailed;
    return SaveProjectDone;
}
