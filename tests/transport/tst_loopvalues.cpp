// A loop's own pitch and tempo as the listener hears them through the no-sound device's
// capture: the loop's first frame already sounds at them and the first frame after its
// last pass at the song's again, with no silence and no dip in level at either change,
// in both time-stretch modes.
//
// The song is the chirp over a quiet noise bed: the frequency heard, divided by the pitch
// factor in force, tells which moment of the song sounds. So the moment the song reaches
// a loop's edge is found in the capture from the sound before it, and a change of pitch
// is seen as a step of frequency, wherever the machine's load put them. Frequencies and
// times are read from the sound with the output's stalls cut out (the device drops
// nothing, so that is the sound the engine made); silence and level at the edges from
// the capture as it was heard.
#include "transportfixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace transporttest;

namespace {

constexpr long kWindow = kRate / 100;
constexpr long kHop = kRate / 1000;

// The frequency of the chirp in v[begin, end) by its upward zero crossings, each counted
// once the sound has been below -0.1 (the noise bed never crosses so far, so it adds no
// crossings of its own); 0 when there are fewer than two.
double ChirpFrequency(const std::vector<float>& v, long begin, long end) {
    double first = -1, last = -1;
    long count = 0;
    bool armed = false;
    for (long i = std::max(1L, begin); i < std::min(long(v.size()), end); ++i) {
        const float a = v[size_t(i - 1)], b = v[size_t(i)];
        if (b < -0.1f)
            armed = true;
        if (armed && a < 0.0f && b >= 0.0f) {
            armed = false;
            const double t = (i - 1) + double(-a) / (b - a);
            if (first < 0)
                first = t;
            last = t;
            ++count;
        }
    }
    return count >= 2 ? (count - 1) * double(kRate) / (last - first) : 0.0;
}

// The capture with the output's stalls cut out: runs of 8 exact zeros or more inside
// the sound (a chirp over noise never holds one; a loop's pause goes too), and where.
struct Sound {
    std::vector<float> raw, cut;
    std::vector<long> cuts;    // positions in `cut` where a run was taken out
    std::vector<long> lengths; // and its length

    explicit Sound(std::vector<float> heard) : raw(std::move(heard)) {
        const long first = testaudio::FirstAbove(raw, 0.01f);
        const long last = testaudio::LastAbove(raw, 0.01f);
        for (long i = 0; i < long(raw.size());) {
            long run = i;
            while (i > first && run <= last && raw[size_t(run)] == 0.0f)
                ++run;
            if (run - i >= 8) {
                cuts.push_back(long(cut.size()));
                lengths.push_back(run - i);
                i = run;
                continue;
            }
            cut.push_back(raw[size_t(i++)]);
        }
    }
    // The capture's sample of the cut sound's sample i.
    long Raw(long i) const {
        for (size_t k = 0; k < cuts.size() && cuts[k] <= i; ++k)
            i += lengths[k];
        return i;
    }
    // Whether a cut lies inside cut[begin, end).
    bool Joins(long begin, long end) const {
        return std::any_of(cuts.begin(), cuts.end(), [&](long c) { return c > begin && c < end; });
    }
};

// The frequency of the sound in 10 ms windows every millisecond: 0 where a window is
// quiet or holds a cut (the two sides' phases do not meet).
struct Track {
    std::vector<double> hz;
    explicit Track(const Sound& sound) {
        const std::vector<float>& v = sound.cut;
        for (long s = 0; s + kWindow <= long(v.size()); s += kHop)
            hz.push_back(testaudio::Rms(v, s, s + kWindow) > 0.05 && !sound.Joins(s, s + kWindow)
                             ? ChirpFrequency(v, s, s + kWindow)
                             : 0.0);
    }
    // Seconds into the sound of window i's centre.
    static double Time(double i) { return (i * kHop + kWindow / 2.0) / kRate; }
    static long Index(double seconds) {
        return std::lround((seconds * kRate - kWindow / 2.0) / kHop);
    }
    long size() const { return long(hz.size()); }

    // The first time from `from` on where the frequency passes f (upward or downward),
    // between the two windows either side; -1 when it never does.
    double Crossing(double from, double f, bool upward) const {
        long prev = -1;
        for (long i = std::max(0L, Index(from)); i < size(); ++i) {
            if (hz[size_t(i)] == 0.0)
                continue;
            if (prev >= 0) {
                const double a = hz[size_t(prev)] - f, b = hz[size_t(i)] - f;
                if (upward ? (a < 0 && b >= 0) : (a > 0 && b <= 0))
                    return Time(prev + (i - prev) * a / (a - b));
            }
            prev = i;
        }
        return -1.0;
    }

