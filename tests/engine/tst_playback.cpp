// The engine playing through the no-sound device: what a listener hears (tempo, pitch,
// start position, stop, end of song) and what the main window is told.
#include "engine/diracbass.h"
#include "enginetestutil.h"

#include <QtTest>

using namespace testaudio;

namespace {
constexpr int kRate = 44100;
constexpr float kHeard = 21400.0f / 32768.0f; // the engine's 16-bit scale, as captured

// Seconds of the longest run of 5 ms windows whose tone lies above `split` Hz: the length
// of a higher step between two lower ones. A lone window read above the split (a window
// over a joint where a stall was cut out reads a wrong period) is no step.
double StepSeconds(const std::vector<float>& v, double split) {
    const auto track = FrequencyTrack(v, kRate, kRate / 200);
    long run = 0, longest = 0;
    for (double f : track) {
        run = f > split ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest * 0.005;
}

// Length in seconds of the run of windows near f (10 ms windows).
double SecondsNear(const std::vector<double>& track, double f) {
    return WindowsNear(track, f, 0.01) * 0.01;
}
} // namespace

class TestPlayback : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    EventSink m_sink;

    QString file(const char* name) { return m_dir.filePath(QString::fromUtf8(name)); }

    // A stereo 16-bit WAV of consecutive tones, each `seconds` long.
    QByteArray steps(const char* name, std::initializer_list<double> freqs, double seconds) {
        std::vector<float> mono;
        double phase = 0;
        for (double f : freqs) {
            Append(mono, Tone(f, seconds, kRate, 0.5, phase));
            phase += 2 * M_PI * f * seconds;
        }
        WriteWav(file(name).toStdString(), kRate, 2, Interleave({mono, mono}));
        return file(name).toUtf8();
    }

    // Plays from startBytes until the song has ended and the tick has reported it.
    bool playToEnd(CDIRACBASS& e, long long startBytes, int timeoutMs) {
        if (!e.Play(startBytes))
            return false;
        const bool ended = SpinUntil(
            [&] {
                return !m_sink.states.empty() && m_sink.states.back() == 0 &&
                       e.IsAudioFileStopped();
            },
            timeoutMs);
        e.Stop();
        return ended;
    }

private slots:
    void init() { m_sink.clear(); }

    void tempoHalfDoublesDuration_data();
    void tempoHalfDoublesDuration();
    void pitchOctaveDoublesFrequency();
    void playAtPositionStartsThere();
    void stopIsPromptWithNoTail();
    void songEndIsReportedAndSilent();
    void playZeroWhilePlayingAndRestart();
    void pauseSuspendsTicks();
    void resumeWakesTheWorker();
    void queueStaysBoundedAtSlowTempo();
    void loudSamplesSaturate();
    void recreateStretcher();
};

void TestPlayback::tempoHalfDoublesDuration_data() {
    QTest::addColumn<int>("lambda");
    QTest::newRow("performance") << 200;
    QTest::newRow("transcribe") << 206;
}

