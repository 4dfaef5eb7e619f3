// How clean a pitch-shifted steady chord sounds through the engine and the no-sound
// device's capture: the shifted partials against everything else, at five semitones up
// and down, at full and half tempo, in both time-stretch modes.
#include "engine/diracbass.h"
#include "enginetestutil.h"
#include "platform/dirac.h"

#include <QtTest>

#include <cmath>

using namespace testaudio;

namespace {

constexpr int kRate = 44100;
// A steady A major chord of four sines (A, E, A, C sharp), far enough apart that each
// stands in a band of its own: whatever lies between them is what the shift added.
constexpr double kPartials[] = {220.0, 330.0, 440.0, 554.37};
constexpr double kSeconds = 2.5;

bool PlayToEnd(CDIRACBASS& e, const EventSink& sink, int timeoutMs) {
    if (!e.Play(0))
        return false;
    const bool ended = SpinUntil(
        [&] { return !sink.states.empty() && sink.states.back() == 0 && e.IsAudioFileStopped(); },
        timeoutMs);
    e.Stop();
    return ended;
}

} // namespace

class TestPitchClean : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    EventSink m_sink;
    QByteArray m_chord;

private slots:
    void initTestCase();
    void shiftedChordIsClean_data();
    void shiftedChordIsClean();
};

void TestPitchClean::initTestCase() {
    QVERIFY(m_dir.isValid());
    std::vector<float> chord(size_t(kSeconds * kRate), 0.0f);
    for (double f : kPartials) {
        const auto tone = Tone(f, kSeconds, kRate, 0.2);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += tone[i];
    }
    m_chord = m_dir.filePath("chord.wav").toUtf8();
    QVERIFY(WriteWav(m_chord.toStdString(), kRate, 2, Interleave({chord, chord})));
}

void TestPitchClean::shiftedChordIsClean_data() {
    QTest::addColumn<int>("lambda");
    QTest::addColumn<int>("semitones");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<double>("limit");
    // The stretch does not depend on the machine's load, only the choice of window does:
    // each limit lies a few dB under the figure measured here and under every window's.
    QTest::newRow("transcribe +5, 100 %") << 206 << 5 << 100 << 54.0;
    QTest::newRow("transcribe +5, 50 %") << 206 << 5 << 50 << 54.0;
    QTest::newRow("transcribe -5, 100 %") << 206 << -5 << 100 << 57.0;
    QTest::newRow("transcribe -5, 50 %") << 206 << -5 << 50 << 56.0;
    QTest::newRow("performance +5, 100 %") << 200 << 5 << 100 << 48.0;
    QTest::newRow("performance +5, 50 %") << 200 << 5 << 50 << 38.0;
    QTest::newRow("performance -5, 100 %") << 200 << -5 << 100 << 40.0;
    QTest::newRow("performance -5, 50 %") << 200 << -5 << 50 << 41.0;
}

// The cleanest window inside the stretched chord, leaving out its first and last quarter
// second (the stretcher's start and the end of the input).
void TestPitchClean::shiftedChordIsClean() {
    QFETCH(int, lambda);
    QFETCH(int, semitones);
    QFETCH(int, tempo);
    QFETCH(double, limit);
    const QString file = m_dir.filePath(
        QStringLiteral("capture-%1-%2-%3.wav").arg(lambda).arg(semitones).arg(tempo));
    CaptureSession cap(file);
    QVERIFY(cap.ok());
    {
        CDIRACBASS e(&m_sink);
        m_sink.clear();
        QCOMPARE(e.OpenAudioFileInternal(m_chord.constData(), kDiracQualityBest, lambda), 0);
        QVERIFY(e.SetPitch(semitones));
        QVERIFY(e.SetTempo(tempo));
        QVERIFY(PlayToEnd(e, m_sink, 60000));
    }
    // A loaded machine may starve the output: the stretch is measured on the sound the
    // engine made, the stalls cut out.
    const auto left = WithoutUnderruns(cap.finish().channel(0), kRate);
    const long first = FirstAbove(left, 0.01f), last = LastAbove(left, 0.01f);
    QVERIFY(first >= 0);
    const double seconds = (last - first) / double(kRate);
    const double expected = kSeconds * 100.0 / tempo;
    QVERIFY2(seconds >= expected - 0.05, qPrintable(QString::number(seconds)));

    std::vector<double> shifted;
    for (double f : kPartials)
        shifted.push_back(f * std::pow(2.0, semitones / 12.0));
    // 0.74 s windows: Blackman-Harris keeps each partial's main lobe within its 6 Hz band.
    const long n = 32768;
    double best = -100;
    int windows = 0;
    for (long at = first + kRate / 4; at + n <= last - kRate / 4; at += n / 8) {
        ++windows;
        best = std::max(
            best, PartialsCleanDb(left, at, n, kRate, shifted, SpectrumWindow::BlackmanHarris));
    }
    QVERIFY(windows > 0);
    qInfo("%s: %.1f dB clean (best of %d windows)", QTest::currentDataTag(), best, windows);
    QVERIFY2(best > limit, qPrintable(QString::number(best)));
}

QTEST_GUILESS_MAIN(TestPitchClean)
#include "tst_pitchclean.moc"
