// What the listener hears through the main window's transport, taken from the no-sound
// device's capture: loop repeats with their counts and delays, pitch and tempo changes
// and a change of time-stretch mode during playback (all at the heard position), a
// seek while paused, and the channel mute.
#include "transportfixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace transporttest;

namespace {

// The song of every test here: four tones of one second each.
const std::initializer_list<double> kTones = {300, 500, 700, 900};
// Timing tolerance of a run of tone: two 10 ms analysis windows at each end plus the
// restart's alignment.
constexpr double kTol = 0.06;
// The shortest run of tone Tones keeps.
constexpr double kShortestRun = 0.3;

// The tones that were played, in order, each with the time it sounded: runs of one
// tone parted only by a short silence are one (a restart stalls the output while the
// stretcher makes its first block: tens of milliseconds, more on a loaded machine);
// runs shorter than
// 0.3 s (the tick's overshoot past a loop's end) are left out. Without mergeStalls
// every run counts on its own (the passes of a loop).
std::vector<Run> Tones(const std::vector<Run>& runs, bool mergeStalls = true) {
    std::vector<Run> merged;
    double lastEnd = -1.0; // where the last merged run's sound ended
    for (const Run& r : runs) {
        if (r.freq == 0 || r.seconds < 0.05)
            continue;
        if (mergeStalls && !merged.empty() && merged.back().freq == r.freq &&
            r.start - lastEnd < 0.5)
            merged.back().seconds += r.seconds;
        else
            merged.push_back(r);
        lastEnd = r.start + r.seconds;
    }
    std::vector<Run> out;
    for (const Run& r : merged)
        if (r.seconds >= kShortestRun)
            out.push_back(r);
    return out;
}

// A tone of the song as a change at source second p leaves it.
struct Expected {
    double freq;
    double seconds;
};

// The song's tones between source seconds from and to, in order.
std::vector<Expected> SongBetween(double from, double to) {
    std::vector<Expected> out;
    double start = 0;
    for (double f : kTones) {
        const double a = std::max(from, start), b = std::min(to, start + 1.0);
        if (b > a)
            out.push_back({f, b - a});
        start += 1.0;
    }
    return out;
}

// The song's tones when from source second p on every frequency is freqFactor times and
// every length lengthFactor times what it was. Pieces of one frequency side by side
// are one.
std::vector<Expected> ChangedAt(double p, double freqFactor, double lengthFactor) {
    std::vector<Expected> out = SongBetween(0, p);
    for (Expected e : SongBetween(p, double(kTones.size()))) {
        e.freq *= freqFactor;
        e.seconds *= lengthFactor;
        if (!out.empty() && out.back().freq == e.freq)
            out.back().seconds += e.seconds;
        else
            out.push_back(e);
    }
    return out;
}

std::vector<double> Frequencies(const std::vector<Expected>& expected) {
    std::vector<double> out;
    for (const Expected& e : expected)
        out.push_back(e.freq);
    return out;
}

// Whether the tones heard are the expected ones in order, each within kTol of its
// length. A piece too short for Tones to be sure of keeping may be missing.
bool Matches(const std::vector<Run>& tones, const std::vector<Expected>& expected) {
    size_t j = 0;
    for (const Expected& e : expected) {
        if (j < tones.size() && tones[j].freq == e.freq &&
            std::fabs(tones[j].seconds - e.seconds) <= kTol)
            ++j;
        else if (e.seconds >= kShortestRun + kTol)
            return false;
    }
    return j == tones.size();
}

QString DescribeExpected(double p, const std::vector<Expected>& expected) {
    QString s = QStringLiteral("at %1 s; expected").arg(p, 0, 'f', 3);
    for (const Expected& e : expected)
        s += QStringLiteral(" %1Hz:%2s").arg(e.freq).arg(e.seconds, 0, 'f', 2);
    return s + QStringLiteral("; heard ");
}

// A stereo 16-bit WAV of seeded noise with a click every 250 ms, the same on both
// channels: no stretch of it matches the source sample for sample, and every stretch
// of its samples matches one place only.
bool WriteNoise(const QString& path, double seconds) {
    std::vector<float> mono(static_cast<size_t>(seconds * kRate));
    uint32_t seed = 12345;
    for (size_t i = 0; i < mono.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        mono[i] = 0.8f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
        if (i % (kRate / 4) < 20)
            mono[i] += (i % 2 ? 0.5f : -0.5f);
    }
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({mono, mono}));
}

