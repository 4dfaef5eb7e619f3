// The CUE sheet reader: track tables of the layouts users have, where each track's audio
// lies in its files, the sheets it refuses and why, CD-TEXT decoding and the file names a
// sheet may use.
#include "media/cuesheet.h"

#include <QtTest>

namespace {

constexpr qint64 kSector = 2352;

CueSheet parsed(const QByteArray& text) {
    CueSheet sheet;
    QString error;
    const bool ok = ParseCueSheet(text, &sheet, &error);
    if (!ok)
        qWarning() << error;
    Q_ASSERT(ok);
    return sheet;
}

// "file:offset+bytes" for each span, file by name.
QStringList spansText(const CueSheet& sheet, int track) {
    QStringList out;
    for (const CueSpan& s : CueTrackSpans(sheet, track))
        out << QStringLiteral("%1:%2+%3").arg(sheet.files[s.file].name).arg(s.offset).arg(s.bytes);
    return out;
}

QString sectors(const char* file, qint64 from, qint64 count) {
    return QStringLiteral("%1:%2+%3")
        .arg(QLatin1String(file))
        .arg(from * kSector)
        .arg(count < 0 ? -1 : count * kSector);
}

} // namespace

class TestCueSheet : public QObject {
    Q_OBJECT

private slots:
    void layouts_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QStringList>("track1");
        QTest::addColumn<QStringList>("track2");

