// The playback engine without sound: opening, closing, queries and setters.
#include "engine/diracbass.h"
#include "engine/looppasses.h"
#include "platform/dirac.h"
#include "enginetestutil.h"

#include <QtTest>

using namespace testaudio;

class TestDiracBass : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    EventSink m_sink;

    QByteArray wav(const char* name, int rate, int channels, double seconds,
                   int subformat = SF_FORMAT_PCM_16) {
        std::vector<std::vector<float>> chans(channels, Tone(440, seconds, rate, 0.3));
        const QString p = m_dir.filePath(QString::fromUtf8(name));
        WriteWav(p.toStdString(), rate, channels, Interleave(chans), subformat);
        return p.toUtf8();
    }

private slots:
    void pushStreamFailureLeavesEngineClosed();
    void initTestCase();
    void cleanupTestCase();
    void closedEngineAnswersZero();
    void openCodes();
    void sampleCount_data();
    void sampleCount();
    void queriesOfAnOpenFile();
    void pitchAndTempo_data();
    void pitchAndTempo();
    void volumeAndMute();
    void readCallback();
    void readCallbackGivesTheHeardSideOnBoth_data();
    void readCallbackGivesTheHeardSideOnBoth();
    void readCallbackSplicesPasses();
    void readCallbackEndsAPassForItsPause();
    void readCallbackStopsForAChangeOfFactors();
};

// Without the output the push stream cannot be made.
void TestDiracBass::pushStreamFailureLeavesEngineClosed() {
    QVERIFY(BASS_Free());
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(wav("early.wav", 44100, 2, 0.2).constData(), 303, 200), -6);
    QVERIFY(!e.IsAudioFileOpen());
    QCOMPARE(e.m_pInfo->hsSource, HSTREAM(0));
    QVERIFY(e.m_pInfo->pDirac == nullptr);
    QCOMPARE(g_hsBassStream, HSTREAM(0));
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
}

void TestDiracBass::initTestCase() {
    qputenv("QUAVORO_AUDIO_CAPTURE", "");
    QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
}

void TestDiracBass::cleanupTestCase() {
    BASS_Free();
}

void TestDiracBass::closedEngineAnswersZero() {
    CDIRACBASS e(&m_sink);
    e.SetPlayState(3);
    QVERIFY(!e.IsAudioFileOpen());
    QVERIFY(!e.IsAudioFilePlaying());
    QVERIFY(!e.IsAudioFilePlayingOrStalled());
    QVERIFY(!e.IsAudioFilePaused());
    QVERIFY(!e.IsAudioFileStopped());
    QCOMPARE(e.GetPlayState(), 3);
    QCOMPARE(e.GetTrueSourceDurationBytes(), 0LL);
    QCOMPARE(e.GetTrueSourceDurationSeconds(), 0.0);
    QCOMPARE(e.GetTruePlaybackPositionBytes(), 0LL);
    QCOMPARE(e.GetTruePlaybackPositionSeconds(), 0.0);
    QCOMPARE(e.GetTruePlaybackPositionSeconds(88200LL), 0.0);
    QCOMPARE(e.GetBytesFromSeconds(1.0), 0LL);
    QCOMPARE(e.GetAudioSampleCount(), 0LL);
    QVERIFY(!e.Play(0));
    QVERIFY(!e.Play(1000));
    QVERIFY(!e.Pause());
    QVERIFY(!e.Stop());
    QVERIFY(!e.CloseAudioFile());
    e.SetVolume(0.5f);
    e.SetMute(true, false);
}