// A run of the capture that is the source, sample for sample, from srcStart on.
struct Piece {
    long capStart;
    long srcStart;
    long length;
    double residual; // energy of (capture / gain - source) over the run
    double energy;   // energy of the source over the run
};

// What of the source the capture holds, in order: each run of consecutive capture
// samples that equal gain x consecutive source samples within tol (absolute, in source
// units). Runs parted only by silence that go on where the last stopped (an output
// stall) are one. Returns the pieces and, through unmatched, the sounding capture
// samples that belong to none.
std::vector<Piece> Pieces(const std::vector<float>& cap, const std::vector<float>& src, double gain,
                          double tol, long* unmatched) {
    std::vector<Piece> out;
    *unmatched = 0;
    const long nc = static_cast<long>(cap.size()), ns = static_cast<long>(src.size());
    auto near = [&](long c, long s) { return std::fabs(cap[c] / gain - src[s]) <= tol; };
    constexpr long kProbe = 32;
    long i = 0;
    while (i < nc) {
        if (cap[i] == 0.0f) {
            ++i;
            continue;
        }
        long at = -1;
        for (long s = 0; s + kProbe <= ns && i + kProbe <= nc && at < 0; ++s) {
            long k = 0;
            while (k < kProbe && near(i + k, s + k))
                ++k;
            if (k == kProbe)
                at = s;
        }
        if (at < 0) {
            ++*unmatched;
            ++i;
            continue;
        }
        long n = 0;
        double residual = 0, energy = 0;
        while (i + n < nc && at + n < ns && near(i + n, at + n)) {
            const double d = cap[i + n] / gain - src[at + n];
            residual += d * d;
            energy += double(src[at + n]) * src[at + n];
            ++n;
        }
        if (!out.empty() && out.back().srcStart + out.back().length == at) {
            bool silent = true;
            for (long k = out.back().capStart + out.back().length; k < i && silent; ++k)
                silent = cap[k] == 0.0f;
            if (silent) {
                out.back().length += n;
                out.back().residual += residual;
                out.back().energy += energy;
                i += n;
                continue;
            }
        }
        out.push_back({i, at, n, residual, energy});
        i += n;
    }
    return out;
}

// How far a tone near freq stands above the rest of v[begin, begin + n), in dB: the
// sine is found within 1 % of freq and fitted by least squares; the rest is what it
// leaves. Also gives the frequency found.
double ToneCleanDb(const std::vector<float>& v, long begin, long n, double freq, double* found) {
    auto fit = [&](double f, double* a, double* b) {
        double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
        for (long i = 0; i < n; ++i) {
            const double ph = 2 * M_PI * f * i / kRate;
            const double c = std::cos(ph), si = std::sin(ph);
            cc += c * c;
            ss += si * si;
            cs += c * si;
            xc += v[size_t(begin + i)] * c;
            xs += v[size_t(begin + i)] * si;
        }
        const double det = cc * ss - cs * cs;
        *a = (xc * ss - xs * cs) / det;
        *b = (xs * cc - xc * cs) / det;
        return *a * *a + *b * *b;
    };
    double best = -1, a = 0, b = 0;
    *found = freq;
    for (double f = freq * 0.99; f <= freq * 1.01; f += 0.1) {
        double fa, fb;
        const double p = fit(f, &fa, &fb);
        if (p > best) {
            best = p;
            *found = f;
            a = fa;
            b = fb;
        }
    }
    double tonal = 0, rest = 0;
    for (long i = 0; i < n; ++i) {
        const double ph = 2 * M_PI * *found * i / kRate;
        const double m = a * std::cos(ph) + b * std::sin(ph);
        const double e = v[size_t(begin + i)] - m;
        tonal += m * m;
        rest += e * e;
    }
    return 10 * std::log10(tonal / std::max(rest, 1e-30));
}

