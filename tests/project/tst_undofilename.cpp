// The undo namer: names, stepping, flags, lookups and deletion of the undo set.
#include "project/undofilename.h"

#include "project/deferredrelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {
const QDateTime kStamp(QDate(2024, 1, 31), QTime(9, 45, 1, 7));

void write(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("data");
}

QStringList files(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class TstUndoFileName : public QObject {
    Q_OBJECT
private slots:
    void newNamerHasNothing();
    void namesFollowTheStamp();
    void secondSongDeletesFirstSet_data();
    void secondSongDeletesFirstSet();
    void undoAndRedoAtTheEnds();
    void undoRedoOverProjectOnlyStep();
    void saveLookupAtProjectOnlyStep();
    void newStepAfterUndosDropsRedoBranch();
    void capacityGrowsByTwo();
    void largeStepNumbers();
    void noUndoSetNamesNothing();
    void sameMillisecondGetsDifferentBases();
    void staleStepFilesMoveTheStampOn();
    void unwritableFolderStillNames();
    void destructorDeletesTheSet();

private:
    QTemporaryDir m_temp;
};

void TstUndoFileName::newNamerHasNothing() {
    CUndoFileName n;
    QString p = "x", w = "x";
    QVERIFY(!n.GetUndoUndoPathFilenameExtension(p, w));
    QVERIFY(p.isEmpty() && w.isEmpty());
    p = w = "x";
    QVERIFY(!n.GetUndoRedoPathFilenameExtension(p, w));
    QVERIFY(p.isEmpty() && w.isEmpty());
    QString clip = "x";
    n.GetClipboardWAVPathFilenameExtension(clip);
    QVERIFY(clip.isEmpty());
    QCOMPARE(n.GetUndoCapacity(), 2);
    n.CleanUpAndReset();
    QCOMPARE(n.GetCurrentUndoNumber(), 0);
}

void TstUndoFileName::namesFollowTheStamp() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p, w;
    QVERIFY(n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp));
    const QString base = dir.path() + "//20240131_094501.007";
    QCOMPARE(n.GetUndoBase(), base);
    QCOMPARE(p, base + "-000000.qvp");
    QCOMPARE(w, base + "-000000.wav");
    QString clip;
    n.GetClipboardWAVPathFilenameExtension(clip);
    QCOMPARE(clip, base + "-Clipboard.wav");
    // The claim leaves an empty clipboard WAV, which holds no clip.
    QVERIFY(QFileInfo::exists(clip));
    QCOMPARE(QFileInfo(clip).size(), 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(n.GetUndoNewLastPathFilenameExtension(p, w, true, false));
    QCOMPARE(w, base + "-000003.wav");
    QCOMPARE(n.GetUndoNumberAsQString(7), QString("000007"));
}

void TstUndoFileName::secondSongDeletesFirstSet_data() {
    QTest::addColumn<bool>("storageLater");
    QTest::newRow("removed") << false;
    // Within an open: the names go at once all the same.
    QTest::newRow("storage released later") << true;
}

void TstUndoFileName::secondSongDeletesFirstSet() {
    QFETCH(bool, storageLater);
    std::optional<CDeferredStorageRelease> release;
    if (storageLater)
        release.emplace();
    QTemporaryDir dir;
    CUndoFileName n;
    QString p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp);
    write(p);
    write(w);
    n.GetUndoNewLastPathFilenameExtension(p, w, false, true);
    write(p);
    write(w);
    QString clip;
    n.GetClipboardWAVPathFilenameExtension(clip);
    write(clip);
    QCOMPARE(files(dir.path()).size(), 5);

    const QDateTime later = kStamp.addSecs(60);
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, later);
    QVERIFY(p.endsWith("20240131_094601.007-000000.qvp"));
    QVERIFY(w.endsWith("-000000.wav"));
    QCOMPARE(n.GetCurrentUndoNumber(), 0);
    QCOMPARE(n.GetMaxUndoNumber(), 0);
    // Only the new set's claim remains.
    QCOMPARE(files(dir.path()), QStringList{"20240131_094601.007-Clipboard.wav"});
}

