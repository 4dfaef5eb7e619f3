// Converter command lines, progress/duration/bitrate parsing, the system's error in its
// output, success rule, the temporary output file, export format rules and the blocking
// probes (with fake converters written as scripts).
#include "base/datafolders.h"
#include "base/globals.h"
#include "media/converter.h"
#include "media/converterprobe.h"
#include "media/converterprocess.h"
#include "media/exportformats.h"
#include "mediatestutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Runs the converter helpers directly as plain functions, and the probes through fake converter
// scripts named in g_csFFMpegExe, whose output the probes leave in g_csCommandOutput.
class TestConverter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void progressTime_data();
    void progressTime();
    void progressReaderJoinsSplitReports();
    void progressValue_data();
    void progressValue();

    void duration_data();
    void duration();
    void bitrate_data();
    void bitrate();

    void commands_data();
    void commands();
    void recordLine();

    void filterAndExtension_data();
    void filterAndExtension();
    void exportRules_data();
    void exportRules();
    void bitrateTables();
    void temporaryWavNeverTakesAnExistingFile();

    void systemError_data();
    void systemError();

    void successRule_data();
    void successRule();
    void outputFileBesideTheDestination_data();
    void outputFileBesideTheDestination();
    void outputFileWhereNoneCanBeMade();
    void outputPutInPlace();
    void sameFile();

    void probesRunTheConverterWithTwoArguments();
    void probesWithoutConverter();

private:
    // One temporary folder is shared by all tests of the run, so a test that leaves files there
    // removes them, and successRule clears its result file before each row.
    QTemporaryDir m_dir;
};

// The Temp data folder must exist before the probes run, since
// probesRunTheConverterWithTwoArguments reads the command record VSCmdTmp.bat from it.
void TestConverter::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(GetDefaultFilePath(QStringLiteral("Temp"))));
}

// Rows pair progress text with the seconds read from the first " time=" field. A blank must come
// before "time=", and "N/A" or an incomplete clock gives 0. A clock adds hours and minutes, so
// "01:02:03.25" is 3600 + 120 + 3.25 = 3723.25.
void TestConverter::progressTime_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("plain seconds")
        << QByteArray("size=   1kB time=12.50 bitrate=1.0kbits/s") << 12.5;
    QTest::newRow("clock form") << QByteArray("size=  32kB time=00:00:12.50 bitrate= 131.4kbits/s")
                                << 12.5;
    QTest::newRow("clock with hours") << QByteArray(" time=01:02:03.25") << 3723.25;
    QTest::newRow("negative clock") << QByteArray(" time=-00:00:00.02 bitrate=N/A") << -0.02;
    QTest::newRow("N/A") << QByteArray("size=N/A time=N/A bitrate=N/A") << 0.0;
    QTest::newRow("no time") << QByteArray("Duration: 00:00:03.00, start: 0.000000") << 0.0;
    QTest::newRow("no blank before") << QByteArray("time=12.5") << 0.0;
    // Only the first report counts when several arrive in one text.
    QTest::newRow("first of two") << QByteArray("a time=1.5 x\rb time=2.5 y\r") << 1.5;
    // Blanks after "=" are skipped and an exponent is read, so "7.25e1" gives 72.5; the trailing
    // "s" is ignored.
    QTest::newRow("blanks and exponent") << QByteArray(" time=  7.25e1s") << 72.5;
    QTest::newRow("incomplete clock") << QByteArray(" time=00:12") << 0.0;
    QTest::newRow("sign") << QByteArray(" time=+3") << 3.0;
    QTest::newRow("fraction only") << QByteArray(" time=.5") << 0.5;
    // A clock needs digits before the point of its seconds, while a plain number may start with
    // one: ".5" in the row above gives 0.5.
    QTest::newRow("clock without seconds digits") << QByteArray(" time=00:00:.5") << 0.0;
}

void TestConverter::progressTime() {
    QFETCH(QByteArray, text);
    QFETCH(double, seconds);
    QCOMPARE(GetCurrentTimeFromFFMpegText(text.constData()), seconds);
}