// The gain from a source sample to the captured one: the engine's 16-bit scale and the
// output volume.
double CaptureGain(CQuavoro3Dlg& w) {
    float volume = 0;
    BASS_ChannelGetAttribute(w.m_pcdbPlayer->m_pInfo->hsPush, BASS_ATTRIB_VOL, &volume);
    return volume * 21400.0 / 32768.0;
}

QString DescribePieces(const std::vector<Piece>& pieces) {
    QString s;
    for (const Piece& p : pieces)
        s += QStringLiteral("[src %1..%2 s at %3 s] ")
                 .arg(p.srcStart / double(kRate), 0, 'f', 4)
                 .arg((p.srcStart + p.length) / double(kRate), 0, 'f', 4)
                 .arg(p.capStart / double(kRate), 0, 'f', 3);
    return s;
}

} // namespace

class TestTransportSound : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csSong;
    QString m_csNoise;
    std::vector<float> m_noise; // its samples as the engine reads them

    QString capture(const char* name) { return m_dir.filePath(QString::fromUtf8(name)); }

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csSong = m_dir.filePath("steps.wav");
        QVERIFY(WriteSteps(m_csSong, kTones, 1.0));
        m_csNoise = m_dir.filePath("noise.wav");
        QVERIFY(WriteNoise(m_csNoise, 3.0));
        m_noise = testaudio::ReadWav(m_csNoise.toStdString()).channel(0);
        QCOMPARE(long(m_noise.size()), 3L * kRate);
    }

    void loopRepeats_data();
    void loopRepeats();
    void loopPassesEndAtTheLoopEnd();
    void normalSpeedIsTheSource_data();
    void normalSpeedIsTheSource();
    void pitchShiftedPlaybackIsClean_data();
    void pitchShiftedPlaybackIsClean();
    void stretchingSwitchMakesNoClick_data();
    void stretchingSwitchMakesNoClick();
    void tempoChangeAtTheHeardPosition();
    void pitchChangeAtTheHeardPosition();
    void modeSwitchAtTheHeardPosition();
    void seekWhilePausedPlaysFromThere();
    void muteLeftThenRight();
};

void TestTransportSound::loopRepeats_data() {
    QTest::addColumn<int>("delay");
    QTest::newRow("no delay") << 0;
    QTest::newRow("delay 1 s") << 1;
}

// A loop over the second tone with repeat count 2 plays that second three times before
// the third tone; with a delay, the sound pauses that long before each repeat while
// the window takes no input.
void TestTransportSound::loopRepeats() {
    QFETCH(int, delay);
    Session s(capture("loop.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", 1.0, 2.0, 0, 10000, 0, "", 2, delay), 0);
    w.on_playButton_clicked();

    int delays = 0;
    bool disabledDuringDelay = true;
    bool wasInDelay = false;
    const bool ended = SpinUntil(
        [&] {
            const bool inDelay = w.IsLoopDelayActive();
            if (inDelay && !wasInDelay)
                ++delays;
            if (inDelay && w.isEnabled())
                disabledDuringDelay = false;
            wasInDelay = inDelay;
            return w.m_pcdbPlayer->IsAudioFileStopped() &&
                   w.processingPersentText->property("text").toString() == QLatin1String("Idle");
        },
        20000);
    QVERIFY(ended);
    QCOMPARE(delays, delay > 0 ? 2 : 0);
    QVERIFY(disabledDuringDelay);
    QVERIFY(w.isEnabled());
    QVERIFY(!g_bDisableAllTimers);
    // Done with: its passes are reset for the next time playback reaches it.
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);

    const auto runs = Runs(s.Finish().channel(0), kTones);
    const QString heard = Describe(runs);
    // The second tone sounds three seconds in all: three passes of its one second.
    double seconds500 = 0;
    for (const Run& r : runs)
        if (r.freq == 500)
            seconds500 += r.seconds;
    QVERIFY2(std::fabs(seconds500 - 3.0) <= 2 * kTol, qPrintable(heard));
    // In order: the first tone, the passes, then the rest of the song. A pass stops at
    // the loop's end: nothing of the third tone sounds between passes (one 10 ms
    // window at a cut may read as it).
    const auto tones = Tones(runs, false);
    QVERIFY2(tones.size() >= 4, qPrintable(heard));
    QCOMPARE(tones.front().freq, 300.0);
    QCOMPARE(tones[tones.size() - 2].freq, 700.0);
    QCOMPARE(tones.back().freq, 900.0);
    for (const Run* r : {&tones.front(), &tones[tones.size() - 2], &tones.back()})
        QVERIFY2(std::fabs(r->seconds - 1.0) <= kTol, qPrintable(heard));
    const double firstPass = tones[1].start;
    const double afterPasses = tones[tones.size() - 2].start;
    for (const Run& r : runs) {
        if (r.start > firstPass && r.start < afterPasses - 0.001) {
            // (A single window at a cut can read as any frequency.)
            QVERIFY2((r.freq != 300 && r.freq != 900) || r.seconds <= 0.02, qPrintable(heard));
            if (r.freq == 700)
                QVERIFY2(r.seconds <= 0.02, qPrintable(heard));
        }
    }
    // With a delay, each repeat follows a silence of that length: two of them.
    int pauses = 0;
    for (const Run& r : runs) {
        if (r.freq == 0 && r.seconds >= 0.5 && r.start > firstPass && r.start < afterPasses) {
            ++pauses;
            QVERIFY2(r.seconds >= delay - 0.02 && r.seconds <= delay + 0.35, qPrintable(heard));
        }
    }
    QCOMPARE(pauses, delay > 0 ? 2 : 0);
}

