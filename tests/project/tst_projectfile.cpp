// The project file format: the reader over hand-written text (each tolerated oddity
// and each clamp), the writer's exact bytes, and both round trips.
#include "project/cnumber.h"
#include "project/projectfile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {
// One line per record, fields as the reader produced them.
QString dump(const QVector<CProjectRecord>& records) {
    QStringList out;
    for (const CProjectRecord& r : records) {
        switch (r.m_eKind) {
        case CProjectRecord::MasterPitch:
            out << QString("pitch %1").arg(r.m_nValue);
            break;
        case CProjectRecord::MasterTempo:
            out << QString("tempo %1").arg(r.m_nValue);
            break;
        case CProjectRecord::MasterVR:
            out << QString("vr %1").arg(r.m_nValue);
            break;
        case CProjectRecord::MasterEQ:
            out << QString("eq [%1]").arg(r.m_csText);
            break;
        case CProjectRecord::PerformanceTranscribe:
            out << QString("mode %1").arg(r.m_nValue);
            break;
        case CProjectRecord::AudioFilePath:
            out << QString("path [%1]").arg(r.m_csText);
            break;
        case CProjectRecord::Marker:
            out << QString("marker [%1] %2").arg(r.m_marker.m_csLabel).arg(r.m_marker.m_dPosition);
            break;
        case CProjectRecord::Loop: {
            const CProjectLoop& l = r.m_loop;
            out << QString("loop [%1] %2 %3 %4 %5 %6 [%7] %8 %9")
                       .arg(l.m_csLabel)
                       .arg(l.m_dStart)
                       .arg(l.m_dEnd)
                       .arg(l.m_nPitch)
                       .arg(l.m_nTempo)
                       .arg(l.m_nVR)
                       .arg(l.m_csEQ)
                       .arg(l.m_nRepeatCount)
                       .arg(l.m_nDelay);
            break;
        }
        case CProjectRecord::PadElement:
            out << QString("pad [%1]").arg(QString(r.m_csText).replace('\n', "|"));
            break;
        }
    }
    return out.join('\n');
}

// A project as the writer writes it.
const QByteArray kFull = "master_pitch -150\n\n"
                         "master_tempo 8500\n\n"
                         "master_vr 12\n\n"
                         "master_eq \"Rock\"\n\n"
                         "performance_transcribe 1\n\n"
                         "audio_file_path \"/home/u/Quavoro 3/project/song-Copy000001.wav\"\n\n"
                         "marker \"Intro\" 0.000000\n"
                         "marker \"Br\xc3\xbc"
                         "cke\" 12.500000\n"
                         "marker \"\" 61.250000\n"
                         "\n"
                         "loop \"Verse one\" 1.000000 4.500000 200 7500 0 \"Reset\" -1 0\n"
                         "loop \"L2\" 10.000000 20.000000 -2400 40000 255 \"\" 999 60\n"
                         "scorella_symbol 10 20 \"treble\"\n"
                         "scorella_textblock_begin 1 2 300 40\n"
                         "first line\n"
                         "\n"
                         "marker \"not a marker\" 3.0\n"
                         "scorella_textblock_end\n"
                         "scorella_tabline 5 6\n";

const QString kFullDump = "pitch -150\n"
                          "tempo 8500\n"
                          "vr 12\n"
                          "eq [Rock]\n"
                          "mode 1\n"
                          "path [/home/u/Quavoro 3/project/song-Copy000001.wav]\n"
                          "marker [Intro] 0\n"
                          "marker [Br\u00fccke] 12.5\n"
                          "marker [] 61.25\n"
                          "loop [Verse one] 1 4.5 200 7500 0 [Reset] -1 0\n"
                          "loop [L2] 10 20 -2400 40000 255 [] 999 60\n"
                          "pad [scorella_symbol 10 20 \"treble\"]\n"
                          "pad [scorella_textblock_begin 1 2 300 40|first line||marker \"not a "
                          "marker\" 3.0|scorella_textblock_end]\n"
                          "pad [scorella_tabline 5 6]";

