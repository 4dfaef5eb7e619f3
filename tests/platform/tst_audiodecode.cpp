// Decoding through the audio library: libsndfile formats, FFmpeg formats, lengths,
// positions, conversions and error codes.
#include "audiotestutil.h"
#include "platform/audiolib.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace testaudio;

// Each slot writes its input with WriteWav into m_dir, a temporary directory removed along with
// the object. It then decodes the input through the BASS_ functions and checks what they report.
class TestAudiolibDecode : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Joins a name onto the temporary directory; a name used again, as by each pcmFormats row,
    // overwrites the earlier file.
    QString path(const char* name) { return m_dir.filePath(QString::fromUtf8(name)); }

private slots:
    void pcmFormats_data();
    void pcmFormats();
    void positionAndConversion();
    void sixteenBitStreamAndEnd();
    void errors();
    void compressedFormats_data();
    void compressedFormats();
    void handlesAreNeverReused();
};

// Each row picks a rate, a channel count and a libsndfile subformat. origres is the bit depth the
// decoder must report. tolerance is one quantisation step: 1/32768 for 16-bit, 1/8388608 for
// 24-bit, 1/128 for unsigned 8-bit, and 0 for float, which stores samples exactly.
void TestAudiolibDecode::pcmFormats_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("subformat");
    QTest::addColumn<int>("origres");
    QTest::addColumn<double>("tolerance"); // quantisation of the file format
    QTest::newRow("mono 16-bit 44.1k") << 44100 << 1 << int(SF_FORMAT_PCM_16) << 16 << 1.0 / 32768;
    QTest::newRow("stereo 16-bit 48k") << 48000 << 2 << int(SF_FORMAT_PCM_16) << 16 << 1.0 / 32768;
    QTest::newRow("stereo 24-bit") << 44100 << 2 << int(SF_FORMAT_PCM_24) << 24 << 1.0 / 8388608;
    QTest::newRow("stereo float") << 44100 << 2 << int(SF_FORMAT_FLOAT) << 32 << 0.0;
    QTest::newRow("mono 8-bit 8k") << 8000 << 1 << int(SF_FORMAT_PCM_U8) << 8 << 1.0 / 128;
    QTest::newRow("six channels") << 44100 << 6 << int(SF_FORMAT_PCM_16) << 16 << 1.0 / 32768;
}

void TestAudiolibDecode::pcmFormats() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, subformat);
    QFETCH(int, origres);
    QFETCH(double, tolerance);
    // Each channel gets its own pitch, 300 Hz plus 100 Hz per channel index, for half a second at
    // amplitude 0.4, so a swapped or repeated channel shows up as a large sample error.
    std::vector<std::vector<float>> chans;
    for (int c = 0; c < channels; ++c)
        chans.push_back(Tone(300.0 + 100 * c, 0.5, rate, 0.4));
    const std::vector<float> data = Interleave(chans);
    const QString file = path("pcm.wav");
    QVERIFY(WriteWav(file.toStdString(), rate, channels, data, subformat));

    // The float flag makes the stream deliver 4-byte samples, which the byte length checks below
    // rely on.
    HSTREAM h = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0,
                                      BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    QVERIFY(h != 0);
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(h, &info));
    QCOMPARE(int(info.freq), rate);
    QCOMPARE(int(info.chans), channels);
    QCOMPARE(int(info.origres), origres);
    QCOMPARE(QString::fromUtf8(info.filename), file);
    // Byte lengths count 4 bytes per float sample: half a second of stereo at 48 kHz is 24000
    // frames, so 192000 bytes.
    const QWORD frames = data.size() / channels;
    QCOMPARE(BASS_ChannelGetLength(h, BASS_POS_BYTE), frames * channels * 4);
    // BASS_FILEPOS_END gives the size of the file on disk, header included, not the decoded
    // length.
    QCOMPARE(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), QWORD(QFileInfo(file).size()));

    // The request is 100 samples larger than the file holds, so the returned count shows the read
    // stops at the end of the data instead of filling the buffer.
    std::vector<float> got(data.size() + 100);
    DWORD n = BASS_ChannelGetData(h, got.data(), DWORD(got.size() * 4) | BASS_DATA_FLOAT);
    QCOMPARE(QWORD(n), frames * channels * 4);
    // worst is the largest absolute gap between a written and a decoded sample; the extra 1e-7
    // absorbs float rounding in the conversion.
    double worst = 0;
    for (size_t i = 0; i < data.size(); ++i)
        worst = std::max(worst, std::fabs(double(got[i]) - data[i]));
    QVERIFY2(worst <= tolerance + 1e-7, qPrintable(QString::number(worst)));
    QVERIFY(BASS_StreamFree(h));
}