// A loop from 1 s to 2 s with two repeats: three passes, each ending at the loop's end
// to the sample (the stretcher is fed up to there, never a block beyond), the next one
// starting at the loop's start; then the song plays on to its end. Between two passes
// lies only their splice: a few milliseconds in which one fades into the other.
void TestTransportSound::loopPassesEndAtTheLoopEnd() {
    Session s(capture("passes.wav"));
    QVERIFY(s.Open(m_csNoise));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", 1.0, 2.0, 0, 10000, 0, "", 2, 0), 0);
    const double gain = CaptureGain(w);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 20000));

    long unmatched = 0;
    const auto pieces = Pieces(s.Finish().channel(0), m_noise, gain, 1.5 / 21400, &unmatched);
    const QString heard = DescribePieces(pieces) + QStringLiteral("unmatched %1").arg(unmatched);
    QVERIFY2(pieces.size() == 3, qPrintable(heard));
    const long splice = kRate * 4 / 1000; // the splice is about 3 ms
    QVERIFY2(unmatched <= 2 * splice, qPrintable(heard));
    const long tol = kRate / 100; // 10 ms
    const long loopStart = kRate, loopEnd = 2 * kRate;
    QCOMPARE(pieces[0].srcStart, 0L);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (i > 0)
            QVERIFY2(std::labs(p.srcStart - loopStart) <= tol, qPrintable(heard));
        const long end = p.srcStart + p.length;
        if (i + 1 < pieces.size())
            QVERIFY2(std::labs(end - loopEnd) <= tol, qPrintable(heard));
        else
            QCOMPARE(end, long(m_noise.size()));
    }
}

void TestTransportSound::normalSpeedIsTheSource_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::newRow("performance") << false;
    QTest::newRow("transcribe") << true;
}

// At tempo 100 % and pitch 0 the listener hears the song itself: with the volume's
// gain taken out, the capture differs from the source only by the 16-bit rounding
// (below -70 dB), in one piece from the first sample to the last.
void TestTransportSound::normalSpeedIsTheSource() {
    QFETCH(bool, transcribe);
    Session s(capture("null.wav"));
    QVERIFY(s.Open(m_csNoise));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    const double gain = CaptureGain(w);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 15000));

    long unmatched = 0;
    // Loose enough to follow a smeared copy (-40 dB a sample), so that the measure
    // below decides.
    const auto pieces = Pieces(s.Finish().channel(0), m_noise, gain, 0.01, &unmatched);
    const QString heard = DescribePieces(pieces) + QStringLiteral("unmatched %1").arg(unmatched);
    QVERIFY2(pieces.size() == 1, qPrintable(heard));
    QCOMPARE(pieces[0].srcStart, 0L);
    QCOMPARE(pieces[0].length, long(m_noise.size()));
    const double db = 10 * std::log10(pieces[0].residual / pieces[0].energy);
    QVERIFY2(db < -70, qPrintable(QString::number(db)));
}

