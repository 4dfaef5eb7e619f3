// The track tables of NRG images (where each track lies in the file, their CD-TEXT
// titles), the tracks and CD-TEXT titles of TOC images: the layouts other tools write,
// and the damaged ones refused with their reason.
#include "cd/cdimagedata.h"
#include "media/nrgimage.h"
#include "media/tocimage.h"

#include <QtTest>

using namespace cdtest;

namespace {

// Checks two CD image parsers against hand-built inputs: ParseNrgImage reads NRG files assembled
// from raw chunks and a footer, and ParseTocImage reads TOC text and gets file lengths from a
// callback. Each test pairs a *_data table of rows with a slot that fetches a row, parses it and
// flattens the result into strings, so each expectation reads as a plain track or title list.
// Accepted layouts are compared track by track in sectors of kSector bytes, one raw CD sector.
// Refused inputs must fail with exactly the given reason, which for TOC text includes the line
// number. TOC lengths come from fakeLength, which answers from the file's name alone.
constexpr qint64 kSector = 2352;

// "number:audio:offset+bytes" per track, offsets and lengths in sectors.
QStringList tracksText(const NrgImage& image) {
    QStringList out;
    for (const NrgTrack& t : image.tracks) {
        // Offsets and lengths are divided as doubles, so a track that is not a whole number of
        // sectors prints its fraction: 10 × 2448 / 2352 ≈ 10.41 in the sub-channel row. A track's
        // problem, when not empty, follows in parentheses.
        out << QStringLiteral("%1:%2:%3+%4%5")
                   .arg(t.number)
                   .arg(t.audio ? "audio" : "data")
                   .arg(double(t.offset) / kSector)
                   .arg(double(t.bytes) / kSector)
                   .arg(t.problem.isEmpty() ? QString() : " (" + t.problem + ")");
    }
    return out;
}

// An NRG image of data and chunks, with its version's footer.
QByteArray nrg(const QByteArray& data, const QByteArray& chunks, bool v2) {
    // The chunks come straight after the data bytes; v2 picks which footer form nrgTail writes.
    return data + nrgTail(chunks, data.size(), v2);
}

// Builds one disc-at-once entry: 12 zero bytes, the sector size as two big-endian bytes, the mode
// byte, the bytes 0, 0, 1, then index0, index1 and end. Wide entries write the three positions as
// 64-bit values and take 18 + 24 = 42 bytes; narrow ones use 32-bit values and take 18 + 12 = 30
// bytes. daoChunk divides by these sizes, so they must stay in step with it.
QByteArray daoEntry(int sectorBytes, int mode, quint64 index0, quint64 index1, quint64 end,
                    bool wide) {
    QByteArray e = QByteArray(12, '\0') + char(sectorBytes >> 8) + char(sectorBytes & 0xff) +
                   char(mode) + char(0) + char(0) + char(1);
    for (quint64 v : {index0, index1, end})
        e += wide ? be64(v) : be32(quint32(v));
    return e;
}

// Puts 20 zero bytes and then the first and last track numbers before the entries, with the last
// one counted from the entries' size. For example, first 3 with two narrow entries (60 bytes)
// gives 3 + 60 / 30 − 1 = 4. Wide tables are tagged DAOX and narrow ones DAOI, so the entries and
// the chunk must agree on wide.
QByteArray daoChunk(int first, const QByteArray& entries, bool wide) {
    const QByteArray header = QByteArray(4, '\0') + QByteArray(16, '\0') + char(first) +
                              char(first + entries.size() / (wide ? 42 : 30) - 1);
    return nrgChunk(wide ? "DAOX" : "DAOI", header + entries);
}

// start: the entry's start sector; by default the track's place in the file.
QByteArray etnEntry(quint64 offset, quint64 length, quint32 mode, bool wide, qint64 start = -1) {
    // Unless start is given, the start field is the track's sector in the file: offset 10 × 2352
    // gives 10. One row passes start 0 with offset 2352 to show that the offset, not this field,
    // places the track.
    const quint32 sector = quint32(start >= 0 ? quint64(start) : offset / kSector);
    // A wide entry is 8 + 8 + 4 + 4 + 8 = 32 bytes, and the rows put it in ETN2 chunks. A narrow
    // entry is five 32-bit fields (20 bytes), used in ETNF chunks, and its quint32 casts drop any
    // bits above 32.
    if (wide)
        return be64(offset) + be64(length) + be32(mode) + be32(sector) + be64(0);
    return be32(quint32(offset)) + be32(quint32(length)) + be32(mode) + be32(sector) + be32(0);
}

// n sectors of filler bytes: sectors(5) is 5 × 2352 = 11760 bytes.
QByteArray sectors(int n) {
    return QByteArray(int(n * kSector), 'a');
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without that suffix;
// QtTest runs each remaining slot once per row.
class TestCdImageTables : public QObject {
    Q_OBJECT

private slots:
    // Each row is a whole NRG file plus the tracks expected from it, in the form tracksText
    // writes.
    void nrgLayouts_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QStringList>("tracks");
        // Three tracks of 2.0, 1.6 and 1.2 s: exactly their own sectors, no gap between.
        QTest::newRow("track-at-once, version 1")
            << nrgTrackAtOnce({trackPcm(150, 440), trackPcm(120, 550), trackPcm(90, 660)})
            << QStringList{"1:audio:0+150", "2:audio:150+120", "3:audio:270+90"};
        // Mode 0 in the first ETN2 entry lists as a data track and mode 7 as audio, as the
        // expected list shows.
        QTest::newRow("track-at-once, version 2, data track first")
            << nrg(sectors(30),
                   nrgChunk("ETN2", etnEntry(0, 10 * kSector, 0, true) +
                                        etnEntry(10 * kSector, 20 * kSector, 7, true)),
                   true)
            << QStringList{"1:data:0+10", "2:audio:10+20"};
        // Track 1's pregap opens the image; track 2's pregap of 30 sectors ends track 1,
        // as on the disc.
        QTest::newRow("disc-at-once, version 2, pregaps")
            << nrgDiscAtOnce({trackPcm(150, 440), trackPcm(120, 550), trackPcm(90, 660)},
                             {0, 30, 0})
            << QStringList{"1:audio:150+180", "2:audio:330+90", "3:audio:420+90"};
        // The entries cover sectors 0 to 25 and 25 to 40. With the chunk's first number 3, the
        // tracks are 3 and 4, of 25 and 40 − 25 = 15 sectors.
        QTest::newRow("disc-at-once, version 1, numbered from 3")
            << nrg(sectors(40),
                   daoChunk(3,
                            daoEntry(2352, 7, 0, 0, 25 * kSector, false) +
                                daoEntry(2352, 7, 25 * kSector, 25 * kSector, 40 * kSector, false),
                            false),
                   false)
            << QStringList{"3:audio:0+25", "4:audio:25+15"};
        // Audio with sub-channel data in its sectors is not what a track file holds.
        QTest::newRow("audio sectors with sub-channel data")
            << nrg(QByteArray(10 * 2448, 'a'),
                   daoChunk(1, daoEntry(2448, 7, 0, 0, 10 * 2448, true), true), true)
            << QStringList{QStringLiteral("1:audio:0+%1 (its sectors of 2448 bytes hold more "
                                          "than audio)")
                               .arg(10 * 2448.0 / kSector)};
        // Tables libcdio's reader asserts on: a start sector that is not the track's place
        // in the file, a CUES or CUEX chunk before the track-at-once table.
        QTest::newRow("track-at-once, start sector 0 at byte 2352")
            << nrg(sectors(6), nrgChunk("ETNF", etnEntry(kSector, 5 * kSector, 7, false, 0)), false)
            << QStringList{"1:audio:1+5"};
        // The CUES payload is raw bytes. This row checks only that its chunk, placed ahead of
        // ETNF, leaves the track table read as usual.
        QTest::newRow("CUES before ETNF")
            << nrg(sectors(5),
                   nrgChunk("CUES", QByteArray::fromHex("0100000000000000010101000000020001AA"
                                                        "0100000104")) +
                       nrgChunk("ETNF", etnEntry(0, 5 * kSector, 7, false)),
                   false)
            << QStringList{"1:audio:0+5"};
        // The same check for version 2: a CUEX chunk placed ahead of ETN2.
        QTest::newRow("ETN2 after CUEX")
            << nrg(sectors(5),
                   nrgChunk("CUEX", QByteArray::fromHex("01000000ffffff6a0101010000000000")) +
                       nrgChunk("ETN2", etnEntry(0, 5 * kSector, 7, true)),
                   true)
            << QStringList{"1:audio:0+5"};
        // Chunks that tell nothing of the layout are passed over.
        QTest::newRow("other chunks around the table")
            << nrg(sectors(5),
                   nrgChunk("CDTX", QByteArray(18, 'x')) +
                       nrgChunk("ETNF", etnEntry(0, 5 * kSector, 7, false)) +
                       nrgChunk("RELO", be32(0)),
                   false)
            << QStringList{"1:audio:0+5"};
    }

    // Parses each row twice. The second parse gets only the last 4000 bytes but is still told the
    // whole file's size, as a caller that read just the end would do. Because the same list is
    // expected, offsets must still count from the start of the whole file.
    void nrgLayouts() {
        QFETCH(QByteArray, image);
        QFETCH(QStringList, tracks);
        NrgImage parsed;
        QString error;
        // QVERIFY2 prints the parser's reason when it refuses a layout that should pass.
        QVERIFY2(ParseNrgImage(image, image.size(), &parsed, &error), qPrintable(error));
        QCOMPARE(tracksText(parsed), tracks);
        // Only the file's end is needed.
        NrgImage fromTail;
        // right(4000) returns the whole array when the array is shorter, so a small image passes
        // all its bytes here.
        QVERIFY(ParseNrgImage(image.right(4000), image.size(), &fromTail, &error));
        QCOMPARE(tracksText(fromTail), tracks);
    }

    // Each row is a file the parser must refuse, with the exact reason it has to give.
    void nrgRefused_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        // Two track-at-once tracks of 20 and 10 sectors. Cutting 100 bytes off the end removes the
        // footer, which is what the reason names.
        const QByteArray whole = nrgTrackAtOnce({trackPcm(20, 440), trackPcm(10, 550)});
        QTest::newRow("cut short") << whole.left(whole.size() - 100)
                                   << "it has no NRG footer (the file is cut short, or no NRG "
                                      "image)";
        // An empty file fails the same way as a cut one, since there is no footer to find.
        QTest::newRow("empty") << QByteArray()
                               << "it has no NRG footer (the file is cut short, "
                                  "or no NRG image)";
        // A hand-written footer: the tag and a 32-bit table position of 3 sectors (7056 bytes).
        // The file is only 2 sectors plus these 8 bytes, 4712 bytes in all.
        QTest::newRow("table past the end")
            << QByteArray(sectors(2) + "NERO" + be32(quint32(3 * kSector)))
            << "its track table lies outside the file";
        // The table at sector 2 holds only an ETNF chunk header that claims 400 bytes, and the
        // footer follows it at once.
        QTest::newRow("chunk longer than the table")
            << QByteArray(sectors(2) + "ETNF" + be32(400) + "NERO" + be32(quint32(2 * kSector)))
            << "its track table is cut short in chunk ETNF";
        // The table's only chunk, SINF, lists no track.
        QTest::newRow("no track") << nrg(sectors(2), nrgChunk("SINF", be32(0)), false)
                                  << "its track table lists no track";
        // Offset 1 sector plus a length of 2 sectors ends at sector 3, past the 2 sectors of data.
        QTest::newRow("track beyond the data")
            << nrg(sectors(2), nrgChunk("ETNF", etnEntry(kSector, 2 * kSector, 7, false)), false)
            << "its track 1 lies outside the image's data";
        // The length is 2^64 − 11. Added to offset 2352 in unsigned 64-bit arithmetic, the end
        // comes to 2341, which lies inside the data, so this row checks that the track is still
        // refused.
        QTest::newRow("huge length does not wrap")
            << nrg(sectors(2), nrgChunk("ETN2", etnEntry(kSector, ~quint64(0) - 10, 7, true)), true)
            << "its track 1 lies outside the image's data";
        // Index1 sits at sector 3 and the end at sector 1, so the end lies before the track's
        // start.
        QTest::newRow("disc-at-once end before start")
            << nrg(sectors(4), daoChunk(1, daoEntry(2352, 7, 0, 3 * kSector, kSector, true), true),
                   true)
            << "its track 1 lies outside the image's data";
        // Two DAOX chunks, the first numbered 2 and the second 1, so track 1 comes after track 2
        // in the table.
        QTest::newRow("numbers not rising")
            << nrg(sectors(4),
                   daoChunk(2, daoEntry(2352, 7, 0, 0, kSector, true), true) +
                       daoChunk(1, daoEntry(2352, 7, kSector, kSector, 2 * kSector, true), true),
                   true)
            << "its track 1 follows track 2";
        // The first track number is 0, outside the range 1 to 99.
        QTest::newRow("track 0") << nrg(sectors(1),
                                        daoChunk(0, daoEntry(2352, 7, 0, 0, kSector, true), true),
                                        true)
                                 << "its track number 0 is not 1 to 99";
    }