// The reader keeps text across feeds until a report ends, so a time cut between calls is read
// whole: "time=00:00:1" and then "2.50" give 12.5. feed returns true only when it has read a time
// and written it through the pointer, and otherwise leaves the pointer alone.
void TestConverter::progressReaderJoinsSplitReports() {
    ConverterProgressReader reader;
    double t = -1.0;
    // No line end has come yet, so nothing is reported and t keeps -1.
    QVERIFY(!reader.feed("size=  1kB time=00:00:1", &t));
    QCOMPARE(t, -1.0);
    // The first report is ended by "\r" and gives 12.5, while the start of the next one,
    // "time=00:0", waits for the following feed.
    QVERIFY(reader.feed("2.50 bitrate=1.0kbits/s speed=1x\rsize= 2kB time=00:0", &t));
    QCOMPARE(t, 12.5);
    QVERIFY(reader.feed("0:14.00 bitrate=x\r", &t));
    QCOMPARE(t, 14.0);
    // Text after a NUL byte is not read.
    QVERIFY(!reader.feed(QByteArray("abc\0 time=5\n", 12), &t));
    QCOMPARE(t, 14.0);
    // Lines without a time leave the reader quiet.
    QVERIFY(!reader.feed("Stream mapping:\n", &t));
}

// ConverterProgressValue scales seconds against the duration to 0..10000, so 12.5 of 50 seconds is
// 0.25, giving 2500. A zero, negative or huge time, a zero duration or a time past the duration
// keeps the previous value.
void TestConverter::progressValue_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("expected");
    QTest::newRow("quarter") << 12.5 << 50.0 << 0 << 2500;
    QTest::newRow("beyond duration") << 150.0 << 100.0 << 3000 << 3000;
    // With a duration of 1.0 second, half a second shows 5000, and a later time past the duration
    // keeps 5000 (next row).
    QTest::newRow("failed probe, early") << 0.5 << 1.0 << 0 << 5000;
    QTest::newRow("failed probe, late") << 5.0 << 1.0 << 5000 << 5000;
    QTest::newRow("zero time") << 0.0 << 50.0 << 7 << 7;
    QTest::newRow("negative time") << -0.02 << 50.0 << 7 << 7;
    QTest::newRow("huge time") << 1e10 << 50.0 << 7 << 7;
    QTest::newRow("end") << 100.0 << 100.0 << 9999 << 10000;
    QTest::newRow("zero duration") << 1.0 << 0.0 << 3 << 3;
    // One second of three is 3333.3, which becomes 3333.
    QTest::newRow("truncated") << 1.0 << 3.0 << 0 << 3333;
}

void TestConverter::progressValue() {
    QFETCH(double, seconds);
    QFETCH(double, duration);
    QFETCH(int, previous);
    QFETCH(int, expected);
    QCOMPARE(ConverterProgressValue(seconds, duration, previous), expected);
}

void TestConverter::duration_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("seconds");
    QTest::newRow("hh:mm:ss") << "  Duration: 01:02:03.50, start: 0.0, bitrate: 1411 kb/s" << true
                              << 3723.5;
    QTest::newRow("zero") << "  Duration: 00:00:00.00, start: 0.0" << false << -1.0;
    QTest::newRow("N/A") << "  Duration: N/A, bitrate: N/A" << false << -1.0;
    QTest::newRow("first of two") << "Duration: 00:00:02.00, x\nDuration: 00:00:09.00, y" << true
                                  << 2.0;
    QTest::newRow("100 hours") << "Duration: 100:10:10.00, x" << true << 360000.0;
    QTest::newRow("none") << "/tmp/x: Invalid data found when processing input" << false << -1.0;
    QTest::newRow("empty") << "" << false << -1.0;
    QTest::newRow("cut short") << "Duration: 00:0" << false << -1.0;
    // The full listing the converter prints when given only an input: the error about the missing
    // output file does not stop the duration from being read.
    QTest::newRow("listing")
        << "Input #0, wav, from '/tmp/s.wav':\n  Duration: 00:00:03.00, bitrate: 1411 kb/s\n"
           "  Stream #0:0: Audio: pcm_s16le ([1][0][0][0] / 0x0001), 44100 Hz, 2 channels, s16, "
           "1411 kb/s\n"
           "At least one output file must be specified\n"
        << true << 3.0;
}

