// Project snapshots and the save that copies them into place.
#include "project/appfilepaths.h"
#include "project/projectsnapshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

CProjectState stateWithPitch(int pitch, const QString& copy) {
    CProjectState s;
    s.m_nMasterPitch = pitch;
    s.m_csAudioFilePath = copy;
    return s;
}

// A song opened into a fresh undo set: step 0's WAV and project snapshot written.
struct Song {
    QTemporaryDir temp;
    QTemporaryDir projects;
    CAppFilePaths paths;
    QString wav0;
    QString copy;
    Song(bool writeStep0Project = true) {
        QString p0;
        paths.GetUndoFirstPathFilenameExtension(temp.path(), p0, wav0);
        write(wav0, "RIFF-step0-audio");
        copy = projects.path() + "/song-Copy000001.wav";
        paths.SetAudioCopyPathFilenameExtension(copy);
        paths.SetProjectPathFilenameExtension(projects.path() + "/song.qvp");
        if (writeStep0Project)
            CProjectFile::Write(p0, stateWithPitch(0, copy));
    }
};
} // namespace

class TstProjectSnapshots : public QObject {
    Q_OBJECT
private slots:
    void snapshotWithoutSongWritesNothing();
    void snapshotMakesProjectOnlyStep();
    void copyReplacesOnlyWhenComplete();
    void saveCopiesNewestSnapshots();
    void saveWritesMissingCurrentSnapshot();
    void saveAsKeepsEarlierProjectsAudio();
    void saveLeavesOtherProjectsCopyAlone();
    void resaveIsIdentical();
    void saveWithoutSongFails();
    void failedSavesLeaveOldFiles();
    void saveFromTheHeldAudioWhenTempIsGone();
};

void TstProjectSnapshots::snapshotWithoutSongWritesNothing() {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    CAppFilePaths paths;
    QVERIFY(!WriteProjectSnapshot(paths, stateWithPitch(100, QString())));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(paths.UndoFileName().GetCurrentUndoNumber(), 0);
    QDir::setCurrent(cwd);
}

void TstProjectSnapshots::snapshotMakesProjectOnlyStep() {
    Song song;
    QVERIFY(WriteProjectSnapshot(song.paths, stateWithPitch(100, song.copy)));
    QVERIFY(WriteProjectSnapshot(song.paths, stateWithPitch(200, song.copy)));
    QCOMPARE(song.paths.UndoFileName().GetCurrentUndoNumber(), 2);
    QString p, w;
    song.paths.GetUndoCurrentPathFilenameExtension(p, w);
    QVERIFY(read(p).startsWith("master_pitch 200\n"));
    QVERIFY(!QFileInfo::exists(w));
    // Undoing a project-only step restores its snapshot and keeps the audio.
    QVERIFY(song.paths.GetUndoUndoPathFilenameExtension(p, w));
    QVERIFY(read(p).startsWith("master_pitch 100\n"));
    QVERIFY(w.isEmpty());
}

void TstProjectSnapshots::copyReplacesOnlyWhenComplete() {
    QTemporaryDir dir;
    const QString src = dir.path() + "/src.bin";
    const QString dst = dir.path() + "/dst.bin";
    QByteArray big(3 * 1024 * 1024 + 17, 'a');
    for (int i = 0; i < big.size(); i += 4096)
        big[i] = char(i / 4096);
    write(src, big);
    write(dst, "old");
    QVERIFY(CopyFileReplacing(src, dst));
    QCOMPARE(read(dst), big);

    write(dst, "old");
    QString error;
    QVERIFY(!CopyFileReplacing(dir.path() + "/missing.bin", dst, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!CopyFileReplacing(QString(), dst));
    QCOMPARE(read(dst), QByteArray("old"));
    QVERIFY(!CopyFileReplacing(src, dir.path() + "/no/such/dir.bin"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TstProjectSnapshots::saveCopiesNewestSnapshots() {
    Song song;
    WriteProjectSnapshot(song.paths, stateWithPitch(300, song.copy));
    const CProjectState current = stateWithPitch(999, song.copy);
    QCOMPARE(SaveProjectFromSnapshots(song.paths, &current), SaveProjectDone);
    const QString project = song.paths.GetProjectPathFilenameExtension();
    QCOMPARE(read(project), CProjectFile::Compose(stateWithPitch(300, song.copy)));
    QCOMPARE(read(song.copy), QByteArray("RIFF-step0-audio"));
}

void TstProjectSnapshots::saveWritesMissingCurrentSnapshot() {
    Song song(false);
    // Without the state on screen there is nothing to save.
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectFileFailed);
    const CProjectState current = stateWithPitch(450, QString());
    QCOMPARE(SaveProjectFromSnapshots(song.paths, &current), SaveProjectDone);
    QCOMPARE(read(song.paths.GetProjectPathFilenameExtension()),
             CProjectFile::Compose(stateWithPitch(450, song.copy)));
}

void TstProjectSnapshots::saveAsKeepsEarlierProjectsAudio() {
    Song song;
    const QString first = song.paths.GetProjectPathFilenameExtension();
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectDone);
    // The song is edited, then saved under a new name.
    QString p, w;
    song.paths.GetUndoNewLastPathFilenameExtension(p, w, false, true);
    write(w, "RIFF-edited-audio");
    CProjectFile::Write(p, stateWithPitch(10, song.copy));
    const QString second = song.projects.path() + "/second.qvp";
    song.paths.SetProjectPathFilenameExtension(second);
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectDone);

    const QString newCopy = song.projects.path() + "/song-Copy000002.wav";
    QCOMPARE(song.paths.GetAudioCopyPathFilenameExtension(), newCopy);
    QCOMPARE(read(newCopy), QByteArray("RIFF-edited-audio"));
    QVERIFY(read(second).contains("audio_file_path \"" + newCopy.toUtf8() + "\"\n"));
    // The first project still names its own, unchanged audio.
    QCOMPARE(read(song.copy), QByteArray("RIFF-step0-audio"));
    QVERIFY(read(first).contains("audio_file_path \"" + song.copy.toUtf8() + "\"\n"));
}

void TstProjectSnapshots::saveLeavesOtherProjectsCopyAlone() {
    Song song;
    // Another instance saved the same song under the same working-copy name first.
    write(song.copy, "RIFF-other-instance");
    write(song.projects.path() + "/song-Copy000002.wav", "RIFF-taken-too");
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectDone);
    QCOMPARE(read(song.copy), QByteArray("RIFF-other-instance"));
    const QString ours = song.projects.path() + "/song-Copy000003.wav";
    QCOMPARE(read(ours), QByteArray("RIFF-step0-audio"));
    QVERIFY(read(song.paths.GetProjectPathFilenameExtension())
                .contains("audio_file_path \"" + ours.toUtf8() + "\"\n"));
}

