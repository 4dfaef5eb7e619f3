// What a new user meets in the first minutes. Undo and redo bring back the whole state
// of a step, as it is heard: mode, equaliser, vocal reduction, loops with their pitch
// and tempo, sliders, labels and the engine. Delete leaves labels and zoom in step with
// the new song; the edit popup survives the edit it runs; the time axis holds the song.
#include "songtestutil.h"

#include "common/spinuntil.h"

#include "base/fileutil.h"

#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace songtest;

namespace {
bool dspAttached() {
    return g_hDSPVocalRedu != 0;
}

// Per 10 ms window of a stereo capture: -1 silence, 1 both channels alike (the vocal
// reduction sends one mix to both), 0 channels differ.
std::vector<int> channelLikeness(const testaudio::Audio& a) {
    std::vector<int> out;
    const long win = a.rate / 100;
    for (long f = 0; f + win <= a.frames(); f += win) {
        double level = 0, diff = 0;
        for (long i = f; i < f + win; ++i) {
            level = std::max(level, double(std::fabs(a.at(i, 0))));
            diff = std::max(diff, double(std::fabs(a.at(i, 0) - a.at(i, 1))));
        }
        out.push_back(level < 0.02 ? -1 : (diff < 0.01 ? 1 : 0));
    }
    return out;
}
} // namespace