void TestConverter::duration() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, seconds);
    double value = -1.0;
    QCOMPARE(ParseDurationText(text, &value), ok);
    QCOMPARE(value, seconds);
}

// ParseBitrateText takes the rate of the first audio stream line from its fifth comma-separated
// part. When that part is missing, it falls back to the summary "bitrate:" on the Duration line,
// and it returns 0 when neither gives a number.
void TestConverter::bitrate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kbps");
    QTest::newRow("audio line") << "  Duration: 00:00:03.03, start: 0.025057, bitrate: 129 kb/s\n"
                                   "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
                                << 128;
    QTest::newRow("video first")
        << "  Duration: 00:00:02.04, start: 0.000000, bitrate: 110 kb/s\n"
           "  Stream #0:0[0x1](und): Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, "
           "64x48 [SAR 1:1 DAR 4:3], 4 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n"
           "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, "
           "96 kb/s (default)\n"
        << 96;
    QTest::newRow("first of two audio streams")
        << "  Stream #0:0: Audio: aac, 48000 Hz, stereo, fltp, 160 kb/s\n"
           "  Stream #0:1: Audio: ac3, 48000 Hz, 5.1, fltp, 384 kb/s\n"
        << 160;
    QTest::newRow("few commas, summary")
        << "  Duration: 00:03:00.00, start: 0.000000, bitrate: 320 kb/s\n"
           "  Stream #0:0: Audio: opus, 48000 Hz, stereo, fltp\n"
        << 320;
    // Later lines' commas are not part of the audio line.
    QTest::newRow("later lines ignored")
        << "  Duration: 00:00:03.00, start: 0.000000, bitrate: 77 kb/s\n"
           "  Stream #0:0: Audio: vorbis, 44100 Hz, stereo\n"
           "  Stream #0:1: Video: theora, yuv420p, 64x48, 25 fps, 25 tbr, 25 tbn\n"
        << 77;
    // The number must be followed by a blank and "kb/s", so "128kb/s" is not read, and with no
    // summary line to fall back on the result is 0.
    QTest::newRow("unit attached") << "Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128kb/s\n"
                                   << 0;
    QTest::newRow("no audio, summary") << "  Duration: 00:00:01.00, start: 0.0, bitrate: 55 kb/s\n"
                                       << 55;
    QTest::newRow("summary N/A") << "  Duration: N/A, bitrate: N/A\n" << 0;
    QTest::newRow("nothing") << "" << 0;
    QTest::newRow("fifth part without blank") << "Audio: a,b,c,d,e" << 0;
}

void TestConverter::bitrate() {
    QFETCH(QString, text);
    QFETCH(int, kbps);
    QCOMPARE(ParseBitrateText(text), kbps);
}

// An import command is the converter, "-y", "-i", the source, the options split on blanks, "-ac 2"
// and the destination. An export command is the same without "-ac 2".
void TestConverter::commands_data() {
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QStringList>("expected");
    const QString cwd = QDir::currentPath();
    QTest::newRow("import default options")
        << true << "/m/a b.mp3"
        << "-ab 192k"
        << "/t/0.wav"
        << QStringList{"ff", "-y", "-i", "/m/a b.mp3", "-ab", "192k", "-ac", "2", "/t/0.wav"};
    QTest::newRow("import no options")
        << true << "/m/a.mp3"
        << ""
        << "/t/0.wav" << QStringList{"ff", "-y", "-i", "/m/a.mp3", "-ac", "2", "/t/0.wav"};
    QTest::newRow("import blanks in options")
        << true << "/m/a.mp3"
        << "  -ab   96k "
        << "/t/0.wav"
        << QStringList{"ff", "-y", "-i", "/m/a.mp3", "-ab", "96k", "-ac", "2", "/t/0.wav"};
    QTest::newRow("export") << false << "/e/song.mp3.wav"
                            << "-ab 320k"
                            << "/e/song.mp3"
                            << QStringList{"ff",  "-y",   "-i",         "/e/song.mp3.wav",
                                           "-ab", "320k", "/e/song.mp3"};
    // A relative path starting with "-" or holding a colon is prefixed with the current folder, so
    // "-y.wav" is not read as an option and "concat:x.aif" is not read as a protocol.
    QTest::newRow("leading dash and protocol made absolute")
        << false << "-y.wav"
        << "-ab 1411k"
        << "concat:x.aif"
        << QStringList{"ff", "-y", "-i", cwd + "/-y.wav", "-ab", "1411k", cwd + "/concat:x.aif"};
}

