// The stretcher layer: alignment, lengths, pitch, the read contract and the codes.
#include "audiotestutil.h"
#include "platform/dirac.h"
#include "platform/diracoffline.h"

#include <QtTest>

using namespace testaudio;

namespace {

// Input source for the read callback: one channel repeated, with request bookkeeping.
struct Source {
    std::vector<float> data;
    int channels = 1;
    long pos = 0;
    long largestRequest = 0;
    int endCalls = 0;
};

long ReadSource(float** out, long frames, void* user) {
    auto* s = static_cast<Source*>(user);
    if (!out)
        return 0;
    s->largestRequest = std::max(s->largestRequest, frames);
    const long left = static_cast<long>(s->data.size()) - s->pos;
    if (left <= 0) {
        ++s->endCalls;
        return -1;
    }
    const long n = std::min(frames, left);
    for (int c = 0; c < s->channels; ++c) {
        for (long i = 0; i < n; ++i)
            out[c][i] = s->data[s->pos + i];
        // What lies beyond the delivered frames must not be used: make it loud.
        for (long i = n; i < frames; ++i)
            out[c][i] = 0.9f;
    }
    s->pos += n;
    return n * s->channels * 4;
}

// Runs the whole input through; returns the first channel's output.
std::vector<float> Stretch(long lambda, Source& src, double pitch, double time, int channels = 1) {
    src.channels = channels;
    void* d = DiracCreate(lambda, 303, channels, 44100.0f, ReadSource, &src);
    if (!d)
        return {};
    DiracSetProperty(kDiracPropertyPitchFactor, pitch, d);
    DiracSetProperty(kDiracPropertyTimeFactor, time, d);
    std::vector<std::vector<float>> bufs(channels, std::vector<float>(16384));
    std::vector<float*> ptrs;
    for (auto& b : bufs)
        ptrs.push_back(b.data());
    std::vector<float> out;
    for (;;) {
        long n = DiracProcess(ptrs.data(), 16384, d);
        if (n <= 0)
            break;
        out.insert(out.end(), bufs[0].begin(), bufs[0].begin() + n);
    }
    DiracDestroy(d);
    return out;
}

// Two channels for the read callback.
struct StereoSource {
    std::vector<float> left, right;
    long pos = 0;
};

long ReadStereo(float** out, long frames, void* user) {
    auto* s = static_cast<StereoSource*>(user);
    const long left = static_cast<long>(s->left.size()) - s->pos;
    if (left <= 0)
        return -1;
    const long n = std::min(frames, left);
    std::copy_n(s->left.begin() + s->pos, n, out[0]);
    std::copy_n(s->right.begin() + s->pos, n, out[1]);
    s->pos += n;
    return n * 2 * 4;
}

struct StereoOut {
    std::vector<float> left, right;
};

// The whole stereo input through the playback layer (offline false) or the export's
// offline stretcher.
StereoOut StretchStereo(long lambda, const StereoSource& in, double pitch, double time,
                        bool offline) {
    StereoOut out;
    std::vector<float> l(8192), r(8192);
    float* o[2] = {l.data(), r.data()};
    auto take = [&](long n) {
        out.left.insert(out.left.end(), l.begin(), l.begin() + n);
        out.right.insert(out.right.end(), r.begin(), r.begin() + n);
    };
    if (!offline) {
        StereoSource src = in;
        void* d = DiracCreate(lambda, 303, 2, 44100.0f, ReadStereo, &src);
        if (!d)
            return out;
        DiracSetProperty(kDiracPropertyPitchFactor, pitch, d);
        DiracSetProperty(kDiracPropertyTimeFactor, time, d);
        for (long n; (n = DiracProcess(o, 8192, d)) > 0;)
            take(n);
        DiracDestroy(d);
        return out;
    }
    // As the export gives it: block by block, its output taken as it comes.
    const long frames = static_cast<long>(in.left.size()), block = 4096;
    DiracOffline d(lambda, 2, 44100, pitch, time, frames);
    for (int pass = 0; pass < 2; ++pass) {
        for (long at = 0; at < frames; at += block) {
            const float* p[2] = {in.left.data() + at, in.right.data() + at};
            const long n = std::min(block, frames - at);
            if (pass == 0) {
                d.Study(p, n, at + n >= frames);
                continue;
            }
            d.Process(p, n, at + n >= frames);
            while (d.Available() > 0)
                take(d.Retrieve(o, 8192));
        }
    }
    while (!d.Finished()) {
        const long n = d.Retrieve(o, 8192);
        if (n <= 0)
            break;
        take(n);
    }
    return out;
}

} // namespace

