// Opening projects: Save As, reopen and re-save give the same bytes; the reader's
// records reach the window; refusals change nothing; snapshot restores keep the song.
#include "songtestutil.h"

#include "base/fileutil.h"
#include "base/recentfiles.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "waveview/chartctrl.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

using namespace songtest;

// Each test opens or saves projects in its own window. Songs go into the per-test temporary
// folder, while the working copies that projects name live in ProjectFolder().
class TstOpenProject : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The 3.5 s default is the length the save test checks: it is the loop end written as 3.500000
    // and the duration read back after reopening.
    QString song(const QString& name, double seconds = 3.5) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        return WriteSong(path, seconds) ? path : QString();
    }

    // A project file by hand, naming a copy of a generated song as its working copy.
    QString handProject(const QString& name, const QByteArray& records, QString* audio = nullptr) {
        // The song is written only if it is missing, so several hand projects in one run share
        // this one 4 s song. The audio line is appended after the given records.
        const QString wav = ProjectFolder() + "/hand-Copy000001.wav";
        if (!FileExists(wav))
            WriteSong(wav, 4.0);
        if (audio)
            *audio = wav;
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        Write(path, records + "audio_file_path \"" + wav.toUtf8() + "\"\n");
        return path;
    }

    // A failing QVERIFY here returns only from this helper. The calling test goes on, but it is
    // still recorded as failed.
    static void openSong(CQuavoro3Dlg& w, const QString& path) {
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
    }