void TestConverter::commands() {
    QFETCH(bool, import);
    QFETCH(QString, source);
    QFETCH(QString, options);
    QFETCH(QString, dest);
    QFETCH(QStringList, expected);
    const QStringList got = import ? DefaultImportCommand("ff", source, options, dest)
                                   : ExportConversionCommand("ff", source, options, dest);
    QCOMPARE(got, expected);
}

// The record line quotes the converter and both paths but leaves the options bare. The doubled
// slash in "/t//0.wav" is collapsed to "/t/0.wav", and "$" stays as written inside the quotes.
void TestConverter::recordLine() {
    const QStringList cmd =
        DefaultImportCommand("/b/ffmpeg", "/m/a $b.mp3", "-ab 192k", "/t//0.wav");
    QCOMPARE(CommandRecordLine(cmd, "/m/a $b.mp3", "/t//0.wav"),
             QStringLiteral("\"/b/ffmpeg\" -y -i \"/m/a $b.mp3\" -ab 192k -ac 2 \"/t/0.wav\""));
}

// fixExtension appends the extension named by the filter's "(*.ext)" unless the name already ends
// in it, compared with case, so "song.MP3" under "MP3 (*.mp3)" gets ".mp3" added. A filter with no
// pattern, such as "AB", gives its text in lower case.
void TestConverter::filterAndExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fixed");
    QTest::newRow("wav filter on mp3 name") << "/e/song.mp3"
                                            << "WAV (*.wav)"
                                            << "/e/song.mp3.wav";
    QTest::newRow("case matters") << "/e/song.MP3"
                                  << "MP3 (*.mp3)"
                                  << "/e/song.MP3.mp3";
    QTest::newRow("no extension") << "/e/song"
                                  << "AIF (*.aif)"
                                  << "/e/song.aif";
    QTest::newRow("already there") << "/e/song.m4a"
                                   << "M4A (*.m4a)"
                                   << "/e/song.m4a";
    QTest::newRow("label name") << "/e/L2"
                                << "MP3 (*.mp3)"
                                << "/e/L2.mp3";
    QTest::newRow("short filter") << "/e/x"
                                  << "AB"
                                  << "/e/x.ab";
}

void TestConverter::filterAndExtension() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, fixed);
    QCOMPARE(fixExtension(name, filter), fixed);
    // The full filter list, in this order and ending with ";;", is checked again in each row.
    QCOMPARE(exportFilterString(),
             QStringLiteral("WAV (*.wav);;MP3 (*.mp3);;AAC (*.aac);;MP4 (*.mp4);;M4A (*.m4a);;"
                            "AIF (*.aif);;WMA (*.wma);;"));
}

// ExportRuleForDestination decides by extension, with case. Only ".wav" is written directly;
// ".aif" gets list type 0 and a fixed 1411 kb/s; ".aac" and ".m4a" get list type 2; and every
// other extension, ".WAV" included, gets list type 3.
void TestConverter::exportRules_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("fixedKbps");
    QTest::newRow("wav") << "/e/a.wav" << true << 0 << 0;
    QTest::newRow("aif") << "/e/a.aif" << false << 0 << 1411;
    QTest::newRow("aac") << "/e/a.aac" << false << 2 << 0;
    QTest::newRow("m4a") << "/e/a.m4a" << false << 2 << 0;
    QTest::newRow("mp3") << "/e/a.mp3" << false << 3 << 0;
    QTest::newRow("mp4") << "/e/a.mp4" << false << 3 << 0;
    QTest::newRow("wma") << "/e/a.wma" << false << 3 << 0;
    QTest::newRow("upper case is another type") << "/e/a.WAV" << false << 3 << 0;
}