void TestPlayback::tempoHalfDoublesDuration() {
    QFETCH(int, lambda);
    CaptureSession cap(file("tempo.wav"));
    QVERIFY(cap.ok());
    {
        CDIRACBASS e(&m_sink);
        QCOMPARE(e.OpenAudioFileInternal(steps("steps.wav", {440, 660, 440}, 0.5).constData(), 303,
                                         lambda),
                 0);
        QVERIFY(e.SetTempo(50));
        QVERIFY(playToEnd(e, 0, 10000));
        // The percentages grow to the final 100 and never pass it.
        QVERIFY(!m_sink.percents.empty());
        QCOMPARE(m_sink.percents.back(), 100);
        QVERIFY(std::is_sorted(m_sink.percents.begin(), m_sink.percents.end()));
    }
    Audio a = cap.finish();
    // The middle step, from one change of tone to the next: 0.5 s of 660 Hz becomes
    // 1.0 s (within 2 %), and each tone keeps its frequency.
    const auto l = WithoutUnderruns(a.channel(0), kRate);
    const double step = StepSeconds(l, 550);
    QVERIFY2(std::fabs(step - 1.0) <= 0.02, qPrintable(QString::number(step)));
    const long first0 = FirstAbove(l, 0.01f);
    const double f440 = ZeroCrossFrequency(l, first0 + kRate / 10, first0 + kRate * 9 / 10, kRate);
    const double f660 =
        ZeroCrossFrequency(l, first0 + kRate * 11 / 10, first0 + kRate * 19 / 10, kRate);
    QVERIFY2(std::fabs(f440 / 440 - 1) < 0.005, qPrintable(QString::number(f440)));
    QVERIFY2(std::fabs(f660 / 660 - 1) < 0.005, qPrintable(QString::number(f660)));
    const long first = FirstAbove(l, 0.01f), last = LastAbove(l, 0.01f);
    QVERIFY2(std::fabs((last - first) / double(kRate) - 3.0) < 0.03,
             qPrintable(QString::number((last - first) / double(kRate))));
}

void TestPlayback::pitchOctaveDoublesFrequency() {
    CaptureSession cap(file("pitch.wav"));
    {
        CDIRACBASS e(&m_sink);
        QCOMPARE(e.OpenAudioFileInternal(steps("p.wav", {300, 450}, 0.6).constData(), 303, 200), 0);
        QVERIFY(e.SetPitch(12));
        QVERIFY(playToEnd(e, 0, 10000));
    }
    Audio a = cap.finish();
    const auto r = WithoutUnderruns(a.channel(1), kRate);
    const long first = FirstAbove(r, 0.01f), last = LastAbove(r, 0.01f);
    // Same duration (within 2 %) ...
    QVERIFY2(std::fabs((last - first) / double(kRate) - 1.2) < 0.024,
             qPrintable(QString::number((last - first) / double(kRate))));
    // ... doubled frequencies, each step in its place (a few windows go to the changes).
    const double f1 = ZeroCrossFrequency(r, first + kRate / 10, first + kRate / 2, kRate);
    const double f2 = ZeroCrossFrequency(r, first + kRate * 7 / 10, first + kRate * 11 / 10, kRate);
    QVERIFY2(std::fabs(f1 / 600 - 1) < 0.01, qPrintable(QString::number(f1)));
    QVERIFY2(std::fabs(f2 / 900 - 1) < 0.01, qPrintable(QString::number(f2)));
    const auto track = FrequencyTrack(r, kRate, kRate / 100);
    QVERIFY(SecondsNear(track, 600) >= 0.54);
    QVERIFY(SecondsNear(track, 900) >= 0.54);
    QCOMPARE(SecondsNear(track, 300), 0.0);
}

void TestPlayback::playAtPositionStartsThere() {
    CaptureSession cap(file("seek.wav"));
    long long start = 0;
    {
        CDIRACBASS e(&m_sink);
        QCOMPARE(e.OpenAudioFileInternal(steps("s.wav", {300, 400, 500, 600}, 0.4).constData(), 303,
                                         200),
                 0);
        start = e.GetBytesFromSeconds(0.8);
        QVERIFY(e.Play(start));
        // The heard position starts at the requested byte and moves on in real time.
        QVERIFY(e.GetTruePlaybackPositionBytes() >= start);
        QVERIFY(SpinUntil([&] { return e.GetTruePlaybackPositionSeconds() > 1.0; }, 3000));
        QVERIFY(
            SpinUntil([&] { return !m_sink.states.empty() && m_sink.states.back() == 0; }, 5000));
        e.Stop();
    }
    Audio a = cap.finish();
    const auto l = a.channel(0);
    const long first = FirstAbove(l, 0.01f);
    QVERIFY(first >= 0);
    // The first sound is the third step (500 Hz), from its start, and lasts its 0.4 s.
    QVERIFY2(std::fabs(ZeroCrossFrequency(l, first, first + kRate / 10, kRate) - 500) < 5,
             qPrintable(QString::number(ZeroCrossFrequency(l, first, first + kRate / 10, kRate))));
    const auto track =
        FrequencyTrack(std::vector<float>(l.begin() + first, l.begin() + first + kRate * 4 / 5),
                       kRate, kRate / 100);
    QVERIFY(SecondsNear(track, 500) >= 0.35);
    QVERIFY(SecondsNear(track, 600) >= 0.35);
    QCOMPARE(SecondsNear(track, 400), 0.0);
}

