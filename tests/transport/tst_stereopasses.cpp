// The stereo image of a loop's passes as the listener hears them through the no-sound
// device's capture: the two channels keep the relation they have in the song through
// every pass and after the loop, in both time-stretch modes, at the song's tempo and
// at the loop's own tempo and pitch. A stretcher that lets the channels' phases drift
// apart where a pass goes back to the loop's start turns the centre of the mix against
// itself: heard in mono, it cancels.
//
// The song: a chirp in the centre (the same on both channels) over noise of its own on
// each channel, so that the channels correlate at 0.6. The chirp's frequency tells
// which moment of the song sounds: the pass boundaries are found where it falls from
// the loop's end to its start.
#include "transportfixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

using namespace transporttest;

namespace {

constexpr double kSongSeconds = 3.0;
constexpr double kChirpFrom = 200.0;  // Hz at 0 s
constexpr double kChirpSlope = 400.0; // Hz per second
constexpr double kLoopStart = 1.0;    // 600 Hz
constexpr double kLoopEnd = 2.0;      // 1000 Hz
constexpr double kChirpAmp = 0.3;
// Noise power beside the chirp's (0.045) for a correlation of 0.6: 0.03.
constexpr double kNoiseRms = 0.1732;

double ChirpHz(double seconds) {
    return kChirpFrom + kChirpSlope * seconds;
}

// Seeded white noise of RMS kNoiseRms.
std::vector<float> Noise(size_t n, uint32_t seed) {
    std::vector<float> out(n);
    // Uniform on [-a, a] has an RMS of a / sqrt(3).
    const double a = kNoiseRms * std::sqrt(3.0);
    for (float& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(a * (2.0 * double(seed >> 8) / 16777216.0 - 1.0));
    }
    return out;
}

bool WriteStereoChirp(const QString& path, std::vector<float>* left, std::vector<float>* right) {
    const size_t n = static_cast<size_t>(kSongSeconds * kRate);
    *left = Noise(n, 4711);
    *right = Noise(n, 815);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double phase = 2 * M_PI * (kChirpFrom * t + kChirpSlope * t * t / 2);
        const auto chirp = static_cast<float>(kChirpAmp * std::cos(phase));
        (*left)[i] += chirp;
        (*right)[i] += chirp;
    }
    return testaudio::WriteWav(path.toStdString(), kRate, 2,
                               testaudio::Interleave({*left, *right}));
}

// v through two 8-sample moving averages: the chirp passes, most of the noise does not.
std::vector<float> LowPass(std::vector<float> v) {
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> out(v.size(), 0.0f);
        double sum = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            sum += v[i];
            if (i >= 8)
                sum -= v[i - 8];
            out[i] = static_cast<float>(sum / 8);
        }
        v.swap(out);
    }
    return v;
}

// Capture samples where the chirp (shifted by pitch) falls from near the loop's end to
// near its start: a pass boundary, found within a 5 ms hop. Up to three 10 ms windows
// that mix both sides are allowed (the stretcher's smear of the change).
std::vector<long> PassBoundaries(const std::vector<float>& v, double pitch) {
    const long win = kRate / 100, hop = kRate / 200;
    std::vector<double> track;
    for (long s = 0; s + win <= long(v.size()); s += hop)
        track.push_back(testaudio::Rms(v, s, s + win) > 0.02
                            ? testaudio::ZeroCrossFrequency(v, s, s + win, kRate)
                            : 0.0);
    auto near = [pitch](double f, double songSeconds) {
        return std::fabs(f - pitch * ChirpHz(songSeconds)) < 60 * pitch;
    };
    std::vector<long> out;
    for (size_t i = 0; i < track.size(); ++i) {
        if (!near(track[i], kLoopEnd))
            continue;
        int mixed = 0;
        for (size_t j = i + 1; j < track.size() && mixed < 4; ++j) {
            if (near(track[j], kLoopEnd))
                break;
            if (near(track[j], kLoopStart)) {
                out.push_back(long(i + 2) * hop);
                break;
            }
            ++mixed;
        }
    }
    return out;
}

} // namespace

