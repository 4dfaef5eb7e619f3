// One speaker switched off, as the listener hears it through the no-sound device's
// capture. The song has an instrument panned hard to each side (testaudio::PannedSong).
// With one side off, that side is silent and its instrument is not heard in the channel
// left on either, in both time-stretch modes: where the stretch takes stereo as mid and
// side (transcribe, see platform/midside.h) each side's sound is in both channels of the
// stretch, and some of it stays in the wrong one. A switch during playback is heard at
// once, both ways; with both sides on the sound is exactly what it is without switching.
#include "transportfixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace transporttest;

namespace {

// The switched-off side's instrument at most this far below the heard one in the channel
// left on. Where it is not in the stretch at all, what its bands hold is the heard
// instrument smeared by the stretch: -56 dB or lower from the song's start (transcribe at
// 50 %), in windows after a restart at that tempo up to -50.3 dB, which is why the rows
// that switch during playback are at 80 % and 120 %.
constexpr double kMostLeakDb = -50.0;

bool Click(CQuavoro3Dlg& w, bool right) {
    return QMetaObject::invokeMethod(w.qmlObject(right ? QStringLiteral("speakerRightButton")
                                                       : QStringLiteral("speakerLeftButton")),
                                     "clicked");
}

// The song open in s, in the mode, at the tempo and pitch (hundredths) given.
bool Prepare(Session& s, const QString& song, bool transcribe, int tempo, int pitch) {
    if (!s.Open(song))
        return false;
    CQuavoro3Dlg& w = s.w();
    if (transcribe && !QMetaObject::invokeMethod(w.qmlObject("ptButton"), "clicked"))
        return false;
    w.tempoSlider->setProperty("value", tempo);
    w.pitchSlider->setProperty("value", pitch);
    return true;
}

float Peak(const std::vector<float>& v, long begin, long end) {
    float peak = 0.0f;
    for (long i = std::max(0L, begin); i < std::min(end, long(v.size())); ++i)
        peak = std::max(peak, std::fabs(v[size_t(i)]));
    return peak;
}

double Db(double energy, double reference) {
    return 10 * std::log10(std::max(energy, 1e-30) / std::max(reference, 1e-30));
}

} // namespace

class TestSpeakerSides : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csShort; // 1 s
    QString m_csLong;  // 4 s

    // The short song played to its end in the mode at 120 % and +7 semitones, each side
    // switched off and on again before when toggle; *frames: the capture's frames where
    // a channel sounds, interleaved.
    bool PlayedFrames(bool transcribe, bool toggle, std::vector<float>* frames) {
        Session s(m_dir.filePath(toggle ? "toggled.wav" : "untouched.wav"));
        if (!Prepare(s, m_csShort, transcribe, 12000, 700))
            return false;
        CQuavoro3Dlg& w = s.w();
        // Left off; right off (left back on); right back on.
        if (toggle && !(Click(w, false) && Click(w, true) && Click(w, true)))
            return false;
        w.on_playButton_clicked();
        if (!PlayedToTheEnd(w, 30000))
            return false;
        const testaudio::Audio cap = s.Finish();
        if (cap.channels != 2)
            return false;
        frames->clear();
        for (long i = 0; i < cap.frames(); ++i)
            if (cap.at(i, 0) != 0.0f || cap.at(i, 1) != 0.0f) {
                frames->push_back(cap.at(i, 0));
                frames->push_back(cap.at(i, 1));
            }
        return true;
    }

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csShort = m_dir.filePath("panned.wav");
        m_csLong = m_dir.filePath("panned4.wav");
        for (const auto& [path, seconds] : {std::pair{m_csShort, 1.0}, std::pair{m_csLong, 4.0}}) {
            const testaudio::PannedPair song = testaudio::PannedSong(seconds, kRate);
            QVERIFY(testaudio::WriteWav(path.toStdString(), kRate, 2,
                                        testaudio::Interleave({song.left, song.right})));
        }
    }

    void switchedOffSideStaysOut_data();
    void switchedOffSideStaysOut();
    void switchHeardAtOnce_data();
    void switchHeardAtOnce();
    void switchWhilePausedHeardOnResume();
    void bothOnSoundsAsNeverSwitched_data();
    void bothOnSoundsAsNeverSwitched();
};