// The file is written as float so the ramp values come back exactly, which the exact comparisons
// on buf below need.
void TestAudiolibDecode::positionAndConversion() {
    const int rate = 44100;
    std::vector<float> left(rate), right(rate);
    for (int i = 0; i < rate; ++i) {
        left[i] = (i % 1000) / 1000.0f; // a ramp that tells the frame
        right[i] = -left[i];
    }
    const QString file = path("ramp.wav");
    QVERIFY(WriteWav(file.toStdString(), rate, 2, Interleave({left, right}), SF_FORMAT_FLOAT));
    HSTREAM h = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    QVERIFY(h);
    // The test expects 8 bytes per stereo frame from this stream, 4 per sample: 44100 frames are
    // 352800 bytes and one second, and 0.5 s is 22050 frames.
    QCOMPARE(BASS_ChannelBytes2Seconds(h, 44100 * 8), 1.0);
    QCOMPARE(BASS_ChannelSeconds2Bytes(h, 0.5), QWORD(22050 * 8));
    // Frame-exact times convert back to their frame.
    for (QWORD f : {QWORD(1), QWORD(13229), QWORD(44099)})
        QCOMPARE(BASS_ChannelSeconds2Bytes(h, BASS_ChannelBytes2Seconds(h, f * 8)), f * 8);

    // A position inside a frame is rounded down to the frame.
    QVERIFY(BASS_ChannelSetPosition(h, 1234 * 8 + 5, BASS_POS_BYTE));
    QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD(1234 * 8));
    // Eight floats are four stereo frames, 1234 to 1237, so the position afterwards is frame 1238;
    // frame 1234 reads 234/1000 on the left and its negative on the right.
    float buf[8];
    QCOMPARE(BASS_ChannelGetData(h, buf, sizeof(buf) | BASS_DATA_FLOAT), DWORD(sizeof(buf)));
    QCOMPARE(buf[0], 234 / 1000.0f);
    QCOMPARE(buf[1], -234 / 1000.0f);
    QCOMPARE(buf[2], 235 / 1000.0f);
    QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD(1238 * 8));

    // The stream has 44100 frames, so one frame past the end is refused with BASS_ERROR_POSITION.
    QVERIFY(!BASS_ChannelSetPosition(h, QWORD(rate + 1) * 8, BASS_POS_BYTE));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_POSITION));
    QVERIFY(BASS_StreamFree(h));
}

// Five float samples in a mono file become 10 bytes once the stream decodes them as 16-bit.
void TestAudiolibDecode::sixteenBitStreamAndEnd() {
    const QString file = path("short.wav");
    std::vector<float> v = {0.5f, -0.5f, 0.25f, 1.0f, -1.0f};
    QVERIFY(WriteWav(file.toStdString(), 22050, 1, v, SF_FORMAT_FLOAT));
    // Flags 0: an ordinary 16-bit stream; its bytes count 2 per sample.
    HSTREAM h = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0);
    QVERIFY(h);
    QCOMPARE(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD(10));
    // 10 bytes are 5 frames at 22050 Hz, about 0.227 ms.
    QCOMPARE(BASS_ChannelBytes2Seconds(h, 10), 5.0 / 22050);
    QVERIFY(BASS_StreamFree(h));

    h = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, BASS_STREAM_DECODE);
    QVERIFY(h);
    int16_t s[8] = {};
    // The 16-byte buffer asks for more than the 10 bytes the file holds, and the call returns only
    // those 10.
    QCOMPARE(BASS_ChannelGetData(h, s, sizeof(s)), DWORD(10));
    // 16-bit conversion saturates at full scale instead of wrapping.
    QCOMPARE(s[0], int16_t(16384));
    QCOMPARE(s[1], int16_t(-16384));
    // 1.0 times 32768 is one past the int16_t maximum, so it is held at 32767; -1.0 gives -32768
    // exactly.
    QCOMPARE(s[3], int16_t(32767));
    QCOMPARE(s[4], int16_t(-32768));
    // Reading the last data leaves the decoding stream stopped; a further read returns -1 as a
    // DWORD and sets BASS_ERROR_ENDED.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QCOMPARE(BASS_ChannelGetData(h, s, sizeof(s)), DWORD(-1));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_ENDED));
    // Decoding streams cannot be played.
    QVERIFY(!BASS_ChannelPlay(h, FALSE));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_DECODE));
    QVERIFY(BASS_StreamFree(h));
}

