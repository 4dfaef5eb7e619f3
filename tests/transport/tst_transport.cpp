// The main window's transport controls with a song open in the engine: the Play,
// Pause and Stop table, the rules for writes of the pitch and tempo sliders, seeking
// and scrubbing, volume and channel mute, the time-stretch mode, the stop that stays a
// stop, and keys reaching the window while the scene has the focus.
#include "transportfixture.h"

#include "app/quavoro3dlg_form.h"
#include "base/messageevent.h"
#include "platform/audiolib.h"

#include <QKeyEvent>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace transporttest;

namespace {

double Value(QObject* item) {
    return item->property("value").toDouble();
}
QString Text(QObject* item) {
    return item->property("text").toString();
}
QString State(CQuavoro3Dlg& w, const char* name) {
    return w.qmlObject(QLatin1String(name))->property("state").toString();
}
// A click as the scene's button gives it: the button's own handler first.
void Click(CQuavoro3Dlg& w, const char* name) {
    QVERIFY(QMetaObject::invokeMethod(w.qmlObject(QLatin1String(name)), "clicked"));
}
float Pan(CQuavoro3Dlg& w) {
    float pan = -99.0f;
    BASS_ChannelGetAttribute(w.m_pcdbPlayer->m_pInfo->hsPush, BASS_ATTRIB_PAN, &pan);
    return pan;
}
float Volume(CQuavoro3Dlg& w) {
    float v = -99.0f;
    BASS_ChannelGetAttribute(w.m_pcdbPlayer->m_pInfo->hsPush, BASS_ATTRIB_VOL, &v);
    return v;
}

// The loop's stored values, read back from the model.
struct LoopValues {
    int pitch = 0, tempo = 0, vr = 0;
    QString eq;
};
LoopValues Loop(CQuavoro3Dlg& w, int index) {
    LoopValues v;
    double start = 0, end = 0;
    w.mcChartCtrl->GetLoopValuesByNumber(index, &start, &end, &v.pitch, &v.tempo, &v.vr, v.eq);
    return v;
}

// Records whether the project subsystem was asked to mark a change.
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

} // namespace

class TestTransport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_csSong;  // 10 s: 300, 500, ... Hz, one second each
    QString m_csShort; // 1 s
    QString m_csTiny;  // 0.05 s

private slots:
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
        QVERIFY(m_dir.isValid());
        m_csSong = m_dir.filePath("song.wav");
        QVERIFY(WriteSteps(m_csSong, {300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}, 1.0));
        m_csShort = m_dir.filePath("short.wav");
        QVERIFY(WriteSteps(m_csShort, {440}, 1.0));
        m_csTiny = m_dir.filePath("tiny.wav");
        QVERIFY(WriteSteps(m_csTiny, {440}, 0.05));
    }

    void buttonTable_data();
    void buttonTable();
    void noSongOpen();
    void forcePause();
    void sliderReportsEveryChangeOnce();
    void programWritesStoreNothing();
    void userChangeStoresPitchAndTempoOnly();
    void pitchAndTempoReachTheEngine();
    void userStopStaysStopped_data();
    void userStopStaysStopped();
    void songRepeatsAtItsEnd();
    void loopDelayIgnoresTicks();
    void commandsEndTheLoopDelay_data();
    void commandsEndTheLoopDelay();
    void songEndingInsideALoop();
    void scrub_data();
    void scrub();
    void seekRestartsOnlyWhilePlaying();
    void volume();
    void channelMute();
    void muteAppliedToANewSong();
    void timeStretchMode();
    void keysReachTheWindow();
    void processingStatusClearsOnceCaughtUp();
};

// The stretcher runs a few seconds ahead of the sound; once it only keeps pace, the
// status line no longer shows a percentage that would stand still at "0%" on a long
// song, also after a tempo change restarted it.
void TestTransport::processingStatusClearsOnceCaughtUp() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 0.5; }, 5000));
    w.tempoSlider->setProperty("value", 8000);
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    // The restarted worker's own catching up: the line may still be clear from before.
    QVERIFY(SpinUntil(
        [&] {
            return w.m_pcdbPlayer->m_bCaughtUp.load() && Text(w.processingPersentText).isEmpty();
        },
        5000));
    // No percentage comes back while the song plays on.
    const double heard = Heard(w);
    QVERIFY(SpinUntil([&] { return Heard(w) > heard + 1.0; }, 5000));
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QCOMPARE(Text(w.processingPersentText), QString());
    w.on_stopButton_clicked();
}