void TestSpeakerSides::switchedOffSideStaysOut_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<bool>("rightOff");
    QTest::addColumn<int>("tempo"); // hundredths of a percent
    QTest::addColumn<int>("pitch"); // hundredths of a semitone
    const struct {
        const char* name;
        int tempo, pitch;
    } speeds[] = {{"50 %", 5000, 0}, {"120 %", 12000, 0}, {"+7", 10000, 700}};
    for (bool transcribe : {false, true})
        for (bool rightOff : {false, true})
            for (const auto& sp : speeds)
                QTest::addRow("%s, %s off, %s", transcribe ? "transcribe" : "performance",
                              rightOff ? "right" : "left", sp.name)
                    << transcribe << rightOff << sp.tempo << sp.pitch;
}

// Switched off before Play: the side is silent from the first sample, and its instrument
// is not heard in the other channel.
void TestSpeakerSides::switchedOffSideStaysOut() {
    QFETCH(bool, transcribe);
    QFETCH(bool, rightOff);
    QFETCH(int, tempo);
    QFETCH(int, pitch);
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(Prepare(s, m_csShort, transcribe, tempo, pitch));
    CQuavoro3Dlg& w = s.w();
    QVERIFY(Click(w, rightOff));
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    const std::vector<float> off = cap.channel(rightOff ? 1 : 0);
    QCOMPARE(Peak(off, 0, long(off.size())), 0.0f);
    const std::vector<float> on = testaudio::WithoutUnderruns(cap.channel(rightOff ? 0 : 1), kRate);
    const long first = testaudio::FirstAbove(on, 0.01f);
    const long heard = std::lround(kRate * 10000.0 / tempo), n = 1 << 14;
    QVERIFY(first >= 0 && first + heard <= long(on.size()));
    const double leak = testaudio::SwitchedOffLeak(on, rightOff, first + (heard - n) / 2, n, kRate,
                                                   std::pow(2.0, pitch / 1200.0));
    const QString text =
        QStringLiteral("the switched-off side's instrument at %1 dB").arg(leak, 0, 'f', 1);
    qInfo("%s", qPrintable(text));
    QVERIFY2(leak <= kMostLeakDb, qPrintable(text));
}

void TestSpeakerSides::switchHeardAtOnce_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::addColumn<bool>("rightOff");
    QTest::addColumn<int>("tempo");
    QTest::newRow("transcribe, left, 120 %") << true << false << 12000;
    QTest::newRow("transcribe, right, 80 %") << true << true << 8000;
    QTest::newRow("performance, left, 120 %") << false << false << 12000;
}

// One side switched off at 1 s of the song, on again 1.5 s later. In the capture (its
// stalls cut out) song second t is heard t x the time factor after the first sound, and
// the heard position read just after a click is where the switch is heard: the output
// applies a change of pan, and the fade before a restart, to its next 512-frame block,
// and the heard position moves in those blocks. Measured from there: the side silent
// from that frame on, and back at half its level within 272 frames (a restart fades in
// over 256; the stretcher's output is aligned with its input, so it adds no delay).
// "Soon" is kSoon frames, which leaves room for the output's short stalls that the cut
// keeps. Soon after switching off the side is silent and its instrument gone from the
// other channel (its leak measured over the next 2^14 frames); soon after switching on
// it is back at its level.
void TestSpeakerSides::switchHeardAtOnce() {
    QFETCH(bool, transcribe);
    QFETCH(bool, rightOff);
    QFETCH(int, tempo);
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(Prepare(s, m_csLong, transcribe, tempo, 0));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) >= 1.0; }, 20000));
    QVERIFY(Click(w, rightOff));
    const double offAt = Heard(w);
    QVERIFY(SpinUntil([&] { return Heard(w) >= offAt + 1.5; }, 20000));
    QVERIFY(Click(w, rightOff));
    const double onAt = Heard(w);
    QVERIFY(SpinUntil([&] { return Heard(w) >= onAt + 1.0; }, 20000));
    w.on_stopButton_clicked();

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    std::vector<float> left = cap.channel(0), right = cap.channel(1);
    CutStalls(&left, &right);
    const std::vector<float>& off = rightOff ? right : left;
    const std::vector<float>& on = rightOff ? left : right;
    const long first =
        std::min(testaudio::FirstAbove(left, 0.01f), testaudio::FirstAbove(right, 0.01f));
    const double framesPerSecond = kRate * 10000.0 / tempo;
    const auto frameOf = [&](double songSeconds) {
        return first + std::lround(songSeconds * framesPerSecond);
    };
    constexpr long kSoon = 2048;
    const long n = 1 << 14;
    const long offFrame = frameOf(offAt), onFrame = frameOf(onAt);
    QVERIFY(first >= 0 && offFrame - kSoon - n >= first);
    QVERIFY(onFrame - offFrame >= 2 * kSoon + n && onFrame + kSoon + n <= long(on.size()));

    const auto own = testaudio::PannedPartials(rightOff);
    const double ownBefore =
        testaudio::PartialsEnergy(off, offFrame - kSoon - n, n, kRate, own, 6.0);
    const double rmsBefore = testaudio::Rms(off, offFrame - 2 * kSoon, offFrame - kSoon);
    const float offPeak = Peak(off, offFrame + kSoon, onFrame - kSoon);
    const double leak = testaudio::SwitchedOffLeak(on, rightOff, offFrame + kSoon, n, kRate, 1.0);
    const double rmsAfter = testaudio::Rms(off, onFrame + kSoon, onFrame + 2 * kSoon);
    const double ownAfter = testaudio::PartialsEnergy(off, onFrame + kSoon, n, kRate, own, 6.0);
    const QString text =
        QStringLiteral("off at %1 s, on at %2 s: while off, peak %3 and the leak %4 dB; back "
                       "on, its instrument at %5 dB and its level at %6 dB of before")
            .arg(offAt, 0, 'f', 3)
            .arg(onAt, 0, 'f', 3)
            .arg(double(offPeak))
            .arg(leak, 0, 'f', 1)
            .arg(Db(ownAfter, ownBefore), 0, 'f', 2)
            .arg(Db(rmsAfter * rmsAfter, rmsBefore * rmsBefore), 0, 'f', 2);
    qInfo("%s", qPrintable(text));
    QVERIFY2(offPeak == 0.0f, qPrintable(text));
    QVERIFY2(leak <= kMostLeakDb, qPrintable(text));
    QVERIFY2(std::fabs(Db(ownAfter, ownBefore)) <= 1.0, qPrintable(text));
    QVERIFY2(std::fabs(Db(rmsAfter * rmsAfter, rmsBefore * rmsBefore)) <= 3.0, qPrintable(text));
}