void TestDiracBass::openCodes() {
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(wav("six.wav", 44100, 6, 0.2).constData(), 303, 200), -4);
    QVERIFY(!e.IsAudioFileOpen());
    QCOMPARE(e.m_pInfo->hsSource, HSTREAM(0));
    QCOMPARE(e.OpenAudioFileInternal(m_dir.filePath("none.wav").toUtf8().constData(), 303, 200),
             -3);
    QCOMPARE(e.OpenAudioFileInternal(wav("bad.wav", 44100, 2, 0.2).constData(), 303, 999), -5);
    QVERIFY(!e.IsAudioFileOpen());
    QCOMPARE(e.m_pInfo->hsSource, HSTREAM(0));

    const QByteArray stereo = wav("stereo.wav", 44100, 2, 0.5);
    QCOMPARE(e.OpenAudioFileInternal(stereo.constData(), 303, 200), 0);
    QVERIFY(e.IsAudioFileOpen());
    QVERIFY(e.IsAudioFileStopped());
    QCOMPARE(g_hsBassStream, e.m_pInfo->hsPush);
    const HSTREAM push = e.m_pInfo->hsPush;
    // A second open changes nothing.
    QCOMPARE(e.OpenAudioFileInternal(wav("mono.wav", 8000, 1, 0.5).constData(), 303, 200), -2);
    QCOMPARE(e.m_pInfo->hsPush, push);
    QCOMPARE(int(e.m_pInfo->ciSource.chans), 2);

    QVERIFY(e.CloseAudioFile());
    QVERIFY(!e.IsAudioFileOpen());
    QCOMPARE(e.m_pInfo->hsSource, HSTREAM(0));
    QCOMPARE(e.m_pInfo->ciSource.freq, DWORD(0));
    // The freed push stream is gone for good.
    QCOMPARE(BASS_ChannelIsActive(push), DWORD(0));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
    QVERIFY(!e.CloseAudioFile());
    // The sample count outlives the close.
    QCOMPARE(e.GetAudioSampleCount(), 44100LL);
    // An upper-case extension opens the same way.
    QFile::copy(QString::fromUtf8(stereo), m_dir.filePath("upper.WAV"));
    QCOMPARE(e.OpenAudioFileInternal(m_dir.filePath("upper.WAV").toUtf8().constData(), 303, 206),
             0);
}

void TestDiracBass::sampleCount_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("subformat");
    QTest::addColumn<int>("origres");
    QTest::newRow("16-bit stereo") << 2 << int(SF_FORMAT_PCM_16) << 16;
    QTest::newRow("16-bit mono") << 1 << int(SF_FORMAT_PCM_16) << 16;
    QTest::newRow("24-bit stereo") << 2 << int(SF_FORMAT_PCM_24) << 24;
    QTest::newRow("8-bit mono") << 1 << int(SF_FORMAT_PCM_U8) << 8;
    QTest::newRow("float stereo") << 2 << int(SF_FORMAT_FLOAT) << 32;
}

void TestDiracBass::sampleCount() {
    QFETCH(int, channels);
    QFETCH(int, subformat);
    QFETCH(int, origres);
    // frames x channels for every bit depth: the count follows the decoded samples.
    const int frames = 12345;
    CDIRACBASS e(&m_sink);
    QCOMPARE(
        e.OpenAudioFileInternal(
            wav("count.wav", 44100, channels, frames / 44100.0, subformat).constData(), 303, 200),
        0);
    QCOMPARE(e.GetAudioSampleCount(), static_cast<long long>(frames) * channels);
    QCOMPARE(int(e.m_pInfo->ciSource.origres), origres);
}

void TestDiracBass::queriesOfAnOpenFile() {
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(wav("q.wav", 48000, 2, 2.0).constData(), 303, 200), 0);
    QCOMPARE(e.GetTrueSourceDurationBytes(), 48000LL * 2 * 8);
    QCOMPARE(e.GetTrueSourceDurationSeconds(), 2.0);
    QCOMPARE(e.GetBytesFromSeconds(0.5), 24000LL * 8);
    QCOMPARE(e.GetTruePlaybackPositionSeconds(48000LL * 8), 1.0);
    QCOMPARE(e.GetTruePlaybackPositionBytes(), 0LL);
    QVERIFY(e.IsAudioFileStopped());
    QVERIFY(!e.IsAudioFilePlaying());
    QVERIFY(!e.IsAudioFilePaused());
}