CProjectState sampleState() {
    CProjectState s;
    s.m_nMasterPitch = 300;
    s.m_nMasterTempo = 12000;
    s.m_nMasterVR = 40;
    s.m_csMasterEQ = "Jazz";
    s.m_bTranscribe = false;
    s.m_csAudioFilePath = "/p/my song-Copy000002.wav";
    s.m_vMarkers = {{"M1", 1.5}, {"Chorus", 100.123456}};
    s.m_vLoops = {{"L1", 2.0, 3.25, -100, 9000, 0, "Reset", 3, 2},
                  {"Solo", 30.5, 45.0, 0, 10000, 128, "Bass Boost", -1, 0}};
    s.m_slScData = {
        "scorella_a 1", "scorella_textblock_begin 0 0 10 10", "text", "", "scorella_textblock_end",
        "scorella_b 2"};
    return s;
}
} // namespace

class TstProjectFile : public QObject {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
    void readRefusesFileWithoutAudioPath();
    void readCannotOpen();
    void whyNotAProject_data();
    void whyNotAProject();
    void writerExactBytes();
    void writerWithoutMarkers();
    void writerMakesNamesStorable();
    void writerFiltersPadLines();
    void writeWhatWasReadIsIdentical_data();
    void writeWhatWasReadIsIdentical();
    void readWhatWasWritten();
    void longLabelsReadBack_data();
    void longLabelsReadBack();
    void numbersIgnoreTheProcessLocale();
    void writeReplacesOnlyWhenComplete();
    void replaceAudioFilePathKeepsTheRest();
    void snapLoopEnd();
};