void TestTransportSound::pitchShiftedPlaybackIsClean_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<int>("tempo");
    QTest::newRow("performance 100 %") << false << 10000;
    QTest::newRow("transcribe 100 %") << true << 10000;
    QTest::newRow("transcribe 50 %") << true << 5000;
}

// Five semitones up: each tone sounds at its shifted frequency for its stretched length,
// a clean sine well above whatever else the shift adds.
void TestTransportSound::pitchShiftedPlaybackIsClean() {
    QFETCH(bool, transcribe);
    QFETCH(int, tempo);
    Session s(capture("shifted.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    w.pitchSlider->setProperty("value", 500);
    w.tempoSlider->setProperty("value", tempo);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 20000));

    const double shift = std::pow(2.0, 5.0 / 12.0);
    const double stretch = 10000.0 / tempo;
    // A loaded machine may stall the stretched output for a moment (most of all while
    // it starts): the sound made is measured, the stalls left out.
    const auto left = testaudio::WithoutUnderruns(s.Finish().channel(0), kRate);
    std::vector<double> shifted;
    for (double f : kTones)
        shifted.push_back(f * shift);
    const auto runs = Runs(left, {shifted[0], shifted[1], shifted[2], shifted[3]});
    const auto tones = Tones(runs);
    QVERIFY2(tones.size() == 4, qPrintable(Describe(runs)));
    for (size_t i = 0; i < 4; ++i) {
        QCOMPARE(tones[i].freq, shifted[i]);
        QVERIFY2(std::fabs(tones[i].seconds - stretch) <= kTol * stretch,
                 qPrintable(Describe(runs)));
        // The cleanest 0.1 s of the tone's longest run.
        const Run* longest = nullptr;
        for (const Run& r : runs)
            if (r.freq == shifted[i] && (!longest || r.seconds > longest->seconds))
                longest = &r;
        QVERIFY2(longest && longest->seconds >= 0.2, qPrintable(Describe(runs)));
        const long n = kRate / 10;
        double db = -100, found = 0;
        for (long begin = long((longest->start + 0.02) * kRate);
             begin + n <= long((longest->start + longest->seconds - 0.02) * kRate); begin += n) {
            double f = 0;
            const double d = ToneCleanDb(left, begin, n, shifted[i], &f);
            if (d > db) {
                db = d;
                found = f;
            }
        }
        // Measured 24..62 dB; a garbled shift (smeared partials) measures a few dB.
        QVERIFY2(db > 15, qPrintable(QStringLiteral("%1 Hz: %2 dB").arg(found).arg(db)));
        QVERIFY2(std::fabs(found - shifted[i]) < 0.005 * shifted[i],
                 qPrintable(QString::number(found)));
    }
}

void TestTransportSound::stretchingSwitchMakesNoClick_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("to stretching") << 10000 << 5000;
    QTest::newRow("to the source") << 8000 << 10000;
}