void TestDiracBass::pitchAndTempo_data() {
    QTest::addColumn<bool>("isPitch");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("factor");
    QTest::newRow("pitch +24") << true << 24.0 << true << 4.0;
    QTest::newRow("pitch -24") << true << -24.0 << true << 0.25;
    QTest::newRow("pitch +12") << true << 12.0 << true << 2.0;
    QTest::newRow("pitch 0") << true << 0.0 << true << 1.0;
    QTest::newRow("pitch 24.5") << true << 24.5 << false << 0.0;
    QTest::newRow("pitch -25") << true << -25.0 << false << 0.0;
    QTest::newRow("tempo 10") << false << 10.0 << true << 10.0;
    QTest::newRow("tempo 400") << false << 400.0 << true << 0.25;
    QTest::newRow("tempo 50") << false << 50.0 << true << 2.0;
    QTest::newRow("tempo 9.99") << false << 9.99 << false << 0.0;
    QTest::newRow("tempo 400.5") << false << 400.5 << false << 0.0;
}

void TestDiracBass::pitchAndTempo() {
    QFETCH(bool, isPitch);
    QFETCH(double, value);
    QFETCH(bool, accepted);
    QFETCH(double, factor);
    CDIRACBASS e(&m_sink);
    e.m_dPitchFactor = e.m_dTimeFactor = 1.5; // an earlier setting
    const bool ok = isPitch ? e.SetPitch(value) : e.SetTempo(value);
    QCOMPARE(ok, accepted);
    const double got = isPitch ? e.m_dPitchFactor : e.m_dTimeFactor;
    const double expect = accepted ? factor : 1.5;
    QVERIFY2(std::fabs(got - expect) < 1e-9 * expect, qPrintable(QString::number(got, 'g', 17)));
    if (accepted)
        QCOMPARE(isPitch ? ConvertUserPitchToDirac(value) : ConvertUserTempoToDirac(value), got);
}

void TestDiracBass::volumeAndMute() {
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(wav("v.wav", 44100, 2, 0.2).constData(), 303, 200), 0);
    const HSTREAM h = e.m_pInfo->hsPush;
    float v = -1;
    e.SetVolume(0.25f);
    QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, &v));
    QCOMPARE(v, 0.25f);
    struct Case {
        bool left, right;
        float pan;
        bool changed; // what the stretcher is given
    };
    // Both muted leaves the pan where it was.
    for (Case c : {Case{true, false, 1.0f, true}, Case{true, false, 1.0f, false},
                   Case{true, true, 1.0f, false}, Case{false, false, 0.0f, true},
                   Case{false, true, -1.0f, true}, Case{true, true, -1.0f, false}}) {
        QCOMPARE(e.SetMute(c.left, c.right), c.changed);
        QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_PAN, &v));
        QCOMPARE(v, c.pan);
    }
    // A new song starts with both sides given; a mono one has none to leave out.
    QVERIFY(e.CloseAudioFile());
    QCOMPARE(e.OpenAudioFileInternal(wav("m.wav", 44100, 1, 0.2).constData(), 303, 200), 0);
    QVERIFY(!e.SetMute(true, false));
    QVERIFY(BASS_ChannelGetAttribute(e.m_pInfo->hsPush, BASS_ATTRIB_PAN, &v));
    QCOMPARE(v, 1.0f);
    QVERIFY(e.CloseAudioFile());
    QCOMPARE(e.OpenAudioFileInternal(wav("v.wav", 44100, 2, 0.2).constData(), 303, 200), 0);
    QVERIFY(e.SetMute(false, true));
}