    // A refusal must return false and set exactly the row's reason.
    void nrgRefused() {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        NrgImage parsed;
        QString got;
        // The image object is not inspected after a refusal.
        QVERIFY(!ParseNrgImage(image, image.size(), &parsed, &got));
        QCOMPARE(got, error);
    }

    // An MTYP chunk whose payload alone is kNrgMaxTableBytes long, so the table exceeds the limit.
    // Only the last kNrgMaxTableBytes + 12 bytes are passed, together with the full file size and
    // nullptr for the image.
    void nrgTableTooLargeForTheTail() {
        const QByteArray image =
            nrg(sectors(2), nrgChunk("MTYP", QByteArray(int(kNrgMaxTableBytes), 'x')), false);
        QString error;
        QVERIFY(!ParseNrgImage(image.right(kNrgMaxTableBytes + 12), image.size(), nullptr, &error));
        QCOMPARE(error,
                 QStringLiteral("its track table is larger than %1 bytes").arg(kNrgMaxTableBytes));
    }

    // Each row is a CDTX payload built by cdTextTitles, plus the titles expected by number; 0 is
    // the album.
    void nrgTitles_data() {
        QTest::addColumn<QByteArray>("cdtx");
        QTest::addColumn<QStringList>("titles"); // "number:title"
        QTest::newRow("album and tracks, over several packs")
            << cdTextTitles({"Album", "One", "A second title, longer than a pack"})
            << QStringList{"0:Album", "1:One", "2:A second title, longer than a pack"};
        // A title made of a single tab takes the title before it, so track 2 repeats Same.
        QTest::newRow("a tab repeats the title before")
            << cdTextTitles({"Album", "Same", "\t"}) << QStringList{"0:Album", "1:Same", "2:Same"};
        // The first block is built with 0x10 as its extra argument, and its titles Anderes and
        // Eins must not appear. Only the block built with the default argument counts.
        QTest::newRow("other blocks passed over")
            << cdTextTitles({"Anderes", "Eins"}, 0x10) + cdTextTitles({"Album", "One"})
            << QStringList{"0:Album", "1:One"};
        // A block built with char(0x80) yields no titles at all, and the parse still succeeds.
        QTest::newRow("double-byte text gives none")
            << cdTextTitles({"Album", "One"}, char(0x80)) << QStringList{};
        // Ten stray bytes after the packs are too few to form a whole pack. The titles read before
        // them are kept and the parse succeeds.
        QTest::newRow("a pack cut short gives what came before")
            << cdTextTitles({"Album", "One"}) + QByteArray(10, 'x')
            << QStringList{"0:Album", "1:One"};
    }

