#include "project/projectsnapshots.h"

#include "base/fileutil.h"
#include "core/savefile.h"
#include "project/appfilepaths.h"
#include "project/workingcopy.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const qint64 kCopyBlock = 1 << 20;

void setError(QString* errorText, const QString& text) {
    if (errorText)
        *errorText = text;
}

} // namespace

bool WriteProjectSnapshotFile(const QString& path, const CProjectState& state, QString* errorText) {
    if (CProjectFile::Write(path, state, errorText))
        return true;
    // The Temp folder went away while the program ran: make it again and retry once.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() || !QDir().mkpath(folder))
        return false;
    return CProjectFile::Write(path, state, errorText);
}

bool WriteProjectSnapshot(CAppFilePaths& paths, const CProjectState& state, QString* pathOut,
                          QString* errorText) {
    qDebug("SetProjectSaved %d project\n", 1);
    QString project, wav;
    if (!paths.GetUndoNewLastPathFilenameExtension(project, wav, true, false)) {
        setError(errorText, QStringLiteral("No song is open"));
        return false;
    }
    if (pathOut)
        *pathOut = project;
    return WriteProjectSnapshotFile(project, state, errorText);
}

namespace {

// Copies what is left of in (read from its current position) to target through a
// temporary file beside it.
bool copyReplacing(QFile& in, const QString& target, QString* errorText,
                   const std::function<bool(qint64, qint64)>& progress) {
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(errorText, out.errorString());
        return false;
    }
    qint64 copied = 0;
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
        if (!WriteWhole(out, block, errorText)) {
            out.cancelWriting();
            return false;
        }
        copied += block.size();
        if (progress && !progress(copied, in.size())) {
            setError(errorText, QStringLiteral("Cancelled"));
            out.cancelWriting();
            return false;
        }
    }
    return CommitSaveFileChecked(out, copied, errorText);
}

} // namespace

bool CopyFileReplacing(const QString& source, const QString& target, QString* errorText,
                       const std::function<bool(qint64, qint64)>& progress) {
    if (source.isEmpty() || target.isEmpty()) {
        setError(errorText, QStringLiteral("No file to copy"));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(errorText, in.errorString());
        return false;
    }
    return copyReplacing(in, target, errorText, progress);
}

bool CopyOpenFileReplacing(QFile& source, const QString& target, QString* errorText) {
    if (!source.isOpen() || target.isEmpty()) {
        setError(errorText, QStringLiteral("No file to copy"));
        return false;
    }
    if (!source.seek(0)) {
        setError(errorText, source.errorString());
        return false;
    }
    return copyReplacing(source, target, errorText, {});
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

    // The current step's snapshot is what the window shows. When it is missing it is
    // written now; an older snapshot would save a state from before the last change.
    // When even that write fails (a read-only Temp folder), the state on screen goes
    // to the project file directly.
    QString currentProject, currentWav;
    paths.GetUndoCurrentPathFilenameExtension(currentProject, currentWav);
    QByteArray bytes;
    if (!FileExists(currentProject)) {
        if (!current) {
            setError(errorText,
                     QStringLiteral("The project snapshot is missing: ") + currentProject);
            return SaveProjectFileFailed;
        }
        CProjectState state = *current;
        state.m_csAudioFilePath = copyPath;
        QString why;
        if (!WriteProjectSnapshotFile(currentProject, state, &why))
            qDebug() << "SaveProject: snapshot" << currentProject << why;
        bytes = CProjectFile::Compose(state);
    } else {
        QFile in(currentProject);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(errorText, currentProject + QStringLiteral(": ") + in.errorString());
            return SaveProjectFileFailed;
        }
        bytes = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            setError(errorText, currentProject + QStringLiteral(": ") + in.errorString());
            return SaveProjectFileFailed;
        }
    }

    // The audio first, the project file last, each checked: a save that fails leaves
    // the earlier project file as it was, and no project file names audio that is not
    // there. The project's temporary file is made first, so a folder that cannot take
    // the project is known before the audio goes anywhere.
    QSaveFile project(projectPath);
    if (!project.open(QIODevice::WriteOnly)) {
        setError(errorText, project.errorString());
        return SaveProjectFileFailed;
    }
    QString snapshot, wav;
    paths.GetUndoSavePathFilenameExtension(snapshot, wav);
    // The WAV the engine plays is the current step's audio; when its file has vanished
    // (the Temp folder deleted) the open handle still reads it.
    QFile* played = paths.PlayedAudio();
    const bool fromPlayed =
        played && (!FileExists(played->fileName()) || (wav.isEmpty() && played->size() > 0));
    if (fromPlayed)
        qDebug() << "SaveProject: the audio comes from the held" << played->fileName();
    if (!(fromPlayed ? CopyOpenFileReplacing(*played, copyPath, errorText)
                     : CopyFileReplacing(wav, copyPath, errorText))) {
        project.cancelWriting();
        return SaveAudioFileFailed;
    }
    const QByteArray saved = CProjectFile::ReplaceAudioFilePath(bytes, copyPath);
    if (!WriteWhole(project, saved, errorText)) {
        project.cancelWriting();
        return SaveProjectFileFailed;
    }
    if (!CommitSaveFileChecked(project, saved.size(), errorText))
        return SaveProjectFileFailed;
    return SaveProjectDone;
}