void TstProjectFile::reader_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("writer output") << kFull << kFullDump;
    QByteArray crlf = kFull;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF") << crlf << kFullDump;
    QTest::newRow("no final LF") << QByteArray("master_vr 3\nscorella_x 1")
                                 << QString("vr 3\npad [scorella_x 1]");
    QTest::newRow("blank and space-only lines")
        << QByteArray("\n\n   \nmaster_pitch 5\n \r\n\nmaster_tempo 9000\n\n")
        << QString("pitch 5\ntempo 9000");
    QTest::newRow("unknown keywords")
        << QByteArray("Marker \"A\" 1.0\nmarkers \"B\" 2.0\nfoo 1\nmaster_pitchx 3\n"
                      "scorella_anything at all\n  scorella_indented 1\n")
        << QString("pad [scorella_anything at all]\npad [  scorella_indented 1]");
    QTest::newRow("short lines") << QByteArray(
                                        "master_pitch\nmaster_tempo\nmaster_vr\nmaster_eq\n"
                                        "performance_transcribe\naudio_file_path\nmarker \"A\"\n"
                                        "marker \"B\" 2.5 extra tokens\n")
                                 << QString("marker [B] 2.5");
    QTest::newRow("loops with 9 and 11 tokens lose nothing after them")
        << QByteArray("loop \"a\" 1.0 2.0 0 10000 0 \"R\" -1\n"
                      "loop \"b\" 1.0 2.0 0 10000 0 \"R\" -1 0 9\n"
                      "loop \"c\" 3.0 4.0 0 10000 0 \"R\" -1 0\n")
        << QString("loop [c] 3 4 0 10000 0 [R] -1 0");
    const QByteArray longLabel(5000, 'k');
    QTest::newRow("long record line read whole")
        << QByteArray("marker \"" + longLabel + "\" 7.0\n")
        << QString("marker [%1] 7").arg(QString(longLabel));
    // A fixed-size buffer would cut this line and read its tail as a record.
    QTest::newRow("long pad line stays one line")
        << QByteArray("scorella_text \"" + QByteArray(2040, 'x') + "\"\nmaster_pitch 2000\n")
        << QString("pad [scorella_text \"%1\"]\npitch 2000").arg(QString(2040, 'x'));
    QTest::newRow("long line in text block")
        << QByteArray("scorella_textblock_begin 1 1 1 1\n" + QByteArray(300, 'z') +
                      " master_vr 9\nscorella_textblock_end\n")
        << QString("pad [scorella_textblock_begin 1 1 1 1|%1 master_vr "
                   "9|scorella_textblock_end]")
               .arg(QString(300, 'z'));
    QTest::newRow("missing text-block end")
        << QByteArray("scorella_textblock_begin 1 2 3 4\nline one\nmaster_pitch 7\n\nlast\n")
        << QString("pad [scorella_textblock_begin 1 2 3 4|line one|master_pitch 7||last]");
    QTest::newRow("block end by prefix from first character")
        << QByteArray("scorella_textblock_begin 1 2 3 4\n scorella_textblock_end\n"
                      "scorella_textblock_endX\nscorella_after 1\n")
        << QString("pad [scorella_textblock_begin 1 2 3 4| "
                   "scorella_textblock_end|scorella_textblock_endX]\npad [scorella_after 1]");
    QTest::newRow("master pitch and tempo out of range skipped, level clamped")
        << QByteArray("master_pitch 3000\nmaster_pitch -3000\nmaster_tempo 500\n"
                      "master_tempo 50000\nmaster_vr 300\nmaster_vr -4\n"
                      "master_pitch 99999999999999\nmaster_pitch 2400\nmaster_tempo 1000\n")
        << QString("vr 255\nvr 0\npitch 2400\ntempo 1000");
    QTest::newRow("loop clamps") << QByteArray("loop \"a\" 1 2 5000 0 999 \"\" -5 -1\n"
                                               "loop \"b\" 3 4 -5000 90000 -1 \"\" 5000 100\n")
                                 << QString("loop [a] 1 2 2400 1000 255 [] -1 0\n"
                                            "loop [b] 3 4 -2400 40000 0 [] 999 60");
    QTest::newRow("non-finite numbers skipped")
        << QByteArray("marker \"A\" nan\nmarker \"B\" inf\nmarker \"C\" 1e400\n"
                      "loop \"x\" 1.0 1e999 0 10000 0 \"\" -1 0\n"
                      "loop \"y\" -nan 2.0 0 10000 0 \"\" -1 0\n"
                      "loop \"z\" 5.0 6.0 0 10000 0 \"\" -1 0\nmarker \"D\" 2.0\n")
        << QString("loop [z] 5 6 0 10000 0 [] -1 0\nmarker [D] 2");
    QTest::newRow("mode by first character")
        << QByteArray("performance_transcribe 01\nperformance_transcribe 2\n"
                      "performance_transcribe \"\"\nperformance_transcribe 0\n")
        << QString("mode 0\nmode 1\nmode 1\nmode 0");
    QTest::newRow("numbers as atoi and atof")
        << QByteArray("master_pitch 12abc\nmaster_tempo abc\nmarker \"A\" 2.5xyz\n"
                      "marker \"B\" x\nmaster_vr +7\n")
        << QString("pitch 12\nmarker [A] 2.5\nmarker [B] 0\nvr 7");
    QTest::newRow("comma is no decimal point")
        << QByteArray("marker \"A\" 12,5\n") << QString("marker [A] 12");
    QTest::newRow("empty names and quoted glue")
        << QByteArray("master_eq \"\"\naudio_file_path \"\"\nmarker \"a\"5.5\n")
        << QString("eq []\npath []\nmarker [a] 5.5");
    QTest::newRow("CR inside a line stays")
        << QByteArray("master_eq \"a\rb\"\r\n") << QString("eq [a\rb]");
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TstProjectFile::reader() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(dump(CProjectFile::Parse(text)), expected);
}

void TstProjectFile::readRefusesFileWithoutAudioPath() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/no-audio.qvp";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("master_pitch 100\n\nmarker \"A\" 1.000000\n");
    }
    QVector<CProjectRecord> records;
    records.resize(3);
    QCOMPARE(CProjectFile::Read(path, records), CProjectFile::ReadNoAudioFilePath);
    QVERIFY(records.isEmpty());

    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kFull);
    }
    QCOMPARE(CProjectFile::Read(path, records), CProjectFile::ReadOk);
    QCOMPARE(dump(records), kFullDump);
}