void TstUndoFileName::undoAndRedoAtTheEnds() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp);
    QVERIFY(!n.GetUndoUndoPathFilenameExtension(p, w));
    QVERIFY(p.isEmpty() && w.isEmpty());
    QCOMPARE(n.GetCurrentUndoNumber(), 0);
    n.GetUndoNewLastPathFilenameExtension(p, w, true, false);
    QVERIFY(!n.GetUndoRedoPathFilenameExtension(p, w));
    QVERIFY(p.isEmpty() && w.isEmpty());
    QCOMPARE(n.GetCurrentUndoNumber(), 1);
}

void TstUndoFileName::undoRedoOverProjectOnlyStep() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p0, w0, p1, w1, p2, w2, p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p0, w0, kStamp);
    write(p0);
    write(w0);
    n.GetUndoNewLastPathFilenameExtension(p1, w1, true, false); // project only
    write(p1);
    n.GetUndoNewLastPathFilenameExtension(p2, w2, false, true); // audio edit
    write(p2);
    write(w2);

    QVERIFY(n.GetUndoUndoPathFilenameExtension(p, w));
    QCOMPARE(p, p1);
    QCOMPARE(w, w0); // step 1 has no WAV: the newest below it
    QVERIFY(n.GetUndoUndoPathFilenameExtension(p, w));
    QCOMPARE(p, p0);
    QCOMPARE(w, QString()); // step 1 kept the audio
    QVERIFY(n.GetUndoRedoPathFilenameExtension(p, w));
    QCOMPARE(p, p1);
    QCOMPARE(w, w1);
    QVERIFY(!QFileInfo::exists(w1));
    QVERIFY(n.GetUndoRedoPathFilenameExtension(p, w));
    QCOMPARE(p, p2);
    QCOMPARE(w, w2);
}

void TstUndoFileName::saveLookupAtProjectOnlyStep() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p0, w0, p1, w1, p2, w2, p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p0, w0, kStamp);
    write(w0);
    n.GetUndoNewLastPathFilenameExtension(p1, w1, false, true);
    write(p1);
    write(w1);
    n.GetUndoNewLastPathFilenameExtension(p2, w2, true, false);
    write(p2);
    QVERIFY(n.GetUndoSavePathFilenameExtension(p, w));
    QCOMPARE(p, p2);
    QCOMPARE(w, w1);
    // An empty WAV (a failed write) does not count.
    QFile::resize(w1, 0);
    n.GetUndoSavePathFilenameExtension(p, w);
    QCOMPARE(w, w0);
    QCOMPARE(n.GetCurrentUndoNumber(), 2);
}

void TstUndoFileName::newStepAfterUndosDropsRedoBranch() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p, w, p2, w2, p3, w3;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp);
    write(p);
    write(w);
    n.GetUndoNewLastPathFilenameExtension(p, w, false, true);
    write(p);
    write(w);
    n.GetUndoNewLastPathFilenameExtension(p2, w2, false, true);
    write(p2);
    write(w2);
    n.GetUndoNewLastPathFilenameExtension(p3, w3, true, false);
    write(p3);
    QVERIFY(n.GetUndoUndoPathFilenameExtension(p, w));
    QVERIFY(n.GetUndoUndoPathFilenameExtension(p, w));
    QCOMPARE(n.GetCurrentUndoNumber(), 1);
    QCOMPARE(n.GetLastUndoNumber(), 3);

    QVERIFY(n.GetUndoNewLastPathFilenameExtension(p, w, true, false));
    QCOMPARE(p, p2);
    QCOMPARE(n.GetCurrentUndoNumber(), 2);
    QCOMPARE(n.GetLastUndoNumber(), 2);
    QCOMPARE(n.GetMaxUndoNumber(), 3);
    QVERIFY(!QFileInfo::exists(p2));
    QVERIFY(!QFileInfo::exists(w2));
    QVERIFY(!QFileInfo::exists(p3));
    QVERIFY(!n.GetUndoRedoPathFilenameExtension(p, w));
}