void TestPlayback::stopIsPromptWithNoTail() {
    CaptureSession cap(file("stop.wav"));
    long stopFrame = 0;
    {
        CDIRACBASS e(&m_sink);
        QCOMPARE(e.OpenAudioFileInternal(steps("long.wav", {440}, 4.0).constData(), 303, 206), 0);
        QVERIFY(e.SetTempo(25));
        QVERIFY(e.Play(0));
        QVERIFY(SpinUntil([&] { return e.IsAudioFilePlaying(); }, 3000));
        QTest::qWait(400);
        m_sink.clear();
        QElapsedTimer t;
        t.start();
        QVERIFY(e.Stop());
        // Generous: Stop waits for at most one block of stretching, never for the song.
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        stopFrame = cap.frameNow();
        QVERIFY(e.IsAudioFileStopped());
        QCOMPARE(BASS_ChannelGetPosition(e.m_pInfo->hsPush, BASS_POS_BYTE), QWORD(0));
        QCOMPARE(BASS_StreamPutData(e.m_pInfo->hsPush, nullptr, 0), DWORD(0));
        QCOMPARE(e.GetTruePlaybackPositionBytes(), 0LL);
        // Stop reports the stopped state and one last tick, then the timer is quiet.
        QCoreApplication::processEvents();
        QCOMPARE(m_sink.states, std::vector<int>{0});
        QCOMPARE(m_sink.ticks, 1);
        QTest::qWait(300);
        QCOMPARE(m_sink.ticks, 1);
    }
    Audio a = cap.finish();
    const auto l = a.channel(0);
    QVERIFY(FirstAbove(l, 0.01f) >= 0);
    // Nothing sounds after the stop (20 ms for the device's last block).
    const long tail = FirstAbove(l, 1e-6f, stopFrame + kRate / 50);
    QVERIFY2(tail < 0,
             qPrintable(QString("sound at %1 after stop at %2").arg(tail).arg(stopFrame)));
}

void TestPlayback::songEndIsReportedAndSilent() {
    CaptureSession cap(file("end.wav"));
    {
        CDIRACBASS e(&m_sink);
        // A length that ends in a short last read.
        std::vector<float> mono = Tone(500, 1.2345, kRate, 0.5, 0.3);
        WriteWav(file("end-src.wav").toStdString(), kRate, 1, mono);
        QCOMPARE(e.OpenAudioFileInternal(file("end-src.wav").toUtf8().constData(), 303, 200), 0);
        QVERIFY(e.Play(0));
        QVERIFY(SpinUntil([&] { return e.GetPlayState() == 1; }, 3000));
        QVERIFY(
            SpinUntil([&] { return !m_sink.states.empty() && m_sink.states.back() == 0; }, 5000));
        // The end is told by the tick, which then stops: nothing plays to tick for.
        const int ticks = m_sink.ticks;
        QTest::qWait(200);
        QCOMPARE(m_sink.ticks, ticks);
        QCOMPARE(m_sink.percents.back(), 100);
        QVERIFY(e.IsAudioFileStopped());
        e.Stop();
    }
    Audio a = cap.finish();
    const auto l = a.channel(0);
    const long first = FirstAbove(l, 0.01f), last = LastAbove(l, 0.01f);
    // The song's own length, with no stale block after its end.
    QVERIFY2(std::fabs((last - first) / double(kRate) - 1.2345) < 0.01,
             qPrintable(QString::number((last - first) / double(kRate))));
    QVERIFY(Peak(l, last + kRate / 50, a.frames()) < 1e-3);
    // One channel is heard on both sides.
    QVERIFY(std::fabs(Rms(a.channel(1), first, last) - Rms(l, first, last)) < 1e-6);
    QVERIFY(std::fabs(Rms(l, first + 1000, last - 1000) - 0.5 * kHeard / std::sqrt(2.0)) < 0.02);
}