    // Wraps the payload in a one-track ETNF image of 5 sectors, so the CDTX chunk is the only part
    // that changes between rows.
    void nrgTitles() {
        QFETCH(QByteArray, cdtx);
        QFETCH(QStringList, titles);
        const QByteArray bytes = nrg(
            sectors(5),
            nrgChunk("ETNF", etnEntry(0, 5 * kSector, 7, false)) + nrgChunk("CDTX", cdtx), false);
        NrgImage image;
        QString error;
        QVERIFY2(ParseNrgImage(bytes, bytes.size(), &image, &error), qPrintable(error));
        QStringList got;
        // Collects the present titles in number order from 0 to 99, read as Latin-1, whatever
        // order titles keeps them in.
        for (int t = 0; t <= 99; ++t) {
            if (image.titles.contains(t))
                got << QStringLiteral("%1:%2").arg(t).arg(QString::fromLatin1(image.titles[t]));
        }
        QCOMPARE(got, titles);
    }

    // Each row is TOC text, the folder it is read against, and the titles expected by number.
    void tocTitles_data() {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QStringList>("titles"); // "number:title", bytes as Latin-1
        const QByteArray folder = "/music/cd";
        // Each track built here reads disc.bin from its start for 10 frames, with the given
        // CD-TEXT between TRACK and FILE, so only the CD-TEXT differs from track to track.
        auto track = [](const QByteArray& cdText) {
            return "TRACK AUDIO\n" + cdText + "\nFILE \"disc.bin\" 0 00:00:10\n";
        };
        // As cdrdao writes a disc read with its CD-TEXT: the language map, the pack sizes
        // over lines, items of other kinds.
        QTest::newRow("as cdrdao writes it")
            << "CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n\n  LANGUAGE 0 {\n"
               "    TITLE \"Album\"\n    PERFORMER \"Band\"\n"
               "    SIZE_INFO { 0,  1,  1,  0, 12,\n                0,  0,  3}\n  }\n}\n\n"
               "// Track 1\n" +
                   track("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"One\"\n    PERFORMER \"Band\"\n"
                         "  }\n}") +
                   "// Track 2\n" + track("NO COPY")
            << folder << QStringList{"0:Album", "1:One"};
        // The disc title A} holds a closing brace inside quotes, which does not end the block. The
        // last track has no spaces between words, braces and quotes.
        QTest::newRow("blocks on one line")
            << "CD_TEXT { LANGUAGE_MAP { 0 : 9 } LANGUAGE 0 { TITLE \"A}\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"Alpha\" } }") +
                   track("CD_TEXT{LANGUAGE 0{TITLE\"Beta\"PERFORMER\"Band\"}}")
            << folder << QStringList{"0:A}", "1:Alpha", "2:Beta"};
        // Binary items of any kind, in the disc's block and a track's, before its title.
        QTest::newRow("binary items")
            << "CD_TEXT {\n  LANGUAGE 0 {\n    TOC_INFO1 { 1, 2, 0, 0, 0, 0, 0, 0 }\n"
               "    GENRE { 0, 25, 74, 97, 122, 122, 0 }\n    TITLE \"Album\"\n"
               "    TOC_INFO2 { 0, 0 }\n  }\n}\n" +
                   track("CD_TEXT { LANGUAGE 0 { DISC_ID { 1, 2 } TITLE \"One\" } }")
            << folder << QStringList{"0:Album", "1:One"};
        // "//" starts a comment only outside quotes; cdrdao's escapes: \" and octal.
        QTest::newRow("comments and escapes")
            << "CD_TEXT { // \"not a title\"\n LANGUAGE 0 { TITLE \"AC//DC live\" // x\n } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"12\\\" \\\\ single\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"Caf\\351 \\101\\0102\" } }")
            << folder
            << QStringList{"0:AC//DC live", "1:12\" \\\\ single",
                           QStringLiteral("2:Caf\u00E9 A\b2")};
        // Any other backslash stands for itself, also before an escape: \\\" is two
        // backslashes and a quote, and the text goes on.
        QTest::newRow("backslashes that begin no escape")
            << "CD_TEXT { LANGUAGE 0 { TITLE \"Back\\\\slash\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"a\\nb \\q\\\\\\\" c\" } }")
            << folder << QStringList{"0:Back\\\\slash", "1:a\\nb \\q\\\\\" c"};
        // A text runs to its closing quote, over lines, each line break part of it.
        QTest::newRow("texts over lines")
            << "CD_TEXT { LANGUAGE 0 { TITLE \"Album\" MESSAGE \"line one\nline two\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"One\nstill\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"abc\\\"\n\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"One\nTRACK AUDIO\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"One \\\nmore\" } }")
            << folder
            << QStringList{"0:Album", "1:One\nstill", "2:abc\"\n", "3:One\nTRACK AUDIO",
                           "4:One \\\nmore"};
        // Block 0 only, as an NRG image's; an empty title or what follows a NUL is none.
        QTest::newRow("other languages, empty titles, NUL")
            << "CD_TEXT { LANGUAGE 1 { TITLE \"Album eins\" } LANGUAGE 0 { TITLE \"\" } }\n" +
                   track("CD_TEXT { LANGUAGE 1 { TITLE \"Eins\" } LANGUAGE 0 { TITLE \"One\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"Two\\000more\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"\\000\" } LANGUAGE 1 { TITLE \"x\" } }")
            << folder << QStringList{"1:One", "2:Two"};
        // A title given again replaces the one before, in its block or in another block of
        // the language; an empty one leaves none.
        QTest::newRow("a title given again")
            << "CD_TEXT { LANGUAGE 0 { TITLE \"A\" } LANGUAGE 1 { TITLE \"x\" } LANGUAGE 0 { "
               "TITLE \"B\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"One\" TITLE \"Again\" } }") +
                   track("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"First\"\n  }\n  LANGUAGE 0 {\n"
                         "    TITLE \"Second\"\n  }\n}") +
                   track(
                       "CD_TEXT { LANGUAGE 0 { TITLE \"Kept\" } LANGUAGE 0 { PERFORMER \"B\" } }") +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"Gone\" TITLE \"\" } }")
            << folder << QStringList{"0:B", "1:Again", "2:Second", "3:Kept"};
        // Words a later cdrdao may write do not cost the titles or the tracks.
        QTest::newRow("unknown words in the block")
            << "CD_TEXT { ENCODING 7 LANGUAGE_MAP { 0 : EN 1 : DE } LANGUAGE x { } "
               "LANGUAGE 0 { LYRICS \"la\" { } TITLE \"Album\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE PERFORMER \"Band\" } }")
            << folder << QStringList{"0:Album"};
        // The TOC's folder is never written anywhere, so any name does.
        QTest::newRow("a quote in the folder's name, a long path")
            << "CD_TEXT { LANGUAGE 0 { TITLE \"Album\" } }\n" +
                   track("CD_TEXT { LANGUAGE 0 { TITLE \"One\" } }")
            << "/music/say \"cheese\"/" + QByteArray(600, 'x') << QStringList{"0:Album", "1:One"};
    }

    // Reads the TOC against the row's folder and lists the titles present. It then checks that the
    // first track's first piece names disc.bin joined to the folder with a slash; the quoted
    // 600-character folder shows the name is kept as given.
    void tocTitles() {
        QFETCH(QByteArray, toc);
        QFETCH(QByteArray, folder);
        QFETCH(QStringList, titles);
        TocImage image;
        QString error;
        // fakeLength answers every file length the parser asks for.
        QVERIFY2(ParseTocImage(toc, folder, fakeLength, &image, &error), qPrintable(error));
        QStringList got;
        for (int t = 0; t <= 99; ++t) {
            if (image.titles.contains(t))
                got << QStringLiteral("%1:%2").arg(t).arg(QString::fromLatin1(image.titles[t]));
        }
        QCOMPARE(got, titles);
        // Guards the indexing below, so an empty result fails here instead of reading out of
        // range.
        QVERIFY(!image.tracks.isEmpty() && !image.tracks[0].pieces.isEmpty());
        QCOMPARE(image.tracks[0].pieces[0].file, folder + "/disc.bin");
    }

    // Each row is TOC text read against /music/cd, plus the tracks expected in the form tocTracks
    // builds. Times are minutes:seconds:frames at 75 frames a second, one frame per sector, so
    // 00:02:00 is 150 sectors and 00:01:45 is 120.
    void tocTracks_data() {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QStringList>("tracks");
        // As cdrdao read-cd writes a disc: one big-endian file; track 2's first 30 sectors
        // are its pregap, which ends track 1 on the disc.
        QTest::newRow("cdrdao's own image")
            << QByteArray("CD_DA\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n"
                          "  LANGUAGE 0 {\n    TITLE \"A } {\"\n  }\n}\n"
                          "TRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
                          "ISRC \"XXX\"\nFILE \"disc.bin\" 0 00:02:00\n\n"
                          "TRACK AUDIO\nFILE \"disc.bin\" 00:02:00 00:01:45\nSTART 00:00:30\n")
            << QStringList{"1:audio: disc.bin@0+150 be, disc.bin@150+30 be",
                           "2:audio: disc.bin@180+90 be"};
        // Samples of 4 bytes, a byte offset before them, a file to its end (100 sectors).
        QTest::newRow("SWAP, samples, byte offset, to the end")
            << QByteArray("TRACK AUDIO\nFILE \"disc.bin\" SWAP #2352 588\n")
            << QStringList{"1:audio: disc.bin@2+98 le"};
        // SWAP may also come after the positions. 1176 samples of 4 bytes are 4704 bytes, 2
        // sectors. DATAFILE #4704 in an audio track starts 2 sectors in and reads 10 frames, not
        // swapped.
        QTest::newRow("SWAP after the positions, DATAFILE in an audio track")
            << QByteArray("TRACK AUDIO\nFILE \"disc.bin\" 0 1176 SWAP\n"
                          "TRACK AUDIO\nDATAFILE \"disc.bin\" #4704 00:00:10\n")
            << QStringList{"1:audio: disc.bin@0+2 le", "2:audio: disc.bin@2+10 be"};
        // Sound files count their own samples: 50 sectors each here.
        QTest::newRow("one sound file per track")
            << QByteArray("CD_DA\nTRACK AUDIO\nAUDIOFILE \"a.wav\" 0\n"
                          "TRACK AUDIO\nAUDIOFILE \"b.WAV\" 00:00:10 1176\n")
            << QStringList{"1:audio: a.wav@0+50 decoded", "2:audio: b.WAV@10+2 decoded"};
        // 00:01:00 is sector 75, and a length of 00:01:15 is 90 sectors, ending at 165. Track 2
        // starts at 00:02:25, sector 175, so sectors 165 to 175 belong to neither track. 00:00:60
        // counts as 60 frames.
        QTest::newRow("bytes between the tracks")
            << QByteArray("TRACK AUDIO\nFILE \"data.bin\" 00:01:00 00:01:15\n"
                          "TRACK AUDIO\nFILE \"data.bin\" 00:02:25 00:00:60\n")
            << QStringList{"1:audio: data.bin@75+90 be", "2:audio: data.bin@175+60 be"};
        // Silence of a PREGAP ends the track before as a pregap in a file would; after a
        // data track it goes.
        QTest::newRow("silence, pregaps, a data track between")
            << QByteArray("TRACK AUDIO\nSILENCE 00:00:10\nFILE \"a.bin\" 0 00:00:20\n"
                          "TRACK AUDIO\nPREGAP 00:00:05\nFILE \"b.bin\" 0 00:00:10\n"
                          "ZERO AUDIO 1176\n"
                          "TRACK AUDIO\nZERO 00:00:02\nFILE \"b.bin\" 00:00:10 00:00:10\n"
                          "START 00:00:02\n"
                          "TRACK MODE1 RW_RAW\nDATAFILE \"d.iso\"\nZERO MODE1 RW 00:02:00\n"
                          "TRACK AUDIO\nPREGAP 00:00:05\nFILE \"c.bin\" 0 // the rest\n")
            << QStringList{"1:audio: silence+10, a.bin@0+20 be, silence+5",
                           "2:audio: b.bin@0+10 be, silence+2, silence+2",
                           "3:audio: b.bin@10+10 be", "4:data: ", "5:audio: c.bin@0+100 be"};
        // A data track last: its pregap, silence before its START, is no audio track's.
        QTest::newRow("data track last, PREGAP")
            << QByteArray("CD_ROM\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:04:00\n"
                          "TRACK AUDIO\nFILE \"disc.bin\" 00:04:00 00:04:38\n"
                          "TRACK MODE1\nPREGAP 00:02:00\nDATAFILE \"data.iso\"\n")
            << QStringList{"1:audio: disc.bin@0+300 be", "2:audio: disc.bin@300+338 be",
                           "3:data: "};
        // ZERO silence followed by a START at its end acts like the PREGAP in the row before. It
        // is not added to track 2, which keeps its 338 sectors (4 × 75 + 38).
        QTest::newRow("data track last, ZERO and START")
            << QByteArray("CD_ROM\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:04:00\n"
                          "TRACK AUDIO\nFILE \"disc.bin\" 00:04:00 00:04:38\n"
                          "TRACK MODE1\nZERO MODE1 00:02:00\nDATAFILE \"data.iso\"\n"
                          "START 00:02:00\n")
            << QStringList{"1:audio: disc.bin@0+300 be", "2:audio: disc.bin@300+338 be",
                           "3:data: "};
        // Its length counts sectors of its mode, the last one whole: 100 sectors of 2352
        // bytes hold 115 of 2048, and 97 of 2336 with their sub-channel; a number counts
        // bytes.
        QTest::newRow("data track lengths in their modes")
            << QByteArray("TRACK MODE1\nDATAFILE \"data.iso\"\nSTART 00:01:39\n"
                          "TRACK MODE2 RW\nDATAFILE \"data.iso\"\nSTART 00:01:21\n"
                          "TRACK MODE2_FORM1\nDATAFILE \"data.iso\" 4097\nSTART 00:00:02\n"
                          "TRACK MODE1_RAW\nDATAFILE \"data.iso\" #2352 00:00:03\n"
                          "START 00:00:02\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:00:01\n")
            << QStringList{
                   "1:data: ", "2:data: ", "3:data: ", "4:data: ", "5:audio: disc.bin@0+1 be"};
        // A backslash that begins no escape is part of the name.
        QTest::newRow("backslashes in names")
            << QByteArray("TRACK AUDIO\nFILE \"a\\\\b.bin\" 0\nTRACK AUDIO\nFILE \"a\\qb.bin\" 0\n")
            << QStringList{"1:audio: a\\\\b.bin@0+100 be", "2:audio: a\\qb.bin@0+100 be"};
    }

    // Renders each track as its number, its kind and its pieces. Each piece that names a file
    // shows the name below /music/cd/ (mid drops those 10 characters), its offset and length in
    // sectors, and how it is read: decoded, big-endian or little-endian.
    void tocTracks() {
        QFETCH(QByteArray, toc);
        QFETCH(QStringList, tracks);
        TocImage image;
        QString error;
        // Every row is read against /music/cd, so every file name must begin with that folder.
        QVERIFY2(ParseTocImage(toc, "/music/cd", fakeLength, &image, &error), qPrintable(error));
        QStringList got;
        for (const TocTrack& t : image.tracks) {
            QStringList pieces;
            for (const TocPiece& p : t.pieces) {
                const QString bytes = QString::number(double(p.bytes) / kSector);
                // A piece with no file is silence from PREGAP, SILENCE or ZERO, shown only by its
                // length in sectors.
                if (p.file.isEmpty()) {
                    pieces << "silence+" + bytes;
                    continue;
                }
                QVERIFY(p.file.startsWith("/music/cd/"));
                pieces << QStringLiteral("%1@%2+%3 %4")
                              .arg(QString::fromUtf8(p.file.mid(10)))
                              .arg(double(p.offset) / kSector)
                              .arg(bytes)
                              .arg(p.decoded     ? "decoded"
                                   : p.bigEndian ? "be"
                                                 : "le");
            }
            got << QStringLiteral("%1:%2: ").arg(t.number).arg(t.audio ? "audio" : "data") +
                       pieces.join(QStringLiteral(", "));
        }
        QCOMPARE(got, tracks);
    }

    // Each row is TOC text the parser must refuse, with its reason. The reason names the line
    // where reading stopped, counting from 1.
    void tocTracksRefused_data() {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QString>("error");
        QTest::newRow("no track") << QByteArray("CD_DA\n// nothing\n") << "it lists no track";
        QTest::newRow("unknown word") << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nBOGUS 1\n")
                                      << "line 3: unknown word BOGUS";
        QTest::newRow("file before any track")
            << QByteArray("CD_DA\nFILE \"a.bin\" 0\n") << "line 2: FILE before any TRACK";
        QTest::newRow("no track mode")
            << QByteArray("TRACK\nFILE \"a.bin\" 0\n") << "line 1: TRACK without a track mode";
        // The file gives 10 frames, so a START at 20 lies past them.
        QTest::newRow("START beyond the track")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0 00:00:10\nSTART 00:00:20\n")
            << "line 3: START lies beyond the track's end";
        // A track with nothing of its own: cdrdao refuses it where it would vanish, its
        // audio heard under the track before.
        QTest::newRow("START at the track's end")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0 00:00:10\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 00:00:10 00:00:10\nSTART 00:00:10\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 00:00:20\n")
            << "line 5: the track holds nothing after its START";
        // A START with no time falls after the track's SILENCE and its file, so the track keeps
        // nothing after it.
        QTest::newRow("START after all the track's files")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0 00:00:10\n"
                          "TRACK AUDIO\nSILENCE 00:00:02\nFILE \"a.bin\" 00:00:10\nSTART\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 00:00:20\n")
            << "line 6: the track holds nothing after its START";
        // fakeLength gives empty.bin 0 bytes, so reading from 0 finds nothing.
        QTest::newRow("empty file")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nTRACK AUDIO\nFILE \"empty.bin\" 0\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 0\n")
            << "line 4: \"empty.bin\" holds no audio from its start on";
        // 00:01:25 is 75 + 25 = 100 sectors, the whole of a raw file, so nothing is left from that
        // point.
        QTest::newRow("start at a file's end")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 00:01:25\n")
            << "line 2: \"a.bin\" holds no audio from its start on";
        QTest::newRow("less than a frame after the start")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" #235196 0\nFILE \"a.bin\" #235198 0\n")
            << "line 3: \"a.bin\" holds no audio from its start on";
        // The same check for a data file: empty.bin gives 0 bytes.
        QTest::newRow("empty data file")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1\nDATAFILE \"empty.bin\"\n")
            << "line 4: \"empty.bin\" holds no data from its start on";
        QTest::newRow("nothing in the track")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nTRACK AUDIO\nNO COPY\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 0\n")
            << "line 3: the track holds nothing";
        // A data track whose PREGAP of 150 frames has nothing after it.
        QTest::newRow("PREGAP alone")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1\nPREGAP 00:02:00\n")
            << "line 4: the track holds nothing after its PREGAP";
        // 235200 bytes in sectors of 2048 round up to 115 sectors, and 00:01:40 is 75 + 40 = 115,
        // so nothing follows the START.
        QTest::newRow("data START at its end")
            << QByteArray("TRACK MODE1\nDATAFILE \"data.iso\"\nSTART 00:01:40\n")
            << "line 3: the track holds nothing after its START";
        // With sub-channel, a sector takes 2336 + 96 = 2432 bytes, so 235200 bytes round up to 97
        // sectors. START 00:01:23 is 98, beyond them.
        QTest::newRow("data START beyond its end, sub-channel")
            << QByteArray("TRACK MODE2 RW_RAW\nDATAFILE \"data.iso\"\nSTART 00:01:23\n")
            << "line 3: START lies beyond the track's end";
        QTest::newRow("two starts")
            << QByteArray("TRACK AUDIO\nPREGAP 00:00:01\nFILE \"a.bin\" 0\nSTART\n")
            << "line 4: a second START or PREGAP in the track";
        // Frames run from 0 to 74, so 75 is out of range.
        QTest::newRow("frames out of range")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0 00:01:75\n")
            << "line 2: the time 00:01:75 is out of range";
        QTest::newRow("quote not closed")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin 0\nTRACK AUDIO\n")
            << "line 2: a quoted text opened here is not closed";
        // A quoted text runs over lines to the next quote. Where reading stops after one,
        // the line it opens on comes first: a quote left out is the likely cause. Lines
        // are named as they are in the file.
        QTest::newRow("quote not closed, quotes after it")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin 0\nTRACK AUDIO\nFILE \"b.bin\" 0\n")
            << "line 2: a quoted text opened here runs to line 4, where reading stops: FILE "
               "without its start";
        QTest::newRow("a file missing lines after a title over lines")
            << QByteArray("TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"One\n\n\" } }\n"
                          "FILE \"a.bin\" 0\nTRACK AUDIO\n\nFILE \"missing.bin\" 0\n")
            << "line 2: a quoted text opened here runs to line 4; reading stops on line 8: "
               "\"missing.bin\" is missing";
        // A backslash, then a quote: the text goes on to take the FILE line.
        QTest::newRow("a backslash before the closing quote")
            << QByteArray("TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"One\" } }\n"
                          "FILE \"a.bin\" 0\nTRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE "
                          "\"End\\\\\" } }\nFILE \"a.bin\" 0\n")
            << "line 5: a quoted text opened here runs to line 6, where reading stops: \".\" "
               "where a CD-TEXT item or \"}\" belongs";
        // \61 has only two digits. An octal byte needs three, as in \351 = 3 × 64 + 5 × 8 + 1 =
        // 233.
        QTest::newRow("a backslash and two digits")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nCD_TEXT { LANGUAGE 0 { TITLE "
                          "\"x\\61y\" } }\n")
            << "line 3: \"\\61\" in a quoted text is no byte in octal (three digits 0 to 7)";
        QTest::newRow("a backslash and a digit at a text's end, over lines")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0\nCD_TEXT { LANGUAGE 0 { TITLE "
                          "\"x\n\\7\" } }\n")
            << "line 3: a quoted text opened here runs to line 4, where reading stops: \"\\7\" "
               "in a quoted text is no byte in octal (three digits 0 to 7)";
        // 9 is not an octal digit, and the rule also holds inside a file name.
        QTest::newRow("a backslash and a digit not octal")
            << QByteArray("TRACK AUDIO\nFILE \"a\\9.bin\" 0\n")
            << "line 2: \"\\9\" in a quoted text is no byte in octal (three digits 0 to 7)";
        // Not a folder "s" read as "\s": the name leaves the TOC's folder.
        QTest::newRow("a backslash before a folder's name")
            << QByteArray("TRACK AUDIO\nAUDIOFILE \"../\\cd/a.bin\" 0\n")
            << "line 2: \"../\\cd/a.bin\" lies outside the TOC's folder";
        // A CD_TEXT block left open: the first word that begins a statement is where it
        // should have ended, in a language's block, between them or in a binary item.
        QTest::newRow("TRACK in a language's block")
            << QByteArray("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Album\"\n\n"
                          "TRACK AUDIO\nFILE \"a.bin\" 0\n")
            << "line 5: the CD_TEXT block is not closed before TRACK";
        QTest::newRow("TRACK after a language's block")
            << QByteArray("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Album\"\n"
                          "    SIZE_INFO { 0, 1, 1, 0,\n  }\n}\nTRACK AUDIO\nFILE \"a.bin\" 0\n")
            << "line 7: the CD_TEXT block is not closed before TRACK";
        QTest::newRow("TRACK in a binary item")
            << QByteArray("CD_TEXT { LANGUAGE 0 { GENRE { 0, 25,\nTRACK AUDIO\n"
                          "FILE \"a.bin\" 0 } } }\n")
            << "line 2: the CD_TEXT block is not closed before TRACK";
        QTest::newRow("a track's flags after its CD_TEXT block")
            << QByteArray("TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"One\"\n  }\n"
                          "NO COPY\nFILE \"a.bin\" 0\n}\n")
            << "line 6: the CD_TEXT block is not closed before NO";
        // Without its {, SIZE_INFO is followed by a number where the language block expects an
        // item or a closing brace.
        QTest::newRow("a binary item without its \"{\"")
            << QByteArray("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Album\"\n"
                          "    SIZE_INFO 0, 1, 1 }\n}\nTRACK AUDIO\nFILE \"a.bin\" 0\n")
            << "line 4: a number where a CD-TEXT item or \"}\" belongs";
        // A # byte offset is refused for AUDIOFILE a.wav.
        QTest::newRow("byte offset into a sound file")
            << QByteArray("TRACK AUDIO\nAUDIOFILE \"a.wav\" #44 0\n")
            << "line 2: a byte offset (#) is only for raw files, not for \"a.wav\"";
        // The reason is fakeLength's own text for mono.wav, with the line number in front.
        QTest::newRow("sound file of another format")
            << QByteArray("TRACK AUDIO\nAUDIOFILE \"mono.wav\" 0\n")
            << "line 2: \"mono.wav\" is not stereo at 44.1 kHz";
        QTest::newRow("FIFO") << QByteArray("TRACK AUDIO\nFIFO \"/tmp/f\" 00:01:00\n")
                              << "line 2: a FIFO is not read";
        // ../a.bin climbs out of /music/cd.
        QTest::newRow("outside the folder") << QByteArray("TRACK AUDIO\nFILE \"../a.bin\" 0\n")
                                            << "line 2: \"../a.bin\" lies outside the TOC's folder";
        // "." names the folder itself, not a file inside it.
        QTest::newRow("the folder itself") << QByteArray("TRACK AUDIO\nFILE \".\" 0\n")
                                           << "line 2: \".\" lies outside the TOC's folder";
        QTest::newRow("no name") << QByteArray("TRACK AUDIO\nFILE \"\" 0\n")
                                 << "line 2: a file is named by nothing";
        // FILE has no quoted name after it at all.
        QTest::newRow("no name at all")
            << QByteArray("TRACK AUDIO\nFILE\n") << "line 2: FILE without its file's name";
        // Opened, the name would end at the NUL and name a.bin.
        QTest::newRow("NUL byte in a name")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\0junk\" 0\n", 32)
            << "line 2: a file name holds a NUL byte";
        // Every file named is looked for, whether its length counts or not.
        QTest::newRow("missing file of known length")
            << QByteArray("TRACK AUDIO\nFILE \"a.bin\" 0 00:00:10\n"
                          "TRACK MODE1\nDATAFILE \"missing.bin\" 00:00:10\n")
            << "line 4: \"missing.bin\" is missing";
        QTest::newRow("CD_TEXT not closed") << QByteArray("CD_TEXT {\nLANGUAGE_MAP\nLANGUAGE 0 {\n")
                                            << "line 1: the CD_TEXT block is not closed";
        QTest::newRow("CD_TEXT item not closed")
            << QByteArray("TRACK AUDIO\nCD_TEXT {\nLANGUAGE 0 {\nSIZE_INFO { 0, 1,\n} }\n")
            << "line 2: the CD_TEXT block is not closed";
        // CD_TEXT must be followed by its {.
        QTest::newRow("CD_TEXT without its block")
            << QByteArray("CD_TEXT LANGUAGE 0 { }\n") << "line 1: CD_TEXT without its block";
        QTest::newRow("100 tracks") << QByteArray("TRACK AUDIO\nSILENCE 1\n").repeated(100)
                                    << "line 199: more than 99 tracks";
    }

    // Passes nullptr for the image; only the return value and the reason are checked.
    void tocTracksRefused() {
        QFETCH(QByteArray, toc);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!ParseTocImage(toc, "/music/cd", fakeLength, nullptr, &got));
        QCOMPARE(got, error);
    }

private:
    // Every raw file holds 100 sectors, every sound file 50, empty.bin nothing; mono.wav
    // is refused, missing.bin missing.
    static qint64 fakeLength(const QByteArray& path, bool decoded, QString* error) {
        // Returns a length in bytes, or -1 with a reason for a refused or missing file. It matches
        // only the end of the path, so any folder in front gives the same answer.
        if (path.endsWith("mono.wav")) {
            *error = QStringLiteral("\"mono.wav\" is not stereo at 44.1 kHz");
            return -1;
        }
        if (path.endsWith("missing.bin")) {
            *error = QStringLiteral("\"missing.bin\" is missing");
            return -1;
        }
        // empty.bin exists but holds 0 bytes, which leads to the "holds no audio" and "holds no
        // data" reasons.
        if (path.endsWith("empty.bin"))
            return 0;
        // Raw files get 100 × 2352 = 235200 bytes; decoded sound files get 50 × 2352 = 117600.
        return (decoded ? 50 : 100) * kSector;
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object. The moc file included
// after it supplies the Q_OBJECT code for a class defined in this .cpp.
QTEST_APPLESS_MAIN(TestCdImageTables)
#include "tst_cdimagetables.moc"