void TstProjectFile::readCannotOpen() {
    QVector<CProjectRecord> records;
    QString why;
    QCOMPARE(CProjectFile::Read("/nonexistent/x.qvp", records, &why), CProjectFile::ReadCannotOpen);
    QCOMPARE(why, QString("No such file or directory"));
    QTemporaryDir dir;
    QCOMPARE(CProjectFile::Read(dir.path(), records, &why), CProjectFile::ReadCannotOpen);
    QVERIFY(!why.isEmpty());
}

// A file that is no project says why: empty, or naming no song, with the first line
// that could not be read (shown short and without control characters).
void TstProjectFile::whyNotAProject_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QString noSong = "It is not a project file: it names no song (no audio_file_path line).";
    const QString line = "\n\nLine %1 could not be read:\n\n\t%2";
    QTest::newRow("empty") << QByteArray() << "The file is empty: it is not a project file.";
    QTest::newRow("blank lines") << QByteArray("\n \r\n\t\n")
                                 << "The file is empty: it is not a project file.";
    QTest::newRow("garbage") << QByteArray("\n\nhello world\nmore\n")
                             << noSong + line.arg(3).arg("hello world");
    QTest::newRow("a bad value first") << QByteArray("master_pitch 100\nmaster_tempo 5\nfoo\n")
                                       << noSong + line.arg(2).arg("master_tempo 5");
    QTest::newRow("song line without a path") << QByteArray("master_pitch 100\naudio_file_path\n")
                                              << noSong + line.arg(2).arg("audio_file_path");
    QTest::newRow("every line read")
        << QByteArray("master_pitch 100\nmarker \"A\" 1.0\n") << noSong;
    QTest::newRow("control characters and a long line")
        << (QByteArray("x\x01\x1b[2J") + QByteArray(200, 'y') + "\n")
        << noSong + line.arg(1).arg(QString("x\ufffd\ufffd[2J") + QString(74, 'y') + "...");
}
void TstProjectFile::whyNotAProject() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.path() + "/not.qvp";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVector<CProjectRecord> records;
    QString got;
    QCOMPARE(CProjectFile::Read(path, records, &got), CProjectFile::ReadNoAudioFilePath);
    QCOMPARE(got, why);
}

void TstProjectFile::writerExactBytes() {
    const QByteArray expected =
        "master_pitch 300\n\n"
        "master_tempo 12000\n\n"
        "master_vr 40\n\n"
        "master_eq \"Jazz\"\n\n"
        "performance_transcribe 0\n\n"
        "audio_file_path \"/p/my song-Copy000002.wav\"\n\n"
        "marker \"M1\" 1.500000\n"
        "marker \"Chorus\" 100.123456\n"
        "\n"
        "loop \"L1\" 2.000000 3.250000 -100 9000 0 \"Reset\" 3 2\n"
        "loop \"Solo\" 30.500000 45.000000 0 10000 128 \"Bass Boost\" -1 0\n"
        "scorella_a 1\n"
        "scorella_textblock_begin 0 0 10 10\n"
        "text\n"
        "\n"
        "scorella_textblock_end\n"
        "scorella_b 2\n";
    QCOMPARE(CProjectFile::Compose(sampleState()), expected);
}

void TstProjectFile::writerWithoutMarkers() {
    CProjectState s = sampleState();
    s.m_vMarkers.clear();
    s.m_slScData.clear();
    const QByteArray bytes = CProjectFile::Compose(s);
    QVERIFY(bytes.contains("audio_file_path \"/p/my song-Copy000002.wav\"\n\nloop \"L1\""));
    QVERIFY(bytes.endsWith("\"Bass Boost\" -1 0\n"));
    s.m_vLoops.clear();
    s.m_bTranscribe = true;
    QVERIFY(CProjectFile::Compose(s).endsWith(
        "performance_transcribe 1\n\naudio_file_path \"/p/my song-Copy000002.wav\"\n\n"));
}

