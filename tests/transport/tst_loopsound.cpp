// A loop's passes as the listener hears them through the no-sound device's capture: the
// next pass follows the last sample of the pass before as if the passage were written
// out again (no silence, no click), at the source's tempo and stretched, in both
// time-stretch modes; a delay set on the loop is a silence exactly that long.
//
// The song is a chirp over a quiet noise bed: the chirp's frequency tells which moment
// of the song sounds, so the pass boundaries are found in the capture by the drop of
// the frequency from the loop's end to its start, wherever the machine's load put them.
#include "transportfixture.h"

#include <functional>

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace transporttest;

namespace {

constexpr double kLoopStart = 1.0;       // 600 Hz
constexpr double kLoopEnd = 2.0;         // 1000 Hz
constexpr double kMaxGapSeconds = 0.005; // a gap between passes the listener would hear
// Below this a capture sample counts as silent: the sound never stays this quiet for
// more than a few samples (the chirp's zero crossings inside the noise).
constexpr float kSilent = 1e-3f;

// The chirp's frequency in 10 ms windows every 5 ms (0 where the window is silent).
std::vector<double> Track(const std::vector<float>& v) {
    std::vector<double> out;
    const long win = kRate / 100, hop = kRate / 200;
    for (long s = 0; s + win <= long(v.size()); s += hop)
        out.push_back(testaudio::Rms(v, s, s + win) > 0.05
                          ? testaudio::ZeroCrossFrequency(v, s, s + win, kRate)
                          : 0.0);
    return out;
}

// Capture samples where the chirp falls from near the loop's end to near its start:
// a pass boundary (the splice lies within a window of it). Silent windows between the
// two (a delay) are passed over; up to three windows that mix both sides are allowed:
// the stretcher smears the change over up to 15 ms, depending on where its hops fall,
// which depends on when the loop's tempo was applied.
std::vector<long> PassBoundaries(const std::vector<float>& v) {
    const auto track = Track(v);
    const long hop = kRate / 200;
    auto nearEnd = [](double f) { return std::fabs(f - ChirpHz(kLoopEnd)) < 60; };
    auto nearStart = [](double f) { return std::fabs(f - ChirpHz(kLoopStart)) < 60; };
    std::vector<long> out;
    for (size_t i = 0; i < track.size(); ++i) {
        if (!nearEnd(track[i]))
            continue;
        int mixed = 0;
        for (size_t j = i + 1; j < track.size() && mixed < 4; ++j) {
            if (track[j] == 0.0)
                continue;
            if (nearEnd(track[j]))
                break;
            if (nearStart(track[j])) {
                out.push_back(long(i + 2) * hop); // the end of window i
                break;
            }
            ++mixed;
        }
    }
    return out;
}

// The longest run of silent samples in v[begin, end).
long LongestSilence(const std::vector<float>& v, long begin, long end, long* at = nullptr) {
    long best = 0, run = 0;
    for (long i = std::max(0L, begin); i < std::min(long(v.size()), end); ++i) {
        run = std::fabs(v[size_t(i)]) < kSilent ? run + 1 : 0;
        if (run > best) {
            best = run;
            if (at)
                *at = i + 1 - run;
        }
    }
    return best;
}

// The largest step from one sample to the next in v[begin, end).
double LargestStep(const std::vector<float>& v, long begin, long end) {
    double best = 0;
    for (long i = std::max(1L, begin); i < std::min(long(v.size()), end); ++i)
        best = std::max(best, double(std::fabs(v[size_t(i)] - v[size_t(i - 1)])));
    return best;
}

// How far the largest step in v[from, to) (a boundary, with any silence it has) lies
// above the largest one of the sound around it (20 ms to 150 ms away on either side,
// where it sounds): about 1 when the boundary is no louder a step than the sound.
double StepRatio(const std::vector<float>& v, long from, long to) {
    const long near = kRate / 50, far = kRate * 15 / 100;
    const double step = LargestStep(v, from, to);
    double around = 0;
    for (long s : {from - far, to + near}) {
        if (testaudio::Rms(v, s, s + far - near) > 0.05)
            around = std::max(around, LargestStep(v, s, s + far - near));
    }
    return around > 0 ? step / around : 1e9;
}

} // namespace

class TestLoopSound : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csChirp;

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csChirp = m_dir.filePath("chirp.wav");
        QVERIFY(WriteChirp(m_csChirp));
    }

    void passesFollowWithoutAGap_data();
    void passesFollowWithoutAGap();
    void delayIsExactlyThatLong_data();
    void delayIsExactlyThatLong();
    void passEndedUnseenStillCounts();
};

void TestLoopSound::passesFollowWithoutAGap_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<int>("tempo");     // the loop's
    QTest::addColumn<int>("songTempo"); // the master tempo
    QTest::newRow("performance 100 %") << false << 10000 << 10000;
    QTest::newRow("transcribe 100 %") << true << 10000 << 10000;
    QTest::newRow("performance 80 %") << false << 8000 << 8000;
    QTest::newRow("transcribe 80 %") << true << 8000 << 8000;
    // The loop's own tempo sounds from its first pass on (the engine changes to it where
    // the loop begins); its passes follow one another all the same.
    QTest::newRow("transcribe, loop at 80 %") << true << 8000 << 10000;
}