// Effect of each button by the state the engine is in (a song of 10 s).
void TestTransport::buttonTable_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("after"); // stopped, playing, paused
    QTest::addColumn<double>("from");   // where the sound is heard just after (s)
    // from -1: the position heard before the button goes on.
    const QString play = "play", pause = "pause", stop = "stop";
    QTest::newRow("pending play") << "pending" << play << "playing" << 3.0;
    QTest::newRow("pending pause") << "pending" << pause << "playing" << 3.0;
    QTest::newRow("pending stop") << "pending" << stop << "stopped" << 0.0;
    QTest::newRow("stopped play") << "stopped" << play << "playing" << 0.0;
    QTest::newRow("stopped pause") << "stopped" << pause << "stopped" << 0.0;
    QTest::newRow("stopped stop") << "stopped" << stop << "stopped" << 0.0;
    QTest::newRow("playing play") << "playing" << play << "playing" << -1.0;
    QTest::newRow("playing pause") << "playing" << pause << "paused" << -1.0;
    QTest::newRow("playing stop") << "playing" << stop << "stopped" << 0.0;
    QTest::newRow("paused play") << "paused" << play << "playing" << -1.0;
    QTest::newRow("paused pause") << "paused" << pause << "playing" << -1.0;
    QTest::newRow("paused stop") << "paused" << stop << "stopped" << 0.0;
    QTest::newRow("paused pending play") << "paused pending" << play << "playing" << 3.0;
}

void TestTransport::buttonTable() {
    QFETCH(QString, state);
    QFETCH(QString, button);
    QFETCH(QString, after);
    QFETCH(double, from);
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CDIRACBASS& e = *w.m_pcdbPlayer;

    if (state == "playing" || state.startsWith("paused")) {
        w.on_playButton_clicked();
        QVERIFY(SpinUntil([&] { return Heard(w) > 0.6; }, 5000));
        if (state.startsWith("paused")) {
            w.on_pauseButton_clicked();
            QVERIFY(e.IsAudioFilePaused());
        }
    }
    if (state.endsWith("pending")) {
        w.ChangeSongPlaybackPosition(3.0, CCC_PLAYPOS_REFRESH);
        QVERIFY(w.m_bRestartPlaybackPending);
    }
    const double before = Heard(w);
    QElapsedTimer clock;
    clock.start();

    if (button == "play")
        w.on_playButton_clicked();
    else if (button == "pause")
        w.on_pauseButton_clicked();
    else
        w.on_stopButton_clicked();
    Spin(150);

    if (after == "playing")
        QVERIFY(e.IsAudioFilePlayingOrStalled());
    else if (after == "paused")
        QVERIFY(e.IsAudioFilePaused());
    else
        QVERIFY(e.IsAudioFileStopped());
    QVERIFY(!w.m_bRestartPlaybackPending || button == "stop");

    const double heard = Heard(w);
    // The sound moves on at most as fast as the clock (a loaded machine may take far
    // longer than the 150 ms asked for).
    const double waited = clock.elapsed() / 1000.0 + 0.05;
    const QString figures = QStringLiteral("%1 s heard after %2 s").arg(heard).arg(waited);
    if (after == "stopped") {
        QCOMPARE(heard, 0.0);
        QCOMPARE(Value(w.positionSlider), 0.0);
    } else if (from >= 0) {
        // Just started there.
        QVERIFY2(heard >= from && heard < from + waited, qPrintable(figures));
    } else if (after == "playing") {
        // Went on from where it was, neither restarted nor rewound.
        QVERIFY2(heard >= before && heard < before + waited, qPrintable(figures));
    } else {
        QVERIFY2(std::fabs(heard - before) < 0.1, qPrintable(QString::number(heard)));
    }
}

void TestTransport::noSongOpen() {
    Session s;
    CQuavoro3Dlg& w = s.w();
    w.pitchSlider->setProperty("value", 700);
    QVERIFY(w.m_bRestartPlaybackPending);
    w.on_playButton_clicked(); // consumes the pending restart; nothing plays
    QVERIFY(!w.m_bRestartPlaybackPending);
    QVERIFY(!w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 7.00"));
    w.on_pauseButton_clicked();
    w.on_stopButton_clicked();
    // Stop puts the values at 0 s (now the master values) back on the sliders.
    QCOMPARE(Value(w.pitchSlider), 700.0);
    QCOMPARE(w.m_nPlaybackLoop, -99999);
    QCOMPARE(Value(w.positionSlider), 0.0);
    w.ForcePause();
    w.ScrubThroughSongBackward(0.1);
    w.ScrubThroughSongForward(0.1);
    QCOMPARE(Value(w.positionSlider), 0.0);
}

void TestTransport::forcePause() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.ForcePause(); // stopped: nothing
    QVERIFY(w.m_pcdbPlayer->IsAudioFileStopped());
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 0.2; }, 5000));
    w.ForcePause();
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePaused());
    w.ForcePause(); // paused: stays paused
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePaused());
}