void TstProjectFile::writerMakesNamesStorable() {
    CProjectState s;
    s.m_csMasterEQ = "My \"best\"\npreset";
    s.m_vMarkers = {{"say \"hi\"", 1.0}};
    s.m_vLoops = {{"two\r\nlines \"q\"", 1.0, 2.0, 0, 10000, 0, "x\"y", -1, 0}};
    const QByteArray bytes = CProjectFile::Compose(s);
    QVERIFY(bytes.contains("master_eq \"My 'best' preset\"\n"));
    QVERIFY(bytes.contains("marker \"say 'hi'\" 1.000000\n"));
    QVERIFY(bytes.contains("loop \"two  lines 'q'\" 1.000000 2.000000 0 10000 0 \"x'y\" -1 0\n"));
    QCOMPARE(dump(CProjectFile::Parse(bytes)),
             QString("pitch 0\ntempo 10000\nvr 0\neq [My 'best' preset]\nmode 0\npath []\n"
                     "marker [say 'hi'] 1\nloop [two  lines 'q'] 1 2 0 10000 0 [x'y] -1 0"));
}

void TstProjectFile::writerFiltersPadLines() {
    CProjectState s;
    s.m_slScData = {"scorella_a 1",
                    "",
                    "junk outside",
                    "  scorella_b 2\r",
                    "scorella_e 5\r\r",
                    "scorella_textblock_begin 1 2 3 4",
                    "text line",
                    "",
                    "master_pitch 5",
                    "scorella_textblock_end",
                    "after",
                    "scorella_c\nstray\nscorella_d 4",
                    ""};
    const QByteArray bytes = CProjectFile::Compose(s);
    const QByteArray pad = bytes.mid(bytes.indexOf("scorella_a"));
    QCOMPARE(pad, QByteArray("scorella_a 1\n"
                             "  scorella_b 2\n"
                             "scorella_e 5\n"
                             "scorella_textblock_begin 1 2 3 4\n"
                             "text line\n"
                             "\n"
                             "master_pitch 5\n"
                             "scorella_textblock_end\n"
                             "scorella_c\n"
                             "scorella_d 4\n"));
}

void TstProjectFile::writeWhatWasReadIsIdentical_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("full") << kFull;
    QTest::newRow("minimal") << QByteArray("master_pitch 0\n\nmaster_tempo 10000\n\nmaster_vr 0\n\n"
                                           "master_eq \"\"\n\nperformance_transcribe 0\n\n"
                                           "audio_file_path \"\"\n\n");
    QTest::newRow("unterminated block")
        << QByteArray("master_pitch 0\n\nmaster_tempo 10000\n\nmaster_vr 0\n\n"
                      "master_eq \"Reset\"\n\nperformance_transcribe 0\n\n"
                      "audio_file_path \"/a.wav\"\n\nscorella_textblock_begin 0 0 1 1\n"
                      "scorella_x 1\n\nend of file\n");
    CProjectState s = sampleState();
    QTest::newRow("sample") << CProjectFile::Compose(s);
}

void TstProjectFile::writeWhatWasReadIsIdentical() {
    QFETCH(QByteArray, text);
    const CProjectState state = CProjectFile::StateFromRecords(CProjectFile::Parse(text));
    QCOMPARE(CProjectFile::Compose(state), text);

    QTemporaryDir dir;
    const QString path = dir.path() + "/p.qvp";
    QVERIFY(CProjectFile::Write(path, state));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text);
}

