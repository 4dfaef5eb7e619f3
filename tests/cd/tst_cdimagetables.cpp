// The track tables of NRG images (where each track lies in the file) and the copy of a
// TOC that libcdio reads (files by absolute paths, no language map): the layouts other
// tools write, and the damaged ones refused with their reason.
#include "cd/cdimagedata.h"
#include "media/nrgimage.h"
#include "media/tocimage.h"

#include <QtTest>

using namespace cdtest;

namespace {

constexpr qint64 kSector = 2352;

// "number:audio:offset+bytes" per track, offsets and lengths in sectors.
QStringList tracksText(const NrgImage& image) {
    QStringList out;
    for (const NrgTrack& t : image.tracks) {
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
    return data + nrgTail(chunks, data.size(), v2);
}

QByteArray daoEntry(int sectorBytes, int mode, quint64 index0, quint64 index1, quint64 end,
                    bool wide) {
    QByteArray e = QByteArray(12, '\0') + char(sectorBytes >> 8) + char(sectorBytes & 0xff) +
                   char(mode) + char(0) + char(0) + char(1);
    for (quint64 v : {index0, index1, end})
        e += wide ? be64(v) : be32(quint32(v));
    return e;
}

QByteArray daoChunk(int first, const QByteArray& entries, bool wide) {
    const QByteArray header = QByteArray(4, '\0') + QByteArray(16, '\0') + char(first) +
                              char(first + entries.size() / (wide ? 42 : 30) - 1);
    return nrgChunk(wide ? "DAOX" : "DAOI", header + entries);
}

QByteArray etnEntry(quint64 offset, quint64 length, quint32 mode, bool wide) {
    if (wide)
        return be64(offset) + be64(length) + be32(mode) + be32(quint32(offset / kSector)) + be64(0);
    return be32(quint32(offset)) + be32(quint32(length)) + be32(mode) +
           be32(quint32(offset / kSector)) + be32(0);
}

QByteArray sectors(int n) {
    return QByteArray(int(n * kSector), 'a');
}

} // namespace

class TestCdImageTables : public QObject {
    Q_OBJECT

private slots:
    void nrgLayouts_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QStringList>("tracks");
        // Three tracks of 2.0, 1.6 and 1.2 s: exactly their own sectors, no gap between.
        QTest::newRow("track-at-once, version 1")
            << nrgTrackAtOnce({trackPcm(150, 440), trackPcm(120, 550), trackPcm(90, 660)})
            << QStringList{"1:audio:0+150", "2:audio:150+120", "3:audio:270+90"};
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
        // Chunks that tell nothing of the layout are passed over.
        QTest::newRow("other chunks around the table")
            << nrg(sectors(5),
                   nrgChunk("CDTX", QByteArray(18, 'x')) +
                       nrgChunk("ETNF", etnEntry(0, 5 * kSector, 7, false)) +
                       nrgChunk("RELO", be32(0)),
                   false)
            << QStringList{"1:audio:0+5"};
    }

    void nrgLayouts() {
        QFETCH(QByteArray, image);
        QFETCH(QStringList, tracks);
        NrgImage parsed;
        QString error;
        QVERIFY2(ParseNrgImage(image, image.size(), &parsed, &error), qPrintable(error));
        QCOMPARE(tracksText(parsed), tracks);
        // Only the file's end is needed.
        NrgImage fromTail;
        QVERIFY(ParseNrgImage(image.right(4000), image.size(), &fromTail, &error));
        QCOMPARE(tracksText(fromTail), tracks);
    }