// The sliders report each change of value once, inside the write, also for writes by
// the program, and never a value that did not change.
void TestTransport::sliderReportsEveryChangeOnce() {
    Session s;
    CQuavoro3Dlg& w = s.w();
    for (QObject* slider : {w.pitchSlider, w.tempoSlider, w.volumeSlider}) {
        QSignalSpy spy(slider, SIGNAL(valueIsChanged(double)));
        const double start = Value(slider);
        const double top = slider->property("maximum").toDouble();
        struct Step {
            double write, expected;
            int reports;
        };
        const Step steps[] = {
            {start, start, 0},         // the value it holds
            {start + 1, start + 1, 1}, // a new value
            {start + 1, start + 1, 0}, // again
            {start + 1.5, start + 1.5, 1},
            {top, top, 1},
        };
        for (const Step& step : steps) {
            spy.clear();
            slider->setProperty("value", step.write);
            // Reported before the write returned: no event loop has run.
            QCOMPARE(spy.count(), step.reports);
            QCOMPARE(Value(slider), step.expected);
            if (step.reports)
                QCOMPARE(spy.at(0).at(0).toDouble(), step.expected);
        }
    }
    // The pitch and tempo sliders hold their bounds: a write beyond reports the bound
    // once, and nothing when the slider already stood there.
    for (QObject* slider : {w.pitchSlider, w.tempoSlider}) {
        QSignalSpy spy(slider, SIGNAL(valueIsChanged(double)));
        const double top = slider->property("maximum").toDouble();
        const double bottom = slider->property("minimum").toDouble();
        slider->setProperty("value", bottom + 10);
        spy.clear();
        slider->setProperty("value", top + 500);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), top);
        slider->setProperty("value", top + 500);
        QCOMPARE(spy.count(), 1);
        slider->setProperty("value", bottom - 500);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toDouble(), bottom);
    }
}

// Writes of the two sliders by the seek, the position slider, Stop and the position
// tick store nothing into the loops, write no undo step and do not mark the project.
void TestTransport::programWritesStoreNothing() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CChartCtrl& view = *w.mcChartCtrl;
    QCOMPARE(view.LoadLoop("a", 1.0, 2.0, 300, 8000, 40, "Rock", 0, 0), 0);
    view.SetMasterVR(7);
    view.SetMasterEQ("Jazz");
    w.SetProjectSaved(true, SaveForUndoNone);
    auto unchanged = [&] {
        const LoopValues l = Loop(w, 0);
        QCOMPARE(l.pitch, 300);
        QCOMPARE(l.tempo, 8000);
        QCOMPARE(l.vr, 40);
        QCOMPARE(l.eq, QStringLiteral("Rock"));
        QCOMPARE(view.GetMasterPitch(), 0);
        QCOMPARE(view.GetMasterTempo(), 10000);
        QCOMPARE(view.GetMasterVR(), 7);
        QCOMPARE(view.GetMasterEQ(), QStringLiteral("Jazz"));
        QVERIFY(w.IsProjectSaved());
        QVERIFY(!w.m_bSettingSliders);
    };

    // Seek into the loop: its values show on the sliders and labels.
    w.ChangeSongPlaybackPosition(1.5, CCC_PLAYPOS_CENTER);
    QCOMPARE(Value(w.pitchSlider), 300.0);
    QCOMPARE(Value(w.tempoSlider), 8000.0);
    QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 3.00"));
    QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 80.00%"));
    QVERIFY(w.m_bRestartPlaybackPending);
    unchanged();

    // The position slider dragged out of the loop: the master values.
    w.positionSlider->setProperty("value", double(w.m_pcdbPlayer->GetBytesFromSeconds(4.2) / 100));
    w.on_sliderPosition_valueChanged(0);
    QCOMPARE(Value(w.pitchSlider), 0.0);
    QCOMPARE(Value(w.tempoSlider), 10000.0);
    QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 100.00%"));
    QVERIFY(!w.m_bPositionSliderMoving);
    unchanged();

    // Back in the loop, then Stop: the values at 0 s.
    w.ChangeSongPlaybackPosition(1.2, CCC_PLAYPOS_CENTER);
    w.on_stopButton_clicked();
    QCOMPARE(Value(w.pitchSlider), 0.0);
    QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 0.00"));
    unchanged();

    // The position tick applies the loop's values during playback.
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Value(w.pitchSlider) == 300.0; }, 5000));
    QCOMPARE(w.m_nPlaybackLoop, 0);
    QCOMPARE(w.m_nAppliedPitch, 300);
    QCOMPARE(w.m_nAppliedTempo, 8000);
    QCOMPARE(w.m_pcdbPlayer->m_dPitchFactor, ConvertUserPitchToDirac(3.0));
    QCOMPARE(w.m_pcdbPlayer->m_dTimeFactor, ConvertUserTempoToDirac(80.0));
    // ... and the master values again after the loop.
    QVERIFY(SpinUntil([&] { return Value(w.pitchSlider) == 0.0; }, 5000));
    QVERIFY(Heard(w) > 2.0);
    w.on_stopButton_clicked();
    unchanged();
}