private slots:
    // Runs before each test function: a fresh temporary folder, and the global EQ preset name and
    // vocal reduction level reset so earlier tests leave no trace.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    void saveAsReopenResaveGivesTheSameBytes() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString source = song(QStringLiteral("a.wav"));
        openSong(w, source);

        CChartCtrl* view = w.mcChartCtrl;
        QVERIFY(view->AddMarker(QStringLiteral("Intro"), 1.5));
        // The label holds double quotes and the end is the song's duration. In the saved file this
        // becomes "Out 'ro'" with 2.000000 3.500000, followed by the pitch -100, tempo 8000 and
        // the remaining fields.
        QVERIFY(view->LoadLoop(QStringLiteral("Out \"ro\""), 2.0, w.m_dSongDuration, -100, 8000, 3,
                               QStringLiteral("Rock"), 2, 1) >= 0);
        view->SetMasterPitch(300);
        CVocalReductionDlg::SetLiveVocalReductionValue(12);
        g_csEQPreset = QStringLiteral("Rock");
        w.qmlObject(QStringLiteral("ptButton"))->setProperty("state", QStringLiteral("pos1"));
        // The text block spans several lines and contains an empty line. It must come back
        // unchanged after the reopen, even though the records in the file are separated by empty
        // lines.
        w.m_slScData = {QStringLiteral("scorella_note 1 2"),
                        QStringLiteral("scorella_textblock_begin 1 2 3 4\nfirst\n\nlast\n"
                                       "scorella_textblock_end")};
        // The project is marked unsaved with an undo step, so SaveProject below has something to
        // write.
        w.SetProjectSaved(false, SaveForUndoProject);

        const QString project = ProjectFolder() + "/mine.qvp";
        {
            // The name is typed without ".qvp". The saved project is still looked for as mine.qvp.
            FileDialogHandler dialog(
                [](QFileDialog* d) { AcceptWith(d, ProjectFolder() + QStringLiteral("/mine")); });
            QVERIFY(w.SaveProject(false));
            QCOMPARE(dialog.seen, 1);
        }
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        // Saving makes a working copy named after the source with "-Copy000001", and its bytes
        // must equal the source's.
        const QString copy = ProjectFolder() + "/a-Copy000001.wav";
        const QByteArray saved = Read(project);
        QCOMPARE(Read(copy), Read(source));
        QVERIFY(saved.contains("audio_file_path \"" + copy.toUtf8() + "\"\n"));
        QVERIFY(saved.contains("loop \"Out 'ro'\" 2.000000 3.500000 -100 8000 3 \"Rock\" 2 1\n"));

        // Something else is open when the project comes back.
        openSong(w, song(QStringLiteral("b.wav"), 1.0));
        // The preset name is changed first, so "Rock" after the reopen can only have come from the
        // project file.
        g_csEQPreset = QStringLiteral("Reset");
        // Opened while b.wav is loaded. No box appears, the save question included.
        w.OpenUserSelectedFile(project);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(), project);
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(), copy);
        // The reopened project knows only the working copy, so the original path is the copy too.
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), copy);
        QCOMPARE(w.m_dSongDuration, 3.5);
        QCOMPARE(view->GetMasterPitch(), 300);
        QCOMPARE(g_nVocalPosition.load(), 12);
        QCOMPARE(g_csEQPreset, QStringLiteral("Rock"));
        QCOMPARE(w.qmlObject(QStringLiteral("ptButton"))->property("state").toString(),
                 QStringLiteral("pos1"));
        QCOMPARE(w.m_nDiracLambda, 206);
        QCOMPARE(view->GetMarkerCount(), 1);
        QCOMPARE(view->GetLoopCount(), 1);
        // The loop end equals the song's duration exactly, not just approximately.
        QCOMPARE(view->GetLoopPointer(0)->m_dEnd, w.m_dSongDuration);
        QCOMPARE(view->GetLoopPointer(0)->m_csLabel, QStringLiteral("Out 'ro'"));
        QCOMPARE(w.m_slScData.size(), 2);
        QCOMPARE(w.m_slScData.at(1), QStringLiteral("scorella_textblock_begin 1 2 3 4\nfirst\n\n"
                                                    "last\nscorella_textblock_end"));
        // No loop at 0 s: the sliders show the master values.
        QCOMPARE(w.pitchSlider->property("value").toInt(), 300);
        // No master tempo was set in this test, and the tempo slider shows 10000.
        QCOMPARE(w.tempoSlider->property("value").toInt(), 10000);
        QVERIFY(w.IsProjectSaved());
        QCOMPARE(w.m_pRecentFiles->GetAt(0), project);
        // No '*' after the name: the freshly opened project counts as saved.
        QVERIFY(Text(w.headerText).startsWith(QStringLiteral("Quavoro 3: mine.qvp |")));
        // The current step's snapshot holds what was read.
        QString snapshot, wav;
        // The call fills both out-parameters. Only the snapshot path is checked, and it must hold
        // the bytes that were saved.
        w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(snapshot, wav);
        QCOMPARE(Read(snapshot), saved);

        // Saving again asks nothing and writes the same bytes.
        QVERIFY(w.SaveProject(false));
        // The project already has a path, so this second save shows no dialog and no box.
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(Read(project), saved);
        QCOMPARE(Read(copy), Read(source));
    }

    void loopAtTheStartSetsTheSliders() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        // The hand project sets master pitch -200, tempo 9000 and performance_transcribe 0. The
        // last is expected to show as the "pos2" state.
        const QString path =
            handProject(QStringLiteral("p.qvp"),
                        "master_pitch -200\n\nmaster_tempo 9000\n\nmaster_eq \"Reset\"\n\n"
                        "performance_transcribe 0\n\n");
        // Loops follow the song line, which sets the length they are held within.
        QVERIFY(
            Write(path, Read(path) + "loop \"L\" 0.000000 1.000000 500 7500 0 \"Reset\" -1 0\n"));
        // The loop starts at 0.000000, so the sliders show its 500 and 7500 rather than the
        // masters -200 and 9000.
        w.OpenUserSelectedFile(path);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.mcChartCtrl->GetLoopCount(), 1);
        QCOMPARE(w.pitchSlider->property("value").toInt(), 500);
        QCOMPARE(w.tempoSlider->property("value").toInt(), 7500);
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), -200);
        QCOMPARE(w.mcChartCtrl->GetMasterTempo(), 9000);
        QCOMPARE(w.qmlObject(QStringLiteral("ptButton"))->property("state").toString(),
                 QStringLiteral("pos2"));
        QCOMPARE(w.m_nDiracLambda, 200);
    }

    // A preset that no longer exists: the first preset becomes the one named and the
    // one heard, never a name over other gains.
    void missingPresetNamesTheOneHeard() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        // Stores one preset, "Loud", with every field 5, then reloads the presets so it becomes
        // the first.
        g_settings->setValue(QStringLiteral("EQPresets/Preset0"),
                             QStringLiteral("\"Loud\" 5 5 5 5 5 5 5 5 5"));
        w.m_pEQDlg->LoadPresets();
        QCOMPARE(w.m_pEQDlg->GetFirstPresetName(), QStringLiteral("Loud"));
        const QString path =
            handProject(QStringLiteral("p.qvp"), "master_eq \"Gone\"\n\nmaster_vr 300\n\n");
        w.OpenUserSelectedFile(path);
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("The EQ Preset associated with this Project was "
                                            "either deleted or renamed, therefore no EQ settings "
                                            "have been applied.")});
        // The first preset replaces the missing one as the global preset name.
        QCOMPARE(g_csEQPreset, QStringLiteral("Loud"));
        for (int b = 0; b < kEQBands; ++b)
            QCOMPARE(std::abs(w.m_pEQDlg->bandGain(b)), 5.0);
        // Out of range from the file: the level in force stays within the control's range.
        QCOMPARE(g_nVocalPosition.load(), 255);
        // The view keeps the name from the file as its master name.
        QCOMPARE(w.mcChartCtrl->GetMasterEQ(), QStringLiteral("Gone"));
    }

    void refusedProjectsChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("why"); // for a file that cannot be opened as a project
        // A null QByteArray means the file is never written, which gives the "No such file or
        // directory" case. An empty but non-null array would still write a file.
        QTest::newRow("missing") << QByteArray() << "Can't Open Project File"
                                 << "No such file or directory";
        QTest::newRow("no audio_file_path")
            << QByteArray("master_pitch 700\n\nmarker \"x\" 1.000000\n\nscorella_x 1\n")
            << "Can't Open Project File"
            << "It is not a project file: it names no song (no audio_file_path line).";
        // Only the title is compared for this row, so its reason stays empty.
        QTest::newRow("song missing")
            << QByteArray("master_pitch 700\n\naudio_file_path \"/no/such/song-Copy000001.wav\"\n"
                          "\nscorella_x 1\n")
            << "File Not Found" << QString();
    }

    void refusedProjectsChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, why);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openSong(w, song(QStringLiteral("a.wav")));
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("kept"), 0.5));
        w.m_slScData = {QStringLiteral("scorella_kept 1")};
        w.SetProjectSaved(false, SaveForUndoProject);
        // The undo base and project path are taken before the open, to show the refused open
        // replaced neither.
        const QString base = w.m_cAppFilePaths.UndoFileName().GetUndoBase();
        const QString projectPath = w.m_cAppFilePaths.GetProjectPathFilenameExtension();
        const QString path = m_dir->path() + "/p.qvp";
        if (!content.isNull())
            QVERIFY(Write(path, content));

        w.OpenUserSelectedFile(path);
        QCOMPARE(boxes.titles.value(0), title);
        // The full text is checked only for the "Can't Open Project File" rows. The "File Not
        // Found" text is not compared.
        if (title == QLatin1String("Can't Open Project File"))
            QCOMPARE(boxes.texts.value(0),
                     QStringLiteral("Could not open the Project File:\n\n\t") + path +
                         QStringLiteral("\n\n") + why);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetUndoBase(), base);
        // The first undo snapshot of the song still on disk is still there.
        QVERIFY(FileExists(base + "-000001.qvp"));
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(), projectPath);
        // The file's master_pitch 700 was not applied; the pitch is still 0.
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 0);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        QCOMPARE(w.m_slScData, QStringList{QStringLiteral("scorella_kept 1")});
        QVERIFY(w.isEnabled());
        // The song is not left busy after the refusal.
        QVERIFY(!w.IsSongBusy());
    }

    // Undo and redo restore snapshots into the open song: its audio line is ignored,
    // the project path and the saved mark stay.
    void snapshotRestoreKeepsTheSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openSong(w, song(QStringLiteral("a.wav")));
        w.SetProjectSaved(false, SaveForUndoNone);
        const QString base = w.m_cAppFilePaths.UndoFileName().GetUndoBase();
        const QString snapshot = m_dir->path() + "/s.qvp";
        // The audio line names another song. It is ignored, and the loaded song stays.
        QVERIFY(Write(snapshot, "master_pitch 100\n\naudio_file_path \"/elsewhere/x.wav\"\n\n"
                                "marker \"M\" 2.000000\n\nscorella_y\n"));
        // OpenProject is called directly on the snapshot file with true, bypassing the user open.
        QVERIFY(w.OpenProject(snapshot, true));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetUndoBase(), base);
        // The project path stays the Untitled one in ProjectFolder(), not the snapshot's path.
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(),
                 ProjectFolder() + "/Untitled.qvp");
        // The unsaved mark set before the restore is still in place.
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 100);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        QCOMPARE(w.m_slScData, QStringList{QStringLiteral("scorella_y")});
        QCOMPARE(w.pitchSlider->property("value").toInt(), 100);
    }

    // What a project says beyond the song or the controls' ranges: markers and loops are
    // kept within the song, a master pitch or tempo out of range keeps the current one.
    void projectValuesStayWithinTheSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openSong(w, song(QStringLiteral("a.wav")));
        // These current masters, -300 and 8000, are what the out-of-range 99999 and 5 in the file
        // must leave alone.
        w.mcChartCtrl->SetMasterPitch(-300);
        w.mcChartCtrl->SetMasterTempo(8000);
        const QString path =
            handProject(QStringLiteral("p.qvp"), "master_pitch 99999\n\nmaster_tempo 5\n\n");
        // The hand project's song is 4 s long.
        QVERIFY(Write(path, Read(path) +
                                "marker \"in\" 1.000000\nmarker \"far\" 99999.000000\n"
                                "marker \"far too\" 88888.000000\n\n"
                                "loop \"a\" 0.500000 0.800000 0 10000 0 \"Reset\" -1 0\n"
                                "loop \"b\" 2.000000 99999.000000 0 10000 0 \"Reset\" -1 0\n"
                                "loop \"c\" 5000.000000 6000.000000 0 10000 0 \"Reset\" -1 0\n"));
        w.OpenUserSelectedFile(path);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        const double length = w.m_dSongDuration;
        QVERIFY(std::fabs(length - 4.0) < 0.01);
        // Three markers are read, and two remain, all within the song's length. "in" at 1 s is
        // within the 4 s song.
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 2);
        for (int i = 0; i < w.mcChartCtrl->GetMarkerCount(); ++i)
            QVERIFY(w.mcChartCtrl->GetMarkerPosition(i) <= length);
        // Loop "c" lies wholly past the end and is dropped. "a" and "b" remain.
        QCOMPARE(w.mcChartCtrl->GetLoopCount(), 2);
        double start = 0, end = 0;
        int pitch = 0, tempo = 0, vr = 0;
        QString eq;
        // Number 1 is the second loop, "b". Its start of 2.0 is kept, and its end of 99999 is cut
        // to the song's length.
        w.mcChartCtrl->GetLoopValuesByNumber(1, &start, &end, &pitch, &tempo, &vr, eq);
        QCOMPARE(start, 2.0);
        QCOMPARE(end, length);
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), -300);
        QCOMPARE(w.mcChartCtrl->GetMasterTempo(), 8000);
        QCOMPARE(w.pitchSlider->property("value").toInt(), -300);
        QCOMPARE(w.tempoSlider->property("value").toInt(), 8000);
    }
};

SONGTEST_MAIN(TstOpenProject)

#include "tst_openproject.moc"