    void nrgRefused_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("error");
        const QByteArray whole = nrgTrackAtOnce({trackPcm(20, 440), trackPcm(10, 550)});
        QTest::newRow("cut short") << whole.left(whole.size() - 100)
                                   << "it has no NRG footer (the file is cut short, or no NRG "
                                      "image)";
        QTest::newRow("empty") << QByteArray()
                               << "it has no NRG footer (the file is cut short, "
                                  "or no NRG image)";
        QTest::newRow("table past the end")
            << QByteArray(sectors(2) + "NERO" + be32(quint32(3 * kSector)))
            << "its track table lies outside the file";
        QTest::newRow("chunk longer than the table")
            << QByteArray(sectors(2) + "ETNF" + be32(400) + "NERO" + be32(quint32(2 * kSector)))
            << "its track table is cut short in chunk ETNF";
        QTest::newRow("no track") << nrg(sectors(2), nrgChunk("SINF", be32(0)), false)
                                  << "its track table lists no track";
        QTest::newRow("track beyond the data")
            << nrg(sectors(2), nrgChunk("ETNF", etnEntry(kSector, 2 * kSector, 7, false)), false)
            << "its track 1 lies outside the image's data";
        QTest::newRow("huge length does not wrap")
            << nrg(sectors(2), nrgChunk("ETN2", etnEntry(kSector, ~quint64(0) - 10, 7, true)), true)
            << "its track 1 lies outside the image's data";
        QTest::newRow("disc-at-once end before start")
            << nrg(sectors(4), daoChunk(1, daoEntry(2352, 7, 0, 3 * kSector, kSector, true), true),
                   true)
            << "its track 1 lies outside the image's data";
        QTest::newRow("numbers not rising")
            << nrg(sectors(4),
                   daoChunk(2, daoEntry(2352, 7, 0, 0, kSector, true), true) +
                       daoChunk(1, daoEntry(2352, 7, kSector, kSector, 2 * kSector, true), true),
                   true)
            << "its track 1 follows track 2";
        QTest::newRow("track 0") << nrg(sectors(1),
                                        daoChunk(0, daoEntry(2352, 7, 0, 0, kSector, true), true),
                                        true)
                                 << "its track number 0 is not 1 to 99";
    }

    void nrgRefused() {
        QFETCH(QByteArray, image);
        QFETCH(QString, error);
        NrgImage parsed;
        QString got;
        QVERIFY(!ParseNrgImage(image, image.size(), &parsed, &got));
        QCOMPARE(got, error);
    }

    void nrgTableTooLargeForTheTail() {
        const QByteArray image =
            nrg(sectors(2), nrgChunk("MTYP", QByteArray(int(kNrgMaxTableBytes), 'x')), false);
        QString error;
        QVERIFY(!ParseNrgImage(image.right(kNrgMaxTableBytes + 12), image.size(), nullptr, &error));
        QCOMPARE(error,
                 QStringLiteral("its track table is larger than %1 bytes").arg(kNrgMaxTableBytes));
    }

    void tocCopies_data() {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QStringList>("files");
        // As cdrdao writes a disc with CD-TEXT: the map goes, the titles stay, the file is
        // named by its place beside the TOC.
        QTest::newRow("cdrdao")
            << QByteArray("CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n\n"
                          "  LANGUAGE 0 {\n    TITLE \"Album\"\n  }\n}\n\n// Track 1\n"
                          "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"One\"\n  }\n}\n"
                          "FILE \"disc.bin\" 0 00:02:00\n")
            << QByteArray("CD_DA\n\nCD_TEXT {\n  \n\n\n\n  LANGUAGE 0 {\n    TITLE \"Album\"\n"
                          "  }\n}\n\n\nTRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n"
                          "    TITLE \"One\"\n  }\n}\nFILE \"/music/cd/disc.bin\" 0 00:02:00\n")
            << QStringList{"/music/cd/disc.bin"};
        // cdrdao also writes the sizes of a disc's CD-TEXT packs, a block libcdio refuses.
        QTest::newRow("size info over lines")
            << QByteArray("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Album\"\n"
                          "    SIZE_INFO { 0,  1,  1,  0, 12,\n                0,  0,  3}\n"
                          "  }\n}\n")
            << QByteArray("CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Album\"\n    \n\n  }\n}\n")
            << QStringList{};
        QTest::newRow("map on one line, numeric code")
            << QByteArray("CD_TEXT { LANGUAGE_MAP { 0 : 9 } LANGUAGE 0 { TITLE \"A}\" } }\n")
            << QByteArray("CD_TEXT {  LANGUAGE 0 { TITLE \"A}\" } }\n") << QStringList{};
        QTest::newRow("the three file keywords, below, absolute, unquoted")
            << QByteArray("FILE \"bins/a.bin\" 0\r\nAUDIOFILE /srv/b.wav #44 0\nDATAFILE "
                          "\"c d.iso\"\n  FILE \"bins/./a.bin\" 00:01:00\n")
            << QByteArray(
                   "FILE \"/music/cd/bins/a.bin\" 0\r\nAUDIOFILE \"/srv/b.wav\" #44 0\n"
                   "DATAFILE \"/music/cd/c d.iso\"\nFILE \"/music/cd/bins/a.bin\" 00:01:00\n")
            << QStringList{"/music/cd/bins/a.bin", "/srv/b.wav", "/music/cd/c d.iso"};
        // As libcdio reads it: "//" ends a line even inside quotes; a file keyword counts
        // only first on its line; a quote needs no escape to end a text.
        QTest::newRow("comments and quotes as libcdio reads them")
            << QByteArray("// FILE \"x.bin\"\nTITLE \"a // b\" FILE \"y\"\nTITLE \"Say \\\"Hi\"\n"
                          "FILE \"disc.bin\" 0 // was FILE \"old.bin\"\n")
            << QByteArray("\nTITLE \"a \nTITLE \"Say \\\"Hi\"\nFILE \"/music/cd/disc.bin\" 0 \n")
            << QStringList{"/music/cd/disc.bin"};
        QTest::newRow("lower case keyword")
            << QByteArray("file \"disc.bin\"\n") << QByteArray("file \"/music/cd/disc.bin\"\n")
            << QStringList{"/music/cd/disc.bin"};
    }

    void tocCopies() {
        QFETCH(QByteArray, toc);
        QFETCH(QByteArray, copy);
        QFETCH(QStringList, files);
        TocCopy made;
        QString error;
        QVERIFY2(MakeTocCopyForLibcdio(toc, "/music/cd", &made, &error), qPrintable(error));
        QCOMPARE(made.text, copy);
        QStringList names;
        for (const QByteArray& f : made.files)
            names << QString::fromUtf8(f);
        QCOMPARE(names, files);
    }

    void tocRefused_data() {
        QTest::addColumn<QByteArray>("toc");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("error");
        QTest::newRow("up") << QByteArray("CD_DA\nFILE \"../disc.bin\" 0\n")
                            << QByteArray("/music/cd")
                            << "line 2: \"../disc.bin\" lies outside the TOC's folder";
        QTest::newRow("the folder itself")
            << QByteArray("FILE \".\" 0\n") << QByteArray("/music/cd")
            << "line 1: \".\" lies outside the TOC's folder";
        QTest::newRow("no name") << QByteArray("FILE \"\" 0\n") << QByteArray("/music/cd")
                                 << "line 1: a file is named by nothing";
        QTest::newRow("no name at all")
            << QByteArray("TRACK AUDIO\nFILE\n") << QByteArray("/music/cd")
            << "line 2: a file is named by nothing";
        // libcdio would open "disc.bin": a name it does not spell.
        QTest::newRow("NUL byte") << QByteArray("FILE \"disc.bin\0junk\" 0\n", 23)
                                  << QByteArray("/music/cd")
                                  << "it holds a NUL byte, which no TOC holds";
        QTest::newRow("quote in the folder")
            << QByteArray("FILE \"a.bin\"\n") << QByteArray("/music/\"cd\"")
            << "its folder's name can not be written in a TOC";
        QTest::newRow("map without block")
            << QByteArray("CD_TEXT {\nLANGUAGE_MAP\nLANGUAGE 0 {\n") << QByteArray("/music/cd")
            << "line 3: LANGUAGE_MAP without its block";
        QTest::newRow("map not closed")
            << QByteArray("CD_TEXT {\nLANGUAGE_MAP {\n0 : EN\n") << QByteArray("/music/cd")
            << "line 2: the LANGUAGE_MAP block is not closed";
        QTest::newRow("size info not closed")
            << QByteArray("CD_TEXT {\nLANGUAGE 0 {\nSIZE_INFO { 0, 1,\n") << QByteArray("/music/cd")
            << "line 3: the SIZE_INFO block is not closed";
    }

    void tocRefused() {
        QFETCH(QByteArray, toc);
        QFETCH(QByteArray, folder);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!MakeTocCopyForLibcdio(toc, folder, nullptr, &got));
        QCOMPARE(got, error);
    }
};

QTEST_APPLESS_MAIN(TestCdImageTables)
#include "tst_cdimagetables.moc"