// A change by the user stores pitch and tempo where the position slider stands and
// keeps that place's vocal-reduction value and equaliser preset.
void TestTransport::userChangeStoresPitchAndTempoOnly() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CChartCtrl& view = *w.mcChartCtrl;
    QCOMPARE(view.LoadLoop("a", 1.0, 2.0, 300, 8000, 40, "Rock", 0, 0), 0);
    view.SetMasterVR(7);
    view.SetMasterEQ("Jazz");

    w.ChangeSongPlaybackPosition(1.5, CCC_PLAYPOS_CENTER);
    w.SetProjectSaved(true, SaveForUndoNone);
    w.pitchSlider->setProperty("value", 700);
    LoopValues l = Loop(w, 0);
    QCOMPARE(l.pitch, 700);
    QCOMPARE(l.tempo, 8000);
    QCOMPARE(l.vr, 40);
    QCOMPARE(l.eq, QStringLiteral("Rock"));
    QVERIFY(!w.IsProjectSaved());
    QCOMPARE(w.m_nAppliedPitch, 700);
    QCOMPARE(w.m_nAppliedTempo, 8000);
    QCOMPARE(w.m_nAppliedVR, 40);
    QCOMPARE(w.m_csAppliedEQ, QStringLiteral("Rock"));
    QVERIFY(w.m_bRestartPlaybackPending);

    w.tempoSlider->setProperty("value", 7500.7);
    l = Loop(w, 0);
    QCOMPARE(l.tempo, 7500); // truncated
    QCOMPARE(l.pitch, 700);
    QCOMPARE(l.vr, 40);

    // Outside loops: the master values.
    w.ChangeSongPlaybackPosition(5.0, CCC_PLAYPOS_CENTER);
    w.SetProjectSaved(true, SaveForUndoNone);
    w.pitchSlider->setProperty("value", -250);
    QCOMPARE(view.GetMasterPitch(), -250);
    QCOMPARE(view.GetMasterTempo(), 10000);
    QCOMPARE(view.GetMasterVR(), 7);
    QCOMPARE(view.GetMasterEQ(), QStringLiteral("Jazz"));
    QCOMPARE(Loop(w, 0).pitch, 700);
    QVERIFY(!w.IsProjectSaved());
}

void TestTransport::pitchAndTempoReachTheEngine() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    w.pitchSlider->setProperty("value", 1234.5);
    QCOMPARE(w.m_pcdbPlayer->m_dPitchFactor, ConvertUserPitchToDirac(12.345));
    QCOMPARE(Text(w.pitchText), QString::asprintf("Pitch: %.2f", 12.345));
    QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 1234);
    w.tempoSlider->setProperty("value", 7500);
    QCOMPARE(w.m_pcdbPlayer->m_dTimeFactor, 1.0 / 0.75);
    QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 75.00%"));
    w.tempoSlider->setProperty("value", 10000);
    QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 100.00%"));
    // The sign button turns the value's sign and runs the pitch slot once.
    w.pitchSlider->setProperty("value", 700);
    QSignalSpy spy(w.pitchSlider, SIGNAL(valueIsChanged(double)));
    Click(w, "pitchPlus");
    QCOMPARE(Value(w.pitchSlider), -700.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.mcChartCtrl->GetMasterPitch(), -700);

    // A change while playing restarts at the heard position with the new factor.
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.0; }, 5000));
    const double before = Heard(w);
    w.pitchSlider->setProperty("value", 0);
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QVERIFY(!w.m_bRestartPlaybackPending);
    const double restart =
        w.m_pcdbPlayer->GetTruePlaybackPositionSeconds(w.m_pcdbPlayer->m_llStartOffsetBytes);
    QVERIFY2(std::fabs(restart - before) < 0.06,
             qPrintable(QStringLiteral("%1 %2").arg(before).arg(restart)));
}

void TestTransport::userStopStaysStopped_data() {
    QTest::addColumn<bool>("repeatSong");
    QTest::addColumn<bool>("loopAtStart");
    QTest::addColumn<bool>("paused");
    QTest::newRow("repeat on") << true << false << false;
    QTest::newRow("repeat on, paused") << true << false << true;
    QTest::newRow("loop at 0 s") << false << true << false;
    QTest::newRow("both") << true << true << false;
}

