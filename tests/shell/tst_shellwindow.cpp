// The window's shell: menu bar and shortcuts, chrome, tooltips, shell buttons and help.
#include "app/helplinks.h"
#include "app/hidmonitor.h"
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "modalcloser.h"
#include "urlrecorder.h"

#include <QDir>
#include <QDirIterator>
#include <QMenuBar>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

namespace {
// Every message text other than debug output seen while the handler below is installed; global
// because a Qt message handler is a plain function with no object to hold state.
QStringList messages;
// Drops only QtDebugMsg, so info, warning, critical and fatal texts are all kept; the context
// (file, line, category) is ignored.
void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg)
        messages << text;
}

// Every file below the folder, with its size and time, to see that nothing was made
// or changed.
QStringList filesBelow(const QString& folder) {
    QStringList out;
    // QDir::Hidden adds dot-files and Subdirectories recurses; a folder that does not exist yields
    // nothing, so two calls on it both give an empty list and compare equal.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Each entry is the path, a space and the size in bytes, e.g. "/home/u/Quavoro 3/x.ini
        // 120".
        out << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // Sorting makes the list independent of the iterator's order, so lists taken before and after
    // can be compared directly.
    out.sort();
    return out;
}
} // namespace

// Each test builds its own window and declares the ModalCloser before it. Objects are destroyed in
// reverse order, so the closer outlives the window, including the window's destruction.
class ShellWindowTest : public QObject {
    Q_OBJECT

