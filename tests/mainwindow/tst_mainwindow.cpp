// The main window: start-up, control states, status line, progress reports, tooltips,
// the close operation and the overlay that keeps a widget over the waveform frame.
#include "app/quavoro3dlg.h"
#include "app/quavoro3dlg_form.h"
#include "app/sceneoverlay.h"
#include "base/globals.h"
#include "base/messageevent.h"
#include "base/recentfiles.h"
#include "boxanswerer.h"
#include "engine/eqdlg.h"
#include "engine/eqdlg_form.h"
#include "platform/ffmpegmodule.h"
#include "waveview/chartaxis.h"
#include "waveview/chartserie.h"

#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QToolTip>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <functional>

// Qt Test suite for the main window. Each slot builds its own window after a BoxAnswerer, so any
// box raised during construction, start-up or a close is answered and recorded instead of waiting
// for a person. Slots share process-wide state: the home folder, the recent-files list and globals
// such as g_csEQPreset. A slot that changes a global puts it back.
class MainWindowTest : public QObject {
    Q_OBJECT

    // Runs one pass of the event loop so that the start-up continuation has run.
    static void startUp(CQuavoro3Dlg& w) { QTRY_VERIFY(w.isVisible()); }

    // Runs `action` inside the application's event loop, as the program does; the
    // loop's exit code, or -1 when the action did not end it within the time allowed.
    // (QCoreApplication::exec also clears the "quit now" state that exit leaves.)
    template <typename F> static int runInLoop(F action, int allowedMs = 1500) {
        // Both timers are locals, so a pending stop timer dies with this call and cannot end a
        // later loop. Start fires once exec is running, and stop ends the loop with -1 when the
        // action did not.
        QTimer start, stop;
        start.setSingleShot(true);
        stop.setSingleShot(true);
        QObject::connect(&start, &QTimer::timeout, action);
        // -1 marks "still running after allowedMs". For example, a close answered with Cancel
        // leaves only this timer to end the loop.
        QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        start.start(0);
        stop.start(allowedMs);
        // exec returns the code given to exit or quit, from the action or from the stop timer,
        // whichever comes first.
        return QCoreApplication::exec();
    }

private slots:
    // Runs once before every other slot, so each window built later finds g_argc at zero and
    // g_argv null.
    void initTestCase() {
        g_argc = 0;
        g_argv = nullptr;
    }