void TestTransport::userStopStaysStopped() {
    QFETCH(bool, repeatSong);
    QFETCH(bool, loopAtStart);
    QFETCH(bool, paused);
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    if (repeatSong)
        Click(w, "repeatButton");
    QCOMPARE(State(w, "repeatButton"), QString(repeatSong ? "pos2" : "pos1"));
    if (loopAtStart)
        QCOMPARE(w.mcChartCtrl->LoadLoop("a", 0.0, 1.5, 0, 10000, 0, "", 2, 0), 0);

    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 0.5; }, 5000));
    if (loopAtStart)
        QVERIFY(SpinUntil([&] { return w.m_nPlaybackLoop == 0; }, 2000));
    if (paused)
        w.on_pauseButton_clicked();
    w.on_stopButton_clicked();
    // The stop's reports arrive and are handled; nothing starts again.
    Spin(400);
    QVERIFY(w.m_pcdbPlayer->IsAudioFileStopped());
    QCOMPARE(Text(w.processingPersentText), QStringLiteral("Idle"));
    QCOMPARE(Value(w.positionSlider), 0.0);
    QVERIFY(!w.m_bUserStopPending);
    if (loopAtStart)
        QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);
    // The next Play starts from the beginning as usual.
    w.on_playButton_clicked();
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QVERIFY(Heard(w) < 0.3);
}

// Without a Stop, the end of the song plays it again when the repeat button is down.
void TestTransport::songRepeatsAtItsEnd() {
    Session s;
    QVERIFY(s.Open(m_csShort));
    CQuavoro3Dlg& w = s.w();
    Click(w, "repeatButton");
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 0.8; }, 5000));
    // The end is reported, the song starts again from 0.
    QVERIFY(SpinUntil(
        [&] { return Heard(w) < 0.3 && w.m_pcdbPlayer->IsAudioFilePlayingOrStalled(); }, 5000));
    Click(w, "repeatButton");
    QVERIFY(SpinUntil([&] { return w.m_pcdbPlayer->IsAudioFileStopped(); }, 5000));
    Spin(300);
    QVERIFY(w.m_pcdbPlayer->IsAudioFileStopped());
    QCOMPARE(Text(w.processingPersentText), QStringLiteral("Idle"));
}

// While a loop waits out its delay, ticks (queued ones, or any sent) count no pass and
// start no second wait; the window takes no input and the engine plays the silence
// between the passes.
void TestTransport::loopDelayIgnoresTicks() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", 0.5, 1.0, 0, 10000, 0, "", 3, 2), 0);
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return w.IsLoopDelayActive(); }, 5000));
    CWaveDisplayLoop* loop = w.mcChartCtrl->GetLoopPointer(0);
    QCOMPARE(loop->m_nRepeatsDone, 1);
    QVERIFY(!w.isEnabled());
    QVERIFY(g_bDisableAllTimers);
    // Silent: the pause between the passes is being heard.
    QVERIFY(w.m_pcdbPlayer->LoopPauseLeftMs() > 0);
    const int tracked = w.m_nPlaybackLoop;
    for (int i = 0; i < 5; ++i) {
        QEvent tick(static_cast<QEvent::Type>(PositionTickEventType));
        QCoreApplication::sendEvent(&w, &tick);
    }
    Spin(300);
    QCOMPARE(loop->m_nRepeatsDone, 1);
    QCOMPARE(w.m_nPlaybackLoop, tracked);
    QVERIFY(w.IsLoopDelayActive());
    // The wait ends on time with the next pass from the loop's start.
    QVERIFY(SpinUntil([&] { return !w.IsLoopDelayActive(); }, 3000));
    QVERIFY(w.isEnabled());
    QVERIFY(!g_bDisableAllTimers);
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QVERIFY2(Heard(w) >= 0.5 && Heard(w) < 0.75, qPrintable(QString::number(Heard(w))));
    QVERIFY(SpinUntil([&] { return w.IsLoopDelayActive(); }, 5000));
    QCOMPARE(loop->m_nRepeatsDone, 2);
    w.on_stopButton_clicked();
}

// A command during the wait ends it: Stop stays stopped; Play, Pause and a seek start
// the waiting pass first.
void TestTransport::commandsEndTheLoopDelay_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("stop") << "stop";
    QTest::newRow("play") << "play";
    QTest::newRow("pause") << "pause";
    QTest::newRow("seek") << "seek";
}