void TstProjectSnapshots::resaveIsIdentical() {
    Song song;
    WriteProjectSnapshot(song.paths, stateWithPitch(-700, song.copy));
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectDone);
    const QByteArray once = read(song.paths.GetProjectPathFilenameExtension());
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveProjectDone);
    QCOMPARE(read(song.paths.GetProjectPathFilenameExtension()), once);
    QCOMPARE(song.paths.GetAudioCopyPathFilenameExtension(), song.copy);
}

void TstProjectSnapshots::saveWithoutSongFails() {
    CAppFilePaths paths;
    QTemporaryDir dir;
    paths.SetProjectPathFilenameExtension(dir.path() + "/x.qvp");
    QCOMPARE(SaveProjectFromSnapshots(paths, nullptr), SaveProjectFileFailed);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TstProjectSnapshots::failedSavesLeaveOldFiles() {
    Song song;
    const QString project = song.paths.GetProjectPathFilenameExtension();
    write(project, "old project");
    // The project file cannot be written: nothing else is touched.
    song.paths.SetProjectPathFilenameExtension(song.projects.path() + "/no/dir/p.qvp");
    QString error;
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr, &error), SaveProjectFileFailed);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(song.copy));

    // The WAV snapshot is gone (and nothing holds it): neither file is written, the
    // earlier project file stays as it was and names no audio that is not there.
    song.paths.SetProjectPathFilenameExtension(project);
    QFile::remove(song.wav0);
    QCOMPARE(SaveProjectFromSnapshots(song.paths, nullptr), SaveAudioFileFailed);
    QCOMPARE(read(project), QByteArray("old project"));
    QVERIFY(!QFileInfo::exists(song.copy));
    QCOMPARE(QDir(song.projects.path()).entryList(QDir::Files), QStringList{"song.qvp"});
}

// The Temp folder deleted while a song is open: the WAV the engine plays is held open,
// so a save writes that audio, and the project file only after it.
void TstProjectSnapshots::saveFromTheHeldAudioWhenTempIsGone() {
    Song song;
    // An edit: step 1 has audio of its own, which the engine plays.
    QString p1, w1;
    QVERIFY(song.paths.GetUndoNewLastPathFilenameExtension(p1, w1, false, true));
    write(w1, "RIFF-edited-audio");
    CProjectFile::Write(p1, stateWithPitch(25, song.copy));
    QVERIFY(song.paths.HoldPlayedAudio(w1));
    QVERIFY(song.temp.remove());
    QVERIFY(!QFileInfo::exists(song.temp.path()));

    const CProjectState current = stateWithPitch(25, song.copy);
    QString error;
    QCOMPARE(SaveProjectFromSnapshots(song.paths, &current, &error), SaveProjectDone);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read(song.copy), QByteArray("RIFF-edited-audio"));
    QCOMPARE(read(song.paths.GetProjectPathFilenameExtension()),
             CProjectFile::Compose(stateWithPitch(25, song.copy)));
    // Again, into another project: the held audio is read from its start each time.
    song.paths.SetProjectPathFilenameExtension(song.projects.path() + "/again.qvp");
    song.paths.SetAudioCopyPathFilenameExtension(song.projects.path() + "/again-Copy000001.wav");
    QCOMPARE(SaveProjectFromSnapshots(song.paths, &current), SaveProjectDone);
    QCOMPARE(read(song.projects.path() + "/again-Copy000001.wav"), QByteArray("RIFF-edited-audio"));

    // Let go, the audio is gone with the folder: nothing is written.
    song.paths.ReleasePlayedAudio();
    song.paths.SetProjectPathFilenameExtension(song.projects.path() + "/third.qvp");
    QCOMPARE(SaveProjectFromSnapshots(song.paths, &current), SaveAudioFileFailed);
    QVERIFY(!QFileInfo::exists(song.projects.path() + "/third.qvp"));
}

QTEST_GUILESS_MAIN(TstProjectSnapshots)
#include "tst_projectsnapshots.moc"
