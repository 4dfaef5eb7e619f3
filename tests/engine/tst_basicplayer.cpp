// The preview player through the no-sound device.
#include "engine/basicplayer.h"
#include "enginetestutil.h"

#include <QtTest>

using namespace testaudio;

class TestBasicPlayer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char* name) { return m_dir.filePath(QString::fromUtf8(name)); }

private slots:
    void unreadableFile();
    void playStopAndRestart();
    void destroyingStopsTheSound();
    void mixesWithOtherStreams();
};

void TestBasicPlayer::unreadableFile() {
    CaptureSession cap(file("none.wav"));
    QuavoroBasicPlayer p;
    QCOMPARE(p.Play(), -1);
    p.Stop();
    QVERIFY(!p.IsPlaying());
    QVERIFY(WriteWav(file("ok.wav").toStdString(), 44100, 1, Tone(300, 0.2, 44100)));
    QCOMPARE(p.Create(file("ok.wav")), 0);
    QCOMPARE(p.m_csPath, file("ok.wav"));
    QCOMPARE(p.Create(file("missing.mp3")), -1);
    // A 48-byte WAV whose header claims 2^31 frames a second in 8 channels: refused
    // before anything is sized from it.
    {
        QByteArray wav("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0\x08\0\xf0\xff\xff\x7f", 28);
        wav += QByteArray("\0\0\0\0\x10\0\x10\0data\x04\0\0\0\0\0\0\0", 20);
        QCOMPARE(wav.size(), 48);
        QFile f(file("absurd.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }
    QCOMPARE(p.Create(file("absurd.wav")), -1);
    // The old stream is gone, the old path stays.
    QCOMPARE(p.m_hStream, HSTREAM(0));
    QCOMPARE(p.m_csPath, file("ok.wav"));
    QCOMPARE(p.Play(), -1);
    QVERIFY(!p.IsPlaying());
}

void TestBasicPlayer::playStopAndRestart() {
    CaptureSession cap(file("cap1.wav"));
    // One second: 400 Hz then 800 Hz.
    std::vector<float> mono = Tone(400, 0.5, 44100, 0.4);
    Append(mono, Tone(800, 0.5, 44100, 0.4));
    QVERIFY(WriteWav(file("p.wav").toStdString(), 44100, 2, Interleave({mono, mono})));
    QuavoroBasicPlayer p;
    QCOMPARE(p.Create(file("p.wav")), 0);
    const long started = cap.frameNow();
    QCOMPARE(p.Play(), 0);
    QVERIFY(p.IsPlaying());
    QTest::qWait(300);
    // A second Play keeps going where it is.
    const QWORD before = BASS_ChannelGetPosition(p.m_hStream, BASS_POS_BYTE);
    QCOMPARE(p.Play(), 0);
    QVERIFY(BASS_ChannelGetPosition(p.m_hStream, BASS_POS_BYTE) >= before);
    QTest::qWait(100);
    // The first play lasts as long as the waits really took (more on a loaded machine).
    const double first = double(cap.frameNow() - started) / 44100;
    p.Stop();
    QVERIFY(!p.IsPlaying());
    QCOMPARE(BASS_ChannelGetPosition(p.m_hStream, BASS_POS_BYTE), QWORD(0));
    QTest::qWait(100);
    // After Stop, Play starts from the beginning and runs to the end.
    QCOMPARE(p.Play(), 0);
    QVERIFY(SpinUntil([&] { return !p.IsPlaying(); }, 3000));
    Audio a = cap.finish();
    const auto l = a.channel(0);
    const auto track = FrequencyTrack(l, 44100, 441);
    // Second play: 0.5 s of each tone. First play: at most the first `first` seconds of
    // the song; less when the output ran dry before the stream's first block arrived
    // (a starved machine). The tolerance is the 10 ms analysis windows and a block.
    const double low = WindowsNear(track, 400, 0.01) * 0.01,
                 high = WindowsNear(track, 800, 0.01) * 0.01;
    const double firstLow = std::min(first, 0.5), firstHigh = std::max(0.0, first - 0.5);
    const QString played = QString(" after a first play of %1 s").arg(first);
    QVERIFY2(low > 0.5 - 0.03 && low < 0.5 + firstLow + 0.03,
             qPrintable(QString::number(low) + played));
    QVERIFY2(high > 0.5 - 0.03 && high < 0.5 + firstHigh + 0.03,
             qPrintable(QString::number(high) + played));
}

void TestBasicPlayer::destroyingStopsTheSound() {
    CaptureSession cap(file("cap2.wav"));
    QVERIFY(WriteWav(file("long.wav").toStdString(), 44100, 1, Tone(300, 3.0, 44100, 0.4)));
    long gone = 0;
    {
        QuavoroBasicPlayer p;
        QCOMPARE(p.Create(file("long.wav")), 0);
        QCOMPARE(p.Play(), 0);
        QTest::qWait(300);
        gone = cap.frameNow();
    }
    QTest::qWait(200);
    Audio a = cap.finish();
    const auto l = a.channel(0);
    QVERIFY(FirstAbove(l, 0.01f) >= 0);
    QVERIFY(FirstAbove(l, 1e-6f, gone + 44100 / 50) < 0);
}

void TestBasicPlayer::mixesWithOtherStreams() {
    CaptureSession cap(file("cap3.wav"));
    QVERIFY(WriteWav(file("a.wav").toStdString(), 44100, 1, Tone(500, 1.0, 44100, 0.25)));
    QuavoroBasicPlayer p;
    QCOMPARE(p.Create(file("a.wav")), 0);
    HSTREAM push = BASS_StreamCreate(44100, 1, 0, STREAMPROC_PUSH, nullptr);
    std::vector<int16_t> pcm(44100, 8192); // 0.25 of full scale, one second
    BASS_StreamPutData(push, pcm.data(), DWORD(pcm.size() * 2) | BASS_STREAMPROC_END);
    // Started together in one go of the mixer: both are heard at once.
    QCOMPARE(p.Play(), 0);
    BASS_ChannelPlay(push, FALSE);
    QVERIFY(SpinUntil([&] { return !p.IsPlaying(); }, 3000));
    Audio a = cap.finish();
    const auto l = a.channel(0);
    const long first = FirstAbove(l, 0.01f);
    // The mix carries the tone around the constant's level.
    const long mid = first + 22050;
    double mean = 0;
    for (long i = mid; i < mid + 4410; ++i)
        mean += l[i];
    mean /= 4410;
    QVERIFY2(std::fabs(mean - 0.25) < 0.01, qPrintable(QString::number(mean)));
    QVERIFY(std::fabs(Rms(l, mid, mid + 4410) - std::sqrt(0.25 * 0.25 + 0.25 * 0.25 / 2)) < 0.01);
}

QTEST_GUILESS_MAIN(TestBasicPlayer)
#include "tst_basicplayer.moc"