    // The constructor leaves the window hidden; it becomes visible only after the event loop has
    // run.
    void hiddenUntilTheLoopRuns() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(!w.isVisible());
        // The scene's sizes, below the menu bar.
        QCOMPARE(w.minimumSize(), QSize(930, 470 + w.menuBarHeight()));
        // After start-up the window is the 950x550 scene plus the menu bar, and the central widget
        // is exactly the scene.
        startUp(w);
        QCOMPARE(w.size(), QSize(950, 550 + w.menuBarHeight()));
        QCOMPARE(w.centralWidget()->size(), QSize(950, 550));
        // 600x300 is below the minimum size, so Qt clamps the resize and the central widget keeps
        // at least 930x470.
        w.resize(600, 300);
        QVERIFY(w.centralWidget()->width() >= 930 && w.centralWidget()->height() >= 470);
        QCOMPARE(w.windowIcon().isNull(), false);
        QCOMPARE(w.acceptDrops(), true);
    }

    void initialSetUp() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Looks up a scene object by name and reads one property as a double; every name used here
        // is expected to exist.
        auto value = [&](const char* n, const char* p) {
            return w.qmlObject(QLatin1String(n))->property(p).toDouble();
        };
        QCOMPARE(value("volumeSlider", "minimum"), 0.0);
        QCOMPARE(value("volumeSlider", "maximum"), 100.0);
        QCOMPARE(value("volumeSlider", "value"), 50.0);
        QCOMPARE(value("pitchSlider", "minimum"), -2400.0);
        QCOMPARE(value("pitchSlider", "maximum"), 2400.0);
        QCOMPARE(value("pitchSlider", "value"), 0.0);
        QCOMPARE(value("tempoSlider", "minimum"), 1000.0);
        QCOMPARE(value("tempoSlider", "maximum"), 40000.0);
        QCOMPARE(value("tempoSlider", "value"), 10000.0);
        // A fresh window with no project shows only the title and "Ready".
        QCOMPARE(w.headerText->property("text").toString(), QStringLiteral("Quavoro 3: Ready"));
        QVERIFY(w.m_pRecentFiles);
        // The recent-files list file exists under the home folder after start-up.
        QVERIFY(QFile::exists(QDir::homePath() + QStringLiteral("/Quavoro 3/recent.lst")));
        QVERIFY(w.IsProjectSaved());
        // Bound items.
        QCOMPARE(w.playButton, w.qmlObject(QStringLiteral("playButton")));
        QCOMPARE(w.processingPersentText, w.qmlObject(QStringLiteral("processingPersentText")));
        // An unknown name gives null rather than failing.
        QVERIFY(w.qmlObject(QStringLiteral("noSuchItem")) == nullptr);
        // The engine exists with the start codes; the audio device opened without a box
        // (the "no sound" device stands in for a missing sound card).
        QVERIFY(w.m_pcdbPlayer);
        QCOMPARE(w.m_nDiracQuality, 303);
        QCOMPARE(w.m_nDiracLambda, 200);
        // Every box text recorded since construction is checked, and QVERIFY2 prints the first one
        // that mentions the audio device or BASS.
        for (const QString& text : boxes.texts)
            QVERIFY2(!text.contains(QLatin1String("audio device")) &&
                         !text.contains(QLatin1String("BASS")),
                     qPrintable(text));
        // The equaliser dialog exists, hidden and modeless.
        QVERIFY(w.m_pEQDlg);
        // The window is the dialog's QObject parent, so Qt deletes the dialog with the window.
        QCOMPARE(w.m_pEQDlg->parent(), &w);
        QVERIFY(!w.m_pEQDlg->isVisible());
        QVERIFY(!w.m_pEQDlg->isModal());
        QCOMPARE(w.m_pEQDlg->windowTitle(), QStringLiteral("EQ"));
        // Its sliders' scene is loaded when first needed, not at start-up.
        QVERIFY(!w.m_pEQDlg->form()->view->rootObject());
        // FFmpeg's decoders come with the first file that needs them, libcurl with the
        // first download: neither at start-up.
        QVERIFY(!qaudio::IsFfmpegModuleLoaded());
        // /proc/self/maps lists the shared objects mapped into this process (Linux only). The
        // slash before libcurl keeps the match to a file name in a path.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(!mapped.contains("libavcodec"));
        QVERIFY(!mapped.contains("/libcurl"));
    }

    // Emitting the dialog's presetChanged signal stores the preset name in g_csEQPreset and marks
    // a saved project changed. The header then shows "*" after the file name.
    void equaliserPresetMarksTheProjectChanged() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("/music/set.qvp"));
        // The project is first marked saved, so any "*" afterwards comes from the preset.
        w.SetProjectSaved(true, SaveForUndoNone);
        emit w.m_pEQDlg->presetChanged(QStringLiteral("Bass Boost"));
        QCOMPARE(g_csEQPreset, QStringLiteral("Bass Boost"));
        QVERIFY(!w.IsProjectSaved());
        QVERIFY(w.headerText->property("text").toString().startsWith(
            QStringLiteral("Quavoro 3: set.qvp* |")));
        // Clears the global so later windows in this run start with no preset; the chart test
        // expects an empty master EQ.
        g_csEQPreset.clear();
    }

    void songControlsFollowTheWorkingCopy() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // The fixed list of song controls has 58 names; each one must exist in the scene.
        QCOMPARE(CQuavoro3Dlg::songControlNames().size(), 58);
        const QStringList usable = {"openButton", "ripButton", "optionsButton", "helpButton",
                                    "minButton",  "maxButton", "closeButton"};
        // A button whose window this build lacks stays disabled.
        auto served = [&w](const QString& n) {
            const QByteArray slot = "on_" + n.toLatin1() + "_clicked()";
            return w.metaObject()->indexOfSlot(slot.constData()) >= 0;
        };
        QCOMPARE(w.qmlObject(QStringLiteral("snifferButton"))->property("disabled").toBool(),
                 !served(QStringLiteral("snifferButton")));
        for (const QString& n : CQuavoro3Dlg::songControlNames()) {
            QObject* o = w.qmlObject(n);
            QVERIFY2(o, qPrintable(n));
            QVERIFY2(o->property("disabled").toBool(), qPrintable(n));
        }
        // These seven buttons stay enabled with or without a song.
        for (const QString& n : usable)
            QVERIFY2(!w.qmlObject(n)->property("disabled").toBool(), qPrintable(n));

        // Setting a working-copy path and recomputing the states enables every song control. The
        // one exception is scorellaButton, which stays disabled when no slot serves it.
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(
            QStringLiteral("/tmp/song-Copy000001.wav"));
        // SetGUIStates recomputes the disabled flags from the current paths; it does not react to
        // the path change on its own.
        w.SetGUIStates();
        for (const QString& n : CQuavoro3Dlg::songControlNames())
            QVERIFY2(w.qmlObject(n)->property("disabled").toBool() ==
                         (n == QLatin1String("scorellaButton") && !served(n)),
                     qPrintable(n));
        // States and values are left alone.
        QCOMPARE(w.qmlObject(QStringLiteral("floatButton"))->property("state").toString(),
                 QStringLiteral("pos2"));
        // 10000 is the tempo slider's start value, so recomputing states changed no value.
        QCOMPARE(w.tempoSlider->property("value").toDouble(), 10000.0);

        // An empty working-copy path disables every song control again, while the usable buttons
        // stay enabled.
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(QString());
        w.SetGUIStates();
        for (const QString& n : CQuavoro3Dlg::songControlNames())
            QVERIFY2(w.qmlObject(n)->property("disabled").toBool(), qPrintable(n));
        for (const QString& n : usable)
            QVERIFY2(!w.qmlObject(n)->property("disabled").toBool(), qPrintable(n));
    }

    void statusLine() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        auto header = [&] { return w.headerText->property("text").toString(); };
        QCOMPARE(header(), QStringLiteral("Quavoro 3: Ready"));
        // The header is title, then file name with "*" when unsaved, bitrate, sample rate in kHz
        // with three decimals, bits, channel mode and size in MB with two decimals. An untouched
        // window shows zeros and Stereo.
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("/p/Untitled.qvp"));
        w.SetProjectSaved(false, SaveForUndoNone);
        QCOMPARE(header(),
                 QStringLiteral(
                     "Quavoro 3: Untitled.qvp* | 0 Kbps | 0.000 Hz | 0 Bit | Stereo | 0.00 MB"));
        // A backslash path still yields just the file name "set.qvp".
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("C:\\music\\set.qvp"));
        w.m_nBitrate = 320;
        w.m_nSampleRate = 48000;
        w.m_nBytesPerSample = 3;
        w.m_nChannels = 1;
        // 3*1024*1048576 = 3,221,225,472 is above the int maximum of 2,147,483,647, hence qint64.
        // It shows as 3072.00 MB.
        w.m_nFileSize = qint64(3) * 1024 * 1048576;
        // Worked values: 48000 Hz gives "48.000 Hz", 3 bytes per sample gives 24 Bit, one channel
        // gives Mono, and the saved flag drops the "*".
        w.SetProjectSaved(true, SaveForUndoNone);
        QCOMPARE(header(),
                 QStringLiteral(
                     "Quavoro 3: set.qvp | 320 Kbps | 48.000 Hz | 24 Bit | Mono | 3072.00 MB"));
        // A path without any separator makes the header fall back to "Ready".
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("no-slash.qvp"));
        w.ShowFileStats();
        QCOMPARE(header(), QStringLiteral("Quavoro 3: Ready"));
    }

    void progressTexts() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        auto label = [&] { return w.processingPersentText->property("text").toString(); };
        // sendExportProgressEvent sets the label before returning, including non-ASCII UTF-8 text.
        w.sendExportProgressEvent("Scanning Peaks... 1:05");
        QCOMPARE(label(), QStringLiteral("Scanning Peaks... 1:05"));
        w.sendExportProgressEvent(QString::fromUtf8("Export... 12.5 % — Größe"));
        QCOMPARE(label(), QString::fromUtf8("Export... 12.5 % — Größe"));
        w.sendExportProgressEvent("");
        QCOMPARE(label(), QString());
        // The cast picks the const char* overload; null clears the label just as an empty string
        // does.
        w.sendExportProgressEvent(static_cast<const char*>(nullptr));
        QCOMPARE(label(), QString());
        // Queued reports are handled inside the call, after its own text.
        w.sendPercentageEvent(7);
        w.sendExportProgressEvent("Export... 1.0 %");
        QCOMPARE(label(), QStringLiteral("Processing... 7%"));
        // Clears the label so the following posted reports start from empty.
        w.sendExportProgressEvent("");

        // Two posted percentages leave the label unchanged until the loop runs. Posted events for
        // one receiver arrive in order, so 43 ends up shown.
        w.sendPercentageEvent(42);
        w.sendPercentageEvent(43);
        QCOMPARE(label(), QString()); // posted: shown once the loop runs
        QTRY_COMPARE(label(), QStringLiteral("Processing... 43%"));

        // Payloads too short for their kind are ignored.
        QCoreApplication::postEvent(&w,
                                    new MessageEvent(QEvent::Type(PercentageEventType), "ab", 2));
        QCoreApplication::postEvent(
            &w, new MessageEvent(QEvent::Type(PercentageEventType), nullptr, 0));
        QCoreApplication::postEvent(
            &w, new MessageEvent(QEvent::Type(ExportProgressEventType), nullptr, 0));
        // Delivers the three posted events before the check.
        QCoreApplication::processEvents();
        QCOMPARE(label(), QStringLiteral("Processing... 43%"));
        // A text without its NUL ends with the payload.
        QCoreApplication::postEvent(
            &w, new MessageEvent(QEvent::Type(ExportProgressEventType), "abcdef", 3));
        QTRY_COMPARE(label(), QStringLiteral("abc"));
        // A plain event of the same number carries nothing to read.
        QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(PercentageEventType)));
        QCoreApplication::processEvents();
        QCOMPARE(label(), QStringLiteral("abc"));
    }

    void percentagesFromAnotherThread() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // All 101 percentages are posted from a thread other than the GUI thread. The window is
        // captured by reference and is read only after the thread has finished.
        QThread* worker = QThread::create([&w] {
            for (int i = 0; i <= 100; ++i)
                w.sendPercentageEvent(i);
        });
        worker->start();
        // wait returns false if the thread is still running after 5 seconds.
        QVERIFY(worker->wait(5000));
        delete worker;
        // The events are delivered on the GUI thread during QTRY's polling, and the last one
        // posted is 100.
        QTRY_COMPARE(w.processingPersentText->property("text").toString(),
                     QStringLiteral("Processing... 100%"));
    }

    void dragEnter() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        QMimeData urls;
        urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav"))});
        QDragEnterEvent withUrls(QPoint(10, 10), Qt::CopyAction, &urls, Qt::LeftButton,
                                 Qt::NoModifier);
        // ignore() first, so isAccepted afterwards reflects only the window's handler; URLs are
        // accepted and plain text is not.
        withUrls.ignore();
        QCoreApplication::sendEvent(&w, &withUrls);
        QVERIFY(withUrls.isAccepted());
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent plain(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
        plain.ignore();
        QCoreApplication::sendEvent(&w, &plain);
        QVERIFY(!plain.isAccepted());
    }

    void toolTips() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        QObject* open = w.qmlObject(QStringLiteral("openButton"));
        // itemToolTip returns the text the window copied for an item, and an empty QString for an
        // item without one.
        QCOMPARE(w.itemToolTip(open),
                 QStringLiteral("Open an Audio or QVP file (right-click for recent files)"));
        QCOMPARE(w.itemToolTip(w.qmlObject(QStringLiteral("minButton"))), QString());
        QCOMPARE(w.itemToolTip(w.qmlObject(QStringLiteral("currentPositionText"))),
                 QStringLiteral("Current Song Position /  Total Song Length"));
        // A later change shows only once copied.
        QObject* pt = w.qmlObject(QStringLiteral("ptButton"));
        // Changing the scene property alone does not change the copied text; setItemToolTip copies
        // it again.
        pt->setProperty("toolTipText", QStringLiteral("Performance"));
        QCOMPARE(w.itemToolTip(pt),
                 QStringLiteral("Toggle between Performance and Transcribe Mode [Transcribe]"));
        w.setItemToolTip(pt);
        QCOMPARE(w.itemToolTip(pt), QStringLiteral("Performance"));

        // Buttons show the copied text in the scene; the window's tooltip stays away.
        QCOMPARE(open->property("shownToolTip").toString(),
                 QStringLiteral("Open an Audio or QVP file (right-click for recent files)"));
        QCOMPARE(pt->property("shownToolTip").toString(), QStringLiteral("Performance"));
        // The scene is shown in the QQuickWidget named m_formView, which later slots find the same
        // way.
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        auto* openItem = qobject_cast<QQuickItem*>(open);
        const QPoint at = openItem->mapToScene(QPointF(20, 20)).toPoint();
        // A help event over a button is sent straight to the view. Buttons show their tooltip
        // inside the scene, so QToolTip must stay hidden.
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QCoreApplication::sendEvent(view, &help);
        QVERIFY(!QToolTip::isVisible());
        // Other items show it through the window.
        // Over the volume slider, inside a panel item of no size of its own.
        auto* volume = qobject_cast<QQuickItem*>(w.volumeSlider);
        // This point lies over the volume slider. The window finds it through an enclosing panel
        // that has no size of its own, and shows the tooltip through QToolTip.
        const QPoint v = volume->mapToScene(QPointF(30, 5)).toPoint();
        QHelpEvent overSlider(QEvent::ToolTip, v, view->mapToGlobal(v));
        QCoreApplication::sendEvent(view, &overSlider);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Adjust the Volume Level"));
        // Hides the tooltip so it does not remain visible for later slots.
        QToolTip::hideText();
    }

    void closeWithNothingChanged() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Drops the boxes recorded during start-up, so only boxes from the close are checked.
        boxes.texts.clear();
        // With nothing unsaved, the close ends the loop with 0 and shows no box.
        QCOMPARE(runInLoop([&w] { w.on_closeButton_clicked(); }), 0);
        QVERIFY(boxes.texts.isEmpty());
    }

    void closeAnswers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitCode");
        // The answer is stored as an int and cast back when queued. Cancel leaves the loop to the
        // stop timer (-1), while No quits with 0.
        QTest::newRow("Cancel keeps running") << int(QMessageBox::Cancel) << -1;
        QTest::newRow("No closes without saving") << int(QMessageBox::No) << 0;
    }
    void closeAnswers() {
        QFETCH(int, answer);
        QFETCH(int, exitCode);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // A named, unsaved project makes the close ask "Save changes to set.qvp?".
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("/music/set.qvp"));
        w.SetProjectSaved(false, SaveForUndoNone);
        boxes.titles.clear();
        boxes.texts.clear();
        boxes.queue(QMessageBox::StandardButton(answer));
        QCOMPARE(runInLoop([&w] { w.on_closeButton_clicked(); }), exitCode);
        QCOMPARE(boxes.titles, QStringList({QStringLiteral("Save Project?")}));
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("Save changes to set.qvp?")}));
        // Neither Cancel nor No saves, so the project stays unsaved in both rows.
        QVERIFY(!w.IsProjectSaved());
    }

    void closeWithOkThatCannotSave() {
        // No snapshot to copy: the save fails with its message and the program stays.
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QDir::homePath() +
                                                          QStringLiteral("/set.qvp"));
        w.SetProjectSaved(false, SaveForUndoNone);
        boxes.titles.clear();
        // The first Ok answers "Save Project?" and the second answers the error box that follows
        // the failed save.
        boxes.queue(QMessageBox::Ok);
        boxes.queue(QMessageBox::Ok);
        // After the failed save the program keeps running, so only the stop timer ends the loop.
        QCOMPARE(runInLoop([&w] { w.on_closeButton_clicked(); }), -1);
        QCOMPARE(boxes.titles, QStringList({QStringLiteral("Save Project?"),
                                            QStringLiteral("Could Not Create Project File")}));
        // No project file was left in the home folder.
        QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/set.qvp")));
        QVERIFY(!w.IsProjectSaved());
    }

    void closeWithOkSaves() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        const QString temp = QDir::homePath() + QStringLiteral("/Quavoro 3/temp");
        QString snapshotProject, snapshotWav;
        // Fills the paths of the first undo snapshot's project and WAV under the temp folder.
        // Saving copies from those files.
        QVERIFY(w.m_cAppFilePaths.GetUndoFirstPathFilenameExtension(temp, snapshotProject,
                                                                    snapshotWav));
        auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // These bytes are only filler; both files are later compared byte for byte with their
        // saved copies.
        write(snapshotProject, "master_pitch 0\n");
        write(snapshotWav, QByteArray(4096, '\x11'));
        const QString project = QDir::homePath() + QStringLiteral("/saved.qvp");
        const QString copy = QDir::homePath() + QStringLiteral("/saved-Copy000001.wav");
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(project);
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(copy);
        w.SetProjectSaved(false, SaveForUndoNone);
        boxes.queue(QMessageBox::Ok);
        // Ok saves and then quits with 0. The project file comes from the snapshot project and the
        // audio copy from the snapshot WAV.
        QCOMPARE(runInLoop([&w] { w.on_closeButton_clicked(); }), 0);
        QVERIFY(w.IsProjectSaved());
        QFile p(project), c(copy);
        QVERIFY(p.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
        QCOMPARE(p.readAll(), QByteArray("master_pitch 0\n"));
        QCOMPARE(c.readAll(), QByteArray(4096, '\x11'));
        // The saved project becomes the newest entry of the recent-files list.
        QCOMPARE(w.m_pRecentFiles->GetAt(0), project);
    }

    void windowManagerCloseRunsTheCloseOperation() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("/music/set.qvp"));
        w.SetProjectSaved(false, SaveForUndoNone);
        boxes.texts.clear();
        boxes.queue(QMessageBox::Cancel);
        // QWidget::close sends a close event that runs the same operation as the close button.
        // Cancel refuses it, so the window stays and the loop times out.
        QCOMPARE(runInLoop([&w] { w.close(); }), -1);
        QVERIFY(w.isVisible()); // Cancel keeps the program and its window
        QCOMPARE(boxes.texts, QStringList({QStringLiteral("Save changes to set.qvp?")}));
        // The project is still unsaved, so the same question comes again; No now quits with 0.
        boxes.queue(QMessageBox::No);
        QCOMPARE(runInLoop([&w] { w.close(); }), 0);
    }

    void closeButtonClickRunsTheCloseOperation() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // The close button must be a QQuickItem to map its centre into the view.
        QQuickItem* close = qobject_cast<QQuickItem*>(w.closeButton);
        QVERIFY(close);
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        const QPoint centre =
            close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
        // A right click does nothing; a left click ends the program (nothing to save).
        QCOMPARE(
            runInLoop([&] { QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, centre); }),
            -1);
        // Only the left button triggers the close, and with nothing to save the loop ends with 0.
        QCOMPARE(
            runInLoop([&] { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre); }), 0);
    }

    void slotsWithoutASongAreHarmless() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Lists the home folder, hidden entries included, before the slots run, so any file they
        // create or remove shows in the comparison.
        const QStringList before =
            QDir(QDir::homePath())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // An action without text and a null action both have to be accepted without effect.
        QAction nothing;
        w.OnMenuRecentFiles(&nothing);
        w.OnMenuRecentFiles(nullptr);
        w.SetGUIStates();
        w.ShowFileStats();
        // The timer fires inside the menu's own event loop and closes the popup, so
        // ShowRecentFilesMenu returns.
        QTimer::singleShot(200, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        w.ShowRecentFilesMenu();
        QCOMPARE(QDir(QDir::homePath())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 before);
        // The untitled project without a song shows its own name and zero facts.
        QCOMPARE(w.headerText->property("text").toString(),
                 QStringLiteral(
                     "Quavoro 3: Untitled.qvp | 0 Kbps | 0.000 Hz | 0 Bit | Stereo | 0.00 MB"));
    }

    void recentFilesMenu() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Removing the list file first leaves only the three entries inserted below.
        QFile::remove(w.m_pRecentFiles->listPath());
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            // prepend keeps `files` newest first (song2, song1, song0), which is the order the
            // menu is expected to show.
            files.prepend(QDir::homePath() + QStringLiteral("/song%1.wav").arg(i));
            // Each file is created empty; the list is only given files that exist.
            QFile f(files.first());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            w.m_pRecentFiles->Insert(files.first());
        }
        QStringList shown;
        bool headingDisabled = false;
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QList<QAction*> actions = menu->actions();
            // The menu starts with a disabled heading and a separator; the file entries follow
            // from index 2.
            headingDisabled = !actions.value(0)->isEnabled() &&
                              actions.value(0)->text() == QStringLiteral("Recently Opened Files") &&
                              actions.value(1)->isSeparator();
            for (int i = 2; i < actions.size(); ++i)
                shown << actions.at(i)->text();
            // Closing the menu from inside its loop lets ShowRecentFilesMenu return, so the
            // results can be checked right after it.
            menu->close();
        });
        w.ShowRecentFilesMenu();
        QVERIFY(headingDisabled);
        QCOMPARE(shown, files);
        // Right click on the open button shows the same menu.
        bool popped = false;
        QTimer::singleShot(200, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                popped = true;
                menu->close();
            }
        });
        QQuickItem* open = qobject_cast<QQuickItem*>(w.openButton);
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        // A right click on the open button must pop the same menu. QTRY waits in case the popup
        // opens after mouseClick has returned.
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier,
                          open->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(popped);
    }

    void overlayFollowsTheChartContainer() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        auto* container = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("chartContainer")));
        QVERIFY(container);
        // Created without a parent; the overlay makes the view its parent, so Qt deletes it with
        // the window.
        auto* widget = new QWidget;
        SceneOverlay overlay(view, container, widget);
        // The target is the container's own rectangle mapped into scene coordinates, used as the
        // widget's geometry in the view.
        auto expected = [&] {
            return container->mapRectToScene(QRectF(0, 0, container->width(), container->height()))
                .toRect();
        };
        QCOMPARE(widget->parentWidget(), view);
        QTRY_COMPARE(widget->geometry(), expected());
        // The frame's margins are fixed: 90 left, 96 top, 120 in total width and 309 in total
        // height. At 950x550 that gives 830x241.
        QCOMPARE(widget->geometry(), QRect(90, 96, view->width() - 120, view->height() - 309));
        QVERIFY(widget->isVisible());
        w.resize(1200, 800);
        // After a resize the widget follows the container again, and the view spans the full
        // central-widget width.
        QTRY_COMPARE(widget->geometry(), QRect(90, 96, view->width() - 120, view->height() - 309));
        QCOMPARE(view->width(), w.centralWidget()->width());
        // Maximising and restoring must also be followed; the margins hold again once the window
        // is back at 950x550.
        w.showMaximized();
        QTRY_COMPARE(widget->geometry(), expected());
        w.showNormal();
        w.resize(950, 550);
        QTRY_COMPARE(widget->geometry(), QRect(90, 96, view->width() - 120, view->height() - 309));
        // Hiding the container hides the widget, and showing it brings the widget back.
        container->setVisible(false);
        QTRY_VERIFY(!widget->isVisible());
        container->setVisible(true);
        QTRY_VERIFY(widget->isVisible());
        // The scene's items were not moved.
        QCOMPARE(container->position(), QPointF(10, 3));
    }

    void chartViewCoversTheFrame() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        // The chart view exists as soon as the constructor returns, as a child of the scene view
        // that reports to the window.
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        CChartCtrl* chart = w.mcChartCtrl;
        QVERIFY(chart);
        QCOMPARE(chart->parentWidget(), view);
        QCOMPARE(chart->GetReceiver(), &w);
        startUp(w);
        auto* container = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("chartContainer")));
        auto covers = [&] {
            return chart->geometry() ==
                       container
                           ->mapRectToScene(QRectF(0, 0, container->width(), container->height()))
                           .toRect() &&
                   chart->isVisible();
        };
        QTRY_VERIFY(covers());
        // 950-120 by 550-309 gives a chart of 830x241 at (90, 96).
        QCOMPARE(chart->geometry(), QRect(90, 96, 950 - 120, 550 - 309));
        // m_ptChartTopLeft must match the chart's origin in window coordinates after every layout
        // change.
        QCOMPARE(chart->m_ptChartTopLeft, chart->mapTo(&w, QPoint(0, 0)));
        // 931x471 is one pixel above the minimum scene size, and each size checks that the chart
        // covers the frame and keeps the fixed margins.
        for (QSize size : {QSize(1280, 720), QSize(931, 471), QSize(1000, 900)}) {
            w.resize(size);
            QTRY_VERIFY(covers());
            QCOMPARE(chart->geometry(), QRect(90, 96, view->width() - 120, view->height() - 309));
            QCOMPARE(chart->m_ptChartTopLeft, chart->mapTo(&w, QPoint(0, 0)));
        }
        w.showMaximized();
        QTRY_VERIFY(covers());
        w.showNormal();
        QTRY_VERIFY(covers());

        // Axes and series of the initial set-up, drawn once at its end.
        QCOMPARE(chart->m_rgbBackground, QRgb(0xffbad2ed));
        QVERIFY(w.m_pBottomAxis && w.m_pLeftAxis);
        QCOMPARE(w.m_pBottomAxis->m_dZoomLimit, 500.0);
        QVERIFY(!w.m_pLeftAxis->m_bZoomEnabled);
        double lo = 0, hi = 0;
        w.m_pLeftAxis->GetMinMax(lo, hi);
        // The left axis spans -65536 to 65536 in steps of 16384, which is (65536+65536)/16384 = 8
        // intervals.
        QCOMPARE(lo, -65536.0);
        QCOMPARE(hi, 65536.0);
        QCOMPARE(w.m_pLeftAxis->GetTickIncrement(), 16384.0);
        QCOMPARE(w.m_pLeftAxis->GetWaveformDisplayChannelCount(), 2);
        QCOMPARE(w.m_pLeftChannelSerie->GetColor(), QRgb(0xff8000ff));
        QCOMPARE(w.m_pRightChannelSerie->GetColor(), QRgb(0xff4000ff));
        QCOMPARE(chart->GetMasterPitch(), 0);
        QCOMPARE(chart->GetMasterTempo(), 10000);
        QCOMPARE(chart->GetMasterVR(), 0);
        QCOMPARE(chart->GetMasterEQ(), QString());
        // The chart has drawn at least once by the end of the initial set-up.
        QVERIFY(chart->GetDrawCount() >= 1);
    }

    // The first frame is already the final layout: the window at its size and the
    // waveform view over its frame. The geometry nudge two seconds later changes
    // nothing that shows.
    void firstFrameIsLaidOut() {
        // The filter is installed before the event loop runs, so the view's very first paint can
        // be caught.
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QQuickWidget* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        auto* container = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("chartContainer")));
        QVERIFY(view && container && w.mcChartCtrl);
        auto target = [&] {
            return container->mapRectToScene(QRectF(0, 0, container->width(), container->height()))
                .toRect();
        };
        // The filter records the state once, at the view's first paint event. Returning false lets
        // the paint go ahead, and done keeps the recording from running again.
        struct FirstPaint : QObject {
            std::function<void()> seen;
            bool done = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && !done) {
                    done = true;
                    seen();
                }
                return false;
            }
        } first;
        QSize firstSize;
        QRect firstChart, firstTarget;
        bool firstVisible = false;
        first.seen = [&] {
            firstSize = w.size();
            firstChart = w.mcChartCtrl->geometry();
            firstTarget = target();
            firstVisible = w.mcChartCtrl->isVisible();
        };
        // Removed once the first paint has been seen; the local filter is not needed after that.
        view->installEventFilter(&first);
        QTRY_VERIFY(first.done);
        view->removeEventFilter(&first);
        // At the first paint the window already has its final size and the chart already covers
        // its frame.
        QCOMPARE(firstSize, QSize(950, 550 + w.menuBarHeight()));
        QCOMPARE(firstTarget, QRect(90, 96, 950 - 120, 550 - 309));
        QCOMPARE(firstChart, firstTarget);
        QVERIFY(firstVisible);

        QTRY_VERIFY(w.isVisible());
        // A grab taken before the extra fix, used for a pixel-by-pixel comparison afterwards.
        const QImage before = w.grab().toImage();
        w.fixGeometry();
        // And its own run from the timer (before or after this one).
        QTRY_COMPARE_WITH_TIMEOUT(w.geometryFixCount(), 2, 10000);
        // Lets any repaint or resize caused by the fixes run before comparing.
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), firstSize);
        QCOMPARE(w.mcChartCtrl->geometry(), firstChart);
        QVERIFY(w.grab().toImage() == before);
    }

    // The scene is compiled at the first start only: later starts take it from the
    // engine's disk cache (no "checksum mismatch", nothing compiled and written again).
    void sceneCompiledOnceAcrossStarts() {
        // The program's path comes from QUAVORO_BUNDLE_DIR, and the slot is skipped when no
        // executable is there.
        const QString exe = qEnvironmentVariable("QUAVORO_BUNDLE_DIR") + QStringLiteral("/Quavoro");
        if (!QFile::exists(exe))
            QSKIP("the program is not built beside the tests");
        auto start = [&] {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Turns on the QML disk-cache logging category, so the engine prints its cache
            // activity; the merged channel collects it together with the program's own output.
            env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qml.diskcache=true"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(exe, {});
            QByteArray out;
            // The scene is loaded by the window's constructor, before the initial set-up;
            // the caller checks what was printed.
            (void)QTest::qWaitFor(
                [&] {
                    // Reads in 50 ms steps until the start-up marker appears or the process ends,
                    // for at most 30 seconds in total.
                    p.waitForReadyRead(50);
                    out += p.readAll();
                    return out.contains("OnInitDialog") || p.state() == QProcess::NotRunning;
                },
                30000);
            // The process is killed once the marker is seen, so each start ends before the next.
            p.kill();
            p.waitForFinished(30000);
            return out;
        };
        const QByteArray first = start();
        QVERIFY2(first.contains("OnInitDialog"), first.constData());
        const QByteArray second = start();
        QVERIFY2(second.contains("OnInitDialog"), second.constData());
        // On the second start no printed line may mention a qrc:/qml/ file. The scene must have
        // come from the cache without being compiled again.
        for (const QByteArray& line : second.split('\n'))
            QVERIFY2(!line.contains("qrc:/qml/"), line.constData());
    }

    void startUpThatCannotBindRecentFilesFails() {
        const QString exe = qEnvironmentVariable("QUAVORO_BUNDLE_DIR") + QStringLiteral("/Quavoro");
        if (!QFile::exists(exe))
            QSKIP("the program is not built beside the tests");
        // An empty regular file in the real home folder, used as HOME for the child process.
        const QString homeFile = QDir::homePath() + QStringLiteral("/home-is-a-file");
        {
            QFile f(homeFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With HOME set to a file, nothing can be created beneath it, so the recent-files set-up
        // fails.
        env.insert(QStringLiteral("HOME"), homeFile);
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForFinished(30000));
        // The failure must be a normal exit with a nonzero code and a message on stderr, not a
        // crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY(p.exitCode() != 0);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("Quavoro cannot start:") && err.contains("recent-files"),
                 err.constData());
    }
};

int main(int argc, char** argv) {
    // A private folder for local sockets, so parallel tests never share "quavorqt".
    const QByteArray tmp = qgetenv("HOME") + "/tmp";
    // mkpath creates the folder and any missing parents, and also succeeds when the folder already
    // exists.
    QDir().mkpath(QString::fromLocal8Bit(tmp));
    // Set before the application object and before any slot runs, so every window built by the
    // slots sees this TMPDIR.
    qputenv("TMPDIR", tmp);
    QApplication app(argc, argv);
    MainWindowTest test;
    // Runs the slots in declaration order under the QApplication that the widgets and the scene
    // need.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