class TestDirac : public QObject {
    Q_OBJECT
private slots:
    void codes();
    void alignedAndComplete_data();
    void alignedAndComplete();
    void pitchDoublesFrequency_data();
    void pitchDoublesFrequency();
    void shiftedClicksAligned_data();
    void shiftedClicksAligned();
    void restartIsAFreshStart_data();
    void restartIsAFreshStart();
    void resetStartsAfresh();
    void passesThroughAtUnity_data();
    void passesThroughAtUnity();
    void offlineExactLength_data();
    void offlineExactLength();
    void offlineRefusesBadArguments();
    void stereoStaysTogether_data();
    void stereoStaysTogether();
    void eachSideStaysApart_data();
    void eachSideStaysApart();
    void monoInStereoStaysExact_data();
    void monoInStereoStaysExact();
};

void TestDirac::codes() {
    Source src;
    QVERIFY(DiracCreate(123, 303, 2, 44100.0f, ReadSource, &src) == nullptr);
    QVERIFY(DiracCreate(200, 303, 0, 44100.0f, ReadSource, &src) == nullptr);
    QVERIFY(DiracCreate(200, 303, 2, 44100.0f, nullptr, &src) == nullptr);
    void* d = DiracCreate(206, 303, 2, 44100.0f, ReadSource, &src);
    QVERIFY(d);
    QCOMPARE(DiracSetProperty(kDiracPropertyTimeFactor, 2.0L, d), 0L);
    QCOMPARE(DiracGetProperty(kDiracPropertyTimeFactor, d), 2.0L);
    QCOMPARE(DiracSetProperty(kDiracPropertyPitchFactor, 5.0L, d), -1L);
    QCOMPARE(DiracSetProperty(55, 1.0L, d), -1L);
    QCOMPARE(DiracGetProperty(kDiracPropertyPitchFactor, d), 1.0L);
    DiracDestroy(d);
}

void TestDirac::alignedAndComplete_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<double>("time");
    for (long lambda : {200L, 206L})
        for (double time : {1.0, 2.0, 4.0, 0.5})
            QTest::addRow("lambda %ld time %.1f", lambda, time) << lambda << time;
}

void TestDirac::alignedAndComplete() {
    QFETCH(long, lambda);
    QFETCH(double, time);
    // Silence with one click at 0.5 s, then a tone to the end at 1.5 s.
    const int rate = 44100;
    Source src;
    src.data.assign(rate * 2 + 1234, 0.0f);
    for (int i = 0; i < 32; ++i)
        src.data[rate / 2 + i] = 0.5f * (1.0f - i / 32.0f);
    std::vector<float> tone = Tone(500, 0.5, rate, 0.5);
    std::copy(tone.begin(), tone.end(), src.data.begin() + rate * 3 / 2);
    std::vector<float> out = Stretch(lambda, src, 1.0, time);

    // Every input frame was used and the output has the stretched length.
    QVERIFY(src.largestRequest <= 4096);
    QVERIFY(src.endCalls >= 1);
    const double expected = src.data.size() * time;
    QVERIFY2(std::fabs(out.size() - expected) < 0.01 * expected + 4096,
             qPrintable(QString("%1 vs %2").arg(out.size()).arg(expected)));
    // The click comes out where its input time maps to (within 10 ms), and the frames
    // beyond the last delivered ones never sound.
    const long click = FirstAbove(out, 0.1f);
    const double at = click / (rate * time);
    QVERIFY2(std::fabs(at - 0.5) < 0.01, qPrintable(QString::number(at)));
    const long toneStart = FirstAbove(out, 0.1f, static_cast<long>((0.5 + 0.25) * rate * time));
    QVERIFY2(std::fabs(toneStart / (rate * time) - 1.5) < 0.015,
             qPrintable(QString::number(toneStart / (rate * time))));
    QVERIFY(Peak(out, 0, out.size()) < 0.8);
}