class TestStereoPasses : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csSong;
    double m_dSourceCorrelation = 0;

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csSong = m_dir.filePath("stereo.wav");
        std::vector<float> left, right;
        QVERIFY(WriteStereoChirp(m_csSong, &left, &right));
        // As the file holds it (16 bits), over the loop.
        const testaudio::Audio written = testaudio::ReadWav(m_csSong.toStdString());
        QCOMPARE(written.channels, 2);
        m_dSourceCorrelation =
            testaudio::Correlation(written.channel(0), written.channel(1), long(kLoopStart * kRate),
                                   long(kLoopEnd * kRate));
        qInfo("source: channels correlate at %.2f", m_dSourceCorrelation);
        QVERIFY(std::fabs(m_dSourceCorrelation - 0.6) < 0.05);
    }

    void channelsStayTogetherInEveryPass_data();
    void channelsStayTogetherInEveryPass();
    void eachSideStaysApart_data();
    void eachSideStaysApart();
    void monoStaysExactlyMono_data();
    void monoStaysExactlyMono();
};

void TestStereoPasses::channelsStayTogetherInEveryPass_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<int>("songTempo"); // the master tempo
    QTest::addColumn<int>("tempo");     // the loop's
    QTest::addColumn<int>("pitch");     // the loop's, in hundredths of a semitone
    QTest::newRow("performance, song at 80 %") << false << 8000 << 8000 << 0;
    QTest::newRow("transcribe, song at 80 %") << true << 8000 << 8000 << 0;
    QTest::newRow("performance, loop at 80 % +3") << false << 10000 << 8000 << 300;
    QTest::newRow("transcribe, loop at 80 % +3") << true << 10000 << 8000 << 300;
}

// A loop from 1 s to 2 s with two repeats, then the rest of the song. The correlation of
// the channels in each pass and in the song after the loop lies within 0.3 of the
// song's own: the stretch moves it a little (measured 0.61 to 0.72; a shift up leaves
// out noise near the top of the band, so the chirp weighs more), a drift of the chirp's
// phase between the channels takes it below zero (down to -0.7 measured).
void TestStereoPasses::channelsStayTogetherInEveryPass() {
    QFETCH(bool, transcribe);
    QFETCH(int, songTempo);
    QFETCH(int, tempo);
    QFETCH(int, pitch);
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    w.tempoSlider->setProperty("value", songTempo);
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", kLoopStart, kLoopEnd, pitch, tempo, 0, "", 2, 0), 0);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    std::vector<float> left = cap.channel(0), right = cap.channel(1);
    CutStalls(&left, &right);
    const double pitchFactor = std::pow(2.0, pitch / 1200.0);
    // Found on one channel: a lost phase relation would cancel the chirp in their sum.
    const auto bounds = PassBoundaries(LowPass(left), pitchFactor);
    QString heard;
    for (long b : bounds)
        heard += QStringLiteral("boundary at %1 s; ").arg(b / double(kRate), 0, 'f', 3);
    QVERIFY2(bounds.size() == 2, qPrintable(heard));
    const long pass = bounds[1] - bounds[0];
    const double passSeconds = (kLoopEnd - kLoopStart) * 10000.0 / tempo;
    QVERIFY2(std::fabs(pass / double(kRate) - passSeconds) < 0.05, qPrintable(heard));

    // Each stretch of sound, 50 ms clear of the boundaries (where a pass's end and the
    // next one's start mix) and of the song's end.
    const long margin = kRate / 20;
    const long last = testaudio::LastAbove(left, 0.01f);
    const struct {
        const char* name;
        long begin;
        long end;
    } parts[] = {
        {"pass 1", bounds[0] - pass, bounds[0]},
        {"pass 2", bounds[0], bounds[1]},
        {"pass 3", bounds[1], bounds[1] + pass},
        {"after the loop", bounds[1] + pass, last},
    };
    bool together = true;
    for (const auto& p : parts) {
        QVERIFY2(p.end - p.begin > 4 * margin, qPrintable(heard));
        const double c = testaudio::Correlation(left, right, p.begin + margin, p.end - margin);
        heard += QStringLiteral("%1: %2; ").arg(QLatin1String(p.name)).arg(c, 0, 'f', 2);
        together = together && c >= m_dSourceCorrelation - 0.3;
    }
    qInfo("%s", qPrintable(heard));
    QVERIFY2(together, qPrintable(heard));
}