    // The last window from `from` on whose frequency lies within 3 % of f; -1 if none.
    double LastNear(double f) const {
        for (long i = size() - 1; i >= 0; --i)
            if (std::fabs(hz[size_t(i)] - f) < 0.03 * f)
                return Time(i);
        return -1.0;
    }

    // When a straight line through the frequencies of [from, to) reaches f: the moment
    // the sound before a change would have reached it (the chirp rises evenly).
    double Reaches(double from, double to, double f) const {
        double n = 0, st = 0, sf = 0, stt = 0, stf = 0;
        for (long i = std::max(0L, Index(from)); i < std::min(size(), Index(to)); ++i) {
            const double h = hz[size_t(i)];
            if (h == 0.0)
                continue;
            const double t = Time(i);
            n += 1;
            st += t;
            sf += h;
            stt += t * t;
            stf += t * h;
        }
        const double slope = (n * stf - st * sf) / (n * stt - st * st);
        const double at = (sf - slope * st) / n;
        return n >= 10 && slope > 0 ? (f - at) / slope : -1.0;
    }
};

// The longest run of exact zeros in v[begin, end): silence the output was given.
long LongestZeros(const std::vector<float>& v, long begin, long end) {
    long best = 0, run = 0;
    for (long i = std::max(0L, begin); i < std::min(long(v.size()), end); ++i) {
        run = v[size_t(i)] == 0.0f ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The deepest level of the 2 ms windows of v[from, to) against the middle level of those
// from 150 ms before to 150 ms after, in dB.
double DeepestDipDb(const std::vector<float>& v, long from, long to) {
    const long win = kRate / 500, hop = win / 4;
    std::vector<double> around;
    double deepest = 1e9;
    for (long s = from - kRate * 15 / 100; s + win <= to + kRate * 15 / 100; s += hop) {
        const double level = testaudio::Rms(v, s, s + win);
        around.push_back(level);
        if (s >= from && s + win <= to)
            deepest = std::min(deepest, level);
    }
    std::nth_element(around.begin(), around.begin() + long(around.size()) / 2, around.end());
    const double middle = around[around.size() / 2];
    return 20 * std::log10(std::max(deepest, 1e-9) / std::max(middle, 1e-9));
}

// Joins of two passes: a window near the loop's end followed within 25 ms (and the
// loop's pause) by one near its start.
int PassJoins(const Track& t, double endHz, double startHz, int pauseMs) {
    int joins = 0;
    for (long i = 0; i < t.size(); ++i) {
        if (std::fabs(t.hz[size_t(i)] - endHz) >= 0.03 * endHz)
            continue;
        for (long j = i + 1; j < std::min(t.size(), i + 25 + pauseMs); ++j) {
            if (std::fabs(t.hz[size_t(j)] - startHz) < 0.03 * startHz) {
                ++joins;
                i = j + 100;
                break;
            }
        }
    }
    return joins;
}

double PitchFactor(int hundredths) {
    return std::pow(2.0, hundredths / 1200.0);
}

} // namespace

class TestLoopValues : public QObject {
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

    void changesAtTheLoopsEdges_data();
    void changesAtTheLoopsEdges();
    void firstSoundAtTheValuesThere_data();
    void firstSoundAtTheValuesThere();
};

void TestLoopValues::changesAtTheLoopsEdges_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<int>("pitch"); // the loop's, hundredths of a semitone
    QTest::addColumn<int>("tempo"); // the loop's, hundredths of a percent
    QTest::addColumn<int>("pause"); // seconds before each repeat
    QTest::addColumn<double>("loopStart");
    QTest::addColumn<double>("loopEnd");
    QTest::newRow("performance, +3 st at 80 %") << false << 300 << 8000 << 0 << 1.0 << 2.0;
    QTest::newRow("transcribe, +3 st at 80 %") << true << 300 << 8000 << 0 << 1.0 << 2.0;
    QTest::newRow("performance, -3 st") << false << -300 << 10000 << 0 << 1.0 << 2.0;
    QTest::newRow("transcribe, -3 st") << true << -300 << 10000 << 0 << 1.0 << 2.0;
    // A change of tempo alone makes no step of frequency to time it by; its silence and
    // dips are measured all the same.
    QTest::newRow("performance, 80 %") << false << 0 << 8000 << 0 << 1.0 << 2.0;
    QTest::newRow("transcribe, 80 %") << true << 0 << 8000 << 0 << 1.0 << 2.0;
    QTest::newRow("performance, +3 st at 80 %, 1 s pause")
        << false << 300 << 8000 << 1 << 1.0 << 2.0;
    // The song ends inside the loop: nothing follows its last pass.
    QTest::newRow("transcribe, +3 st at 80 % to the song's end")
        << true << 300 << 8000 << 0 << 2.0 << kChirpSeconds;
}

// The song at its own values (100 %, no shift) with a loop at values of its own and one
// repeat. At the loop's start and after its last pass: the step
// of frequency lies within 10 ms of the moment the song reaches the edge (the change is a
// 3 ms cross-fade; the windows of the measurement add about 1 ms either way); from 20 ms
// before that moment to 180 ms after it the output holds no 2 ms of silence, and no 2 ms
// of it lie more than 20 dB below the level around (a cross-fade between two sides in
// opposite phase still leaves more than -6 dB in 2 ms; a stop and restart goes below
// -40 dB).
void TestLoopValues::changesAtTheLoopsEdges() {
    QFETCH(bool, transcribe);
    QFETCH(int, pitch);
    QFETCH(int, tempo);
    QFETCH(int, pause);
    QFETCH(double, loopStart);
    QFETCH(double, loopEnd);
    Session s(m_dir.filePath("values.wav"));
    QVERIFY(s.Open(m_csChirp));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", loopStart, loopEnd, pitch, tempo, 0, "", 1, pause), 0);
    w.on_playButton_clicked();
    // Nothing restarts playback on the way: the engine changes the values itself.
    bool restarted = false;
    QVERIFY(SpinUntil(
        [&] {
            restarted = restarted || w.m_pcdbPlayer->m_llStartOffsetBytes != 0;
            return Idle(w);
        },
        30000));
    QVERIFY(!restarted);
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);