void TestPlayback::playZeroWhilePlayingAndRestart() {
    CaptureSession cap(file("restart.wav"));
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(steps("r.wav", {440}, 3.0).constData(), 303, 200), 0);
    QVERIFY(e.Play(0));
    QVERIFY(SpinUntil(
        [&] { return e.IsAudioFilePlaying() && e.GetTruePlaybackPositionSeconds() > 0.3; }, 3000));
    QVERIFY(!e.Play(0));
    QVERIFY(e.GetTruePlaybackPositionSeconds() > 0.3);
    e.m_bRestarting = true;
    QVERIFY(e.Play(0));
    e.m_bRestarting = false;
    QVERIFY(e.GetTruePlaybackPositionSeconds() < 0.1);
    // Play at another position restarts there at once.
    QVERIFY(e.Play(e.GetBytesFromSeconds(2.0)));
    QVERIFY(std::fabs(e.GetTruePlaybackPositionSeconds() - 2.0) < 0.05);
    QVERIFY(e.CloseAudioFile());
}

void TestPlayback::pauseSuspendsTicks() {
    CaptureSession cap(file("pause.wav"));
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(steps("pz.wav", {440}, 3.0).constData(), 303, 200), 0);
    QVERIFY(e.Play(0));
    QVERIFY(SpinUntil([&] { return e.GetPlayState() == 1; }, 3000));
    QVERIFY(e.Pause());
    QVERIFY(e.IsAudioFilePaused());
    const long long pos = e.GetTruePlaybackPositionBytes();
    QCoreApplication::processEvents();
    m_sink.clear();
    QTest::qWait(300);
    QCOMPARE(m_sink.ticks, 0);
    QVERIFY(m_sink.states.empty());
    QCOMPARE(e.GetTruePlaybackPositionBytes(), pos);
    QVERIFY(e.Pause());
    QVERIFY(e.IsAudioFilePlaying());
    QVERIFY(SpinUntil([&] { return m_sink.ticks > 2; }, 1000));
    QVERIFY(e.GetTruePlaybackPositionBytes() > pos);
    // Play at a position while paused restarts there and ticks flow again.
    QVERIFY(e.Pause());
    QVERIFY(e.Play(e.GetBytesFromSeconds(1.0)));
    QVERIFY(SpinUntil([&] { return e.IsAudioFilePlaying(); }, 2000));
    m_sink.clear();
    QVERIFY(SpinUntil([&] { return m_sink.ticks > 2; }, 1000));
    QVERIFY(e.GetTruePlaybackPositionSeconds() >= 1.0);
    e.Stop();
}

// Paused with its queue full, the worker sleeps until it is woken: the resume wakes it,
// and the song plays on to its end (a worker left asleep would let the sound run dry
// after the queued seconds).
void TestPlayback::resumeWakesTheWorker() {
    CaptureSession cap(file("wake.wav"));
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(steps("wk.wav", {440}, 5.0).constData(), 303, 200), 0);
    QVERIFY(e.Play(0));
    const DWORD full = DWORD(CDIRACBASS::kMaxQueuedSeconds * kRate * 4);
    QVERIFY(
        SpinUntil([&] { return BASS_StreamPutData(e.m_pInfo->hsPush, nullptr, 0) >= full; }, 5000));
    QVERIFY(e.Pause());
    // Longer than the worker's wait for room while playing (one block of output): it
    // sleeps until woken then.
    QTest::qWait(1000);
    QVERIFY(e.IsAudioFilePaused());
    QVERIFY(e.Pause());
    QVERIFY(SpinUntil(
        [&] {
            return e.IsAudioFileStopped() && !m_sink.states.empty() && m_sink.states.back() == 0;
        },
        10000));
    QCOMPARE(m_sink.percents.back(), 100);
    e.Stop();
}

