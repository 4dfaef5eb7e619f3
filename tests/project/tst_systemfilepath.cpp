// Path parts, file-type tests and the path set's life cycle.
#include "project/appfilepaths.h"
#include "project/systemfilepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstSystemFilePath : public QObject {
    Q_OBJECT
private slots:
    void parts_data();
    void parts();
    void fileTypes_data();
    void fileTypes();
    void resetEmptiesPathsAndDeletesUndoSet();
    void pathSetWithoutUndoSetDeletesNothing();
};

void TstSystemFilePath::parts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("nameExt");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("set");
    const QString u = QStringLiteral("(unknown)");
    QTest::newRow("upper extension") << "/Music/Song.MP3"
                                     << "/Music/Song.MP3"
                                     << "Song.MP3"
                                     << "Song"
                                     << "mp3" << true;
    QTest::newRow("backslashes") << "C:\\Music\\Song.Wav"
                                 << "C:/Music/Song.Wav"
                                 << "Song.Wav"
                                 << "Song"
                                 << "wav" << true;
    QTest::newRow("two dots") << "/Music/archive.tar.gz"
                              << "/Music/archive.tar.gz"
                              << "archive.tar.gz"
                              << "archive.tar"
                              << "gz" << true;
    QTest::newRow("no extension") << "/Music/Song"
                                  << "/Music/Song"
                                  << "Song" << u << u << true;
    QTest::newRow("dotted folder") << "/Music/Take.two/Song"
                                   << "/Music/Take.two/Song"
                                   << "Song"
                                   << "Song"
                                   << "two/song" << true;
    QTest::newRow("trailing dot") << "/Music/Song."
                                  << "/Music/Song."
                                  << "Song."
                                  << "Song" << QString("") << true;
    QTest::newRow("dot name") << "/Music/.wav"
                              << "/Music/.wav"
                              << ".wav" << QString("") << "wav" << true;
    QTest::newRow("folder only") << "/Music/"
                                 << "/Music/" << QString("") << u << u << true;
    QTest::newRow("no slash") << "Song.wav"
                              << "Song.wav" << u << u << "wav" << true;
    QTest::newRow("empty") << QString() << QString() << u << u << u << false;
}

void TstSystemFilePath::parts() {
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QString, nameExt);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QFETCH(bool, set);
    CSystemFilePath p;
    p.SetPathFilenameExtension(path);
    QCOMPARE(p.GetPathFilenameExtension(), stored);
    QCOMPARE(p.GetFilenameExtension(), nameExt);
    QCOMPARE(p.GetFilename(), name);
    QCOMPARE(p.GetExtension(), ext);
    QCOMPARE(p.IsSet(), set);
}

void TstSystemFilePath::fileTypes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wav");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("video");
    QTest::newRow("WAV upper") << "/Music/Song.WAV" << true << true << false;
    QTest::newRow("mp2 both") << "/a/b.mp2" << false << true << true;
    QTest::newRow("cda audio") << "/cd/Track 01.cda" << false << true << false;
    QTest::newRow("aiff") << "/a/b.aiff" << false << true << false;
    QTest::newRow("rm video") << "/a/b.RM" << false << false << true;
    QTest::newRow("no slash wav") << "Song.wav" << true << true << false;
    QTest::newRow("dotted folder") << "/Music/Take.two/Song" << false << false << false;
    QTest::newRow("wave") << "/a/b.wave" << false << false << false;
    QTest::newRow("aifc") << "/a/b.aifc" << false << false << false;
    QTest::newRow("mpeg") << "/a/b.mpeg" << false << false << false;
    QTest::newRow("m4b") << "/a/b.m4b" << false << false << false;
    QTest::newRow("unknown") << "/a/b" << false << false << false;
    QTest::newRow("empty") << QString() << false << false << false;
}

void TstSystemFilePath::fileTypes() {
    QFETCH(QString, path);
    QFETCH(bool, wav);
    QFETCH(bool, audio);
    QFETCH(bool, video);
    CSystemFilePath p;
    p.SetPathFilenameExtension(path);
    QCOMPARE(p.IsWAVFileExtension(), wav);
    QCOMPARE(p.IsAudioFileExtension(), audio);
    QCOMPARE(p.IsVideoFileExtension(), video);
}

static void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

void TstSystemFilePath::resetEmptiesPathsAndDeletesUndoSet() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    CAppFilePaths paths;
    paths.SetProjectPathFilenameExtension(temp.path() + "\\Untitled.qvp");
    paths.SetAudioOriginalPathFilenameExtension("/music/song.mp3");
    paths.SetAudioCopyPathFilenameExtension(temp.path() + "/song-Copy000001.wav");
    QCOMPARE(paths.GetProjectFilenameExtension(), QString("Untitled.qvp"));
    QCOMPARE(paths.GetAudioCopyFilename(), QString("song-Copy000001"));
    QVERIFY(paths.IsSetAudioCopy());

    QString project, wav;
    QVERIFY(paths.GetUndoFirstPathFilenameExtension(temp.path(), project, wav));
    touch(project);
    touch(wav);
    QString clip;
    paths.GetClipboardWAVPathFilenameExtension(clip);
    touch(clip);

    paths.CleanUpAndReset();
    QVERIFY(!paths.IsSetAudioCopy());
    QCOMPARE(paths.GetProjectFilenameExtension(), QString("(unknown)"));
    QCOMPARE(paths.GetAudioOriginalFilenameExtension(), QString("(unknown)"));
    QCOMPARE(paths.GetAudioCopyPathFilenameExtension(), QString());
    QVERIFY(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

void TstSystemFilePath::pathSetWithoutUndoSetDeletesNothing() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Files a namer without a base could name relative to the working directory.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(temp.path());
    touch("-000000.qvp");
    touch("-000000.wav");
    touch("-000001.qvp");
    {
        CAppFilePaths paths;
        paths.CleanUpAndReset();
        paths.CleanUpAndReset();
    }
    QCOMPARE(QDir(temp.path()).entryList(QDir::Files).size(), 3);
    QDir::setCurrent(cwd);
}

QTEST_GUILESS_MAIN(TstSystemFilePath)
#include "tst_systemfilepath.moc"