    const Sound sound(s.Finish().channel(0));
    const Track track(sound);
    const double p = PitchFactor(pitch);
    QString heard;
    // The loop's start, then the end of its last pass: the frequencies at the edge
    // before and after the change.
    struct Edge {
        const char* name;
        double before, after;
        double from; // where to look for the song reaching it
    };
    const double lastPass = track.LastNear(p * ChirpHz(loopStart));
    QVERIFY(lastPass > 0);
    const Edge edges[] = {
        {"start", ChirpHz(loopStart), p * ChirpHz(loopStart), 0.0},
        {"end", p * ChirpHz(loopEnd), ChirpHz(loopEnd), lastPass},
    };
    for (const Edge& e : edges) {
        if (e.from == lastPass && loopEnd >= kChirpSeconds)
            break;
        // 3 % below the edge's frequency: some 45 ms before the song reaches it.
        const double near = track.Crossing(e.from, 0.97 * e.before, true);
        QVERIFY2(near > 0, e.name);
        const double reached = track.Reaches(near - 0.15, near, e.before);
        QVERIFY2(reached > 0, e.name);
        heard += QStringLiteral("%1 reached at %2 s: ").arg(e.name).arg(reached, 0, 'f', 4);
        double late = 0;
        if (pitch != 0) {
            // The step: where the frequency passes the middle between the two sides.
            const double middle = std::sqrt(e.before * e.after);
            const double step = track.Crossing(reached - 0.03, middle, e.after > e.before);
            QVERIFY2(step > 0, qPrintable(heard));
            late = step - reached;
            heard += QStringLiteral("changed %1 ms after, ").arg(late * 1000, 0, 'f', 1);
        }
        // From a little before the edge to well after it, as heard: a change made late
        // is measured too.
        const long from = sound.Raw(std::lround(reached * kRate)) - kRate / 50;
        const long to = from + kRate / 5;
        const long zeros = LongestZeros(sound.raw, from, to);
        const double dip = DeepestDipDb(sound.raw, from, to);
        heard += QStringLiteral("%1 ms of zeros, dip %2 dB; ")
                     .arg(zeros * 1000.0 / kRate, 0, 'f', 1)
                     .arg(dip, 0, 'f', 1);
        QVERIFY2(std::fabs(late) <= 0.010, qPrintable(heard));
        QVERIFY2(zeros < kRate / 500, qPrintable(heard));
        QVERIFY2(dip > -20.0, qPrintable(heard));
    }
    // Two passes, joined once, at the loop's values.
    const int joins = PassJoins(track, p * ChirpHz(loopEnd), p * ChirpHz(loopStart), pause * 1000);
    heard += QStringLiteral("%1 pass joins").arg(joins);
    qInfo("%s", qPrintable(heard));
    QVERIFY2(joins == 1, qPrintable(heard));
}