void TestDiracBass::readCallback() {
    // Five frames of stereo; a request for eight gets five and zeros, then the end.
    std::vector<float> data = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f, 0.5f, -0.5f};
    const QString p = m_dir.filePath("cb.wav");
    QVERIFY(WriteWav(p.toStdString(), 44100, 2, data, SF_FORMAT_FLOAT));
    DiracBassInfo info{};
    info.hsSource = BASS_StreamCreateFile(FALSE, p.toUtf8().constData(), 0, 0, 0x200100);
    BASS_ChannelGetInfo(info.hsSource, &info.ciSource);
    info.pfReadBuf = new float[2 * CDIRACBASS::kBlockFrames];
    std::fill(info.pfReadBuf, info.pfReadBuf + 2 * CDIRACBASS::kBlockFrames, 0.77f);
    QCOMPARE(BASSReadDataForPlayback(nullptr, 8, &info), 0L);
    std::vector<float> l(8, 9.0f), r(8, 9.0f);
    float* out[2] = {l.data(), r.data()};
    QCOMPARE(BASSReadDataForPlayback(out, 8, &info), 40L);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(l[i], data[2 * i]);
        QCOMPARE(r[i], data[2 * i + 1]);
    }
    for (int i = 5; i < 8; ++i) {
        QCOMPARE(l[i], 0.0f);
        QCOMPARE(r[i], 0.0f);
    }
    QCOMPARE(BASSReadDataForPlayback(out, 8, &info), -1L);
    BASS_StreamFree(info.hsSource);
    delete[] info.pfReadBuf;
}

void TestDiracBass::readCallbackGivesTheHeardSideOnBoth_data() {
    QTest::addColumn<bool>("leftOff");
    QTest::addColumn<bool>("rightOff");
    QTest::newRow("both on") << false << false;
    QTest::newRow("left off") << true << false;
    QTest::newRow("right off") << false << true;
}

// With a side off, the stretcher is given the heard side on both channels, also in the
// silence past the song's end; with both on, each its own.
void TestDiracBass::readCallbackGivesTheHeardSideOnBoth() {
    QFETCH(bool, leftOff);
    QFETCH(bool, rightOff);
    std::vector<float> data = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    const QString p = m_dir.filePath("sides.wav");
    QVERIFY(WriteWav(p.toStdString(), 44100, 2, data, SF_FORMAT_FLOAT));
    DiracBassInfo info{};
    info.hsSource = BASS_StreamCreateFile(FALSE, p.toUtf8().constData(), 0, 0, 0x200100);
    BASS_ChannelGetInfo(info.hsSource, &info.ciSource);
    std::vector<float> read(2 * CDIRACBASS::kBlockFrames);
    info.pfReadBuf = read.data();
    info.bLeftOff = leftOff;
    info.bRightOff = rightOff;
    std::vector<float> l(5, 9.0f), r(5, 9.0f);
    float* out[2] = {l.data(), r.data()};
    QCOMPARE(BASSReadDataForPlayback(out, 5, &info), 24L);
    for (int i = 0; i < 5; ++i) {
        const float left = i < 3 ? data[2 * i] : 0.0f, right = i < 3 ? data[2 * i + 1] : 0.0f;
        QCOMPARE(l[i], leftOff ? right : left);
        QCOMPARE(r[i], rightOff ? left : right);
    }
    BASS_StreamFree(info.hsSource);
}

namespace {

// A mono float WAV whose sample i is i / 100000 (every frame tells where it came from),
// opened as the engine opens it, with the loop passes' state of a Play at frame 0.
struct RampRead {
    static constexpr long kFrames = 30000;
    static constexpr long kSplice = 100;
    DiracBassInfo info{};
    PassPlan plan;
    PassMarks marks;
    std::vector<float> read = std::vector<float>(CDIRACBASS::kBlockFrames);
    std::vector<float> splice = std::vector<float>(2 * CDIRACBASS::kMaxSpliceFrames);

