// Removal with the storage released later: the name goes at once, a regular file stays
// open (and its storage taken) until the outermost scope ends, then nothing of it is left
// open; links, FIFOs and missing files are handled as a plain removal.
#include "project/deferredrelease.h"

#include "common/filetestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Descriptors of this process open on path after its removal.
int HeldRemoved(const QString& path) {
    return OpenRemovedFiles(path + QStringLiteral(" (deleted)"));
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TstDeferredRelease : public QObject {
    Q_OBJECT
private slots:
    void kinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("heldInScope");
        QTest::newRow("regular file") << "file" << true << 1;
        QTest::newRow("empty file") << "empty" << true << 1;
        QTest::newRow("link to a file") << "link" << true << 0;
        QTest::newRow("FIFO") << "fifo" << true << 0;
        QTest::newRow("missing") << "missing" << false << 0;
    }
    void kinds() {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QFETCH(int, heldInScope);
        QTemporaryDir dir;
        const QString path = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/victim");
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(Write(target, "kept"));
        if (kind == QLatin1String("file"))
            QVERIFY(Write(path, QByteArray(1 << 16, 'x')));
        else if (kind == QLatin1String("empty"))
            QVERIFY(Write(path, QByteArray()));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        {
            CDeferredStorageRelease release;
            QCOMPARE(RemoveFileLater(path), removed);
            QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
            QCOMPARE(HeldRemoved(path), heldInScope);
        }
        QVERIFY(QTest::qWaitFor([&] { return HeldRemoved(path) == 0; }, 20000));
        // A link goes, never what it points to.
        QCOMPARE(QFile(target).size(), qint64(4));
    }

    void withoutScopeRemovesAtOnce() {
        QTemporaryDir dir;
        const QString path =
            QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/song.wav");
        QVERIFY(Write(path, QByteArray(1 << 16, 'x')));
        QVERIFY(RemoveFileLater(path));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(HeldRemoved(path), 0);
    }

    // Only the outermost scope lets the files go: an open inside an open frame keeps
    // the storage until the frame's own small files are written.
    void nestedScopesReleaseAtTheOutermost() {
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString first = folder + QStringLiteral("/first.wav");
        const QString second = folder + QStringLiteral("/second.wav");
        QVERIFY(Write(first, "1111"));
        QVERIFY(Write(second, "2222"));
        {
            CDeferredStorageRelease outer;
            {
                CDeferredStorageRelease inner;
                QVERIFY(RemoveFileLater(first));
            }
            QVERIFY(RemoveFileLater(second));
            // The inner scope's end handed nothing over.
            QCOMPARE(HeldRemoved(first), 1);
            QCOMPARE(HeldRemoved(second), 1);
        }
        QVERIFY(QTest::qWaitFor([&] { return HeldRemoved(first) == 0 && HeldRemoved(second) == 0; },
                                20000));
    }

    // The name is free at once: a new file of that name is a file of its own.
    void nameCanBeUsedAgainAtOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("step.wav"));
        QVERIFY(Write(path, "old"));
        CDeferredStorageRelease release;
        QVERIFY(RemoveFileLater(path));
        QVERIFY(Write(path, "new!"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new!"));
    }
};

QTEST_GUILESS_MAIN(TstDeferredRelease)
#include "tst_deferredrelease.moc"