void TestDirac::pitchDoublesFrequency_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("time");
    QTest::newRow("octave up, performance") << 200L << 2.0 << 1.0;
    QTest::newRow("octave up, transcribe") << 206L << 2.0 << 1.0;
    QTest::newRow("fifth down, half speed") << 200L << std::pow(2.0, -7 / 12.0) << 2.0;
}

void TestDirac::pitchDoublesFrequency() {
    QFETCH(long, lambda);
    QFETCH(double, pitch);
    QFETCH(double, time);
    const int rate = 44100;
    Source src;
    src.data = Tone(440, 2.0, rate, 0.4);
    std::vector<float> out = Stretch(lambda, src, pitch, time, 2);
    const long n = static_cast<long>(out.size());
    QVERIFY(std::fabs(n - 2.0 * rate * time) < 0.01 * n + 4096);
    const double f = ZeroCrossFrequency(out, n / 4, 3 * n / 4, rate);
    QVERIFY2(std::fabs(f / (440 * pitch) - 1.0) < 0.01, qPrintable(QString::number(f)));
}

void TestDirac::shiftedClicksAligned_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<int>("semitones");
    QTest::addColumn<double>("time");
    for (long lambda : {200L, 206L})
        for (int semitones : {5, -5, 12, -12})
            for (double time : {1.0, 1.25, 2.0})
                QTest::addRow("%s %+d semitones, time %.2f",
                              lambda == 200 ? "performance" : "transcribe", semitones, time)
                    << lambda << semitones << time;
}

