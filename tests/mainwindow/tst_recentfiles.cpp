// The recent-files list and its file.
#include "base/recentfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Each test drives CRecentFiles against the real list file in the "Quavoro 3" folder under the
// home directory, not a copy. So init deletes that file before every test function, and each one
// starts with no list on disk.
class RecentFilesTest : public QObject {
    Q_OBJECT

    QString m_dataDir; // $HOME/Quavoro 3
    // Holds the files that get inserted. Insert skips paths that do not exist (see
    // missingPathIsNotAdded), so every entry a test inserts is made here first with makeFile.
    QTemporaryDir m_files;

    // Opening for writing is what creates the empty file on disk. The returned path is absolute,
    // the form the list stores and the tests compare against.
    QString makeFile(const QString& name) {
        const QString path = m_files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // A missing list reads as the marker "<missing>" rather than as empty bytes, so a check for an
    // empty file, as in createMakesEmptyList, fails when Create wrote nothing.
    QByteArray listBytes() const {
        QFile f(m_dataDir + QStringLiteral("/recent.lst"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Writes the list by hand before a CRecentFiles exists, so Create has to read and purge
    // whatever is there; Truncate drops any longer earlier content.
    void writeList(const QByteArray& bytes) {
        QFile f(m_dataDir + QStringLiteral("/recent.lst"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Rebuilds the list newest first. GetCount is asked first because it can purge entries and
    // rewrite the file (see deletedEntries), which shifts what each index returns.
    QStringList entries(CRecentFiles& r) {
        QStringList out;
        const int n = r.GetCount();
        for (int i = 0; i < n; ++i)
            out << r.GetAt(i);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        m_dataDir = QDir::homePath() + QStringLiteral("/Quavoro 3");
    }
    // Without this, Create would pick up the list left by the previous test.
    void init() { QFile::remove(m_dataDir + QStringLiteral("/recent.lst")); }

    // With no list on disk, Create makes an empty file at "<data folder>/recent.lst". Indices past
    // the end and negative ones both give an empty string.
    void createMakesEmptyList() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        QCOMPARE(r.listPath(), m_dataDir + QStringLiteral("/recent.lst"));
        QCOMPARE(listBytes(), QByteArray());
        QCOMPARE(r.GetCount(), 0);
        QCOMPARE(r.GetAt(0), QString());
        QCOMPARE(r.GetAt(-1), QString());
    }

    void createFailsWithoutDataFolder() {
        // A home that is a regular file: the data folder cannot be made.
        const QString file = makeFile(QStringLiteral("not-a-folder"));
        // HOME is restored before the checks, so a failing QVERIFY cannot leave later tests with a
        // home that is a file; a failed Create also leaves listPath empty.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", file.toUtf8());
        CRecentFiles r;
        const bool ok = r.Create(QStringLiteral("Quavoro 3"));
        qputenv("HOME", home);
        QVERIFY(!ok);
        QVERIFY(r.listPath().isEmpty());
    }

    void insertOrderAndDuplicates() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        const QString a = makeFile("a.wav"), b = makeFile("b.qvp"), c = makeFile("c.mp3");
        r.Insert(a);
        r.Insert(b);
        r.Insert(c);
        // Entries read newest first, so inserting a, b, c yields c, b, a.
        QCOMPARE(entries(r), QStringList({c, b, a}));
        r.Insert(a); // moves to the top, held once
        QCOMPARE(entries(r), QStringList({a, c, b}));
        // One path per line, each ended by "\n", in the same newest-first order as GetAt.
        QCOMPARE(listBytes(), (a + "\n" + c + "\n" + b + "\n").toUtf8());
    }

    void tenAtMost() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        QStringList all;
        // Eleven inserts, f0 to f10. Prepending keeps all in newest-first order, so all.mid(0, 10)
        // is f10..f1 and f0 is the one pushed out.
        for (int i = 0; i < 11; ++i) {
            all.prepend(makeFile(QStringLiteral("f%1.wav").arg(i)));
            r.Insert(all.first());
        }
        QCOMPARE(r.GetCount(), 10);
        QCOMPARE(entries(r), all.mid(0, 10)); // the oldest went
    }

    void missingPathIsNotAdded() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        QStringList all;
        for (int i = 0; i < 10; ++i) {
            all.prepend(makeFile(QStringLiteral("g%1.wav").arg(i)));
            r.Insert(all.first());
        }
        // After ten entries g9..g0, this missing path is inserted. The expected list is g9..g1,
        // nine entries: the path itself never shows, and g0 is gone as well.
        r.Insert(m_files.filePath("does-not-exist.wav"));
        QCOMPARE(entries(r), all.mid(0, 9));
    }

    void caseMattersAndFoldersCount() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        // song.wav and Song.wav stay two entries, and the temporary folder's own path is accepted
        // like a file.
        const QString lower = makeFile("song.wav"), upper = makeFile("Song.wav");
        r.Insert(lower);
        r.Insert(upper);
        r.Insert(m_files.path());
        QCOMPARE(entries(r), QStringList({m_files.path(), upper, lower}));
    }

    void deletedEntries() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        const QString a = makeFile("d1.wav"), b = makeFile("d2.wav");
        r.Insert(a);
        r.Insert(b);
        QFile::remove(a);
        // GetAt alone never rewrites: the file still holds the entry.
        QCOMPARE(r.GetAt(1), QString());
        QVERIFY(listBytes().contains(a.toUtf8()));
        // GetCount drops entries whose file is gone and rewrites the list. That is why the next
        // check no longer finds a in the file, and b, inserted last, is at index 0.
        QCOMPARE(r.GetCount(), 1);
        QVERIFY(!listBytes().contains(a.toUtf8()));
        QCOMPARE(r.GetAt(0), b);
    }

    void handMadeListIsCut() {
        QStringList all;
        QByteArray bytes;
        for (int i = 0; i < 12; ++i) {
            all << makeFile(QStringLiteral("h%1.wav").arg(i));
            bytes += all.last().toUtf8() + '\n';
        }
        // The file holds h0..h11 top to bottom. The expected entries are its first ten lines,
        // h0..h9, so the top line counts as newest and the last two lines are dropped.
        writeList(bytes);
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        QCOMPARE(entries(r), all.mid(0, 10));
    }

    void longAndNonAsciiLines() {
        // A path far longer than any fixed buffer stays one entry, whole.
        QString deep = m_files.path();
        // Each segment holds "ä", two bytes in UTF-8, so the loop counts encoded bytes, not
        // characters, until the path passes 3000 bytes.
        while (deep.toUtf8().size() < 3000)
            deep += QStringLiteral("/ordner-mit-einem-langen-namen-ä");
        QVERIFY(QDir().mkpath(deep));
        const QString longFile = deep + QStringLiteral("/Größe ♪.wav");
        {
            QFile f(longFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString other = makeFile("short.wav");
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        r.Insert(other);
        r.Insert(longFile);
        QCOMPARE(entries(r), QStringList({longFile, other}));
        // Paths are written as UTF-8, keeping the non-ASCII name and the long folders whole.
        QCOMPARE(listBytes(), (longFile + "\n" + other + "\n").toUtf8());
    }

    void rewriteLeavesNoTemporaryFile() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        r.Insert(makeFile("t.wav"));
        // A rewrite goes through a temporary file whose name carries this process id. Once Insert
        // returns, that file is gone and no "recent.tmp*" file is left in the data folder.
        QVERIFY(!r.tempPath().isEmpty());
        QVERIFY(!QFile::exists(r.tempPath()));
        QVERIFY(r.tempPath().contains(QString::number(QCoreApplication::applicationPid())));
        const QStringList left =
            QDir(m_dataDir).entryList({QStringLiteral("recent.tmp*")}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
    }

    void listRecreatedWhenRemoved() {
        CRecentFiles r;
        QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        r.Insert(makeFile("r.wav"));
        QFile::remove(r.listPath());
        // With the file removed, GetCount reports zero and writes an empty list again, so the next
        // Insert starts from a fresh file.
        QCOMPARE(r.GetCount(), 0);
        QVERIFY(QFile::exists(r.listPath()));
        const QString again = makeFile("r2.wav");
        r.Insert(again);
        QCOMPARE(entries(r), QStringList({again}));
    }

    // Start-up purges the list: one that would come out the same is not rewritten (the
    // same file stays), one that changes is replaced whole.
    void unchangedListIsNotRewritten() {
        const QString a = makeFile("u1.wav"), b = makeFile("u2.wav");
        // The inode tells whether the list is still the same file: a file replaced whole gets a
        // new one, an untouched file keeps its own. It is -1 when stat fails.
        auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(m_dataDir + QStringLiteral("/recent.lst")).constData(),
                          &st) == 0
                       ? qint64(st.st_ino)
                       : qint64(-1);
        };
        writeList((a + "\n" + b + "\n").toUtf8());
        const qint64 before = inode();
        {
            CRecentFiles r;
            QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        }
        QCOMPARE(inode(), before);
        QCOMPARE(listBytes(), (a + "\n" + b + "\n").toUtf8());
        // Without its last line end the same entries are written out whole.
        writeList((a + "\n" + b).toUtf8());
        {
            CRecentFiles r;
            QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        }
        // The contents differed only in the final "\n", yet Create wrote the list out again with
        // every line ended.
        QCOMPARE(listBytes(), (a + "\n" + b + "\n").toUtf8());
        const qint64 whole = inode();
        // With u1.wav gone, the purge drops a line, so the list is replaced and its inode changes.
        QFile::remove(a);
        {
            CRecentFiles r;
            QVERIFY(r.Create(QStringLiteral("Quavoro 3")));
        }
        QVERIFY(inode() != whole);
        QCOMPARE(listBytes(), (b + "\n").toUtf8());
    }

    void twoInstancesShareTheList() {
        CRecentFiles one, two;
        QVERIFY(one.Create(QStringLiteral("Quavoro 3")));
        QVERIFY(two.Create(QStringLiteral("Quavoro 3")));
        const QString a = makeFile("s1.wav"), b = makeFile("s2.wav");
        // one sees b, inserted through two, so reads follow the shared file rather than only what
        // this instance inserted.
        one.Insert(a);
        two.Insert(b);
        QCOMPARE(entries(one), QStringList({b, a}));
    }
};

// Only files are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(RecentFilesTest)
#include "tst_recentfiles.moc"