// A tempo change while playing that switches between the source itself and stretched
// sound: the sound fades out into the restart's pause and fades in after it (no cut:
// the samples next to the pause are near silence), and playback goes on from the heard
// position (every tone sounds, in order).
void TestTransportSound::stretchingSwitchMakesNoClick() {
    QFETCH(int, from);
    QFETCH(int, to);
    Session s(capture("switch.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.tempoSlider->setProperty("value", from);
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.4; }, 5000));
    w.tempoSlider->setProperty("value", to);
    QVERIFY(PlayedToTheEnd(w, 15000));

    const auto left = s.Finish().channel(0);
    const auto tones = Tones(Runs(left, kTones));
    QVERIFY2(tones.size() == 4, qPrintable(Describe(Runs(left, kTones))));
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(tones[i].freq, *(kTones.begin() + long(i)));
    // The first pause inside the sound (two or more silent samples) is the restart's.
    const long first = testaudio::FirstAbove(left, 0.0f);
    QVERIFY(first >= 0);
    long gapStart = -1, gapEnd = -1;
    for (long i = first; i + 1 < long(left.size()); ++i) {
        if (left[size_t(i)] == 0.0f && left[size_t(i + 1)] == 0.0f) {
            gapStart = i;
            gapEnd = i;
            while (gapEnd < long(left.size()) && left[size_t(gapEnd)] == 0.0f)
                ++gapEnd;
            break;
        }
    }
    QVERIFY(gapStart > first && gapEnd < long(left.size()));
    // The tone's amplitude is about 0.33; a cut leaves up to that next to the pause.
    const double before = testaudio::Peak(left, gapStart - 8, gapStart);
    const double after = testaudio::Peak(left, gapEnd, gapEnd + 8);
    QVERIFY2(before < 0.03 && after < 0.03, qPrintable(QStringLiteral("%1 | %2 at %3 s")
                                                           .arg(before)
                                                           .arg(after)
                                                           .arg(gapStart / double(kRate))));
}

// Where the restart that a change while playing made went on: the heard position when
// the output paused for it.
double RestartedAt(CQuavoro3Dlg& w) {
    return w.m_pcdbPlayer->GetTruePlaybackPositionSeconds(w.m_pcdbPlayer->m_llStartOffsetBytes);
}