// Both modes, shifted up or down: each click comes out where its input time maps to.
// Where it lies is the centre of its energy within 50 ms of that place: a shift that
// resamples before stretching smears a click ahead of itself at slow tempos (its first
// tenth of energy comes up to 45 ms early at an octave up and half tempo), so an onset
// would not tell.
void TestDirac::shiftedClicksAligned() {
    QFETCH(long, lambda);
    QFETCH(int, semitones);
    QFETCH(double, time);
    const int rate = 44100;
    Source src;
    src.data.assign(rate * 2, 0.0f);
    const long clicks[] = {rate / 2, rate, rate * 3 / 2};
    for (long at : clicks)
        for (int i = 0; i < 32; ++i)
            src.data[at + i] = 0.5f * (1.0f - i / 32.0f);
    const std::vector<float> out = Stretch(lambda, src, ConvertUserPitchToDirac(semitones), time);
    QCOMPARE(long(out.size()), std::lround(src.data.size() * time));
    for (long at : clicks) {
        const long expect = std::lround(at * time), w = rate / 20;
        double total = 0, moment = 0;
        for (long i = expect - w; i < expect + w; ++i) {
            total += double(out[i]) * out[i];
            moment += double(out[i]) * out[i] * (i - expect);
        }
        QVERIFY(total > 0);
        // Measured within 10.5 ms; with the start the library reckons for a resampling
        // before stretching, 15 to 27 ms early.
        const double ms = moment / total * 1000.0 / rate;
        QVERIFY2(std::fabs(ms) < 12, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }
}

void TestDirac::restartIsAFreshStart_data() {
    QTest::addColumn<long>("lambda");
    QTest::newRow("performance") << long(kDiracLambdaPerformance);
    QTest::newRow("transcribe") << long(kDiracLambdaTranscribe);
}

// One stretcher running a shift down, then up, then down again, reset between (as a
// restart does): each run is what a fresh stretcher gives, sample for sample, whatever
// ran before.
void TestDirac::restartIsAFreshStart() {
    QFETCH(long, lambda);
    const int rate = 44100;
    Source src;
    src.data = Tone(330, 1.0, rate, 0.4);
    for (int i = 0; i < 32; ++i)
        src.data[rate / 2 + i] += 0.4f * (1.0f - i / 32.0f);
    const double down = ConvertUserPitchToDirac(-5), up = ConvertUserPitchToDirac(5);
    const std::vector<float> freshDown = Stretch(lambda, src, down, 1.5);
    src.pos = 0;
    const std::vector<float> freshUp = Stretch(lambda, src, up, 1.5);
    QVERIFY(!freshDown.empty() && !freshUp.empty());

    src.pos = 0;
    void* d = DiracCreate(lambda, 303, 1, float(rate), ReadSource, &src);
    QVERIFY(d);
    auto run = [&](double pitch) {
        DiracReset(true, d);
        src.pos = 0;
        DiracSetProperty(kDiracPropertyPitchFactor, pitch, d);
        DiracSetProperty(kDiracPropertyTimeFactor, 1.5, d);
        std::vector<float> buf(16384), out;
        float* p = buf.data();
        for (long n; (n = DiracProcess(&p, 16384, d)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        return out;
    };
    QVERIFY(run(down) == freshDown);
    QVERIFY(run(up) == freshUp);
    QVERIFY(run(down) == freshDown);
    DiracDestroy(d);
}

void TestDirac::resetStartsAfresh() {
    const int rate = 44100;
    Source src;
    src.data.assign(rate, 0.0f);
    src.data[rate / 4] = 0.9f;
    void* d = DiracCreate(200, 303, 1, float(rate), ReadSource, &src);
    std::vector<float> buf(16384);
    float* p = buf.data();
    QVERIFY(DiracProcess(&p, 16384, d) > 0);
    // Restart from another place, as a seek does.
    DiracReset(true, d);
    src.pos = rate / 8;
    DiracSetProperty(kDiracPropertyTimeFactor, 1.0L, d);
    std::vector<float> out;
    for (;;) {
        long n = DiracProcess(&p, 16384, d);
        if (n <= 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    const long click = FirstAbove(out, 0.1f);
    QVERIFY2(std::abs(click - rate / 8) < rate / 100, qPrintable(QString::number(click)));
    // Once drained it keeps answering 0.
    QCOMPARE(DiracProcess(&p, 16384, d), 0L);
    DiracDestroy(d);
}

void TestDirac::passesThroughAtUnity_data() {
    QTest::addColumn<long>("lambda");
    QTest::newRow("performance") << long(kDiracLambdaPerformance);
    QTest::newRow("transcribe") << long(kDiracLambdaTranscribe);
}

// At pitch 1 and time 1 the samples come out unchanged, frame for frame; a change to
// stretching while passing through goes on from the next input frame, aligned: a
// click after the change comes out where its time maps to.
void TestDirac::passesThroughAtUnity() {
    QFETCH(long, lambda);
    const int rate = 44100;
    Source src;
    src.data.resize(rate * 2);
    uint32_t seed = 7;
    for (float& v : src.data) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(seed >> 16) - 32768) / 65536.0f;
    }
    const std::vector<float> out = Stretch(lambda, src, 1.0, 1.0);
    QCOMPARE(out.size(), src.data.size());
    QVERIFY(out == src.data);
    QVERIFY(src.largestRequest <= 4096);

    // Silence, a switch to half tempo at 0.5 s of output, a click at 1.0 s of input.
    Source two;
    two.data.assign(rate * 3 / 2, 0.0f);
    for (int i = 0; i < 32; ++i)
        two.data[rate + i] = 0.5f * (1.0f - i / 32.0f);
    void* d = DiracCreate(lambda, 303, 1, float(rate), ReadSource, &two);
    QVERIFY(d);
    std::vector<float> buf(rate / 2);
    float* ptr = buf.data();
    QCOMPARE(DiracProcess(&ptr, rate / 2, d), long(rate / 2));
    QCOMPARE(two.pos, long(rate / 2));
    QCOMPARE(DiracSetProperty(kDiracPropertyTimeFactor, 2.0L, d), 0L);
    std::vector<float> rest;
    for (;;) {
        const long n = DiracProcess(&ptr, rate / 2, d);
        if (n <= 0)
            break;
        rest.insert(rest.end(), buf.begin(), buf.begin() + n);
    }
    DiracDestroy(d);
    // The click lies 0.5 s of input after the switch: 1.0 s of output after it.
    const long click = FirstAbove(rest, 0.1f);
    QVERIFY2(std::fabs(click / double(rate) - 1.0) < 0.01, qPrintable(QString::number(click)));
    QVERIFY2(std::fabs(rest.size() / double(rate) - 2.0) < 0.1,
             qPrintable(QString::number(rest.size())));
}

void TestDirac::offlineExactLength_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("time");
    for (long lambda : {200L, 206L})
        for (double time : {1.0, 2.0, 0.5, 4.0})
            QTest::addRow("lambda %ld time %.1f", lambda, time) << lambda << 1.0 << time;
    QTest::newRow("octave up") << 200L << 2.0 << 1.0;
    QTest::newRow("fifth up, slow") << 206L << std::pow(2.0, 7 / 12.0) << 2.0;
}

void TestDirac::offlineExactLength() {
    QFETCH(long, lambda);
    QFETCH(double, pitch);
    QFETCH(double, time);
    // A section of an odd length: a click at 0.25 s, then a tone from 0.5 s.
    const int rate = 44100;
    std::vector<float> in(54321, 0.0f);
    for (int i = 0; i < 32; ++i)
        in[rate / 4 + i] = 0.5f * (1.0f - i / 32.0f);
    const std::vector<float> tone = Tone(440, (in.size() - rate / 2) / double(rate), rate, 0.4);
    std::copy(tone.begin(), tone.end(), in.begin() + rate / 2);

    DiracOffline d(lambda, 1, rate, pitch, time, static_cast<long long>(in.size()));
    QVERIFY(d.IsValid());
    QCOMPARE(d.ExpectedOutputFrames(), std::llround(in.size() * time));
    const long block = 5000;
    for (size_t at = 0; at < in.size(); at += block) {
        const float* p = in.data() + at;
        const long n = std::min<long>(block, static_cast<long>(in.size() - at));
        d.Study(&p, n, at + n >= in.size());
    }
    std::vector<float> out, buf(8192);
    float* o = buf.data();
    for (size_t at = 0; at < in.size(); at += block) {
        const float* p = in.data() + at;
        const long n = std::min<long>(block, static_cast<long>(in.size() - at));
        d.Process(&p, n, at + n >= in.size());
        while (d.Available() > 0) {
            const long got = d.Retrieve(&o, 8192);
            out.insert(out.end(), buf.begin(), buf.begin() + got);
        }
    }
    while (!d.Finished()) {
        const long got = d.Retrieve(&o, 8192);
        QVERIFY(got > 0);
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    QCOMPARE(static_cast<long long>(out.size()), d.ExpectedOutputFrames());
    QCOMPARE(d.Retrieve(&o, 8192), 0L);
    const long click = FirstAbove(out, 0.1f);
    QVERIFY2(std::fabs(click / (rate * time) - 0.25) < 0.01,
             qPrintable(QString::number(click / (rate * time))));
    const long n = static_cast<long>(out.size());
    const double f =
        ZeroCrossFrequency(out, static_cast<long>(0.6 * rate * time), n - rate / 20, rate);
    QVERIFY2(std::fabs(f / (440 * pitch) - 1) < 0.01, qPrintable(QString::number(f)));
}

void TestDirac::offlineRefusesBadArguments() {
    QVERIFY(!DiracOffline(201, 2, 44100, 1, 1, 100).IsValid());
    QVERIFY(!DiracOffline(200, 0, 44100, 1, 1, 100).IsValid());
    QVERIFY(!DiracOffline(200, 2, 44100, 5, 1, 100).IsValid());
    QVERIFY(!DiracOffline(200, 2, 44100, 1, 0.1, 100).IsValid());
    DiracOffline bad(200, 2, 44100, 1, 11, 100);
    float x[4];
    float* p[2] = {x, x + 2};
    QCOMPARE(bad.Retrieve(p, 2), 0L);
    QCOMPARE(bad.Available(), 0L);
}

void TestDirac::stereoStaysTogether_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<int>("semitones");
    QTest::addColumn<bool>("offline");
    for (long lambda : {200L, 206L}) {
        const char* mode = lambda == 200 ? "performance" : "transcribe";
        for (int semitones : {0, -5, 3})
            QTest::addRow("%s %+d", mode, semitones) << lambda << semitones << false;
        QTest::addRow("%s %+d, export", mode, 3) << lambda << 3 << true;
    }
}

// A chirp in the centre over noise of each channel's own (the channels correlate at
// 0.6), stretched to 80 % tempo: in every 100 ms of the output the correlation stays
// within 0.3 of the source's (a drift of the chirp's phase between the channels takes
// it below zero). The playback layer gets the input as a loop gives it, jumping back
// from 2 s to 1 s twice; the export a section of the song. A tone on the left alone
// stays there: the right channel stays silent.
void TestDirac::stereoStaysTogether() {
    QFETCH(long, lambda);
    QFETCH(int, semitones);
    QFETCH(bool, offline);
    const int rate = 44100;
    const long n = 3 * rate;
    StereoSource song;
    song.left.resize(n);
    song.right.resize(n);
    uint32_t seed = 99;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return 0.3f * (2.0f * static_cast<float>(seed >> 8) / 16777216.0f - 1.0f);
    };
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const auto chirp = static_cast<float>(0.3 * std::cos(2 * M_PI * (200 * t + 200 * t * t)));
        song.left[i] = chirp + noise();
        song.right[i] = chirp + noise();
    }
    const double source = testaudio::Correlation(song.left, song.right, 0, n);
    QVERIFY(std::fabs(source - 0.6) < 0.05);
    StereoSource in;
    if (offline) {
        // A section from 0.5 s on: where the stretch of the section starts decides
        // where the phases of a stretcher that keeps the channels apart drift (here,
        // in transcribe mode, by 1 s of the output).
        in.left.assign(song.left.begin() + rate / 2, song.left.end());
        in.right.assign(song.right.begin() + rate / 2, song.right.end());
    } else {
        for (auto [from, to] : {std::pair{0, 2}, {1, 2}, {1, 2}, {2, 3}}) {
            in.left.insert(in.left.end(), song.left.begin() + from * rate,
                           song.left.begin() + to * rate);
            in.right.insert(in.right.end(), song.right.begin() + from * rate,
                            song.right.begin() + to * rate);
        }
    }
    const double pitch = ConvertUserPitchToDirac(semitones);
    const StereoOut out = StretchStereo(lambda, in, pitch, 1.25, offline);
    const long m = static_cast<long>(out.left.size());
    QVERIFY(m > rate);
    double lowest = 1;
    long lowestAt = 0;
    for (long at = rate / 10; at + rate / 5 <= m; at += rate / 10) {
        const double c = testaudio::Correlation(out.left, out.right, at, at + rate / 10);
        if (c < lowest) {
            lowest = c;
            lowestAt = at;
        }
    }
    const QString figures = QStringLiteral("source %1, lowest %2 at %3 s")
                                .arg(source, 0, 'f', 2)
                                .arg(lowest, 0, 'f', 2)
                                .arg(lowestAt / double(rate), 0, 'f', 1);
    QVERIFY2(lowest >= source - 0.3, qPrintable(figures));

    StereoSource left;
    left.left = Tone(440, 1.0, rate, 0.5);
    left.right.assign(left.left.size(), 0.0f);
    const StereoOut panned = StretchStereo(lambda, left, pitch, 1.25, offline);
    const long k = static_cast<long>(panned.left.size());
    QVERIFY(Peak(panned.left, 0, k) > 0.3);
    QVERIFY2(Peak(panned.right, 0, k) < 1e-4,
             qPrintable(QString::number(Peak(panned.right, 0, k))));
}