// A file that does not exist fails at open with BASS_ERROR_FILEOPEN.
void TestAudiolibDecode::errors() {
    QCOMPARE(BASS_StreamCreateFile(FALSE, path("missing.wav").toUtf8().constData(), 0, 0, 0),
             HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_FILEOPEN));

    QFile text(path("notes.wav"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("these are not sound samples, just words in a file\n");
    text.close();
    QCOMPARE(BASS_StreamCreateFile(FALSE, text.fileName().toUtf8().constData(), 0, 0, 0x200100),
             HSTREAM(0));
    // A file that opens but holds no recognisable audio fails with code 41.
    QCOMPARE(BASS_ErrorGetCode(), 41);

    QFile empty(path("empty.wav"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QCOMPARE(BASS_StreamCreateFile(FALSE, empty.fileName().toUtf8().constData(), 0, 0, 0),
             HSTREAM(0));
    // An empty file gets the same code as the text file, not the open error.
    QCOMPARE(BASS_ErrorGetCode(), 41);
}

// Each row names the container, the ffmpeg encoder arguments, and whether the decoded stream must
// report BASS_CTYPE_STREAM_FFMPEG as its type.
void TestAudiolibDecode::compressedFormats_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("encoder");
    QTest::addColumn<bool>("ffmpegDecodes");
    QTest::newRow("mp3") << "mp3" << QStringList{"-c:a", "libmp3lame", "-b:a", "192k"} << false;
    QTest::newRow("flac") << "flac" << QStringList{"-c:a", "flac"} << false;
    QTest::newRow("m4a") << "m4a" << QStringList{"-c:a", "aac", "-b:a", "192k"} << true;
    QTest::newRow("wma") << "wma" << QStringList{"-c:a", "wmav2", "-b:a", "192k"} << true;
}

void TestAudiolibDecode::compressedFormats() {
    QFETCH(QString, extension);
    QFETCH(QStringList, encoder);
    QFETCH(bool, ffmpegDecodes);
    // The coded inputs are made at run time by the ffmpeg program, so the test is skipped rather
    // than failed when that program is absent or lacks the encoder.
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        QSKIP("the ffmpeg program is not installed");
    const int rate = 44100;
    const QString wav = path("src.wav");
    QVERIFY(WriteWav(wav.toStdString(), rate, 2,
                     Interleave({Tone(440, 2.0, rate, 0.5), Tone(660, 2.0, rate, 0.5)})));
    const QString out = path("coded.") + extension;
    QProcess p;
    p.start(ffmpeg,
            QStringList{"-y", "-loglevel", "error", "-i", wav} + encoder + QStringList{out});
    QVERIFY(p.waitForFinished(60000));
    if (p.exitCode() != 0)
        QSKIP(qPrintable("this ffmpeg cannot encode " + extension));

    // Each file is decoded twice, once with each of the two flag sets, and every check below runs
    // for both.
    for (DWORD flags : {DWORD(0x200100), DWORD(0x220100)}) {
        HSTREAM h = BASS_StreamCreateFile(FALSE, out.toUtf8().constData(), 0, 0, flags);
        QVERIFY2(h, qPrintable(QString::number(BASS_ErrorGetCode())));
        BASS_CHANNELINFO info;
        QVERIFY(BASS_ChannelGetInfo(h, &info));
        QCOMPARE(int(info.freq), rate);
        QCOMPARE(int(info.chans), 2);
        QCOMPARE(info.ctype == BASS_CTYPE_STREAM_FFMPEG, ffmpegDecodes);
        // Lossy coders add a little padding; the length stays within 0.1 s.
        const double seconds = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, 0));
        QVERIFY2(std::fabs(seconds - 2.0) < 0.1, qPrintable(QString::number(seconds)));

        // Reads until the call returns -1 at the end; n counts bytes, so n / 4 floats are kept
        // from each block.
        std::vector<float> all;
        std::vector<float> buf(8192);
        for (;;) {
            DWORD n = BASS_ChannelGetData(h, buf.data(), DWORD(buf.size() * 4) | BASS_DATA_FLOAT);
            if (n == DWORD(-1))
                break;
            all.insert(all.end(), buf.begin(), buf.begin() + n / 4);
        }
        Audio a{rate, 2, all};
        // The decoded length in frames must also be within 0.1 s of 2 s.
        QVERIFY(std::fabs(a.frames() / double(rate) - 2.0) < 0.1);
        const auto l = a.channel(0), r = a.channel(1);
        // Pitch is measured over frames 4410 to 80000, about 0.1 s to 1.81 s, away from both ends;
        // the tolerances are 2 Hz for 440 and 3 Hz for 660.
        QVERIFY(std::fabs(ZeroCrossFrequency(l, 4410, 80000, rate) - 440) < 2);
        QVERIFY(std::fabs(ZeroCrossFrequency(r, 4410, 80000, rate) - 660) < 3);

        // Seeking lands on the requested time: the tone's phase there matches.
        const QWORD at = BASS_ChannelSeconds2Bytes(h, 1.0);
        QVERIFY(BASS_ChannelSetPosition(h, at, BASS_POS_BYTE));
        QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), at);
        // 4096 floats are 2048 stereo frames; seg holds them and only its left channel is
        // compared.
        DWORD n = BASS_ChannelGetData(h, buf.data(), 4096 * 4 | BASS_DATA_FLOAT);
        QCOMPARE(n, DWORD(4096 * 4));
        Audio seg{rate, 2, std::vector<float>(buf.begin(), buf.begin() + 4096)};
        // Containers that stamp packets in milliseconds place a seek within a millisecond.
        const int slack = ffmpegDecodes ? 45 : 0;
        double best = 1e9;
        int bestOffset = 0;
        // For each trial offset, takes the largest difference between frames 100 to 1999 of the
        // segment and the full decode from frame 44100 on; the smallest of these must be under
        // 0.05.
        for (int off = -slack; off <= slack; ++off) {
            double diff = 0;
            for (long i = 100; i < 2000; ++i)
                diff = std::max(diff, std::fabs(double(seg.at(i, 0)) - a.at(44100 + i + off, 0)));
            if (diff < best) {
                best = diff;
                bestOffset = off;
            }
        }
        // On failure the message gives the best difference and the offset that gave it.
        QVERIFY2(best < 0.05, qPrintable(QString("%1 at %2").arg(best).arg(bestOffset)));
        QVERIFY(BASS_StreamFree(h));
    }
}

// Checks that a freed handle is not handed out again to the next stream on the same file.
void TestAudiolibDecode::handlesAreNeverReused() {
    const QString file = path("h.wav");
    QVERIFY(WriteWav(file.toStdString(), 8000, 1, Tone(100, 0.1, 8000)));
    HSTREAM a = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    QVERIFY(BASS_StreamFree(a));
    HSTREAM b = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    QVERIFY(b != a);
    // A stale handle fails harmlessly.
    float x[4];
    // A 16-byte read on the freed handle returns -1 with BASS_ERROR_HANDLE; freeing it again
    // fails, and its length comes back as all ones.
    QCOMPARE(BASS_ChannelGetData(a, x, 16 | BASS_DATA_FLOAT), DWORD(-1));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
    QVERIFY(!BASS_StreamFree(a));
    QCOMPARE(BASS_ChannelGetLength(a, 0), QWORD(-1));
    QVERIFY(BASS_StreamFree(b));
}

QTEST_GUILESS_MAIN(TestAudiolibDecode)
#include "tst_audiodecode.moc"