void TestConverter::exportRules() {
    QFETCH(QString, dest);
    QFETCH(bool, direct);
    QFETCH(int, listType);
    QFETCH(int, fixedKbps);
    const ExportFormatRule rule = ExportRuleForDestination(dest);
    QCOMPARE(rule.bDirectWav, direct);
    QCOMPARE(rule.nListType, listType);
    QCOMPARE(rule.nFixedKbps, fixedKbps);
    // ExportConverterOptions turns a rate in kb/s into the "-ab" option, 1411 giving "-ab 1411k".
    QCOMPARE(ExportConverterOptions(1411), QStringLiteral("-ab 1411k"));
}

// Checks both ends of the rate tables: all seven rates and the first and last encoder arguments of
// g_fcmdsTmp, and g_nMP3Bitrates running from 320 at index 0 to 32 at index 13.
void TestConverter::bitrateTables() {
    const int aac[] = {218, 194, 158, 129, 103, 79, 62};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(g_fcmdsTmp[i].nKbps, aac[i]);
    QCOMPARE(QByteArray(g_fcmdsTmp[0].pcEncoderArgs), QByteArray("-q 130 -c 22000 --mpeg-vers 4"));
    QCOMPARE(QByteArray(g_fcmdsTmp[6].pcEncoderArgs), QByteArray("-q 70 -c 10000 --mpeg-vers 4"));
    QCOMPARE(g_nMP3Bitrates[0], 320);
    QCOMPARE(g_nMP3Bitrates[13], 32);
}

// CreateExportTemporaryWav makes a new, empty, hidden file beside the destination, named
// ".song.mp3.part-" plus six letters or digits plus ".wav", and never the plain "song.mp3.wav".
// Two calls give two different files, and a missing folder gives an empty string.
void TestConverter::temporaryWavNeverTakesAnExistingFile() {
    const QString dest = m_dir.filePath("song.mp3");
    // The user's own "song.mp3.wav" is neither taken nor touched.
    QFile keep(dest + ".wav");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("the user's file");
    keep.close();
    const QString first = CreateExportTemporaryWav(dest);
    const QString second = CreateExportTemporaryWav(dest);
    const QRegularExpression hidden("^\\.song\\.mp3\\.part-[A-Za-z0-9]{6}\\.wav$");
    for (const QString& made : {first, second}) {
        QCOMPARE(QFileInfo(made).absolutePath(), QFileInfo(dest).absolutePath());
        QVERIFY2(hidden.match(QFileInfo(made).fileName()).hasMatch(), qPrintable(made));
        QCOMPARE(QFileInfo(made).size(), qint64(0));
    }
    QVERIFY(first != second);
    QVERIFY(keep.open(QIODevice::ReadOnly));
    QCOMPARE(keep.readAll(), QByteArray("the user's file"));
    keep.close();
    QCOMPARE(CreateExportTemporaryWav(m_dir.filePath("no such folder/x.mp3")), QString());
    QFile::remove(first);
    QFile::remove(second);
    QFile::remove(keep.fileName());
}

// ConverterSystemError returns the system's error text that ends the last line segment (ended by
// "\n" or "\r") after a colon. The converter's own errors, text without a colon before it, text
// with more after it on the line, and anything after a NUL byte give an empty string.
void TestConverter::systemError_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("error");
    // The converter's own words on a full disk, its progress line and the error sharing a
    // line end "\r".
    QTest::newRow("full disk")
        << QByteArray("Output #0, aiff, to '/r/.1 Long 1.part-abc123.aif':\n"
                      "size=       4kB time=00:00:00.02 bitrate=1429.8kbits/s speed=N/A    "
                      "av_interleaved_write_frame(): No space left on device\n"
                      "Error writing trailer of /r/.1 Long 1.part-abc123.aif: No space left on "
                      "device\r"
                      "size=     256kB time=00:00:02.97 bitrate= 705.6kbits/s speed= 126x    \n"
                      "video:0kB audio:512kB subtitle:0kB other streams:0kB global headers:0kB "
                      "muxing overhead: unknown\n"
                      "Error closing file /r/.1 Long 1.part-abc123.aif: No space left on device\n"
                      "Conversion failed!\n")
        << "No space left on device";
    // "Permission denied" comes first and "Read-only file system" later in the same output, so the
    // later one is returned.
    QTest::newRow("the last one named counts")
        << QByteArray("/m/a.mp3: Permission denied\r/r/x.aif: Read-only file system\r\n")
        << "Read-only file system";
    QTest::newRow("the converter's own error is none of the system's")
        << QByteArray("/m/a.mp3: Invalid data found when processing input\n") << "";
    QTest::newRow("not after a colon") << QByteArray("Permission denied\n") << "";
    QTest::newRow("inside a line") << QByteArray("x: No space left on device, retrying\n") << "";
    // The length 31 keeps the NUL and the text after it in the array, since construction from a
    // plain C string would stop at the NUL.
    QTest::newRow("after a NUL") << QByteArray("ok\n\0x: No space left on device\n", 31) << "";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestConverter::systemError() {
    QFETCH(QByteArray, output);
    QFETCH(QString, error);
    QCOMPARE(ConverterSystemError(output), error);
}

