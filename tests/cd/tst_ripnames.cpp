// The rip dialog's names: how a track file is listed and what a ripped track is called.
#include "media/ripnames.h"

#include <QtTest>

class TestRipNames : public QObject {
    Q_OBJECT

private slots:
    void shownText_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one digit") << "1 Audio Track.aiff"
                                   << "01 Audio Track";
        QTest::newRow("two digits") << "12 Song.aiff"
                                    << "12 Song";
        QTest::newRow("three digits") << "123 Long Disc.aiff"
                                      << "123 Long Disc";
        QTest::newRow("not a number") << "Intro Part.aiff"
                                      << "00 Part";
        QTest::newRow("no blank") << "Track.aiff"
                                  << "Track.aiff";
        QTest::newRow("no dot") << "1 Audio Track"
                                << "1 Audio Track";
        QTest::newRow("leading dot only") << ".1 x"
                                          << ".1 x";
        QTest::newRow("percent kept") << "3 50%1 off.aiff"
                                      << "03 50%1 off";
        QTest::newRow("colon kept") << "2 Why: Now.aiff"
                                    << "02 Why: Now";
        QTest::newRow("last dot splits") << "4 A.B.aiff"
                                         << "04 A.B";
    }
    void shownText() {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QCOMPARE(RipTrackShownText(file), shown);
    }

    void destinationName_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dest");
        QTest::newRow("aif") << "3 Title.aiff" << 6 << "3 Title.aif";
        QTest::newRow("mp3") << "3 Title.aiff" << 1 << "3 Title.mp3";
        QTest::newRow("invalid characters") << "2 Why: Now?.aiff" << 0 << "2 Why- Now-.wav";
        QTest::newRow("twice") << "1 a.aiff b.aiff" << 1 << "1 a.mp3 b.mp3";
        // The chosen type always holds, also where the exact rule finds nothing.
        QTest::newRow("other case") << "5 Loud.AIFF" << 1 << "5 Loud.mp3";
        QTest::newRow("other type") << "6 x.wav" << 4 << "6 x.m4a";
        QTest::newRow("no extension") << "7 Plain" << 5 << "7 Plain.wma";
    }
    void destinationName() {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(QString, dest);
        QCOMPARE(RipDestinationName(file, QString::fromLatin1(g_pcOutputFileTypes[type])), dest);
    }
};

QTEST_GUILESS_MAIN(TestRipNames)
#include "tst_ripnames.moc"