void TestLoopValues::firstSoundAtTheValuesThere_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<double>("loopStart");
    QTest::addColumn<double>("loopEnd");
    QTest::addColumn<double>("seekAt"); // heard position of the seek; none when negative
    QTest::addColumn<double>("seekTo");
    QTest::addColumn<bool>("inLoop"); // where playback starts or the seek goes to
    QTest::newRow("performance, loop from 0") << false << 0.0 << 1.0 << -1.0 << 0.0 << true;
    QTest::newRow("transcribe, loop from 0") << true << 0.0 << 1.0 << -1.0 << 0.0 << true;
    QTest::newRow("performance, seek into the loop") << false << 1.0 << 2.0 << 0.3 << 1.5 << true;
    QTest::newRow("transcribe, seek into the loop") << true << 1.0 << 2.0 << 0.3 << 1.5 << true;
    QTest::newRow("performance, seek out of the loop")
        << false << 0.2 << 1.0 << 0.5 << 1.5 << false;
    QTest::newRow("transcribe, seek out of the loop") << true << 0.2 << 1.0 << 0.5 << 1.5 << false;
}

// A loop at +3 st and 80 %: playback that starts in it, or a seek into it while playing,
// sounds at its values from the first sound on; a seek out of it at the song's. Every
// window of the first 100 ms after the start or the seek lies nearer the chirp at the
// values there than at the others (19 % apart), and no restart follows to apply them
// (the values applied late sounded wrong for 50 ms or more).
void TestLoopValues::firstSoundAtTheValuesThere() {
    QFETCH(bool, transcribe);
    QFETCH(double, loopStart);
    QFETCH(double, loopEnd);
    QFETCH(double, seekAt);
    QFETCH(double, seekTo);
    QFETCH(bool, inLoop);
    Session s(m_dir.filePath("first.wav"));
    QVERIFY(s.Open(m_csChirp));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", loopStart, loopEnd, 300, 8000, 0, "", -1, 0), 0);
    w.on_playButton_clicked();
    if (seekAt >= 0) {
        QVERIFY(SpinUntil([&] { return Heard(w) > seekAt; }, 10000));
        w.ChangeSongPlaybackPosition(seekTo, CCC_PLAYPOS_CENTER);
    }
    // A restart would start from elsewhere.
    const qint64 started = w.m_pcdbPlayer->m_llStartOffsetBytes;
    bool restarted = false;
    QVERIFY(SpinUntil(
        [&] {
            restarted = restarted || w.m_pcdbPlayer->m_llStartOffsetBytes != started;
            return Heard(w) > seekTo + 0.4;
        },
        10000));
    w.on_stopButton_clicked();
    QVERIFY(!restarted);

    const Track track{Sound(s.Finish().channel(0))};
    // The frequency t seconds into the sound of the values there and of the others.
    const double p = PitchFactor(300);
    auto loopHz = [&](double t) { return p * ChirpHz(seekTo + 0.8 * t); };
    auto songHz = [&](double t) { return ChirpHz(seekTo + t); };
    auto right = [&](double t) { return inLoop ? loopHz(t) : songHz(t); };
    auto wrong = [&](double t) { return inLoop ? songHz(t) : loopHz(t); };
    // The first sound near either.
    long first = -1;
    for (long i = 0; i < track.size() && first < 0; ++i) {
        const double h = track.hz[size_t(i)];
        if (std::fabs(h - right(0)) < 0.04 * right(0) || std::fabs(h - wrong(0)) < 0.04 * wrong(0))
            first = i;
    }
    QVERIFY(first >= 0);
    // Windows that still reach back before a seek hold both sounds (the output may go
    // on from one to the other without a stall).
    int nearWrong = 0, nearRight = 0;
    for (long i = first + kWindow / kHop; i < std::min(track.size(), first + 100); ++i) {
        const double h = track.hz[size_t(i)], t = (i - first) * double(kHop) / kRate;
        if (h == 0.0)
            continue;
        ++(std::fabs(std::log(h / right(t))) < std::fabs(std::log(h / wrong(t))) ? nearRight
                                                                                 : nearWrong);
    }
    const QString heard =
        QStringLiteral("from %1 s: %2 windows at the values there, %3 at the others")
            .arg(Track::Time(first), 0, 'f', 3)
            .arg(nearRight)
            .arg(nearWrong);
    qInfo("%s", qPrintable(heard));
    QVERIFY2(nearWrong == 0 && nearRight > 45, qPrintable(heard));
}

QTEST_MAIN(TestLoopValues)
#include "tst_loopvalues.moc"