// ConverterRunSucceeded needs a normal exit, exit code 0, a destination with at least one byte,
// and no write failure reported in the output. The exit-0 rows below show that a zero exit code
// alone is not enough.
void TestConverter::successRule_data() {
    QTest::addColumn<bool>("normalExit");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("content"); // "-" for no file
    QTest::addColumn<QByteArray>("output");  // the converter's error output
    QTest::addColumn<bool>("succeeded");
    const QByteArray listing(
        "Output #0, wav, to '/r/.a.part-x1.wav':\n"
        "size=      86kB time=00:00:00.50 bitrate=1411.9kbits/s speed= 250x\n");
    QTest::newRow("done") << true << 0 << QByteArray("data") << listing << true;
    QTest::newRow("exit 1 with half a file")
        << true << 1 << QByteArray("RIFF") << QByteArray() << false;
    QTest::newRow("crash") << false << 0 << QByteArray("data") << QByteArray() << false;
    QTest::newRow("empty file") << true << 0 << QByteArray() << QByteArray() << false;
    QTest::newRow("no file") << true << 0 << QByteArray("-") << QByteArray() << false;
    // FFmpeg 5.1 exits with 0 when only the trailer of a short file could not be written.
    QTest::newRow("exit 0 after a failed trailer")
        << true << 0 << QByteArray("RIFF")
        << QByteArray("size=       4kB time=00:00:00.02 bitrate=1438.1kbits/s speed=N/A    "
                      "Error writing trailer of /r/.a.part-x1.wav: No space left on device\r"
                      "Error closing file /r/.a.part-x1.wav: No space left on device\n")
        << false;
    QTest::newRow("exit 0 after a failed close")
        << true << 0 << QByteArray("RIFF")
        << QByteArray("Error closing file /r/.a.part-x1.wav: Input/output error\n") << false;
    QTest::newRow("exit 0 after a failed packet")
        << true << 0 << QByteArray("RIFF")
        << QByteArray("av_interleaved_write_frame(): Invalid argument\n") << false;
    QTest::newRow("exit 0 after a failed muxing")
        << true << 0 << QByteArray("RIFF") << QByteArray("Error muxing a packet\n") << false;
    QTest::newRow("exit 0, disk quota")
        << true << 0 << QByteArray("RIFF") << QByteArray("/r/.a.part-x1.wav: Disk quota exceeded\n")
        << false;
    QTest::newRow("exit 0, file size limit")
        << true << 0 << QByteArray("RIFF") << QByteArray("/r/.a.part-x1.wav: File too large\n")
        << false;
    // Only a write's failure counts: a warning about the input does not.
    QTest::newRow("input warning")
        << true << 0 << QByteArray("data")
        << QByteArray("[mp3 @ 0x1] Header missing\n/m/a.mp3: Invalid argument\n") << true;
    // The disk message counts only at the end of a segment, so "No space left on device, the song"
    // in a title is not a failure.
    QTest::newRow("disk text inside a line")
        << true << 0 << QByteArray("data")
        << QByteArray("title: No space left on device, the song\n") << true;
    // The 56 bytes keep the NUL and the write error after it in the array, and that error is not
    // read because it lies past the NUL.
    QTest::newRow("write error after a NUL")
        << true << 0 << QByteArray("data")
        << QByteArray("ok\n\0Error writing trailer of x: No space left on device\n", 56) << true;
}