void TestTransport::commandsEndTheLoopDelay() {
    QFETCH(QString, command);
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CDIRACBASS& e = *w.m_pcdbPlayer;
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", 0.5, 1.0, 0, 10000, 0, "", 3, 5), 0);
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return w.IsLoopDelayActive(); }, 5000));
    if (command == "stop")
        w.on_stopButton_clicked();
    else if (command == "play")
        w.on_playButton_clicked();
    else if (command == "pause")
        w.on_pauseButton_clicked();
    else
        w.ChangeSongPlaybackPosition(4.0, CCC_PLAYPOS_REFRESH);
    QVERIFY(!w.IsLoopDelayActive());
    QVERIFY(w.isEnabled());
    // Where the sound goes on from, before a loaded machine's scheduling moves it on.
    const double from = Heard(w);
    Spin(200);
    const double later = Heard(w);
    const QString heard = QStringLiteral("%1 s, then %2 s").arg(from).arg(later);
    if (command == "stop") {
        QVERIFY(e.IsAudioFileStopped());
        QCOMPARE(Text(w.processingPersentText), QStringLiteral("Idle"));
    } else if (command == "pause") {
        // The waiting pass started, then paused as asked (a stalled start plays on, up
        // to the loop's end and its next wait).
        QVERIFY(e.IsAudioFilePlayingOrStalled() || e.IsAudioFilePaused());
        QVERIFY2(std::fabs(from - 0.5) < 0.05, qPrintable(heard));
        const double upTo = e.IsAudioFilePaused() ? 0.8 : 1.05;
        QVERIFY2(later >= from - 0.01 && later < upTo, qPrintable(heard));
    } else if (command == "play") {
        QVERIFY(e.IsAudioFilePlayingOrStalled());
        QVERIFY2(std::fabs(from - 0.5) < 0.05, qPrintable(heard));
        QVERIFY2(later >= from - 0.01 && later < 1.05, qPrintable(heard));
    } else {
        QVERIFY(e.IsAudioFilePlayingOrStalled());
        QVERIFY2(from >= 4.0 && from < 4.05 && later >= from, qPrintable(heard));
    }
    w.on_stopButton_clicked();
}