void TstProjectFile::readWhatWasWritten() {
    const CProjectState s = sampleState();
    const CProjectState r =
        CProjectFile::StateFromRecords(CProjectFile::Parse(CProjectFile::Compose(s)));
    QCOMPARE(r.m_nMasterPitch, s.m_nMasterPitch);
    QCOMPARE(r.m_nMasterTempo, s.m_nMasterTempo);
    QCOMPARE(r.m_nMasterVR, s.m_nMasterVR);
    QCOMPARE(r.m_csMasterEQ, s.m_csMasterEQ);
    QCOMPARE(r.m_bTranscribe, s.m_bTranscribe);
    QCOMPARE(r.m_csAudioFilePath, s.m_csAudioFilePath);
    QCOMPARE(r.m_vMarkers.size(), s.m_vMarkers.size());
    for (int i = 0; i < s.m_vMarkers.size(); ++i) {
        QCOMPARE(r.m_vMarkers[i].m_csLabel, s.m_vMarkers[i].m_csLabel);
        QCOMPARE(r.m_vMarkers[i].m_dPosition, s.m_vMarkers[i].m_dPosition);
    }
    QCOMPARE(r.m_vLoops.size(), s.m_vLoops.size());
    for (int i = 0; i < s.m_vLoops.size(); ++i) {
        const CProjectLoop& a = r.m_vLoops[i];
        const CProjectLoop& b = s.m_vLoops[i];
        QCOMPARE(a.m_csLabel, b.m_csLabel);
        QCOMPARE(a.m_dStart, b.m_dStart);
        QCOMPARE(a.m_dEnd, b.m_dEnd);
        QCOMPARE(a.m_nPitch, b.m_nPitch);
        QCOMPARE(a.m_nTempo, b.m_nTempo);
        QCOMPARE(a.m_nVR, b.m_nVR);
        QCOMPARE(a.m_csEQ, b.m_csEQ);
        QCOMPARE(a.m_nRepeatCount, b.m_nRepeatCount);
        QCOMPARE(a.m_nDelay, b.m_nDelay);
    }
    // The pad link's separate block elements come back as one block element.
    QCOMPARE(r.m_slScData,
             QStringList({"scorella_a 1",
                          "scorella_textblock_begin 0 0 10 10\ntext\n\nscorella_textblock_end",
                          "scorella_b 2"}));
}

void TstProjectFile::longLabelsReadBack_data() {
    QTest::addColumn<QString>("label");
    // A label field takes 32,767 characters; in two- and three-byte characters that is
    // far more bytes than the tokenizer's 16-bit lengths hold.
    const int kField = 32767;
    QTest::newRow("two-byte") << QString(kField, QChar(0x00e9));
    QTest::newRow("three-byte") << QString(kField, QChar(0x20ac));
    QString mixed;
    while (mixed.size() < kField)
        mixed += mixed.size() % 3 == 2 ? QChar(0x20ac) : QChar(0x00e9);
    QTest::newRow("mixed, with blanks") << mixed.replace(1000, 1, QLatin1Char(' '));
    // Longer than any field takes (a label read from a file comes from anywhere).
    QTest::newRow("over the field") << QString(40000, QChar(0x20ac));
}

// A marker and a loop with the longest labels come back whole from the file, with the
// records around them, and are written back to the same bytes.
void TstProjectFile::longLabelsReadBack() {
    QFETCH(QString, label);
    CProjectState s = sampleState();
    s.m_vMarkers.insert(1, {label, 7.25});
    s.m_vLoops.insert(1, {label, 4.0, 5.5, 150, 9500, 10, "Bass Boost", 2, 1});
    QVERIFY(label.toUtf8().size() >= 65534);
    const QByteArray bytes = CProjectFile::Compose(s);

    QTemporaryDir dir;
    const QString path = dir.path() + "/long.qvp";
    QVERIFY(CProjectFile::Write(path, s));
    QVector<CProjectRecord> records;
    QCOMPARE(CProjectFile::Read(path, records), CProjectFile::ReadOk);
    const CProjectState r = CProjectFile::StateFromRecords(records);
    QCOMPARE(r.m_vMarkers.size(), 3);
    QVERIFY(r.m_vMarkers[1].m_csLabel == label); // QCOMPARE would print 32,767 characters
    QCOMPARE(r.m_vMarkers[1].m_dPosition, 7.25);
    QCOMPARE(r.m_vMarkers[2].m_csLabel, QString("Chorus"));
    QCOMPARE(r.m_vLoops.size(), 3);
    const CProjectLoop& l = r.m_vLoops[1];
    QVERIFY(l.m_csLabel == label);
    QCOMPARE(l.m_dStart, 4.0);
    QCOMPARE(l.m_dEnd, 5.5);
    QCOMPARE(l.m_nPitch, 150);
    QCOMPARE(l.m_nTempo, 9500);
    QCOMPARE(l.m_nVR, 10);
    QCOMPARE(l.m_csEQ, QString("Bass Boost"));
    QCOMPARE(l.m_nRepeatCount, 2);
    QCOMPARE(l.m_nDelay, 1);
    QCOMPARE(r.m_vLoops[2].m_csLabel, QString("Solo"));
    QVERIFY(CProjectFile::Compose(r) == bytes);
}