    static void startUp(CQuavoro3Dlg& w) {
        // QTRY_VERIFY polls while processing events, up to its default timeout. Tests that send
        // keys then wait for activation, because the keys go to the active window.
        QTRY_VERIFY(w.isVisible());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    static QMenu* menu(CQuavoro3Dlg& w, const char* title) {
        // Matches the top-level menu title exactly. It returns nullptr when no title matches, and
        // menusInOrder checks for that with QVERIFY.
        for (QAction* a : w.appMenuBar()->actions())
            if (a->text() == QLatin1String(title))
                return a->menu();
        return nullptr;
    }

private slots:
    void initTestCase() {
        // Clears these globals before any window is constructed in the tests below.
        g_argc = 0;
        g_argv = nullptr;
    }

    void startsWithoutSlotWarnings() {
        messages.clear();
        // The previous handler is kept so the default output comes back once the window is gone.
        QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        {
            // This scope ends before the handler is restored, so messages from the window's
            // destruction are recorded too.
            ModalCloser closer;
            CQuavoro3Dlg w;
            QTRY_VERIFY(w.isVisible());
        }
        qInstallMessageHandler(previous);
        // Only the two slot-connection texts fail the test, and the failing message itself is
        // printed; other warnings pass.
        for (const QString& m : messages)
            QVERIFY2(!m.contains(QLatin1String("connectSlotsByName")) &&
                         !m.contains(QLatin1String("No such slot")),
                     qPrintable(m));
    }

    void menusInOrder_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("items"); // "text|shortcut"
        // Each row is one menu. An item with no shortcut ends in a bare bar, e.g. "Play|".
        QTest::newRow("File") << "File"
                              << QStringList{"Create New Instance|",
                                             "Open|Ctrl+O",
                                             "Open Audio from Video|",
                                             "Open Audio Track|",
                                             "Open Recent|",
                                             "Close|Ctrl+Q",
                                             "Save Project|Ctrl+S",
                                             "Save Project As|Ctrl+Shift+S",
                                             "Export Current Loop|",
                                             "Export All Loops|",
                                             "Export Entire Song|",
                                             "Rip CD|",
                                             "Eject CD|"};
        QTest::newRow("Playback") << "Playback" << QStringList{"Play|", "Stop|", "Pause|"};
        QTest::newRow("Edit") << "Edit"
                              << QStringList{"Undo|Ctrl+Z",
                                             "Redo|Ctrl+Y",
                                             "Cut|Ctrl+X",
                                             "Copy|Ctrl+C",
                                             "Paste|Ctrl+V",
                                             "Delete|Backspace",
                                             "Change Volume|Shift+V",
                                             "Insert Silence|Shift+S",
                                             "Silence Highlighted Section|Shift+L",
                                             "Fade In|Shift+I",
                                             "Fade Out|Shift+O"};
        QTest::newRow("Loop") << "Loop"
                              << QStringList{"Set Starting Loop Point|B",
                                             "Set Ending Loop Point|N",
                                             "Jump To Starting Loop Point|",
                                             "Jump To Ending Loop Point|",
                                             "Jump Forward To Next Starting Loop Point|L",
                                             "Jump Back To Next Starting Loop Point|;",
                                             "Zoom In|",
                                             "Zoom Out|",
                                             "Zoom All the Way Out|",
                                             "Edit Loop Settings|"};
        QTest::newRow("View") << "View"
                              << QStringList{"Show Equalizer|", "Show Vocal Reduction|",
                                             "Show Scorella|", "Show Sniffer|", "Folder Options|"};
        QTest::newRow("Window") << "Window"
                                << QStringList{"Minimize|", "Maximize|", "Normal Size|",
                                               "Bring All to Front|"};
        QTest::newRow("Help") << "Help"
                              << QStringList{"Quavoro Help Desk|", "Quavoro Training Videos|",
                                             "Quavoro Quick Start Guide|"};
    }
    void menusInOrder() {
        QFETCH(QString, title);
        QFETCH(QStringList, items);
        ModalCloser closer;
        CQuavoro3Dlg w;
        // Every row also checks the full bar order, so a misplaced title fails whichever row runs.
        startUp(w);
        QStringList titles;
        for (QAction* a : w.appMenuBar()->actions())
            titles << a->text();
        QCOMPARE(titles,
                 (QStringList{"File", "Playback", "Edit", "Loop", "View", "Window", "Help"}));
        QMenu* m = menu(w, qPrintable(title));
        QVERIFY(m);
        QStringList got;
        for (QAction* a : m->actions()) {
            // A separator would add a "|" entry, so the test rejects separators outright.
            QVERIFY(!a->isSeparator());
            // QKeySequence::toString gives the portable form, e.g. Ctrl+Shift+S for Save Project
            // As.
            got << a->text() + QLatin1Char('|') + a->shortcut().toString();
        }
        QCOMPARE(got, items);
        // The scene keeps its size below the bar.
        QCOMPARE(w.centralWidget()->size(), QSize(950, 550));
        // Where the platform uses a native menu bar the Qt bar widget is not shown, so either
        // state passes.
        QVERIFY(w.appMenuBar()->isVisible() || w.appMenuBar()->isNativeMenuBar());
    }