// Switched off while paused: the sound stretched ahead before the pause (up to the song's
// end here) is not what is heard on resuming.
void TestSpeakerSides::switchWhilePausedHeardOnResume() {
    Session s(m_dir.filePath("capture.wav"));
    QVERIFY(Prepare(s, m_csLong, true, 12000, 0));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) >= 1.0; }, 20000));
    w.on_pauseButton_clicked();
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePaused());
    QVERIFY(Click(w, false));
    w.on_playButton_clicked();
    QVERIFY(PlayedToTheEnd(w, 30000));

    const testaudio::Audio cap = s.Finish();
    QCOMPARE(cap.channels, 2);
    std::vector<float> left = cap.channel(0), right = cap.channel(1);
    CutStalls(&left, &right);
    // The 2^14 frames before the song's last 2048 (its ending, where the stretch has
    // transients of its own), well after the resume at about 0.8 s of sound.
    const long n = 1 << 14, last = testaudio::LastAbove(right, 0.01f);
    QVERIFY(last - 2048 - n > kRate);
    const double leak = testaudio::SwitchedOffLeak(right, false, last - 2048 - n, n, kRate, 1.0);
    const QString text =
        QStringLiteral("the switched-off side's instrument at %1 dB").arg(leak, 0, 'f', 1);
    qInfo("%s", qPrintable(text));
    QVERIFY2(leak <= kMostLeakDb, qPrintable(text));
}

void TestSpeakerSides::bothOnSoundsAsNeverSwitched_data() {
    QTest::addColumn<bool>("transcribe");
    QTest::newRow("performance") << false;
    QTest::newRow("transcribe") << true;
}

// Each side switched off and on again before Play: the song sounds sample for sample as
// without touching the buttons (the capture's silences, where the output waited, left
// out of both).
void TestSpeakerSides::bothOnSoundsAsNeverSwitched() {
    QFETCH(bool, transcribe);
    std::vector<float> untouched, toggled;
    QVERIFY(PlayedFrames(transcribe, false, &untouched));
    QVERIFY(PlayedFrames(transcribe, true, &toggled));
    QVERIFY2(untouched.size() > size_t(kRate), qPrintable(QString::number(untouched.size())));
    QCOMPARE(toggled.size(), untouched.size());
    long differ = 0;
    for (size_t i = 0; i < untouched.size(); ++i)
        differ += untouched[i] != toggled[i];
    QCOMPARE(differ, 0L);
}

QTEST_MAIN(TestSpeakerSides)
#include "tst_speakersides.moc"