// The song's end inside a loop counts as a pass: the loop repeats, and after its last
// pass the ordinary end of the song follows. The passes are heard in the capture, which
// a loaded machine cannot hide from the test as it can the moment of a return.
void TestTransport::songEndingInsideALoop() {
    Session s(m_dir.filePath("endloop.wav"));
    QVERIFY(s.Open(m_csShort));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(w.mcChartCtrl->LoadLoop("end", 0.3, w.m_dSongDuration, 0, 10000, 0, "", 1, 0), 0);
    w.on_playButton_clicked();
    QVERIFY(w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
    QVERIFY(SpinUntil([&] { return Idle(w); }, 30000));
    QCOMPARE(w.mcChartCtrl->GetLoopPointer(0)->m_nRepeatsDone, 0);
    QCOMPARE(Value(w.positionSlider), 0.0);
    // The whole second, then the loop's 0.7 s once more, without the output's stalls.
    const auto left = testaudio::WithoutUnderruns(s.Finish().channel(0), kRate);
    const long first = testaudio::FirstAbove(left, 0.01f), last = testaudio::LastAbove(left, 0.01f);
    QVERIFY(first >= 0);
    const double heard = (last - first) / double(kRate);
    QVERIFY2(std::fabs(heard - 1.7) < 0.05, qPrintable(QString::number(heard)));
}

void TestTransport::scrub_data() {
    QTest::addColumn<QString>("song");
    QTest::addColumn<double>("from"); // seconds; negative counts from the end
    QTest::addColumn<bool>("forward");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("to"); // negative counts from the end
    QTest::newRow("forward") << "song" << 2.0 << true << 0.1 << 2.1;
    QTest::newRow("forward wraps") << "song" << -0.05 << true << 0.1 << 0.0;
    QTest::newRow("forward lands on the end, wraps") << "song" << -0.5 << true << 0.5 << 0.0;
    QTest::newRow("backward") << "song" << 2.0 << false << 0.1 << 1.9;
    QTest::newRow("backward wraps") << "song" << 0.05 << false << 0.1 << -0.1;
    QTest::newRow("backward lands on 0") << "song" << 0.5 << false << 0.5 << 0.0;
    QTest::newRow("negative forward") << "song" << 2.0 << true << -0.1 << 2.0;
    QTest::newRow("negative backward") << "song" << 2.0 << false << -0.1 << 2.0;
    QTest::newRow("backward, song shorter than the step") << "tiny" << 0.02 << false << 0.1 << 0.0;
}

void TestTransport::scrub() {
    QFETCH(QString, song);
    QFETCH(double, from);
    QFETCH(bool, forward);
    QFETCH(double, step);
    QFETCH(double, to);
    Session s;
    QVERIFY(s.Open(song == "song" ? m_csSong : m_csTiny));
    CQuavoro3Dlg& w = s.w();
    CDIRACBASS& e = *w.m_pcdbPlayer;
    const double length = w.m_dSongDuration;
    w.ChangeSongPlaybackPosition(from < 0 ? length + from : from, CCC_PLAYPOS_REFRESH);
    // The step starts from the slider's position, a multiple of 100 bytes (0.28 ms).
    const double shown = e.GetTruePlaybackPositionSeconds(w.PositionSliderBytes());
    if (forward)
        w.ScrubThroughSongForward(step);
    else
        w.ScrubThroughSongBackward(step);
    double expected = shown;
    if (step >= 0 && forward)
        expected = shown + step >= length ? 0.0 : shown + step;
    else if (step >= 0)
        expected = shown - step < 0.0 ? std::max(0.0, length - step) : shown - step;
    QVERIFY(std::fabs(expected - (to < 0 ? length + to : to)) < 0.001);
    const double now = e.GetTruePlaybackPositionSeconds(w.PositionSliderBytes());
    QVERIFY2(std::fabs(now - expected) < 0.0003,
             qPrintable(QStringLiteral("%1 -> %2, expected %3").arg(shown).arg(now).arg(expected)));
    QVERIFY(e.IsAudioFileStopped());
}

void TestTransport::seekRestartsOnlyWhilePlaying() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CDIRACBASS& e = *w.m_pcdbPlayer;
    QCOMPARE(w.mcChartCtrl->LoadLoop("a", 6.0, 7.0, 100, 10000, 0, "", 0, 0), 0);
    w.on_playButton_clicked();
    QVERIFY(SpinUntil([&] { return Heard(w) > 0.3; }, 5000));

    // The general seek restarts at the exact byte of its target.
    w.ChangeSongPlaybackPosition(6.25, CCC_PLAYPOS_CENTER);
    QVERIFY(e.IsAudioFilePlayingOrStalled());
    QCOMPARE(e.m_llStartOffsetBytes, e.GetBytesFromSeconds(6.25));
    QCOMPARE(w.m_nPlaybackLoop, 0);
    QCOMPARE(Value(w.pitchSlider), 100.0);

    // The position slider restarts at a multiple of 100 source bytes.
    const qint64 b = e.GetBytesFromSeconds(3.3) + 37;
    w.positionSlider->setProperty("value", b / 100.0);
    w.on_sliderPosition_valueChanged(0);
    QCOMPARE(Value(w.positionSlider), double(b / 100));
    QCOMPARE(e.m_llStartOffsetBytes, SourceFramesToBytes(SourceBytesToFrames(b / 100 * 100, 2), 2));
    QCOMPARE(w.m_nPlaybackLoop, -1);
    QCOMPARE(Value(w.pitchSlider), 0.0);

    // Paused: a seek leaves it paused and waits for Play. (Just after a restart the
    // output stalls until its first block; Pause lets a stalled song play on.)
    QVERIFY(SpinUntil([&] { return e.IsAudioFilePlaying(); }, 2000));
    w.on_pauseButton_clicked();
    QVERIFY(e.IsAudioFilePaused());
    w.ChangeSongPlaybackPosition(8.0, CCC_PLAYPOS_REFRESH);
    QVERIFY(e.IsAudioFilePaused());
    QVERIFY(w.m_bRestartPlaybackPending);
    QCOMPARE(w.currentPositionText->property("text").toString().left(7), QStringLiteral("0:08.00"));
    w.on_playButton_clicked();
    QVERIFY(e.IsAudioFilePlayingOrStalled());
    QCOMPARE(
        e.m_llStartOffsetBytes,
        SourceFramesToBytes(SourceBytesToFrames(e.GetBytesFromSeconds(8.0) / 100 * 100, 2), 2));
}

void TestTransport::volume() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(Text(w.volumeText), QStringLiteral("Volume:50%"));
    QCOMPARE(Volume(w), 0.5f);
    const struct {
        double value;
        float volume;
        const char* text;
    } cases[] = {{0, 0.0f, "Volume:0%"}, {67.9, 0.67f, "Volume:67%"}, {100, 1.0f, "Volume:100%"}};
    for (const auto& c : cases) {
        w.volumeSlider->setProperty("value", c.value);
        QCOMPARE(Volume(w), c.volume);
        QCOMPARE(Text(w.volumeText), QString::fromLatin1(c.text));
    }
}

void TestTransport::channelMute() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    QCOMPARE(Pan(w), 0.0f);
    const struct {
        const char* button;
        const char* left;
        const char* right;
        float pan;
    } steps[] = {
        {"speakerLeftButton", "pos2", "pos1", 1.0f},   // left off
        {"speakerRightButton", "pos1", "pos2", -1.0f}, // right off, left back on
        {"speakerRightButton", "pos1", "pos1", 0.0f},  // both on
        {"speakerRightButton", "pos1", "pos2", -1.0f},
        {"speakerLeftButton", "pos2", "pos1", 1.0f}, // never both off
        {"speakerLeftButton", "pos1", "pos1", 0.0f},
    };
    for (const auto& step : steps) {
        Click(w, step.button);
        QCOMPARE(State(w, "speakerLeftButton"), QString::fromLatin1(step.left));
        QCOMPARE(State(w, "speakerRightButton"), QString::fromLatin1(step.right));
        QCOMPARE(Pan(w), step.pan);
    }
}