    explicit RampRead(const QString& path) {
        std::vector<float> ramp(kFrames);
        for (long i = 0; i < kFrames; ++i)
            ramp[size_t(i)] = float(i) / 100000.0f;
        WriteWav(path.toStdString(), 44100, 1, ramp, SF_FORMAT_FLOAT);
        info.hsSource = BASS_StreamCreateFile(FALSE, path.toUtf8().constData(), 0, 0, 0x200100);
        BASS_ChannelGetInfo(info.hsSource, &info.ciSource);
        info.pfReadBuf = read.data();
        info.pfSplice = splice.data();
        info.nSpliceFrames = kSplice;
        info.pPlan = &plan;
        info.pMarks = &marks;
        info.llSongFrames = kFrames;
        info.factors = StretchFactors();
        marks.Clear(0);
    }
    ~RampRead() { BASS_StreamFree(info.hsSource); }

    // What the callback gives, in requests of 4096 frames, until a change of factors is
    // due and `more` frames after that (at most `most` in all).
    std::vector<float> ReadToChange(long more, long most = 100000) {
        std::vector<float> all, block(4096);
        float* out[1] = {block.data()};
        long after = -1;
        while (long(all.size()) < most && after < more) {
            const long bytes = BASSReadDataForPlayback(out, 4096, &info);
            if (bytes <= 0)
                break;
            all.insert(all.end(), block.begin(), block.begin() + bytes / 4);
            if (info.bSwitchDue)
                after = long(all.size()) - long(info.llSwitchIn);
        }
        return all;
    }

    // Everything the callback gives, in requests of 4096 frames, until it ends.
    std::vector<float> ReadAll() {
        std::vector<float> all, block(4096);
        float* out[1] = {block.data()};
        for (;;) {
            const long bytes = BASSReadDataForPlayback(out, 4096, &info);
            if (bytes <= 0)
                return all;
            all.insert(all.end(), block.begin(), block.begin() + bytes / 4);
        }
    }
};

float Ramp(long frame) {
    return float(frame) / 100000.0f;
}

} // namespace

// A loop over frames 10000..20000 with one repeat and no pause: the read goes on from
// the loop's start with no frame missing or added; its last 100 frames fade into the 100
// before the loop's start; the next pass is marked heard where the loop's end would be.
void TestDiracBass::readCallbackSplicesPasses() {
    RampRead r(m_dir.filePath("ramp.wav"));
    PassLoop loop;
    loop.startFrame = 10000;
    loop.endFrame = 20000;
    loop.passesLeft = 1;
    r.plan.Reset({loop});
    const std::vector<float> all = r.ReadAll();
    QCOMPARE(long(all.size()), RampRead::kFrames + 10000);
    const long splice = 20000 - RampRead::kSplice;
    for (long i = 0; i < splice; ++i)
        QCOMPARE(all[size_t(i)], Ramp(i));
    for (long i = 0; i < RampRead::kSplice; ++i) {
        // A mix of the two sides, moving from the pass's end to the loop's start.
        const float v = all[size_t(splice + i)];
        const float out = Ramp(splice + i), in = Ramp(10000 - RampRead::kSplice + i);
        const float w = (out - v) / (out - in);
        QVERIFY2(w > 0.0f && w < 1.0f, qPrintable(QStringLiteral("%1: %2").arg(i).arg(w)));
    }
    for (long i = 0; i < RampRead::kFrames - 10000; ++i)
        QCOMPARE(all[size_t(20000 + i)], Ramp(10000 + i));
    PassMark m;
    QVERIFY(!r.marks.TakeEndedPass(19999, &m));
    QVERIFY(r.marks.TakeEndedPass(20000, &m));
    QCOMPARE(m.endFrame, int64_t(20000));
    QCOMPARE(m.startFrame, int64_t(10000));
    QCOMPARE(m.pauseFrames, int64_t(0));
    QCOMPARE(r.marks.SourceFrameAt(20005), 10005.0);
}