void TstUndoFileName::capacityGrowsByTwo() {
    QTemporaryDir dir;
    CUndoFileName n;
    QString p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp);
    const int expected[] = {2, 4, 4, 6, 6, 8};
    for (int step = 1; step <= 6; ++step) {
        n.GetUndoNewLastPathFilenameExtension(p, w, true, false);
        QCOMPARE(n.GetUndoCapacity(), expected[step - 1]);
    }
    n.CleanUpAndReset();
    QCOMPARE(n.GetUndoCapacity(), 8);
}

void TstUndoFileName::largeStepNumbers() {
    CUndoFileName n;
    QCOMPARE(n.GetUndoNumberAsQString(999999), QString("999999"));
    QCOMPARE(n.GetUndoNumberAsQString(1000000), QString("1000000"));
}

void TstUndoFileName::noUndoSetNamesNothing() {
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    write("-000000.qvp");
    write("-000001.qvp");
    write("-000001.wav");
    {
        CUndoFileName n;
        QString p = "x", w = "x";
        QVERIFY(!n.GetUndoNewLastPathFilenameExtension(p, w, true, false));
        QVERIFY(p.isEmpty() && w.isEmpty());
        QCOMPARE(n.GetCurrentUndoNumber(), 0);
        QVERIFY(!n.GetUndoCurrentPathFilenameExtension(p, w));
        QVERIFY(p.isEmpty() && w.isEmpty());
        QVERIFY(n.GetUndoSavePathFilenameExtension(p, w));
        QVERIFY(p.isEmpty() && w.isEmpty());
        n.CleanUpAndReset();
    }
    QCOMPARE(files(dir.path()).size(), 3);
    QDir::setCurrent(cwd);
}

void TstUndoFileName::sameMillisecondGetsDifferentBases() {
    QTemporaryDir dir;
    CUndoFileName a, b, c;
    QString pa, wa, pb, wb, pc, wc;
    a.GetUndoFirstPathFilenameExtension(dir.path(), pa, wa, kStamp);
    b.GetUndoFirstPathFilenameExtension(dir.path(), pb, wb, kStamp);
    c.GetUndoFirstPathFilenameExtension(dir.path(), pc, wc, kStamp);
    QVERIFY(a.GetUndoBase().endsWith("20240131_094501.007"));
    QVERIFY(b.GetUndoBase().endsWith("20240131_094501.008"));
    QVERIFY(c.GetUndoBase().endsWith("20240131_094501.009"));
    // One instance's clean-up leaves the others' files alone.
    write(wb);
    a.CleanUpAndReset();
    QVERIFY(QFileInfo::exists(wb));
}

void TstUndoFileName::staleStepFilesMoveTheStampOn() {
    QTemporaryDir dir;
    write(dir.path() + "//20240131_094501.007-000000.wav");
    CUndoFileName n;
    QString p, w;
    n.GetUndoFirstPathFilenameExtension(dir.path(), p, w, kStamp);
    QVERIFY(n.GetUndoBase().endsWith("20240131_094501.008"));
    n.CleanUpAndReset();
    QVERIFY(QFileInfo::exists(dir.path() + "/20240131_094501.007-000000.wav"));
}

void TstUndoFileName::unwritableFolderStillNames() {
    CUndoFileName n;
    QString p, w;
    QVERIFY(n.GetUndoFirstPathFilenameExtension("/nonexistent/quavoro", p, w, kStamp));
    QCOMPARE(p, QString("/nonexistent/quavoro//20240131_094501.007-000000.qvp"));
    QVERIFY(n.GetUndoNewLastPathFilenameExtension(p, w, true, false));
}

void TstUndoFileName::destructorDeletesTheSet() {
    QTemporaryDir dir;
    {
        CUndoFileName n;
        QString p, w;
        n.GetUndoFirstPathFilenameExtension(dir.path(), p, w);
        write(p);
        write(w);
        n.GetUndoNewLastPathFilenameExtension(p, w, false, true);
        write(w);
        QCOMPARE(files(dir.path()).size(), 4);
    }
    QVERIFY(files(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TstUndoFileName)
#include "tst_undofilename.moc"