// A new song (a new push stream) sounds as the speaker buttons show.
void TestTransport::muteAppliedToANewSong() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    Click(w, "speakerRightButton");
    QCOMPARE(Pan(w), -1.0f);
    QVERIFY(w.m_pcdbPlayer->CloseAudioFile());
    QVERIFY(s.Open(m_csShort));
    QCOMPARE(State(w, "speakerRightButton"), QStringLiteral("pos2"));
    QCOMPARE(Pan(w), -1.0f);
}

void TestTransport::timeStretchMode() {
    Session s;
    QVERIFY(s.Open(m_csSong));
    CQuavoro3Dlg& w = s.w();
    CDIRACBASS& e = *w.m_pcdbPlayer;
    QObject* pt = w.qmlObject("ptButton");
    QCOMPARE(State(w, "ptButton"), QStringLiteral("pos2"));
    QCOMPARE(w.m_nDiracLambda, 200);
    QCOMPARE(e.m_nLambda, 200);

    // Stopped: the codes change and the restart waits.
    w.SetProjectSaved(true, SaveForUndoNone);
    Click(w, "ptButton");
    QCOMPARE(State(w, "ptButton"), QStringLiteral("pos1"));
    QCOMPARE(w.m_nDiracQuality, 303);
    QCOMPARE(w.m_nDiracLambda, 206);
    QCOMPARE(e.m_nLambda, 206);
    QVERIFY(e.m_bRecreateDirac);
    QVERIFY(w.m_bRestartPlaybackPending);
    QVERIFY(e.IsAudioFileStopped());
    QVERIFY(!w.IsProjectSaved());
    QCOMPARE(pt->property("toolTipText").toString(),
             QStringLiteral("Toggle between Performance and Transcribe Mode [Transcribe]"));
    QCOMPARE(w.itemToolTip(pt), pt->property("toolTipText").toString());

    // Play makes the new stretcher.
    w.on_playButton_clicked();
    QVERIFY(!e.m_bRecreateDirac);
    QVERIFY(SpinUntil([&] { return Heard(w) > 1.0; }, 5000));

    // Playing: restarts at once at the heard position, which the output moves on in real
    // time (tempo 100 %) while a loaded machine gets to the click.
    const double before = Heard(w);
    QElapsedTimer clicking;
    clicking.start();
    Click(w, "ptButton");
    const double clickSeconds = clicking.nsecsElapsed() / 1e9;
    QCOMPARE(State(w, "ptButton"), QStringLiteral("pos2"));
    QCOMPARE(w.m_nDiracLambda, 200);
    QVERIFY(!e.m_bRecreateDirac);
    QVERIFY(e.IsAudioFilePlayingOrStalled());
    QVERIFY(!w.m_bRestartPlaybackPending);
    const double restartAt = e.GetTruePlaybackPositionSeconds(e.m_llStartOffsetBytes);
    QVERIFY2(restartAt > before - 0.06 && restartAt < before + clickSeconds + 0.06,
             qPrintable(QStringLiteral("restart at %1 s, heard %2 s before a click of %3 s")
                            .arg(restartAt)
                            .arg(before)
                            .arg(clickSeconds)));
    QCOMPARE(pt->property("toolTipText").toString(),
             QStringLiteral("Toggle between Performance and Transcribe Mode [Perfomance]"));

    // Paused: stays paused; the switch of the project reader writes no undo step.
    QVERIFY(SpinUntil([&] { return e.IsAudioFilePlaying(); }, 2000));
    w.on_pauseButton_clicked();
    w.SetProjectSaved(true, SaveForUndoNone);
    w.SwitchToTranscribe(false);
    QVERIFY(e.IsAudioFilePaused());
    QVERIFY(w.m_bRestartPlaybackPending);
    QVERIFY(w.IsProjectSaved());
}

// Keys typed while the scene has the focus reach the window's key handling.
void TestTransport::keysReachTheWindow() {
    Session s;
    CQuavoro3Dlg& w = s.w();
    KeyCounter counter;
    w.installEventFilter(&counter);
    QQuickWidget* scene = w.ui->m_formView;
    w.activateWindow();
    scene->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(scene, Qt::Key_Space);
    QTest::keyClick(scene, Qt::Key_Left);
    QTest::keyClick(scene, Qt::Key_H);
    QCOMPARE(counter.presses, 3);
    // Nothing of the scene takes the keyboard focus.
    QVERIFY(!scene->quickWindow()->activeFocusItem() ||
            scene->quickWindow()->activeFocusItem() == scene->quickWindow()->contentItem());
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
