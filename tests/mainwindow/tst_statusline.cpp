// The status line's text for every kind of fact.
#include "app/statusline.h"

#include <QtTest>

#include <clocale>

class StatusLineTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the facts and the exact line. The rows show the format: the rate is in kHz
    // with three decimals and a point (44100 gives "44.100 Hz"), and bytes per sample times 8 give
    // the bits (3 gives 24 Bit). One channel gives "Mono", while every other count here, even 0
    // and 6, gives "Stereo". The size is in MiB with two decimals (1572864 gives 1.50).
    void text_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        // The name "(unknown)" yields only this text, whatever the other facts are.
        const QString ready = QStringLiteral("Quavoro 3: Ready");
        QTest::newRow("unknown") << "(unknown)" << false << 192 << 44100 << 2 << 2 << qint64(5)
                                 << ready;
        QTest::newRow("example")
            << "song.mp3" << true << 192 << 44100 << 2 << 2 << qint64(5 * 1048576)
            << "Quavoro 3: song.mp3 | 192 Kbps | 44.100 Hz | 16 Bit | Stereo | 5.00 MB";
        // An unsaved document gets an asterisk after its name.
        QTest::newRow("unsaved")
            << "song.mp3" << false << 192 << 44100 << 2 << 2 << qint64(5 * 1048576)
            << "Quavoro 3: song.mp3* | 192 Kbps | 44.100 Hz | 16 Bit | Stereo | 5.00 MB";
        QTest::newRow("zeros")
            << "Untitled.qvp" << false << 0 << 0 << 0 << 0 << qint64(0)
            << "Quavoro 3: Untitled.qvp* | 0 Kbps | 0.000 Hz | 0 Bit | Stereo | 0.00 MB";
        QTest::newRow("22050 mono 8")
            << "a.wav" << true << 128 << 22050 << 1 << 1 << qint64(1048576)
            << "Quavoro 3: a.wav | 128 Kbps | 22.050 Hz | 8 Bit | Mono | 1.00 MB";
        QTest::newRow("11025 24")
            << "a.wav" << true << 1 << 11025 << 3 << 6 << qint64(1572864)
            << "Quavoro 3: a.wav | 1 Kbps | 11.025 Hz | 24 Bit | Stereo | 1.50 MB";
        // 131072 bytes are exactly 0.125 MB, a tie that rounds down to the even "0.12"; in the
        // next row 0.375 rounds up to "0.38".
        QTest::newRow("8000 32")
            << "a.wav" << true << 1 << 8000 << 4 << 2 << qint64(131072)
            << "Quavoro 3: a.wav | 1 Kbps | 8.000 Hz | 32 Bit | Stereo | 0.12 MB";
        QTest::newRow("ties to even up")
            << "a.wav" << true << 1 << 8000 << 4 << 2 << qint64(393216)
            << "Quavoro 3: a.wav | 1 Kbps | 8.000 Hz | 32 Bit | Stereo | 0.38 MB";
        // The size is built in qint64, so 5 GiB (5368709120 bytes) never passes through int; it
        // shows as 5120.00 MB.
        QTest::newRow("beyond 2 GiB")
            << "long.wav" << true << 1411 << 44100 << 2 << 2 << qint64(5) * 1024 * 1048576
            << "Quavoro 3: long.wav | 1411 Kbps | 44.100 Hz | 16 Bit | Stereo | 5120.00 MB";
        QTest::newRow("utf8 name")
            << QString::fromUtf8("Größe ♪.wav") << false << 1 << 48000 << 2 << 2 << qint64(0)
            << QString::fromUtf8(
                   "Quavoro 3: Größe ♪.wav* | 1 Kbps | 48.000 Hz | 16 Bit | Stereo | 0.00 MB");
    }
    void text() {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        QFETCH(int, kbps);
        QFETCH(int, rate);
        QFETCH(int, bytes);
        QFETCH(int, channels);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        StatusLineFacts f;
        f.name = name;
        f.saved = saved;
        f.bitrateKbps = kbps;
        f.sampleRateHz = rate;
        f.bytesPerSample = bytes;
        f.channels = channels;
        f.fileSizeBytes = size;
        QCOMPARE(StatusLineText(f), expected);
        QCOMPARE(StatusLineText(f), expected); // no state kept
    }

    void decimalCommaLocale() {
        // A user locale with a decimal comma changes nothing.
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        // The next setlocale call may overwrite the string that setlocale returns, so it is copied
        // before the locale changes; a null result falls back to "C".
        const QByteArray keep = previous ? QByteArray(previous) : QByteArray("C");
        // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") &&
            !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma installed");
        StatusLineFacts f;
        f.name = QStringLiteral("a.wav");
        f.sampleRateHz = 44100;
        f.fileSizeBytes = 1572864;
        const QString text = StatusLineText(f);
        // The locale is restored before the check, since a failing QVERIFY2 returns at once and
        // would leave the comma locale in place for the tests that follow.
        std::setlocale(LC_NUMERIC, keep.constData());
        QVERIFY2(text.contains(QLatin1String("44.100 Hz")) &&
                     text.contains(QLatin1String("1.50 MB")),
                 qPrintable(text));
    }
};

// A core application is enough, since no widgets are made.
QTEST_GUILESS_MAIN(StatusLineTest)
#include "tst_statusline.moc"