// Half tempo from the heard position in the second tone on: what was left of it lasts
// twice as long, and so do the tones after it; nothing is skipped or heard twice. (A
// loaded machine may see the position later than aimed for; the expectation follows
// where the change came.)
void TestTransportSound::tempoChangeAtTheHeardPosition() {
    Session s(capture("tempo.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.4; }, 5000));
    w.tempoSlider->setProperty("value", 5000);
    const double p = RestartedAt(w);
    QVERIFY2(p >= 1.4, qPrintable(QString::number(p)));
    QVERIFY(PlayedToTheEnd(w, 15000));

    // A stall of a loaded machine's output while the new tempo starts is left out.
    const auto expected = ChangedAt(p, 1.0, 2.0);
    const auto runs =
        Runs(testaudio::WithoutUnderruns(s.Finish().channel(0), kRate), Frequencies(expected));
    QVERIFY2(Matches(Tones(runs), expected),
             qPrintable(DescribeExpected(p, expected) + Describe(runs)));
}

// An octave up from the heard position in the second tone on.
void TestTransportSound::pitchChangeAtTheHeardPosition() {
    Session s(capture("pitch.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.4; }, 5000));
    w.pitchSlider->setProperty("value", 1200);
    const double p = RestartedAt(w);
    QVERIFY2(p >= 1.4, qPrintable(QString::number(p)));
    QVERIFY(PlayedToTheEnd(w, 15000));

    const auto expected = ChangedAt(p, 2.0, 1.0);
    const auto runs =
        Runs(testaudio::WithoutUnderruns(s.Finish().channel(0), kRate), Frequencies(expected));
    QVERIFY2(Matches(Tones(runs), expected),
             qPrintable(DescribeExpected(p, expected) + Describe(runs)));
}

// Performance to transcribe while playing: playback goes on from the heard position
// with the new stretcher; every tone keeps its length.
void TestTransportSound::modeSwitchAtTheHeardPosition() {
    Session s(capture("mode.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.5; }, 5000));
    QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    QCOMPARE(w.m_pcdbPlayer->m_nLambda, 206);
    QVERIFY(!w.m_pcdbPlayer->m_bRecreateDirac);
    QVERIFY(PlayedToTheEnd(w, 15000));

    // Nothing is meant to be silent here: a stall of a loaded machine's output while the
    // new mode starts (exact zeros, however long) is left out.
    const auto runs = Runs(testaudio::WithoutUnderruns(s.Finish().channel(0), kRate), kTones);
    const auto tones = Tones(runs);
    QVERIFY2(tones.size() == 4, qPrintable(Describe(runs)));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tones[size_t(i)].freq, *(kTones.begin() + i));
        QVERIFY2(std::fabs(tones[size_t(i)].seconds - 1.0) <= kTol, qPrintable(Describe(runs)));
    }
}

// Paused in the first tone, moved to 2.5 s: silence until Play, then the rest of the
// third tone and the fourth; the second tone is never heard after the pause. (A loaded
// machine's test thread may see the song playing late, and pause later in the song.)
void TestTransportSound::seekWhilePausedPlaysFromThere() {
    Session s(capture("seek.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(
        SpinUntil([&] { return Heard(w) > 0.5 && w.m_pcdbPlayer->IsAudioFilePlaying(); }, 5000));
    w.on_pauseButton_clicked();
    const double p = Heard(w);
    w.ChangeSongPlaybackPosition(2.5, CCC_PLAYPOS_REFRESH);
    // Longer than the stalls Tones bridges, so the pause parts even one tone's pieces.
    Spin(600);
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePaused());
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 10000));

    std::vector<Expected> expected = SongBetween(0, p);
    for (const Expected& e : SongBetween(2.5, double(kTones.size())))
        expected.push_back(e);
    const auto runs = Runs(s.Finish().channel(0), kTones);
    const auto tones = Tones(runs);
    const QString heard = DescribeExpected(p, expected) + Describe(runs);
    QVERIFY2(Matches(tones, expected), qPrintable(heard));
    // The pause is heard as silence of at least the time waited, before the last two
    // tones (the third's half and the fourth).
    QVERIFY2(tones.size() >= 3, qPrintable(heard));
    const Run& before = tones[tones.size() - 3];
    const double gap = tones[tones.size() - 2].start - (before.start + before.seconds);
    QVERIFY2(gap >= 0.58, qPrintable(heard));
}

// Left off: only the right channel sounds; then right off: only the left one.
void TestTransportSound::muteLeftThenRight() {
    Session s(capture("mute.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    QVERIFY(QMetaObject::invokeMethod(w.qmlObject("speakerLeftButton"), "clicked"));
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.5; }, 5000));
    // The switch is heard where the output stands at the click, which a loaded machine
    // reaches later than 1.5 s.
    const double clickFrom = Heard(w);
    QVERIFY(QMetaObject::invokeMethod(w.qmlObject("speakerRightButton"), "clicked"));
    const double clickTo = Heard(w);
    QVERIFY(PlayedToTheEnd(w, 10000));

    const testaudio::Audio a = s.Finish();
    const auto left = a.channel(0);
    const auto right = a.channel(1);
    // 10 ms windows: which side sounds.
    const long win = kRate / 100;
    int rightOnly = 0, leftOnly = 0, both = 0;
    int firstLeftOnly = -1, lastRightOnly = -1;
    for (long i = 0; i + win <= static_cast<long>(left.size()); i += win) {
        const double l = testaudio::Rms(left, i, i + win);
        const double r = testaudio::Rms(right, i, i + win);
        const int n = int(i / win);
        if (r > 0.05 && l < 0.001) {
            ++rightOnly;
            lastRightOnly = n;
        } else if (l > 0.05 && r < 0.001) {
            ++leftOnly;
            if (firstLeftOnly < 0)
                firstLeftOnly = n;
        } else if (l > 0.01 && r > 0.01) {
            ++both;
        }
    }
    // Only the right side up to the click, then only the left one to the end of the
    // 4 s song, one after the other; at the switch the output glides over one block (up
    // to 12 ms), and the muted side is silent from the first sample.
    const QString counts = QStringLiteral("%1 right only, %2 left only, click heard at %3..%4 s")
                               .arg(rightOnly)
                               .arg(leftOnly)
                               .arg(clickFrom)
                               .arg(clickTo);
    QVERIFY2(rightOnly >= clickFrom * 100 - 10 && rightOnly <= clickTo * 100 + 10,
             qPrintable(counts));
    QVERIFY2(leftOnly >= (4.0 - clickTo) * 100 - 15 && leftOnly <= (4.0 - clickFrom) * 100 + 15,
             qPrintable(counts));
    QVERIFY2(lastRightOnly < firstLeftOnly, "the sides were not heard one after the other");
    QVERIFY2(both <= 2, qPrintable(QString::number(both)));
}

QTEST_MAIN(TestTransportSound)
#include "tst_transportsound.moc"