    void menuCloseAndEditActionsAreTheWindowActions() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        QMenu* edit = menu(w, "Edit");
        // The indices follow menusInOrder_data: Edit index 2 is Cut and index 6 is Change Volume.
        // The menu must hold the window's own QAction objects, not copies.
        QCOMPARE(edit->actions().at(2), w.m_pActionCut);
        QCOMPARE(edit->actions().at(6), w.m_pActionChangeVolume);
        // File index 5 is Close; it and Fade Out must also be in the window's own action list.
        QAction* close = menu(w, "File")->actions().at(5);
        QVERIFY(w.actions().contains(close));
        QVERIFY(w.actions().contains(w.m_pActionFadeOut));
    }

    void shortcutsOnTheActiveWindow() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        // Ctrl+O opens the open dialog.
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(closer.dialogTitles, QStringList{QStringLiteral("Select Source File...")});
        // Waits until the window has dropped its pointer to the open dialog that the closer
        // dismissed.
        QTRY_VERIFY(w.m_pOpenFileDialog == nullptr);
        // Ctrl+Z with nothing to undo.
        closer.boxTexts.clear();
        // Activation is taken again before each key because the box or dialog just closed may have
        // held it.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!closer.boxTexts.isEmpty());
        // An exact one-entry list, so a second box from the same key would fail.
        QCOMPARE(closer.boxTexts, QStringList{QStringLiteral("Nothing to Undo.")});
        // Alt+Shift+L switches logging on, then off.
        closer.boxTexts.clear();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
        QTRY_COMPARE(closer.boxTexts, QStringList{QStringLiteral("Logging has been enabled")});
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier);
        // The second press appends the turned-off text after the enabled one, giving a two-entry
        // list.
        QTRY_COMPARE(closer.boxTexts, (QStringList{QStringLiteral("Logging has been enabled"),
                                                   QStringLiteral("Logging has been turned off")}));
    }

    void everyMenuItemIsSafeWithoutASong() {
        ModalCloser closer;
        UrlRecorder urls;
        CQuavoro3Dlg w;
        startUp(w);
        const QString data = QDir::homePath() + QStringLiteral("/Quavoro 3");
        // Logging writes its own folder; it is not a menu item.
        const QStringList before = filesBelow(data);
        for (QAction* top : w.appMenuBar()->actions()) {
            // Triggers every enabled item of every top-level menu, one after another, on a window
            // with no song loaded.
            for (QAction* a : top->menu()->actions()) {
                // Close and Create New Instance are skipped, and so is any item that is disabled.
                if (a->text() == QLatin1String("Close") ||
                    a->text() == QLatin1String("Create New Instance") || !a->isEnabled())
                    continue;
                a->trigger();
                // Each item must leave no modal dialog or popup behind; the item's text names the
                // one that did.
                QTRY_VERIFY2(!QApplication::activeModalWidget() &&
                                 !QApplication::activePopupWidget(),
                             qPrintable(a->text()));
                // Compared after every item, so the first item that writes below the data folder
                // is the one that fails.
                QCOMPARE(filesBelow(data), before);
            }
        }
        QVERIFY(w.isVisible());
        // What the user was told without a song.
        QVERIFY(closer.boxTexts.contains(QStringLiteral("No audio CD found.")));
        QVERIFY(closer.dialogTitles.contains(QStringLiteral("Default File Locations")));
        // Three URLs reach the recorder, matching the three Help items listed in
        // menusInOrder_data.
        QCOMPARE(urls.urls.size(), 3);
        // Returns the window to its normal state after the Window menu's Minimize and Maximize
        // items ran.
        w.showNormal();
    }

    void sceneButtonsAreUsable() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        for (const char* name : {"scorellaButton", "snifferButton"}) {
            // With a copy path set and the states refreshed, each scene button must not be
            // disabled.
            w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(
                QStringLiteral("/tmp/s-Copy000001.wav"));
            w.SetGUIStates();
            QVERIFY2(!w.qmlObject(QLatin1String(name))->property("disabled").toBool(), name);
            // The path is cleared again so the next button name starts from an empty path.
            w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(QString());
            w.SetGUIStates();
        }
        // The shell buttons are usable without a song.
        for (const char* name : {"optionsButton", "ripButton", "helpButton"})
            QVERIFY2(!w.qmlObject(QLatin1String(name))->property("disabled").toBool(), name);
    }

    void headerDragKeepsTheTopAt20AndEndsWithTheButton() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        // A known position makes the expected positions below concrete.
        w.move(200, 300);
        QTRY_COMPARE(w.pos(), QPoint(200, 300));
        QWidget other;
        // A second window far from the header, where the release lands so the header never sees
        // it.
        other.setGeometry(1200, 700, 100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        auto* header = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("headerMouseArea")));
        QVERIFY(header);
        auto* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        // The chain of mappings runs header (300, 10) to QML scene, then to view widget, then to
        // window, and finally to a global point.
        const QPoint inView = header->mapToScene(QPointF(300, 10)).toPoint();
        const QPoint inWindow = view->mapTo(&w, inView);
        const QPoint start = w.mapToGlobal(inWindow);
        // The cursor starts on the header, so the later offsets are relative to the press point.
        QCursor::setPos(start);

        QPoint seenUp, seenDown;
        bool dragging = false;
        // Runs inside the drag: up past the limit, then down, then the button comes up
        // over another window, so the header never sees a release.
        QTimer::singleShot(50, &w, [&] {
            dragging = w.isHeaderDragging();
            QCursor::setPos(start + QPoint(40, -1000));
            QTimer::singleShot(100, &w, [&] {
                seenUp = w.pos();
                QCursor::setPos(start + QPoint(-30, 50));
                QTimer::singleShot(100, &w, [&] {
                    seenDown = w.pos();
                    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
                });
            });
        });
        // Taken before the press; the expected positions below are offsets from this corner.
        const QRect g0 = w.frameGeometry();
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, inWindow);
        QVERIFY(dragging);
        // The drag has ended even though the header itself got no release.
        QVERIFY(!w.isHeaderDragging());
        // Moving the cursor 1000 up would put the top far above the screen; it is held at 20
        // instead. From (200, 300) the expected point is (240, 20).
        QCOMPARE(seenUp, QPoint(g0.x() + 40, 20));
        // Moving down is not clamped: from (200, 300) the offset (-30, 50) gives (170, 350).
        QCOMPARE(seenDown, g0.topLeft() + QPoint(-30, 50));
        // Moving the cursor now moves nothing.
        const QPoint after = w.pos();
        // Any drag still running would move the window by this offset; the position must stay put.
        QCursor::setPos(start + QPoint(300, 300));
        QCoreApplication::processEvents();
        QCOMPARE(w.pos(), after);
    }

    void headerDragEndsWhenTheWindowLosesActivation() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        QWidget other;
        other.setGeometry(1200, 700, 100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* header = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("headerMouseArea")));
        auto* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        // The same header point as in the previous test, mapped to window coordinates in one step.
        const QPoint inWindow = view->mapTo(&w, header->mapToScene(QPointF(300, 10)).toPoint());
        QCursor::setPos(w.mapToGlobal(inWindow));
        bool dragging = false;
        // The button stays down; another window takes the activation.
        QTimer::singleShot(50, &w, [&] {
            dragging = w.isHeaderDragging();
            // The button is still held when another window takes activation.
            other.activateWindow();
        });
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, inWindow);
        // The drag was live at 50 ms, and it has ended once activation moved away.
        QVERIFY(dragging);
        QVERIFY(!w.isHeaderDragging());
        // Releases the button on the other window so later tests start with no button held.
        QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    void bodyDragNeedsAPress() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        w.move(200, 300);
        QTRY_COMPARE(w.pos(), QPoint(200, 300));
        // A move with the left button held but no press on the body: nothing.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(250, 350), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
        QCOMPARE(w.pos(), QPoint(200, 300));
        // Press at local (10, 10), global (210, 310).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(210, 310),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
        QMouseEvent drag(QEvent::MouseMove, QPointF(30, 5), QPointF(230, 305), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drag);
        // The global delta from (210, 310) to (230, 305) is (+20, -5), so the window moves from
        // (200, 300) to (220, 295).
        QTRY_COMPARE(w.pos(), QPoint(220, 295));
    }

    void maximiseRestoreAndGeometryFix() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        QObject* max = w.qmlObject(QStringLiteral("maxButton"));
        // The button's QML state chosen before each click decides whether the click maximises or
        // restores.
        max->setProperty("state", QStringLiteral("pos2"));
        w.on_maxButton_clicked();
        QTRY_VERIFY(w.isMaximized());
        max->setProperty("state", QStringLiteral("pos1"));
        w.on_maxButton_clicked();
        QTRY_VERIFY(!w.isMaximized());
        // Minimize is then tested, and showNormal brings the window back for the geometry check.
        w.on_minButton_clicked();
        QTRY_VERIFY(w.isMinimized());
        w.showNormal();
        // The nudge runs once, about two seconds after start-up, and changes no size.
        QTRY_COMPARE_WITH_TIMEOUT(w.geometryFixCount(), 1, 10000);
        const QSize s = w.size();
        // A further direct call keeps the size unchanged.
        w.fixGeometry();
        QCOMPARE(w.size(), s);
    }

    void hoverShowsTheTooltip() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        auto* open = qobject_cast<QQuickItem*>(w.qmlObject(QStringLiteral("openButton")));
        auto* view = w.findChild<QQuickWidget*>(QStringLiteral("m_formView"));
        QObject* tip = open->findChild<QObject*>(QStringLiteral("toolTip"));
        QVERIFY(tip);
        QVERIFY(!tip->property("visible").toBool());
        const QPoint at = open->mapToScene(QPointF(10, 10)).toPoint();
        // The first move lands 3 pixels off the point, so the second is a real move onto the
        // button.
        QTest::mouseMove(view, at - QPoint(3, 3));
        QTest::mouseMove(view, at);
        QTRY_VERIFY(tip->property("visible").toBool());
        const QString text =
            QStringLiteral("Open an Audio or QVP file (right-click for recent files)");
        QCOMPARE(tip->property("text").toString(), text);
        // The popup itself is made on the first hover and opens after its delay.
        QObject* popup = nullptr;
        // findChild is retried until the popup object exists, and the assignment keeps it for the
        // checks below.
        QTRY_VERIFY((popup = open->findChild<QObject*>(QStringLiteral("toolTipPopup"))));
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(popup->property("text").toString(), text);
        // A point well away from the button, so both the tooltip and the popup must hide.
        QTest::mouseMove(view, QPoint(5, 300));
        QTRY_VERIFY(!tip->property("visible").toBool());
        QTRY_VERIFY(!popup->property("visible").toBool());
        // The next hover shows the same popup again.
        QTest::mouseMove(view, at);
        QTRY_VERIFY(popup->property("opened").toBool());
        // A second hover reuses the first popup object; a second one would make this count 2.
        QCOMPARE(open->findChildren<QObject*>(QStringLiteral("toolTipPopup")).size(), 1);
    }

    void helpTargets() {
        ModalCloser closer;
        UrlRecorder urls;
        CQuavoro3Dlg w;
        startUp(w);
        w.OnMenuHelpHd();
        w.OnMenuHelpTv();
        QCOMPARE(urls.urls.size(), 2);
        // Help Desk goes out over https, and Training Videos uses the home page's host with a
        // fixed path.
        QCOMPARE(urls.urls.at(0).scheme(), QStringLiteral("https"));
        QCOMPARE(urls.urls.at(1).path(), QStringLiteral("/video/training.html"));
        QCOMPARE(urls.urls.at(1).host(), QUrl(QStringLiteral(QUAVORO_HOME_PAGE)).host());

        // No guide: the home page.
        g_csGuidePath = QDir::homePath() + QStringLiteral("/Quavoro 3/quickstartguide_v3");
        // With the guide folder removed, the Quick Start Guide falls back to the home page URL.
        QDir(g_csGuidePath).removeRecursively();
        w.OnMenuHelpQsg();
        QCOMPARE(urls.urls.last(), QUrl(QStringLiteral(QUAVORO_HOME_PAGE)));
        // A guide folder whose path holds a blank, "#", "?" and "%".
        g_csGuidePath = QDir::homePath() + QStringLiteral("/Quavoro 3/odd #1? 100%/guide");
        // mkpath creates all the parents, so the odd folder exists for the handler to find.
        QVERIFY(QDir().mkpath(g_csGuidePath));
        w.OnMenuHelpQsg();
        QCOMPARE(urls.urls.last().scheme(), QStringLiteral("file"));
        // toLocalFile gives back the decoded path, which must equal the folder plus /index.html.
        QCOMPARE(urls.urls.last().toLocalFile(), g_csGuidePath + QStringLiteral("/index.html"));
        // Percent-encoding turns blank, #, ? and % into %20, %23, %3F and %25, so the raw
        // characters are not read as URL syntax.
        QVERIFY(urls.urls.last()
                    .toString(QUrl::FullyEncoded)
                    .contains(QLatin1String("%20%231%3F%20100%25")));

        // The popup offers the four entries in order.
        w.on_helpButton_clicked();
        // value(0) yields an empty list when no popup was recorded, so the comparison fails
        // instead of crashing.
        QCOMPARE(closer.popupItems.value(0),
                 (QStringList{"Quick Start Guide", "Training Videos", "Help Desk", "About"}));
        // About opens as a window of its own and goes when closed.
        w.OnMenuHelpAbout();
        QVERIFY(closer.dialogTitles.contains(QStringLiteral("About Quavoro...")));
        // Clears the global so later tests do not see this guide path.
        g_csGuidePath.clear();
    }

    void ripAndEjectUseTheCDVolumes() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        closer.boxTexts.clear();
        w.on_ripButton_clicked();
        QCOMPARE(closer.boxTexts, QStringList{QStringLiteral("No audio CD found.")});
        // With no disc, only the box appears and no dialog is opened.
        QVERIFY(closer.dialogTitles.isEmpty());
        // A folder volume stands in for a disc: the rip dialog opens; eject drops it.
        const QString disc = QDir::homePath() + QStringLiteral("/disc");
        QVERIFY(QDir().mkpath(disc));
        // The environment variable names this folder as a CD volume for the calls that follow.
        qputenv("QUAVORO_CD_FOLDERS", QFile::encodeName(disc));
        w.on_ripButton_clicked();
        QCOMPARE(closer.dialogTitles, QStringList{QStringLiteral("Rip CD Track")});
        w.on_ejectCDButton_clicked();
        w.on_ripButton_clicked();
        // After the eject, the second rip shows a box again and opens no second dialog: two boxes,
        // one dialog.
        QCOMPARE(closer.boxTexts.size(), 2);
        QCOMPARE(closer.dialogTitles.size(), 1);
        // Removed so no later test sees the folder volume.
        qunsetenv("QUAVORO_CD_FOLDERS");
    }

    void closeShortcutAndWindowManagerCloseAsk() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(QStringLiteral("/music/set.qvp"));
        // The box text below takes the file name, set.qvp, from this path.
        w.SetProjectSaved(false, SaveForUndoNone);
        // Ctrl+Q and a close from the window manager both ask; Escape (Cancel) keeps it.
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(closer.boxTexts.count(QStringLiteral("Save changes to set.qvp?")), 1);
        QVERIFY(w.isVisible());
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // QWidget::close returns false when the close event is ignored; the closer's Escape answer
        // cancels it.
        QVERIFY(!w.close());
        QTRY_COMPARE(closer.boxTexts.count(QStringLiteral("Save changes to set.qvp?")), 2);
        QVERIFY(w.isVisible());
        // Marks the project saved again before the window is destroyed at the end of the test.
        w.SetProjectSaved(true, SaveForUndoNone);
    }

    void footPedalReachesTheWindow() {
        ModalCloser closer;
        CQuavoro3Dlg w;
        startUp(w);
        QVERIFY(w.hidMonitor());
        // No pedal here: the reader stops and the window runs on.
        QTRY_VERIFY(!w.hidMonitor()->stopReason().isEmpty());
        QVERIFY(w.isVisible());
    }
};

// Creates the application object and runs the private slots in the order they are declared.
QTEST_MAIN(ShellWindowTest)
#include "tst_shellwindow.moc"