// A loop from 1 s to 2 s with two repeats: three passes, then the rest of the song. At each of the
// two boundaries the sound goes on without a silence of 5 ms and without a step above those of the
// sound around it; the passes last their stretched length.
void TestLoopSound::passesFollowWithoutAGap() {
    QFETCH(bool, transcribe);
    QFETCH(int, tempo);
    QFETCH(int, songTempo);
    Session s(m_dir.filePath("passes.wav"));
    QVERIFY(s.Open(m_csChirp));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    w.tempoSlider->setProperty("value", songTempo);
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", kLoopStart, kLoopEnd, 0, tempo, 0, "", 2, 0), 0);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);

    const auto left = s.Finish().channel(0);
    const auto bounds = PassBoundaries(left);
    QString heard;
    for (long b : bounds)
        heard += QStringLiteral("boundary at %1 s; ").arg(b / double(kRate), 0, 'f', 3);
    QVERIFY2(bounds.size() == 2, qPrintable(heard));
    const double stretch = 10000.0 / tempo;
    // One pass apart (the boundaries are found within a 5 ms hop).
    const double apart = (bounds[1] - bounds[0]) / double(kRate);
    heard += QStringLiteral("apart %1 s; ").arg(apart, 0, 'f', 3);
    long gaps[2] = {0, 0};
    double ratios[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        long at = bounds[i];
        gaps[i] = LongestSilence(left, bounds[i] - kRate / 20, bounds[i] + kRate / 20, &at);
        // The boundary: 10 ms either side of it, and of the silence there, if any.
        const long from = std::min(at, bounds[i]) - kRate / 100;
        const long to = std::max(at + gaps[i], bounds[i]) + kRate / 100;
        ratios[i] = StepRatio(left, from, to);
        heard += QStringLiteral("gap %1 ms at %2 s, step %3 x the sound around; ")
                     .arg(gaps[i] * 1000.0 / kRate, 0, 'f', 1)
                     .arg(at / double(kRate), 0, 'f', 3)
                     .arg(ratios[i], 0, 'f', 2);
    }
    qInfo("%s", qPrintable(heard));
    QVERIFY2(std::fabs(apart - (kLoopEnd - kLoopStart) * stretch) < 0.02, qPrintable(heard));
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(gaps[i] < kMaxGapSeconds * kRate, qPrintable(heard));
        // A cut to silence and a restart measure 4x; a splice about 1 (the stretcher may
        // add a little at the change of sound).
        QVERIFY2(ratios[i] <= 1.5, qPrintable(heard));
    }
}

void TestLoopSound::delayIsExactlyThatLong_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<int>("tempo");
    QTest::newRow("performance 100 %") << false << 10000;
    QTest::newRow("transcribe 80 %") << true << 8000;
}

// The same loop with one repeat and a delay of 1 s: between the passes the sound fades
// out, stays silent for the delay to within 10 ms and fades in again, without a step.
void TestLoopSound::delayIsExactlyThatLong() {
    QFETCH(bool, transcribe);
    QFETCH(int, tempo);
    Session s(m_dir.filePath("delay.wav"));
    QVERIFY(s.Open(m_csChirp));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    w.tempoSlider->setProperty("value", tempo);
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", kLoopStart, kLoopEnd, 0, tempo, 0, "", 1, 1), 0);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const auto left = s.Finish().channel(0);
    const auto bounds = PassBoundaries(left);
    QVERIFY2(bounds.size() == 1, qPrintable(QString::number(bounds.size())));
    long at = 0;
    const long gap = LongestSilence(left, bounds[0] - kRate, bounds[0] + 2 * kRate, &at);
    const double seconds = gap / double(kRate);
    const long edge = kRate / 100;
    const double before = StepRatio(left, at - edge, at + edge);
    const double after = StepRatio(left, at + gap - edge, at + gap + edge);
    const QString figures = QStringLiteral("pause %1 s at %2 s, steps %3 x and %4 x")
                                .arg(seconds, 0, 'f', 4)
                                .arg(at / double(kRate), 0, 'f', 3)
                                .arg(before, 0, 'f', 2)
                                .arg(after, 0, 'f', 2);
    qInfo("%s", qPrintable(figures));
    // The fades on either side take a few milliseconds of the silence's edges.
    QVERIFY2(std::fabs(seconds - 1.0) <= 0.01, qPrintable(figures));
    QVERIFY2(before <= 1.5 && after <= 1.5, qPrintable(figures));
}

// A pass that ends while the window takes no events (a busy or starved GUI thread: no
// tick sees it), then a restart at the heard position (a tempo change): the pass still
// counts, and the loop with two repeats sounds three passes, not four.
void TestLoopSound::passEndedUnseenStillCounts() {
    Session s(m_dir.filePath("unseen.wav"));
    QVERIFY(s.Open(m_csChirp));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", kLoopStart, kLoopEnd, 0, 10000, 0, "", 2, 0), 0);
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return w.m_pcdbPlayer->IsAudioFilePlaying(); }, 5000));
    // Into the second pass without an event: past the loop's last quarter, then back
    // near its start, then a little way in.
    auto heard = [&] { return w.m_pcdbPlayer->GetTruePlaybackPositionSeconds(); };
    auto waitFor = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QThread::msleep(2);
        return done();
    };
    QVERIFY(waitFor([&] { return heard() > kLoopEnd - 0.25; }));
    QVERIFY(waitFor([&] { return heard() < kLoopStart + 0.5; }));
    QVERIFY(waitFor([&] { return heard() > kLoopStart + 0.2; }));
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);
    w.tempoSlider->setProperty("value", 9000);
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 1);
    QVERIFY(PlayedToTheEnd(w, 30000));

    const auto bounds = PassBoundaries(s.Finish().channel(0));
    QString at;
    for (long b : bounds)
        at += QStringLiteral("boundary at %1 s; ").arg(b / double(kRate), 0, 'f', 3);
    QVERIFY2(bounds.size() == 2, qPrintable(at));
}

QTEST_MAIN(TestLoopSound)
#include "tst_loopsound.moc"