void TstProjectFile::numbersIgnoreTheProcessLocale() {
    // Build a German locale privately (no root needed) and make it the process locale.
    QTemporaryDir dir;
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() > 1)
        QSKIP("localedef cannot build de_DE here");
    qputenv("LOCPATH", dir.path().toUtf8());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QSKIP("de_DE.UTF-8 cannot be made the process locale");
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    QCOMPARE(QByteArray(probe), QByteArray("1,5")); // the locale is really in force

    CProjectState s;
    s.m_vMarkers = {{"A", 12.5}};
    s.m_vLoops = {{"L", 0.25, 1234.75, 0, 10000, 0, "", -1, 0}};
    const QByteArray bytes = CProjectFile::Compose(s);
    QVERIFY(bytes.contains("marker \"A\" 12.500000\n"));
    QVERIFY(bytes.contains("loop \"L\" 0.250000 1234.750000 "));
    const CProjectState r = CProjectFile::StateFromRecords(CProjectFile::Parse(bytes));
    QCOMPARE(r.m_vMarkers.value(0).m_dPosition, 12.5);
    QCOMPARE(r.m_vLoops.value(0).m_dEnd, 1234.75);
    QCOMPARE(CLocaleToDouble("3,75"), 3.0);

    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
}

void TstProjectFile::writeReplacesOnlyWhenComplete() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.qvp";
    QVERIFY(CProjectFile::Write(path, sampleState()));
    CProjectState s;
    s.m_nMasterPitch = 5;
    QVERIFY(CProjectFile::Write(path, s));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("master_pitch 5\n\n"));

    QString error;
    QVERIFY(!CProjectFile::Write(dir.path() + "/missing/p.qvp", s, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!CProjectFile::Write(QString(), s));
}

void TstProjectFile::replaceAudioFilePathKeepsTheRest() {
    const QByteArray in = "master_pitch 0\n\naudio_file_path \"/old.wav\"\r\n\n"
                          "scorella_textblock_begin 1 1 1 1\naudio_file_path \"/text.wav\"\n"
                          "scorella_textblock_end\nscorella_x\n";
    const QByteArray out = CProjectFile::ReplaceAudioFilePath(in, "/new \"x\".wav");
    QCOMPARE(out, QByteArray("master_pitch 0\n\naudio_file_path \"/new 'x'.wav\"\n\n"
                             "scorella_textblock_begin 1 1 1 1\naudio_file_path \"/text.wav\"\n"
                             "scorella_textblock_end\nscorella_x\n"));
}

void TstProjectFile::snapLoopEnd() {
    const double length = 187.123456789;
    // The "%f" form of the song's length reads back within 0.0001 s of it.
    const double written = CLocaleToDouble(CLocaleFixed6(length).constData());
    QVERIFY(written != length);
    QCOMPARE(CProjectFile::SnapLoopEnd(written, length), length);
    QCOMPARE(CProjectFile::SnapLoopEnd(length + 0.00009, length), length);
    QCOMPARE(CProjectFile::SnapLoopEnd(length - 0.00009, length), length);
    QCOMPARE(CProjectFile::SnapLoopEnd(length - 0.0002, length), length - 0.0002);
    QCOMPARE(CProjectFile::SnapLoopEnd(50.0, length), 50.0);
}

QTEST_GUILESS_MAIN(TstProjectFile)
#include "tst_projectfile.moc"
