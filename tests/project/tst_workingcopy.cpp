// Working-copy names: the fresh name of an opened song, the "-Copy0" rule and the
// ownership test of a save.
#include "project/projectfile.h"
#include "project/workingcopy.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Writes a small file. QVERIFY2 here returns only from this helper, so a failed open is reported
// with the path but the caller goes on.
void write(const QString& path, const QByteArray& bytes = "data") {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}
} // namespace

class TstWorkingCopy : public QObject {
    Q_OBJECT
private slots:
    void freshNameSkipsTakenNames();
    void copyNameOnlyFromProjectFile_data();
    void copyNameOnlyFromProjectFile();
    void unstorableCharactersReplaced();
    void ownershipAtSave();
    void nextFreeName();
    void copyBesideTheProject();
};

void TstWorkingCopy::freshNameSkipsTakenNames() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Number 1 is taken by a non-empty file, so 2 is expected. The copy gets .wav here even from
    // an .mp3 source, and numbers are six digits wide.
    write(folder + "/song-Copy000001.wav");
    QCOMPARE(ChooseWorkingCopyPath("/music/song.mp3", folder, false),
             folder + "/song-Copy000002.wav");
    // An empty file counts as free.
    QFile::resize(folder + "/song-Copy000001.wav", 0);
    // After truncation to zero bytes, number 1 counts as free and is chosen again.
    QCOMPARE(ChooseWorkingCopyPath("/music/song.mp3", folder, false),
             folder + "/song-Copy000001.wav");
    // A Windows-style path still yields the base name "other", which has no taken copies, so
    // counting starts at 1.
    QCOMPARE(ChooseWorkingCopyPath("C:\\music\\other.wav", folder, false),
             folder + "/other-Copy000001.wav");
}

// keepsName rows expect the source back unchanged; the others expect a fresh "-Copy000001.wav" in
// the temporary folder. The rows keep a path only when the project names it and it contains
// "-Copy0", even in a folder name; a user-opened path is never kept.
void TstWorkingCopy::copyNameOnlyFromProjectFile_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("fromProject");
    QTest::addColumn<bool>("keepsName");
    QTest::newRow("project names its copy") << "/p/song-Copy000003.wav" << true << true;
    QTest::newRow("user opens a copy") << "/p/song-Copy000003.wav" << false << false;
    QTest::newRow("copy in folder name, user") << "/x-Copy0/song.wav" << false << false;
    QTest::newRow("copy in folder name, project") << "/x-Copy0/song.wav" << true << true;
    QTest::newRow("project names a plain file") << "/music/song.wav" << true << false;
}

void TstWorkingCopy::copyNameOnlyFromProjectFile() {
    QFETCH(QString, source);
    QFETCH(bool, fromProject);
    QFETCH(bool, keepsName);
    QTemporaryDir dir;
    const QString chosen = ChooseWorkingCopyPath(source, dir.path(), fromProject);
    if (keepsName)
        QCOMPARE(chosen, source);
    else
        QVERIFY2(chosen.startsWith(dir.path() + "/") && chosen.endsWith("-Copy000001.wav"),
                 qPrintable(chosen));
}

void TstWorkingCopy::unstorableCharactersReplaced() {
    QTemporaryDir dir;
    // The double quotes are expected as single quotes and the newline as a space, and the result
    // must already pass StorableName unchanged.
    const QString chosen = ChooseWorkingCopyPath("/m/say \"hi\"\nnow.wav", dir.path(), false);
    QCOMPARE(chosen, dir.path() + "/say 'hi' now-Copy000001.wav");
    QCOMPARE(CProjectFile::StorableName(chosen), chosen);
}

// A copy is free to take while it is not on disk, or when the project file in its folder names it
// as the audio file; a written copy named by no project, or by another, is not owned.
void TstWorkingCopy::ownershipAtSave() {
    QTemporaryDir dir;
    const QString copy = dir.path() + "/song-Copy000001.wav";
    const QString project = dir.path() + "/one.qvp";
    // Not written yet: free to take.
    QVERIFY(IsOwnWorkingCopy(project, copy));
    write(copy);
    // Written, and no project here names it (Save As under a new name).
    QVERIFY(!IsOwnWorkingCopy(project, copy));
    CProjectState s;
    s.m_csAudioFilePath = copy;
    // Write stores s so that IsOwnWorkingCopy can read which audio file the project names.
    QVERIFY(CProjectFile::Write(project, s));
    QVERIFY(IsOwnWorkingCopy(project, copy));
    // The project here names another copy (another instance's song).
    s.m_csAudioFilePath = dir.path() + "/song-Copy000002.wav";
    QVERIFY(CProjectFile::Write(project, s));
    QVERIFY(!IsOwnWorkingCopy(project, copy));
}

void TstWorkingCopy::nextFreeName() {
    QTemporaryDir dir;
    const QString d = dir.path();
    write(d + "/song-Copy000001.wav");
    write(d + "/song-Copy000002.wav");
    // The existing -Copy000001 suffix is stripped and counting restarts from the base name, so
    // with 1 and 2 on disk the result is 3.
    QCOMPARE(NextFreeWorkingCopyPath(d + "/song-Copy000001.wav"), d + "/song-Copy000003.wav");
    QCOMPARE(NextFreeWorkingCopyPath(d + "/plain.wav"), d + "/plain-Copy000001.wav");
}

// A project saved into another folder gets its working copy there, under a free name;
// one saved into the working copy's own folder keeps it.
void TstWorkingCopy::copyBesideTheProject() {
    QTemporaryDir data, elsewhere;
    const QString copy = data.path() + "/song-Copy000004.wav";
    // Same folder: the copy is kept, number 4 and all.
    QCOMPARE(WorkingCopyBeside(data.path() + "/p.qvp", copy), copy);
    // "sub/../" still resolves to the data folder, so the folders are compared after the path is
    // cleaned.
    QCOMPARE(WorkingCopyBeside(data.path() + "/sub/../p.qvp", copy), copy);
    const QString e = elsewhere.path();
    // In another folder numbering starts again at 1, not from the copy's 4.
    QCOMPARE(WorkingCopyBeside(e + "/p.qvp", copy), e + "/song-Copy000001.wav");
    write(e + "/song-Copy000001.wav");
    QCOMPARE(WorkingCopyBeside(e + "/p.qvp", copy), e + "/song-Copy000002.wav");
    // A plain source gets the suffix added.
    QCOMPARE(WorkingCopyBeside(e + "/p.qvp", data.path() + "/take.wav"),
             e + "/take-Copy000001.wav");
    // An empty copy path gives an empty result.
    QCOMPARE(WorkingCopyBeside(e + "/p.qvp", QString()), QString());
}

QTEST_GUILESS_MAIN(TstWorkingCopy)
#include "tst_workingcopy.moc"