// With a pause, the input ends at the loop's end for the worker to play the pause, the
// pass's last frames fading out to silence; nothing of the loop's start is read.
void TestDiracBass::readCallbackEndsAPassForItsPause() {
    RampRead r(m_dir.filePath("ramp2.wav"));
    PassLoop loop;
    loop.startFrame = 10000;
    loop.endFrame = 20000;
    loop.passesLeft = 2;
    loop.pauseFrames = 4410;
    r.plan.Reset({loop});
    const std::vector<float> all = r.ReadAll();
    QCOMPARE(long(all.size()), 20000L);
    QVERIFY(r.info.bPauseDue);
    QCOMPARE(r.info.pauseMark.endFrame, int64_t(20000));
    QCOMPARE(r.info.pauseMark.startFrame, int64_t(10000));
    QCOMPARE(r.info.pauseMark.pauseFrames, int64_t(4410));
    for (long i = 0; i < 20000 - RampRead::kSplice; ++i)
        QCOMPARE(all[size_t(i)], Ramp(i));
    // Down to near silence, never up.
    for (long i = 20000 - RampRead::kSplice + 1; i < 20000; ++i)
        QVERIFY(all[size_t(i)] < all[size_t(i - 1)]);
    QVERIFY(all.back() < 0.001f * Ramp(20000));
    // The input stays ended until the worker has played the pause.
    float block[16];
    float* out[1] = {block};
    QCOMPARE(BASSReadDataForPlayback(out, 16, &r.info), -1L);
}

// A loop over frames 10000..20000 with factors of its own and one repeat: the read notes
// the change at the loop's start, and from there gives only the plain source (past the
// loop's end without going back, past the song's end as silence, marking nothing),
// until the worker starts the stretcher afresh at the new factors ahead of the change.
// From the change on the plan holds again: the loop's two passes, spliced, then the
// change back to the song's factors after the last one.
void TestDiracBass::readCallbackStopsForAChangeOfFactors() {
    RampRead r(m_dir.filePath("ramp3.wav"));
    PassLoop loop;
    loop.startFrame = 10000;
    loop.endFrame = 20000;
    loop.passesLeft = 1;
    loop.ownFactors = true;
    loop.factors = {1.189, 1.25};
    r.plan.Reset({loop}, StretchFactors());
    std::vector<float> all = r.ReadToChange(25000);
    QVERIFY(r.info.bSwitchDue);
    QCOMPARE(r.info.llSwitchFrame, 10000LL);
    QCOMPARE(r.info.llSwitchIn, 10000LL);
    QVERIFY(r.info.switchTo == loop.factors);
    QVERIFY(long(all.size()) >= 35000);
    for (long i = 0; i < long(all.size()); ++i)
        QCOMPARE(all[size_t(i)], i < RampRead::kFrames ? Ramp(i) : 0.0f);
    PassMark m;
    QVERIFY(!r.marks.TakeEndedPass(1000000, &m));
    QCOMPARE(r.plan.NextJump(10000)->passesLeft, 1);

    // The worker's restart 500 frames ahead of the change.
    r.info.factors = r.info.switchTo;
    r.info.bSwitchDue = false;
    r.info.llReadBytes = SourceFramesToBytes(9500, 1);
    BASS_ChannelSetPosition(r.info.hsSource, QWORD(r.info.llReadBytes), 0);
    r.info.llPlainUntil = 10000;
    r.info.llInFrames = 0;
    all = r.ReadToChange(0);
    QVERIFY(r.info.bSwitchDue);
    QCOMPARE(r.info.llSwitchFrame, 20000LL);
    QCOMPARE(r.info.llSwitchIn, 500LL + 20000);
    QVERIFY(r.info.switchTo == StretchFactors());
    for (long i = 0; i < 10500 - RampRead::kSplice; ++i)
        QCOMPARE(all[size_t(i)], Ramp(9500 + i));
    for (long i = 0; i < 10000; ++i)
        QCOMPARE(all[size_t(10500 + i)], Ramp(10000 + i));
    QVERIFY(r.marks.TakeEndedPass(1000000, &m));
    QCOMPARE(m.endFrame, int64_t(20000));
    QVERIFY(m.factors == loop.factors);
}

QTEST_GUILESS_MAIN(TestDiracBass)
#include "tst_diracbass.moc"