void TestPlayback::queueStaysBoundedAtSlowTempo() {
    CaptureSession cap(file("bounded.wav"));
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(steps("b.wav", {440}, 3.0).constData(), 303, 200), 0);
    QVERIFY(e.SetTempo(10)); // 30 s of output
    QVERIFY(e.Play(0));
    QTest::qWait(1500);
    const DWORD queued = BASS_StreamPutData(e.m_pInfo->hsPush, nullptr, 0);
    const DWORD limit =
        DWORD(CDIRACBASS::kMaxQueuedSeconds * kRate * 4) + CDIRACBASS::kBlockFrames * 4;
    QVERIFY2(queued > 0 && queued <= limit, qPrintable(QString::number(queued)));
    QVERIFY(!e.m_nThreadFinished.load());
    QVERIFY(e.IsAudioFilePlaying());
    e.Stop();
}

void TestPlayback::loudSamplesSaturate() {
    CaptureSession cap(file("loud.wav"));
    {
        CDIRACBASS e(&m_sink);
        // Beyond what the 16-bit scale holds (1.531): clipped, never wrapped around.
        std::vector<float> mono = Tone(200, 0.6, kRate, 1.9);
        WriteWav(file("loud-src.wav").toStdString(), kRate, 1, mono, SF_FORMAT_FLOAT);
        QCOMPARE(e.OpenAudioFileInternal(file("loud-src.wav").toUtf8().constData(), 303, 200), 0);
        QVERIFY(playToEnd(e, 0, 5000));
    }
    Audio a = cap.finish();
    const auto l = a.channel(0);
    const long first = FirstAbove(l, 0.01f), last = LastAbove(l, 0.01f);
    QVERIFY(Peak(l, first, last) <= 1.0); // -32768 is full scale
    QVERIFY(Peak(l, first, last) > 0.99);
    // Wrapped samples would add zero crossings.
    QVERIFY2(std::fabs(ZeroCrossFrequency(l, first + 2000, last - 2000, kRate) - 200) < 1,
             qPrintable(QString::number(ZeroCrossFrequency(l, first + 2000, last - 2000, kRate))));
}

void TestPlayback::recreateStretcher() {
    CaptureSession cap(file("recreate.wav"));
    CDIRACBASS e(&m_sink);
    QCOMPARE(e.OpenAudioFileInternal(steps("rc.wav", {440}, 1.0).constData(), 303, 200), 0);
    void* before = e.m_pInfo->pDirac;
    // A stretcher that cannot be made: Play fails cleanly, the old one stays.
    e.SetDiracProperties(303, 12345);
    e.m_bRecreateDirac = true;
    QVERIFY(!e.Play(0));
    QVERIFY(e.IsAudioFileOpen());
    QCOMPARE(e.m_pInfo->pDirac, before);
    QVERIFY(!e.IsAudioFilePlayingOrStalled());
    QVERIFY(!e.m_bThreadStarted);
    // The switch to transcribe mode takes effect at the next Play.
    e.SetDiracProperties(303, 206);
    QVERIFY(e.Play(0));
    QVERIFY(!e.m_bRecreateDirac);
    QVERIFY(e.m_pInfo->pDirac != nullptr);
    QVERIFY(SpinUntil([&] { return e.IsAudioFilePlaying(); }, 3000));
    e.Stop();
}

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