        // One image under another base name: track 1 up to track 2's INDEX 01 (its
        // pregap included, as on the disc), track 2 to the file's end.
        QTest::newRow("one file") << QByteArray("FILE \"disc.bin\" BINARY\n"
                                                "  TRACK 01 AUDIO\n"
                                                "    INDEX 01 00:00:00\n"
                                                "  TRACK 02 AUDIO\n"
                                                "    INDEX 00 00:01:00\n"
                                                "    INDEX 01 00:01:20\n")
                                  << QStringList{sectors("disc.bin", 0, 95)}
                                  << QStringList{sectors("disc.bin", 95, -1)};
        // One file per track, each next track's pregap at the head of its own file.
        QTest::newRow("file per track")
            << QByteArray("FILE \"x (Track 1).bin\" BINARY\r\n"
                          "  TRACK 01 AUDIO\r\n"
                          "    INDEX 01 00:00:00\r\n"
                          "FILE \"x (Track 2).bin\" BINARY\r\n"
                          "  TRACK 02 AUDIO\r\n"
                          "    INDEX 00 00:00:00\r\n"
                          "    INDEX 01 00:02:00\r\n")
            << QStringList{sectors("x (Track 1).bin", 0, -1), sectors("x (Track 2).bin", 0, 150)}
            << QStringList{sectors("x (Track 2).bin", 150, -1)};
        // The pregap left at the end of the previous file, INDEX 01 opening the next one.
        QTest::newRow("gap at the end of the file before")
            << QByteArray("FILE \"1.bin\" BINARY\n"
                          "TRACK 01 AUDIO\n"
                          "INDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\n"
                          "INDEX 00 00:03:00\n"
                          "FILE \"2.bin\" BINARY\n"
                          "INDEX 01 00:00:00\n")
            << QStringList{sectors("1.bin", 0, -1)} << QStringList{sectors("2.bin", 0, -1)};
        // A data track first: its 2048-byte sectors come before the audio in the file.
        QTest::newRow("data track of 2048-byte sectors first")
            << QByteArray("FILE \"mixed.bin\" BINARY\n"
                          "TRACK 01 MODE1/2048\n"
                          "INDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\n"
                          "INDEX 00 00:10:00\n"
                          "INDEX 01 00:12:00\n"
                          "TRACK 03 AUDIO\n"
                          "INDEX 01 00:20:00\n")
            << QStringList{}
            << QStringList{QStringLiteral("mixed.bin:%1+%2")
                               .arg(750 * 2048 + 150 * kSector)
                               .arg(600 * kSector)};
        // Audio before a data track: it ends where the data track's pregap begins.
        QTest::newRow("audio before data")
            << QByteArray("FILE \"enh.bin\" BINARY\n"
                          "TRACK 01 AUDIO\n"
                          "INDEX 01 00:00:00\n"
                          "TRACK 02 MODE2/2352\n"
                          "INDEX 00 00:05:00\n"
                          "INDEX 01 00:07:00\n")
            << QStringList{sectors("enh.bin", 0, 375)} << QStringList{};
        // What editors and other tools write: a byte-order mark, lower case, names without
        // quotes, blanks and tabs, comments, fields we do not need.
        QTest::newRow("loose form") << QByteArray("\xEF\xBB\xBFREM GENRE Jazz\n"
                                                  "catalog 0000000000000\n"
                                                  "file My Disc.bin binary\n"
                                                  "\ttrack 1 audio\n"
                                                  "\t\tflags DCP\n"
                                                  "\t\tindex 1 0:0:0\n"
                                                  "\ttrack 2 audio\n"
                                                  "\t\tpregap 00:02:00\n"
                                                  "\t\tindex 01 00:00:30\n")
                                    << QStringList{sectors("My Disc.bin", 0, 30)}
                                    << QStringList{sectors("My Disc.bin", 30, -1)};
        // Tracks in decoded audio files are not raw: no byte spans.
        QTest::newRow("wave files")
            << QByteArray("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\nINDEX 01 01:00:00\n")
            << QStringList{} << QStringList{};
    }

    void layouts() {
        QFETCH(QByteArray, sheet);
        QFETCH(QStringList, track1);
        QFETCH(QStringList, track2);
        const CueSheet s = parsed(sheet);
        QCOMPARE(spansText(s, 0), track1);
        QCOMPARE(spansText(s, 1), track2);
    }

    void motorolaAndNumbers() {
        const CueSheet s = parsed("FILE \"be.bin\" MOTOROLA\nTRACK 03 AUDIO\nINDEX 00 00:00:00\n"
                                  "INDEX 01 00:00:10\nINDEX 02 00:01:00\n");
        QCOMPARE(s.files.size(), 1);
        QCOMPARE(s.files[0].type, QByteArray("MOTOROLA"));
        QVERIFY(s.files[0].IsRaw());
        QCOMPARE(s.tracks.size(), 1);
        QCOMPARE(s.tracks[0].number, 3);
        QCOMPARE(s.tracks[0].index0, qint64(0));
        QCOMPARE(s.tracks[0].index1, qint64(10));
        QCOMPARE(spansText(s, 0), QStringList{sectors("be.bin", 10, -1)});
    }

    void cdText() {
        const CueSheet s = parsed("PERFORMER \"The Band\"\n"
                                  "TITLE \"Alb\xC5\x8Dm \xE2\x99\xAA\"\n"
                                  "FILE \"d.bin\" BINARY\n"
                                  "TRACK 01 AUDIO\n"
                                  "TITLE \"T\xC5\x8Dne \xC3\x87 \xE2\x99\xAA\"\n"
                                  "PERFORMER Someone Else\n"
                                  "INDEX 01 00:00:00\n"
                                  "TRACK 02 AUDIO\n"
                                  "TITLE \"Caf\xE9\"\n"
                                  "INDEX 01 00:01:00\n");
        QCOMPARE(s.title, QStringLiteral("Alb\u014Dm \u266A"));
        QCOMPARE(s.performer, QStringLiteral("The Band"));
        QCOMPARE(s.tracks[0].title, QStringLiteral("T\u014Dne \u00C7 \u266A"));
        QCOMPARE(s.tracks[0].performer, QStringLiteral("Someone Else"));
        QCOMPARE(s.tracks[1].title, QStringLiteral("Caf\u00E9"));
    }

    void decodeText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Plain") << QStringLiteral("Plain");
        QTest::newRow("utf-8") << QByteArray("T\xC5\x8Dne \xC3\x87 \xE2\x99\xAA")
                               << QStringLiteral("T\u014Dne \u00C7 \u266A");
        QTest::newRow("latin-1") << QByteArray("Caf\xE9 \xC7"
                                               "a")
                                 << QStringLiteral("Caf\u00E9 \u00C7a");
        QTest::newRow("overlong is no utf-8")
            << QByteArray("a\xC0\xAF") << QStringLiteral("a\u00C0\u00AF");
        QTest::newRow("cut sequence") << QByteArray("\xE2\x99") << QStringLiteral("\u00E2\u0099");
    }

    void decodeText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeCdText(bytes), text);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray("") << "line 1: no TRACK";
        QTest::newRow("file only") << QByteArray("FILE \"a.bin\" BINARY\n") << "line 2: no TRACK";
        QTest::newRow("track before file")
            << QByteArray("TRACK 01 AUDIO\n") << "line 1: TRACK before any FILE";
        QTest::newRow("no index 01")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
                          "TRACK 02 AUDIO\nINDEX 01 00:01:00\n")
            << "line 4: track 1 has no INDEX 01";
        QTest::newRow("last without index 01") << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\n")
                                               << "line 3: track 1 has no INDEX 01";
        QTest::newRow("going back")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02:00\nTRACK 02 AUDIO\n"
                          "INDEX 01 00:01:00\n")
            << "line 5: INDEX 1 goes back in its file";
        QTest::newRow("seconds 60")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n")
            << "line 3: INDEX 01 00:60:00 is not a number and a time mm:ss:ff";
        QTest::newRow("frame 75")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n")
            << "line 3: INDEX 01 00:00:75 is not a number and a time mm:ss:ff";
        QTest::newRow("negative")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n")
            << "line 3: INDEX 01 -1:00:00 is not a number and a time mm:ss:ff";
        QTest::newRow("unknown mode") << QByteArray("FILE a.bin BINARY\nTRACK 01 VIDEO\n")
                                      << "line 2: unknown track mode VIDEO";
        QTest::newRow("track 0") << QByteArray("FILE a.bin BINARY\nTRACK 00 AUDIO\n")
                                 << "line 2: track number 00 is not 1 to 99";
        QTest::newRow("track 100") << QByteArray("FILE a.bin BINARY\nTRACK 100 AUDIO\n")
                                   << "line 2: track number 100 is not 1 to 99";
        QTest::newRow("numbers not rising")
            << QByteArray("FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n")
            << "line 4: track 2 does not follow track 2";
        QTest::newRow("index 02 first")
            << QByteArray("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 02 00:00:00\n")
            << "line 3: INDEX 2 before INDEX 01";
        QTest::newRow("index 00 after 01")
            << QByteArray(
                   "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 00 00:00:00\n")
            << "line 4: INDEX 0 does not follow INDEX 1";
        QTest::newRow("index before track") << QByteArray("FILE a.bin BINARY\nINDEX 01 00:00:00\n")
                                            << "line 2: INDEX before any TRACK";
        QTest::newRow("file without type")
            << QByteArray("FILE \"a.bin\"\n") << "line 1: FILE needs a name and a type";
        // Opened, the name would end at the NUL: another file than the sheet spells.
        QTest::newRow("NUL in a file name")
            << QByteArray("FILE \"disc.bin\0junk\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", 61)
            << "line 1: FILE name holds a NUL byte";
    }

    void refused() {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, error);
        CueSheet s;
        QString got;
        QVERIFY(!ParseCueSheet(sheet, &s, &got));
        QCOMPARE(got, error);
    }

    void filePaths_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("beside") << "disc.bin"
                                << "/music/cd/disc.bin";
        QTest::newRow("below") << "bins/disc.bin"
                               << "/music/cd/bins/disc.bin";
        QTest::newRow("windows separators") << "bins\\disc.bin"
                                            << "/music/cd/bins/disc.bin";
        QTest::newRow("in and back") << "bins/../disc.bin"
                                     << "/music/cd/disc.bin";
        QTest::newRow("absolute, as the sheet names it") << "/srv/images/disc.bin"
                                                         << "/srv/images/disc.bin";
        QTest::newRow("colon first is no resource") << ":disc.bin"
                                                    << "/music/cd/:disc.bin";
        QTest::newRow("up") << "../disc.bin"
                            << "";
        QTest::newRow("up, windows form") << "..\\..\\etc\\passwd"
                                          << "";
        QTest::newRow("down and further up") << "bins/../../cdx/disc.bin"
                                             << "";
        QTest::newRow("the folder itself") << "."
                                           << "";
    }

    void filePaths() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QString problem;
        QCOMPARE(CueFilePath(QStringLiteral("/music/cd"), name, &problem), path);
        QCOMPARE(problem.isEmpty(), !path.isEmpty());
        if (!problem.isEmpty())
            QCOMPARE(problem, QStringLiteral("\"%1\" lies outside the sheet's folder").arg(name));
    }

    void filePlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("places"); // folder|file name, in the order looked at
        QTest::newRow("beside") << "disc.bin" << QStringList{"/music/cd|disc.bin"};
        QTest::newRow("other case, as written") << "DISC.BIN" << QStringList{"/music/cd|DISC.BIN"};
        QTest::newRow("below") << "bins/disc.bin" << QStringList{"/music/cd/bins|disc.bin"};
        QTest::newRow("absolute") << "/srv/images/disc.bin" << QStringList{"/srv/images|disc.bin"};
        // Written on Windows: the machine's folder means nothing here, the name does.
        QTest::newRow("drive letter")
            << "C:\\Users\\me\\Music\\disc.bin" << QStringList{"/music/cd|disc.bin"};
        QTest::newRow("drive letter, forward slashes")
            << "d:/rips/disc.bin" << QStringList{"/music/cd|disc.bin"};
        QTest::newRow("drive-relative") << "E:disc.bin" << QStringList{"/music/cd|disc.bin"};
        QTest::newRow("windows separators: below, then beside")
            << "bins\\disc.raw" << QStringList{"/music/cd/bins|disc.raw", "/music/cd|disc.raw"};
        QTest::newRow("windows path up: only beside")
            << "..\\other\\disc.bin" << QStringList{"/music/cd|disc.bin"};
        QTest::newRow("up") << "../disc.bin" << QStringList{};
        QTest::newRow("a drive only") << "C:\\" << QStringList{};
        QTest::newRow("the root") << "/" << QStringList{};
    }

    void filePlaces() {
        QFETCH(QString, name);
        QFETCH(QStringList, places);
        QString problem;
        QStringList got;
        for (const CueFilePlace& p : CueFilePlaces(QStringLiteral("/music/cd"), name, &problem))
            got << p.folder + "|" + p.fileName;
        QCOMPARE(got, places);
        QCOMPARE(problem.isEmpty(), !places.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestCueSheet)
#include "tst_cuesheet.moc"