class TstUndoState : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString song(const QString& name, double seconds, int rate = 8000) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        if (!WriteSong(path, seconds, 2, rate))
            return QString();
        return path;
    }

    static void open(CQuavoro3Dlg& w, const QString& path) {
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
    }

    static int undoStep(CQuavoro3Dlg& w) {
        return w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber();
    }

    // Plays until the heard position has gone past seconds.
    static bool playUntil(CQuavoro3Dlg& w, double seconds) {
        w.on_playButton_clicked();
        const qint64 target = w.m_pcdbPlayer->GetBytesFromSeconds(seconds);
        return SpinUntil([&] { return w.m_pcdbPlayer->GetTruePlaybackPositionBytes() >= target; },
                         20000);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        SetVocalReductionLevel(0);
        qunsetenv("QUAVORO_AUDIO_CAPTURE");
    }

    // Mode, equaliser and vocal reduction come back together with the undo step, in
    // the engine and the controls alike.
    void undoRestoresModeEqualiserAndVocalReduction() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        g_settings->setValue(QStringLiteral("EQPresets/Preset1"),
                             QStringLiteral("\"Loud\" 6 6 6 6 6 6 6 6 6"));
        w.m_pEQDlg->LoadPresets();
        open(w, song(QStringLiteral("a.wav"), 2.0));
        const QString first = g_csEQPreset;
        QVERIFY(first != QStringLiteral("Loud"));
        QObject* pt = w.qmlObject(QStringLiteral("ptButton"));
        QVERIFY(pt);
        QCOMPARE(pt->property("state").toString(), QStringLiteral("pos2"));
        QCOMPARE(w.m_nDiracLambda, 200);

        // Step 1: transcribe mode (the click flips the button's state first).
        pt->setProperty("state", QStringLiteral("pos1"));
        w.on_ptButton_clicked();
        QCOMPARE(w.m_nDiracLambda, 206);
        // Step 2: the loud preset.
        QVERIFY(w.m_pEQDlg->SelectPresetFromName(QStringLiteral("Loud")) >= 0);
        w.OnEqPresetChanged(QStringLiteral("Loud"));
        QCOMPARE(w.m_pEQDlg->bandGain(0), 6.0);
        // Step 3: vocal reduction on.
        CVocalReductionDlg::SetLiveVocalReductionValue(128);
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(dspAttached());
        QCOMPARE(undoStep(w), 3);

        QVERIFY(w.on_undoButton_clicked());
        QCOMPARE(g_nVocalPosition.load(), 0);
        QVERIFY(!dspAttached());
        QCOMPARE(w.m_pEQDlg->bandGain(0), 6.0);
        QVERIFY(w.on_undoButton_clicked());
        QCOMPARE(g_csEQPreset, first);
        QCOMPARE(std::abs(w.m_pEQDlg->bandGain(0)), 0.0);
        QCOMPARE(pt->property("state").toString(), QStringLiteral("pos1"));
        QCOMPARE(w.m_nDiracLambda, 206);
        QVERIFY(w.on_undoButton_clicked());
        QCOMPARE(pt->property("state").toString(), QStringLiteral("pos2"));
        QCOMPARE(w.m_nDiracLambda, 200);
        QCOMPARE(w.m_pcdbPlayer->m_nLambda, 200);

        QVERIFY(w.on_redoButton_clicked());
        QVERIFY(w.on_redoButton_clicked());
        QCOMPARE(w.m_nDiracLambda, 206);
        QCOMPARE(g_csEQPreset, QStringLiteral("Loud"));
        QCOMPARE(w.m_pEQDlg->bandGain(0), 6.0);
        QVERIFY(!dspAttached());
        QVERIFY(w.on_redoButton_clicked());
        QCOMPARE(g_nVocalPosition.load(), 128);
        QVERIFY(dspAttached());
        QCOMPARE(undoStep(w), 3);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
    }

    // Level 0 is off whichever way it is set: the effect is detached at 0 and attached
    // above it (slider, undo, redo and project open).
    void vocalReductionZeroIsOff() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        open(w, song(QStringLiteral("a.wav"), 2.0));
        QVERIFY(!dspAttached());
        CVocalReductionDlg::SetLiveVocalReductionValue(90);
        QVERIFY(dspAttached());
        CVocalReductionDlg::SetLiveVocalReductionValue(0);
        QVERIFY(!dspAttached());
        // Step 1 at 0 (after 40), step 2 at 40.
        CVocalReductionDlg::SetLiveVocalReductionValue(0);
        w.SetProjectSaved(false, SaveForUndoProject);
        CVocalReductionDlg::SetLiveVocalReductionValue(40);
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(w.on_undoButton_clicked());
        QCOMPARE(g_nVocalPosition.load(), 0);
        QVERIFY(!dspAttached());
        QVERIFY(w.on_redoButton_clicked());
        QCOMPARE(g_nVocalPosition.load(), 40);
        QVERIFY(dspAttached());

        // A project at level 0 detaches, one above attaches.
        const QString wav = song(QStringLiteral("b.wav"), 1.0);
        for (int level : {0, 77, 0}) {
            const QString project = m_dir->path() + QStringLiteral("/p%1.qvp").arg(level);
            QVERIFY(Write(project, "master_vr " + QByteArray::number(level) +
                                       "\n\naudio_file_path \"" + wav.toUtf8() + "\"\n\n"));
            w.OpenUserSelectedFile(project);
            QCOMPARE(g_nVocalPosition.load(), level);
            QCOMPARE(dspAttached(), level > 0);
        }
    }

    // What undo and redo restore is heard: the loop at 0 s with its pitch, and the
    // vocal reduction's mix, through the no-sound device's capture.
    void undoAndRedoAreHeard() {
        const QString capture = m_dir->path() + QStringLiteral("/capture.wav");
        qputenv("QUAVORO_AUDIO_CAPTURE", capture.toUtf8());
        testaudio::Audio heard;
        double pitchAfterRedo = 0.0;
        {
            BoxAnswerer boxes;
            CQuavoro3Dlg w;
            WaitForStartUp(w, boxes);
            open(w, song(QStringLiteral("tones.wav"), 20.0, 44100));
            // Step 1: a loop over the whole song an octave up, vocal reduction on.
            QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("L"), 0.0, w.m_dSongDuration, 1200,
                                            10000, 128, QString(), -1, 0) >= 0);
            CVocalReductionDlg::SetLiveVocalReductionValue(128);
            w.SetProjectSaved(false, SaveForUndoProject);

            // Back to step 0: no loop, no reduction, as opened.
            QVERIFY(w.on_undoButton_clicked());
            QCOMPARE(w.mcChartCtrl->GetLoopCount(), 0);
            QCOMPARE(w.pitchSlider->property("value").toInt(), 0);
            QVERIFY(playUntil(w, 1.0));
            w.on_pauseButton_clicked();
            QVERIFY(SpinUntil([&] { return w.m_pcdbPlayer->IsAudioFilePaused(); }, 5000));

            // Step 1 again while paused: sliders, labels and the engine at once.
            QVERIFY(w.on_redoButton_clicked());
            QCOMPARE(w.mcChartCtrl->GetLoopCount(), 1);
            QCOMPARE(w.pitchSlider->property("value").toInt(), 1200);
            QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 12.00"));
            pitchAfterRedo = w.m_pcdbPlayer->m_dPitchFactor;
            QVERIFY(dspAttached());
            const double paused = w.m_pcdbPlayer->GetTruePlaybackPositionSeconds(
                w.m_pcdbPlayer->GetTruePlaybackPositionBytes());
            QVERIFY(playUntil(w, paused + 1.0));
            w.on_stopButton_clicked();
        }
        qunsetenv("QUAVORO_AUDIO_CAPTURE");
        heard = testaudio::ReadWav(capture.toStdString());
        QCOMPARE(pitchAfterRedo, std::pow(2.0, 1.0));
        QVERIFY(heard.frames() > heard.rate);

        // The left channel holds 440 Hz; an octave up it is 880 Hz. The stretcher's
        // buffering (well under 0.5 s) may still play the old setting after the change,
        // so the runs are only required to be at least 0.4 s long.
        const std::vector<float> left = heard.channel(0);
        const std::vector<int> like = channelLikeness(heard);
        const long win = heard.rate / 100;
        double seen440 = 0, seen880 = 0, last440 = -1, first880 = -1;
        int differ = 0, alike = 0;
        for (size_t i = 0; i < like.size(); ++i) {
            if (like[i] < 0)
                continue;
            const double f =
                testaudio::ZeroCrossFrequency(left, long(i) * win, long(i + 1) * win, heard.rate);
            if (std::fabs(f - 440.0) < 15.0 && like[i] == 0) {
                seen440 += 0.01;
                last440 = i * 0.01;
                ++differ;
            }
            if (like[i] == 1) {
                ++alike;
                if (first880 < 0)
                    first880 = i * 0.01;
                seen880 += 0.01;
            }
        }
        // Before the redo: the song as it is, its channels different. After it: the
        // reduction's one mix on both channels (which holds 880 Hz and 1760 Hz).
        QVERIFY2(seen440 >= 0.4, qPrintable(QString::number(seen440)));
        QVERIFY2(seen880 >= 0.4, qPrintable(QString::number(seen880)));
        QVERIFY(first880 > 0 && last440 < first880 + 0.5);
        QVERIFY(differ > 0 && alike > 0);
    }

    // After Delete the pitch and tempo labels show the values in force at the play
    // position, and the zoom slider and the view take the new length at once.
    void deleteKeepsLabelsAndZoomInStep() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        open(w, song(QStringLiteral("a.wav"), 10.0));
        QCOMPARE(w.zoomSlider->property("maximum").toInt(), 10);
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("L"), 4.0, 9.0, 300, 12000, 0, QString(), -1,
                                        0) >= 0);
        w.RefreshPositionIndicators(CCC_PLAYPOS_CENTER, w.m_pcdbPlayer->GetBytesFromSeconds(6.0));
        QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 0.00"));
        w.mcChartCtrl->SetHighlightPoints(0.0, 3.0);
        w.OnMenuEditDelete();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QVERIFY(std::fabs(w.m_dSongDuration - 7.0) < 0.01);
        QCOMPARE(w.pitchSlider->property("value").toInt(), 300);
        QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 3.00"));
        QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 120.00%"));
        QCOMPARE(w.zoomSlider->property("maximum").toInt(), 6);
        QCOMPARE(w.zoomSlider->property("value").toInt(), 6);
        double lo = 0, hi = 0;
        w.mcChartCtrl->GetAxis(BottomAxis)->GetMinMax(lo, hi);
        // The time axis counts milliseconds.
        QVERIFY2(lo >= -1.0 && hi <= w.m_dSongDuration * 1000.0 + 1.0 && hi - lo > 6000.0,
                 qPrintable(QStringLiteral("%1..%2").arg(lo).arg(hi)));
    }

    // The Temp folder that holds the undo snapshots goes away while the program runs:
    // it is made again; when it cannot be, the user is told at once, undo refuses the
    // step it cannot restore, and Save still writes the state on screen.
    void snapshotFolderGoneIsMadeAgainOrReported() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        open(w, song(QStringLiteral("a.wav"), 2.0));
        const QString temp = TempFolder();
        QVERIFY(QDir(temp).removeRecursively());
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("one"), 0.5));
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(undoStep(w), 1);
        const QString base = w.m_cAppFilePaths.UndoFileName().GetUndoBase();
        QVERIFY(FileExists(base + "-000001.qvp"));

        // Now a file stands where the folder was: nothing can be written there.
        QVERIFY(QDir(temp).removeRecursively());
        QVERIFY(Write(temp, "not a folder"));
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("two"), 1.0));
        w.SetProjectSaved(false, SaveForUndoProject);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Could Not Write Undo Step")});
        QVERIFY(boxes.texts.first().contains(base + "-000002.qvp"));
        QCOMPARE(undoStep(w), 2);
        // Step 1's snapshot is gone with the folder: undo cannot restore it and stays.
        QVERIFY(!w.on_undoButton_clicked());
        QCOMPARE(undoStep(w), 2);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 2);

        // Save writes what is shown, not an older snapshot; the audio snapshot is gone
        // with the folder, and the WAV the engine holds open is saved in its place.
        const QString project = m_dir->path() + QStringLiteral("/kept.qvp");
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(project);
        boxes.titles.clear();
        boxes.texts.clear();
        QVERIFY(w.SaveProject(false));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.titles.join("; ")));
        const QByteArray saved = Read(project);
        QVERIFY2(saved.contains("marker \"one\" 0.500000\nmarker \"two\" 1.000000\n"),
                 saved.constData());
        QCOMPARE(Read(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension()),
                 Read(m_dir->path() + QStringLiteral("/a.wav")));
        QVERIFY(QFile::remove(temp));
    }

    // The time axis of a freshly opened song holds the song and nothing else: after a
    // play to the end it has not moved, a song under a second fills it, and the ticks
    // of a 5 ms song are told apart.
    void timeAxisHoldsTheSong_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("playToEnd");
        QTest::newRow("2.5 s played to the end") << 2.5 << true;
        QTest::newRow("half a second") << 0.5 << false;
        QTest::newRow("5 ms") << 0.005 << false;
    }
    void timeAxisHoldsTheSong() {
        QFETCH(double, seconds);
        QFETCH(bool, playToEnd);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        w.resize(1000, 700);
        open(w, song(QStringLiteral("a.wav"), seconds, 44100));
        auto labels = [&] {
            QStringList out;
            double v = w.m_pBottomAxis->GetFirstTickValue();
            for (int n = 0; n < 1000; ++n) {
                if (w.m_pBottomAxis->IsLabelOnAxis(v))
                    out << QString::fromStdString(w.m_pBottomAxis->GetTickLabel(v));
                double next = v;
                if (!w.m_pBottomAxis->GetNextTickValue(v, next) || next == v)
                    break;
                v = next;
            }
            return out;
        };
        w.mcChartCtrl->grab();
        const QStringList before = labels();
        if (playToEnd) {
            w.on_playButton_clicked();
            QVERIFY(SpinUntil([&] { return w.m_pcdbPlayer->IsAudioFileStopped(); }, 20000));
            QCoreApplication::processEvents();
            w.mcChartCtrl->grab();
        }
        double lo = 0, hi = 0;
        w.m_pBottomAxis->GetMinMax(lo, hi);
        QCOMPARE(lo, 0.0);
        QVERIFY2(std::fabs(hi - w.m_dSongDuration * 1000.0) < 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(hi).arg(w.m_dSongDuration)));
        const QStringList after = labels();
        QCOMPARE(after, before);
        QVERIFY(after.size() >= 3);
        QCOMPARE(after.first(), after.first().startsWith(QLatin1String("0.000"))
                                    ? QStringLiteral("0.0000")
                                    : QStringLiteral("0.00"));
        QStringList distinct = after;
        QCOMPARE(distinct.removeDuplicates(), qsizetype(0));
    }

    // The scene's Edit popup runs Delete inside its own menu loop; the edit's reopen
    // processes events, and the popup must still be there when the loop ends.
    void editPopupDeleteSurvives() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        open(w, song(QStringLiteral("a.wav"), 4.0));
        w.mcChartCtrl->SetHighlightPoints(1.0, 2.0);
        bool clicked = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || clicked)
                return;
            clicked = true;
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(w.m_pActionDelete).center());
        });
        poll.start(20);
        w.on_editButton_clicked();
        poll.stop();
        QVERIFY(clicked);
        QVERIFY(std::fabs(w.m_dSongDuration - 3.0) < 0.01);
        QCOMPARE(undoStep(w), 1);
        // The window goes on working.
        QVERIFY(w.on_undoButton_clicked());
        QVERIFY(std::fabs(w.m_dSongDuration - 4.0) < 0.01);
    }
};

QTEST_MAIN(TstUndoState)
#include "tst_undostate.moc"