void TestStereoPasses::eachSideStaysApart_data() {
    QTest::addColumn<int>("tempo"); // hundredths of a percent
    QTest::addColumn<int>("pitch"); // hundredths of a semitone
    QTest::newRow("performance, 50 %") << 5000 << 0;
    QTest::newRow("performance, 80 %") << 8000 << 0;
    QTest::newRow("performance, 120 %") << 12000 << 0;
    QTest::newRow("performance, +7") << 10000 << 700;
    QTest::newRow("performance, -7") << 10000 << -700;
}

// An instrument on each side (testaudio::PannedSong) as the listener hears it: muting
// one channel leaves the other side's instrument 50 dB or more below its own level (the
// stretch's own smear of a channel's partials measures -59 dB or lower there; stretched
// as mid and side, the other side's instrument was heard at -9 to -27 dB).
void TestStereoPasses::eachSideStaysApart() {
    QFETCH(int, tempo);
    QFETCH(int, pitch);
    const QString path = m_dir.filePath("panned.wav");
    const testaudio::PannedPair song = testaudio::PannedSong(1.0, kRate);
    QVERIFY(testaudio::WriteWav(path.toStdString(), kRate, 2,
                                testaudio::Interleave({song.left, song.right})));
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(s.Open(path));
    CQuavoro3Dlg& w = s.w();
    w.tempoSlider->setProperty("value", tempo);
    w.pitchSlider->setProperty("value", pitch);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    std::vector<float> left = cap.channel(0), right = cap.channel(1);
    CutStalls(&left, &right);
    const long first = testaudio::FirstAbove(left, 0.01f);
    const long heard = std::lround(kRate * 10000.0 / tempo), n = 1 << 14;
    QVERIFY(first >= 0 && first + heard <= long(left.size()));
    const testaudio::PannedLeak leak = testaudio::MeasurePannedLeak(
        left, right, first + (heard - n) / 2, n, kRate, std::pow(2.0, pitch / 1200.0));
    qInfo("%s", leak.Text().c_str());
    QVERIFY2(leak.Apart(), leak.Text().c_str());
}

void TestStereoPasses::monoStaysExactlyMono_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::newRow("performance") << false;
    QTest::newRow("transcribe") << true;
}

// A mono song in two channels is heard exactly the same on both, stretched and shifted.
void TestStereoPasses::monoStaysExactlyMono() {
    QFETCH(bool, transcribe);
    const QString path = m_dir.filePath("mono.wav");
    std::vector<float> mono = Noise(size_t(kRate), 99);
    const std::vector<float> tone = testaudio::Tone(440, 1.0, kRate, 0.3);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * mono[i] + tone[i];
    QVERIFY(testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({mono, mono})));
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(s.Open(path));
    CQuavoro3Dlg& w = s.w();
    if (transcribe)
        QVERIFY(QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"));
    w.tempoSlider->setProperty("value", 8000);
    w.pitchSlider->setProperty("value", -500);
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    const std::vector<float> left = cap.channel(0), right = cap.channel(1);
    // The song was heard (the capture's silences, before the start and where a loaded
    // machine starved the output, tell nothing), so equal channels say something.
    const auto loud =
        std::count_if(left.begin(), left.end(), [](float x) { return std::fabs(x) > 0.02f; });
    QVERIFY2(loud > kRate / 2, qPrintable(QString::number(loud)));
    long differ = 0;
    for (size_t i = 0; i < left.size(); ++i)
        differ += left[i] != right[i];
    QCOMPARE(differ, 0L);
}

QTEST_MAIN(TestStereoPasses)
#include "tst_stereopasses.moc"
