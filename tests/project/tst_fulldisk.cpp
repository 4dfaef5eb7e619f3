// The user's data on a disk that fills up: every write that replaces a file either
// puts all of the new bytes in place or leaves the old file as it was, and says what the
// system said. A file size limit on the test process makes the disk "full" at a chosen
// size.
#include "core/savefile.h"
#include "core/wavheader.h"
#include "engine/eqpresets.h"
#include "project/appfilepaths.h"
#include "project/projectsnapshots.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Files of the process cannot grow beyond bytes while it lives.
class DiskFullAt {
public:
    explicit DiskFullAt(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAt() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
} // namespace

class TstFullDisk : public QObject {
    Q_OBJECT
private slots:
    // Each writer of the user's data, with a new content larger than the disk allows.
    void writesFailWholeAndKeepTheOldFile_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("bytes");
        // Small contents stay in the file's write buffer until the last flush, which
        // is where a full disk shows; large ones fail on the way.
        QTest::newRow("file replace, small") << 0 << 8000;
        QTest::newRow("file replace, large") << 0 << 64 * 1024;
        QTest::newRow("project file, small") << 1 << 8000;
        QTest::newRow("project file, large") << 1 << 64 * 1024;
        QTest::newRow("file copy, small") << 2 << 8000;
        QTest::newRow("file copy, large") << 2 << 64 * 1024;
    }
    void writesFailWholeAndKeepTheOldFile() {
        QFETCH(int, writer);
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString target = dir.path() + "/target";
        const QString source = dir.path() + "/source";
        QVERIFY(write(target, "old content"));
        const QByteArray big(bytes, 'x');
        QVERIFY(write(source, big));
        CProjectState state;
        while (CProjectFile::Compose(state).size() < bytes)
            state.m_slScData << QStringLiteral("scorella_line with some text");
        bool ok = true;
        QString error;
        {
            DiskFullAt full(4096);
            switch (writer) {
            case 0:
                ok = WriteFileReplacing(target, big, &error);
                break;
            case 1:
                ok = CProjectFile::Write(target, state, &error);
                break;
            default:
                ok = CopyFileReplacing(source, target, &error);
                break;
            }
        }
        QVERIFY(!ok);
        // What the system said (a file over the limit is "too large"), never "Unknown error".
        QCOMPARE(error, qt_error_string(EFBIG));
        QCOMPARE(read(target), QByteArray("old content"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        // With room on the disk the same write goes through.
        QVERIFY(WriteFileReplacing(target, big, &error));
        QCOMPARE(read(target), big);
    }

    // The equaliser presets in the configuration file: a save the disk cut short is
    // reported, never taken for done.
    void presetsOnAFullDiskAreReported() {
        QTemporaryDir dir;
        const QString ini = dir.path() + "/q.ini";
        SEQPreset rows[kMaxEQPresets];
        for (int r = 0; r < kMaxEQPresets; ++r) {
            rows[r].m_csName = QStringLiteral("Preset number %1 with a long name").arg(r);
            rows[r].m_nGain[0] = r % 12;
        }
        {
            QSettings settings(ini, QSettings::IniFormat);
            QVERIFY(SaveEQPresets(settings, rows, 2));
        }
        bool saved = true;
        {
            QSettings settings(ini, QSettings::IniFormat);
            DiskFullAt full(1024);
            saved = SaveEQPresets(settings, rows, kMaxEQPresets);
        }
        QVERIFY(!saved);
        QSettings settings(ini, QSettings::IniFormat);
        QVERIFY(SaveEQPresets(settings, rows, kMaxEQPresets));
    }

    // The header's data size against the file's: a truncated download, a complete
    // file, a writer's "length unknown", and no WAV at all.
    void wavDataClaim_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<bool>("wav");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<qint64>("present");
        auto header = [](quint32 dataBytes, bool withList) {
            QByteArray h("RIFF\0\0\0\0WAVE", 12);
            if (withList) {
                h += QByteArray("LIST\x03\0\0\0abc\0", 12); // odd size, padded
            }
            h += QByteArray("fmt \x10\0\0\0", 8) + QByteArray(16, '\0');
            h += "data";
            for (int i = 0; i < 4; ++i)
                h += char((dataBytes >> (8 * i)) & 0xff);
            return h;
        };
        QTest::newRow("complete") << header(1000, false) << qint64(44 + 1000) << true << false
                                  << qint64(1000);
        QTest::newRow("truncated")
            << header(1000000, false) << qint64(44 + 500) << true << true << qint64(500);
        QTest::newRow("padded chunk before data")
            << header(100, true) << qint64(56 + 40) << true << true << qint64(40);
        QTest::newRow("length unknown")
            << header(0xFFFFFFFFu, false) << qint64(44 + 10) << true << false << qint64(10);
        QTest::newRow("no data chunk")
            << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << qint64(16) << false << false << qint64(0);
        QTest::newRow("not a WAV")
            << QByteArray("ID3 whatever") << qint64(12) << false << false << qint64(0);
        QTest::newRow("chunk size past the end")
            << QByteArray("RIFF\0\0\0\0WAVEjunk\xff\xff\xff\x7f", 20) << qint64(20) << false
            << false << qint64(0);
    }
    void wavDataClaim() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, fileSize);
        QFETCH(bool, wav);
        QFETCH(bool, truncated);
        QFETCH(qint64, present);
        const SWavDataClaim claim = ParseWavDataClaim(head, fileSize);
        QCOMPARE(claim.m_bWav, wav);
        QCOMPARE(claim.IsTruncated(), truncated);
        QCOMPARE(claim.m_llPresent, present);
    }
};

QTEST_GUILESS_MAIN(TstFullDisk)
#include "tst_fulldisk.moc"