void TestConverter::successRule() {
    QFETCH(bool, normalExit);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, output);
    QFETCH(bool, succeeded);
    const QString dest = m_dir.filePath("result.mp3");
    QFile::remove(dest);
    if (content != "-") {
        QFile f(dest);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QCOMPARE(ConverterRunSucceeded(normalExit, exitCode, dest, output), succeeded);
    // ConverterReportedWriteError must be true exactly for the failing rows that carry output.
    // Every such row here has a write error in its output, while the failing rows without output
    // fail on exit status, code or file.
    QCOMPARE(ConverterReportedWriteError(output), !output.isEmpty() && !succeeded);
}

// CreateConverterOutputFile names its file "." + the base name + ".part-" + six letters or digits
// + the last extension. So "song.mp3.wav" gives ".song.mp3.part-XXXXXX.wav", and ".x.m4a" gives
// "..x.part-XXXXXX.m4a".
void TestConverter::outputFileBesideTheDestination_data() {
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("aif") << "1 Long 1.aif"
                         << "^\\.1 Long 1\\.part-[A-Za-z0-9]{6}\\.aif$";
    QTest::newRow("two dots") << "song.mp3.wav"
                              << "^\\.song\\.mp3\\.part-[A-Za-z0-9]{6}\\.wav$";
    QTest::newRow("no extension") << "song"
                                  << "^\\.song\\.part-[A-Za-z0-9]{6}$";
    QTest::newRow("already hidden") << ".x.m4a"
                                    << "^\\.\\.x\\.part-[A-Za-z0-9]{6}\\.m4a$";
}