void TestDirac::eachSideStaysApart_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<int>("semitones");
    QTest::addColumn<bool>("offline");
    for (long lambda : {200L, 206L})
        for (bool offline : {false, true})
            for (auto [tempo, semitones] :
                 {std::pair{50, 0}, {80, 0}, {120, 0}, {100, 7}, {100, -7}})
                QTest::addRow("%s %d %% %+d%s", lambda == 200 ? "performance" : "transcribe", tempo,
                              semitones, offline ? ", export" : "")
                    << lambda << tempo << semitones << offline;
}

// An instrument on each side (testaudio::PannedSong): each stays in its own channel,
// the other channel holding its partials 50 dB or more below their level in their own.
// Without any leak the figure is the stretch's own smear of a channel's partials into
// the other's bands: -59 to -97 dB measured in performance mode (the library's tool
// gives the same). Stretched as mid and side, each channel's sound steers the other's
// stretch and it leaks: -9 to -35 dB.
void TestDirac::eachSideStaysApart() {
    QFETCH(long, lambda);
    QFETCH(int, tempo);
    QFETCH(int, semitones);
    QFETCH(bool, offline);
    const int rate = 44100;
    const PannedPair song = PannedSong(1.0, rate);
    StereoSource in;
    in.left = song.left;
    in.right = song.right;
    const double pitch = ConvertUserPitchToDirac(semitones);
    const StereoOut out = StretchStereo(lambda, in, pitch, ConvertUserTempoToDirac(tempo), offline);
    const long n = 1 << 14, m = static_cast<long>(out.left.size());
    QVERIFY(m >= n + rate / 5);
    // The middle of the output, clear of the start.
    const PannedLeak leak = MeasurePannedLeak(out.left, out.right, (m - n) / 2, n, rate, pitch);
    if (lambda == kDiracLambdaTranscribe)
        QEXPECT_FAIL("", "the standard window keeps the centre only as mid and side (midside.h)",
                     Abort);
    QVERIFY2(leak.Apart(), leak.Text().c_str());
}

void TestDirac::monoInStereoStaysExact_data() {
    QTest::addColumn<long>("lambda");
    QTest::addColumn<bool>("offline");
    for (long lambda : {200L, 206L})
        for (bool offline : {false, true})
            QTest::addRow("%s%s", lambda == 200 ? "performance" : "transcribe",
                          offline ? ", export" : "")
                << lambda << offline;
}

// A mono song in two channels stays exactly the same in both, through a stretch and a
// shift.
void TestDirac::monoInStereoStaysExact() {
    QFETCH(long, lambda);
    QFETCH(bool, offline);
    const int rate = 44100;
    StereoSource in;
    in.left = Tone(440, 1.0, rate, 0.3);
    uint32_t seed = 7;
    for (float& v : in.left) {
        seed = seed * 1664525u + 1013904223u;
        v += 0.1f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    in.right = in.left;
    const StereoOut out = StretchStereo(lambda, in, ConvertUserPitchToDirac(-5), 1.25, offline);
    QVERIFY(out.left.size() > size_t(rate));
    QVERIFY(Peak(out.left, 0, long(out.left.size())) > 0.2);
    QVERIFY(out.left == out.right);
}

QTEST_GUILESS_MAIN(TestDirac)
#include "tst_dirac.moc"