void TestConverter::outputFileBesideTheDestination() {
    QFETCH(QString, dest);
    QFETCH(QString, pattern);
    const QString folder = m_dir.filePath("beside");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/" + dest;
    QString why;
    const QString first = CreateConverterOutputFile(target, &why);
    const QString second = CreateConverterOutputFile(target, &why);
    for (const QString& made : {first, second}) {
        QVERIFY2(!made.isEmpty(), qPrintable(why));
        QCOMPARE(QFileInfo(made).absolutePath(), folder);
        QVERIFY2(QRegularExpression(pattern).match(QFileInfo(made).fileName()).hasMatch(),
                 qPrintable(made));
        QCOMPARE(QFileInfo(made).size(), qint64(0));
        // Permissions of any new file: the converter's result keeps them.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
        // The umask can be read only by setting it, so it is set to 0 and put straight back. The
        // file must carry the mode of any new file, 0666 less the mask, for example 0644 under a
        // mask of 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    }
    QVERIFY(first != second);
    // Making the output files must not create the destination itself.
    QVERIFY(!QFile::exists(target));
    QDir(folder).removeRecursively();
}

// With no folder to create it in, the function returns an empty string and fills in a reason.
void TestConverter::outputFileWhereNoneCanBeMade() {
    QString why;
    QCOMPARE(CreateConverterOutputFile(m_dir.filePath("no such folder/a.aif"), &why), QString());
    QVERIFY(!why.isEmpty());
}

// PutConverterOutputInPlace moves the written file onto the destination, replacing the old file
// there, and afterwards the written name no longer exists.
void TestConverter::outputPutInPlace() {
    const QString written = m_dir.filePath(".new.part-abcdef.wav");
    const QString dest = m_dir.filePath("new.wav");
    QFile f(written);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("converted");
    f.close();
    QFile old(dest);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(PutConverterOutputInPlace(written, dest));
    QVERIFY(!QFile::exists(written));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("converted"));
    old.close();

    // A folder in the way: refused, with the system's reason, and nothing moved.
    QVERIFY(QDir(m_dir.path()).mkpath("taken.wav/inside"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("converted");
    f.close();
    QString why;
    QVERIFY(!PutConverterOutputInPlace(written, m_dir.filePath("taken.wav"), &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(QFileInfo(m_dir.filePath("taken.wav/inside")).isDir());
    // The 9 bytes are "converted", so a refused move leaves the written file whole.
    QCOMPARE(QFileInfo(written).size(), qint64(9));
    QFile::remove(written);
    QFile::remove(dest);
}

// IsSameFile compares the files themselves, not how their paths are spelled: "..", doubled
// slashes, a symbolic link, a hard link and a path relative to the current folder all match. A
// file that does not exist still matches another path to the same place, and an empty path matches
// nothing.
void TestConverter::sameFile() {
    const QString a = m_dir.filePath("same.wav");
    QVERIFY(writeToneWav(a, 0.01, 1));
    QVERIFY(QDir(m_dir.path()).mkpath("sub"));
    QVERIFY(IsSameFile(a, a));
    QVERIFY(IsSameFile(a, m_dir.path() + "/sub/../same.wav"));
    QVERIFY(IsSameFile(a, m_dir.path() + "//same.wav"));
    const QString link = m_dir.filePath("link.wav");
    QVERIFY(QFile::link(a, link));
    QVERIFY(IsSameFile(a, link));
    const QString hard = m_dir.filePath("hard.wav");
    QCOMPARE(::link(a.toUtf8().constData(), hard.toUtf8().constData()), 0);
    QVERIFY(IsSameFile(hard, a));
    QVERIFY(!IsSameFile(a, m_dir.filePath("other.wav")));
    QVERIFY(IsSameFile(m_dir.filePath("missing.wav"), m_dir.path() + "/sub/../missing.wav"));
    QVERIFY(!IsSameFile(a, QString()));
    const QString cwdRelative = QDir::current().relativeFilePath(a);
    QVERIFY(IsSameFile(cwdRelative, a));
}

// The fake converter records its arguments, prints a listing on its error output and exits 1. The
// probes still read the listing, so the exit code does not decide a probe's result.
void TestConverter::probesRunTheConverterWithTwoArguments() {
    const QString args = m_dir.filePath("probe-args");
    const QString fake = writeScript(
        m_dir.path(), "fake-probe",
        recordArgumentsLine(args) +
            "\ncat >&2 <<'END'\nInput #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x':\n"
            "  Duration: 00:01:05.25, start: 0.000000, bitrate: 200 kb/s\n"
            "  Stream #0:0(und): Video: h264 (High), yuv420p, 64x48, 10 kb/s, 25 fps\n"
            "  Stream #0:1(und): Audio: aac (LC), 44100 Hz, stereo, fltp, 96 kb/s (default)\n"
            "END\nexit 1");
    g_csFFMpegExe = fake;
    // A name full of shell characters and starting with "-a": the recorded arguments must be
    // exactly "-i" and this name, so nothing in it is split or expanded on the way.
    const QString odd = m_dir.filePath("-a $b `c` \"d\" 'e' %2 ;f.mp4");
    double seconds = -1.0;
    QVERIFY(GetVideoDuration(odd, &seconds));
    // 00:01:05.25 is 60 + 5.25 = 65.25 seconds.
    QCOMPARE(seconds, 65.25);
    QCOMPARE(readRecordedArguments(args), (QStringList{"-i", odd}));
    QVERIFY(g_csCommandOutput.contains("Stream #0:1(und): Audio: aac"));
    // The probe records its command line in VSCmdTmp.bat in the Temp folder, with the converter
    // and the name quoted.
    QFile record(GetDefaultFilePath("Temp") + "/VSCmdTmp.bat");
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(record.readAll()), "\"" + fake + "\" -i \"" + odd + "\"");

    // The record is removed so that the arguments checked next are those of the bit rate probe.
    QFile::remove(args);
    // The bit rate comes from the audio stream (96), not from the video's 10 or the summary's 200.
    QCOMPARE(getBitRate(odd), 96);
    QCOMPARE(readRecordedArguments(args), (QStringList{"-i", odd}));
}

// With a converter that cannot be started, the duration probe fails, leaves the value at -1 and
// clears the output left over from before, and the bit rate probe gives 0.
void TestConverter::probesWithoutConverter() {
    g_csCommandOutput = "left over";
    g_csFFMpegExe = m_dir.filePath("no-such-converter");
    double seconds = -1.0;
    QVERIFY(!GetVideoDuration("/tmp/x.mp3", &seconds));
    QCOMPARE(seconds, -1.0);
    QCOMPARE(g_csCommandOutput, QString());
    QCOMPARE(getBitRate("/tmp/x.mp3"), 0);
}

// Runs without a GUI application, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestConverter)
#include "tst_mediaconverter.moc"
