// Quavoro and the pad linked in one process: what each shows and stores as pages travel
// over the link, through the pad's edits, Undo and Redo, and save and reopen.
#include "songs/songtestutil.h"

#include "pad/paditemutil.h"
#include "pad/padtestutil.h"
#include "padwire/padwire.h"
#include "scorella/scorellatextblock.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QCursor>
#include <QGraphicsTextItem>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace songtest;

namespace {
// Quavoro answers through its undo files and the pad through the link: a loaded
// machine (the sanitizers on two cores) may take a while for either.
constexpr int kQuavoroWait = 30000;

// The pad's page as its lines, the page count first.
QStringList padLines(ScorellaMainWin* pad) {
    QStringList lines;
    for (const QString& l : pad->m_pScene->notifyQV())
        if (!l.isEmpty())
            lines << l;
    return lines;
}
} // namespace

class TstPadLinked : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Quavoro at rest with a two-second song open.
    bool openSong(CQuavoro3Dlg& w, BoxAnswerer& boxes, const char* name) {
        WaitForStartUp(w, boxes);
        const QString song = m_dir->filePath(name);
        return WriteSong(song, 2.0) && w.OpenAudioFileUser(song.toUtf8().constData(), true, true);
    }

    // Quavoro with a song open and its server listening, then the pad linked to it.
    ScorellaMainWin* startPad(CQuavoro3Dlg& w) {
        w.on_scorellaButton_clicked(); // no pad program beside this test: only the server
        if (!w.m_pScServer || !w.m_pScServer->isListening())
            return nullptr;
        qputenv("QUAVORO_PAD_SOCKET", w.padServerPath().toUtf8());
        auto* pad = new ScorellaMainWin;
        FillMissingSymbolPictures(*pad);
        pad->show();
        if (!QTest::qWaitForWindowExposed(pad, kQuavoroWait))
            return nullptr;
        // The pad on top, as the user would have it while drawing.
        pad->raise();
        pad->activateWindow();
        if (!QTest::qWaitForWindowActive(pad, kQuavoroWait))
            return nullptr;
        if (!QTest::qWaitFor([&] { return w.m_pScSocket != nullptr; }, kQuavoroWait))
            return nullptr;
        return pad;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void storedPageReachesThePadWhole() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "a.wav"));
        w.m_slScData = {"scorella_pagecount 3", "scorella_bitmap 19 100 2300 0",
                        "scorella_text 10 20 0 0 Andante Moderato Times New Roman 12 ff000000 0",
                        "scorella_text 10 60 0 0 e|--0--| Courier New 10 ff000000 0",
                        "scorella_textblock_begin 40 80 200 60\nVerse\n\n\\scorella_textblock_end\n"
                        "scorella_textblock_end"};
        const QStringList stored = w.m_slScData;
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        QTRY_COMPARE_WITH_TIMEOUT(pad->m_nPageCount, 3, kQuavoroWait);
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()).size(), 5, kQuavoroWait);
        const QStringList lines = padLines(pad.get());
        QVERIFY(lines.contains("scorella_bitmap 19 100 2300 0\n"));
        QVERIFY(lines.join("").contains(" Andante Moderato Times New Roman 12 ff000000 0\n"));
        QVERIFY(lines.join("").contains(" e|--0--| Courier New 10 ff000000 0\n"));
        QVERIFY(lines.join("").contains(
            "\nVerse\n\n\\scorella_textblock_end\nscorella_textblock_end\n"));
        // The pad sent nothing back: Quavoro's lines are as stored, the project unchanged.
        QCOMPARE(w.m_slScData, stored);
        QVERIFY(boxes.texts.isEmpty());
    }

    void padEditsAreUndoStepsOfQuavoro() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "b.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        // Connecting with an empty list sends nothing either way.
        QCOMPARE(padLines(pad.get()), QStringList{"scorella_pagecount 1\n"});
        QVERIFY(w.m_slScData.isEmpty());

        // Dropping a note: one report, one replacement, one undo step.
        QString p0, w0;
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p0, w0));
        QSignalSpy reports(pad.get(), &ScorellaMainWin::qvNotified);
        pad->m_hashToolActions.value(267)->trigger();
        Move(pad->m_pScene, QPointF(200, 300));
        Click(pad->m_pScene, QPointF(200, 300));
        QCOMPARE(reports.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 2, kQuavoroWait);
        QVERIFY(w.m_slScData.at(1).startsWith("scorella_bitmap 19 "));
        QString p1, w1;
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p1, w1));
        QVERIFY(p1 != p0);

        // The pad's Undo brings the empty page back in the pad.
        pad->OnToolBar1ButtonUndo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), QStringList{"scorella_pagecount 1\n"},
                                  kQuavoroWait);
        QVERIFY(w.m_slScData.isEmpty());
        // And Redo the note.
        pad->OnToolBar1ButtonRedo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()).size(), 2, kQuavoroWait);

        // Quavoro's own undo updates the pad too.
        QVERIFY(w.on_undoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), QStringList{"scorella_pagecount 1\n"},
                                  kQuavoroWait);

        // Nothing to undo: the pad warns, Quavoro shows nothing.
        while (w.on_undoButton_clicked(false)) {
        }
        boxes.clear();
        pad->OnToolBar1ButtonUndo();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"Nothing to undo"}, kQuavoroWait);
        QCOMPARE(boxes.titles, QStringList{"Undo"});
        QCOMPARE(boxes.owners.size(), 1);
        QVERIFY(boxes.owners.front() == pad.get());
    }

    // A block's edit ended by a click that lands on an item is one undo step in Quavoro,
    // however many of the pad's handlers see the click; an edit that changed nothing is
    // none. One Undo in the pad then shows the page before the edit.
    void endedEditIsOneStep_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("steps");
        QTest::newRow("quick text, ended by a click on the typed block") << "quick" << 1;
        QTest::newRow("double-click edit, ended by a click on a note") << "typed" << 1;
        QTest::newRow("block only opened, ended by a click on a note") << "opened" << 0;
    }
    void endedEditIsOneStep() {
        QFETCH(QString, edit);
        QFETCH(int, steps);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "g.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        ScorellaScene* scene = pad->m_pScene;
        const QPointF note(400, 400);
        scene->constructItem("scorella_textblock_begin 100 100 200 60\nVerse\n"
                             "scorella_textblock_end\n",
                             false, 0);
        scene->constructItem(QString("scorella_bitmap 19 %1 %2 0\n").arg(note.x()).arg(note.y()),
                             false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 3, kQuavoroWait);
        const QStringList before = padLines(pad.get());
        const QStringList data = w.m_slScData;
        const CUndoFileName& undo = w.m_cAppFilePaths.UndoFileName();
        const int last = undo.GetLastUndoNumber();
        QCOMPARE(undo.GetCurrentUndoNumber(), last);

        ScorellaView* view = pad->ui->graphicsView;
        pad->activateWindow();
        view->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(scene->isActive(), kQuavoroWait);
        if (edit == "quick") {
            pad->m_bQuickTextMode = true;
            QCursor::setPos(view->viewport()->mapToGlobal(view->mapFromScene(QPointF(200, 250))));
            QTest::keyClicks(view, "Bb  Eb");
            // The block follows the pointer, so the click lands on it.
            const QPointF at(250, 300);
            Move(scene, at);
            Click(scene, at);
            pad->m_bQuickTextMode = false;
        } else {
            ScorellaTextBlock* block = nullptr;
            for (QGraphicsItem* it : scene->items())
                if (auto* b = dynamic_cast<ScorellaTextBlock*>(it))
                    block = b;
            QVERIFY(block);
            DoubleClick(scene, block->mapToScene(QPointF(8, 8)));
            QVERIFY(block->isEditing());
            if (edit == "typed")
                QTest::keyClicks(view, "Chorus");
            Click(scene, note);
            QVERIFY(!block->isEditing());
        }
        const QStringList after = padLines(pad.get());
        QCOMPARE(after != before, steps > 0);

        // Redo with nothing to redo is answered after every message sent before it: once
        // its box shows, Quavoro has taken all the pad sent.
        boxes.clear();
        pad->OnToolBar1ButtonRedo();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"Nothing to redo"}, kQuavoroWait);
        QCOMPARE(undo.GetLastUndoNumber() - last, steps);
        QCOMPARE(undo.GetCurrentUndoNumber(), undo.GetLastUndoNumber());
        if (!steps) {
            QCOMPARE(w.m_slScData, data);
            return;
        }
        QCOMPARE(w.m_slScData, PadGroupReport(after.join(QString())));
        pad->OnToolBar1ButtonUndo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), before, kQuavoroWait);
        QCOMPARE(w.m_slScData, data);
    }

    void saveReopenKeepsThePage() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "c.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        pad->m_pScene->constructItem(
            "scorella_text 10 20 0 0 Allegro Moderato Arial 12 ff000000 0\n", false, 0);
        pad->m_pScene->constructItem(
            "scorella_textblock_begin 40 80 200 60\nA\n\nB\nscorella_textblock_end\n", false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 3, kQuavoroWait);
        const QStringList page = padLines(pad.get());

        const QString project = ProjectFolder() + "/notes.qvp";
        {
            FileDialogHandler dialog(
                [](QFileDialog* d) { AcceptWith(d, ProjectFolder() + "/notes"); });
            QVERIFY(w.SaveProject(false));
        }
        const QByteArray first = Read(project);
        QVERIFY(first.contains("scorella_textblock_begin"));
        // Another page in the pad, then the project comes back.
        pad->m_pScene->clearScene();
        pad->notifyQV();
        QTRY_VERIFY_WITH_TIMEOUT(w.m_slScData.size() == 1, kQuavoroWait);
        w.SetProjectSaved(true, SaveForUndoNone);
        w.OpenUserSelectedFile(project);
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), page, kQuavoroWait);
        QVERIFY(w.SaveProject(false));
        QCOMPARE(Read(project), first);
    }

    // Inserting and deleting a page are edits of the project: each one undo step, the
    // project modified, the page count saved; Quavoro's Undo brings each page back.
    void pageOperationsAreUndoStepsAndSaved() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "d.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        pad->m_pScene->constructItem("scorella_bitmap 19 100 200 0\n", false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 2, kQuavoroWait);
        const QString project = ProjectFolder() + "/pages.qvp";
        {
            FileDialogHandler dialog(
                [](QFileDialog* d) { AcceptWith(d, ProjectFolder() + "/pages"); });
            QVERIFY(w.SaveProject(false));
        }
        QVERIFY(w.IsProjectSaved());
        const QStringList onePage = padLines(pad.get());
        QString p0, w0;
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p0, w0));

        pad->ui->graphicsView->verticalScrollBar()->setValue(0);
        pad->OnMenuAddPageBeginning();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.value(0), QStringLiteral("scorella_pagecount 2"),
                                  kQuavoroWait);
        QVERIFY(!w.IsProjectSaved()); // closing now asks
        const QStringList twoPages = padLines(pad.get());
        QString p1, w1;
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p1, w1));
        QVERIFY(p1 != p0);

        pad->OnMenuDeletePage(); // the blank first page
        pad->OnMenuDeletePage(); // the note's page, now the only one: cleared
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData, QStringList{"scorella_pagecount 1"}, kQuavoroWait);
        QString p3, w3;
        QVERIFY(w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p3, w3));
        QVERIFY(w.SaveProject(false));
        const QByteArray saved = Read(project);
        QVERIFY(saved.contains("scorella_pagecount 1"));
        QVERIFY2(!saved.contains("scorella_bitmap"), saved.constData());

        // One step back: the note's page, moved up; another: both pages.
        QVERIFY(w.on_undoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), onePage, kQuavoroWait);
        QVERIFY(w.on_undoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), twoPages, kQuavoroWait);
        QCOMPARE(pad->ui->lbl_page->text(), QStringLiteral("1/2"));
    }

    // A typed block with double blanks comes back from Quavoro as it was shown: through
    // the pad's Undo and Redo and through save and reopen.
    void typedBlockComesBackAsShown() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "e.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        auto* block = new ScorellaTextBlock(false, "Am  G  C  F\nline two", QRectF(0, 0, 0, 0));
        pad->m_pScene->addNewItem(block);
        block->setPos(60, 80);
        block->adjustSize(); // as typing lays it out
        block->updateFrame();
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 2, kQuavoroWait);
        const QStringList page = padLines(pad.get());
        const QRectF frame = block->boundingRect();
        const auto shownBlock = [&] {
            for (QGraphicsItem* it : pad->m_pScene->items())
                if (auto* b = dynamic_cast<ScorellaTextBlock*>(it))
                    return b->boundingRect() == frame &&
                           b->toPlainText() == QStringLiteral("Am  G  C  F\nline two") &&
                           b->document()->firstBlock().layout()->lineCount() == 1;
            return false;
        };
        pad->m_pScene->constructItem("scorella_bitmap 19 100 400 0\n", false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 3, kQuavoroWait);

        pad->OnToolBar1ButtonUndo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), page, kQuavoroWait);
        QVERIFY(shownBlock());
        pad->OnToolBar1ButtonRedo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()).size(), 3, kQuavoroWait);
        QVERIFY(shownBlock());
        QVERIFY(w.on_undoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), page, kQuavoroWait);
        QVERIFY(shownBlock());

        const QString project = ProjectFolder() + "/block.qvp";
        {
            FileDialogHandler dialog(
                [](QFileDialog* d) { AcceptWith(d, ProjectFolder() + "/block"); });
            QVERIFY(w.SaveProject(false));
        }
        pad->m_pScene->clearScene();
        pad->notifyQV();
        QTRY_VERIFY_WITH_TIMEOUT(w.m_slScData.size() == 1, kQuavoroWait);
        w.SetProjectSaved(true, SaveForUndoNone);
        w.OpenUserSelectedFile(project);
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), page, kQuavoroWait);
        QVERIFY(shownBlock());
    }

    // Ten pages: Undo and Redo, from the pad or from Quavoro, keep the page the pad
    // shows, or show the page the step changed.
    void undoAndRedoKeepThePage() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        QVERIFY(openSong(w, boxes, "f.wav"));
        std::unique_ptr<ScorellaMainWin> pad(startPad(w));
        QVERIFY(pad);
        ScorellaScene* scene = pad->m_pScene;
        const auto note = [&](int page, int y) {
            return QString("scorella_bitmap 19 100 %1 0\n")
                .arg(int(scene->getCoordByPageNum(page)) + y);
        };
        scene->constructItem("scorella_pagecount 10\n", false, 0);
        for (int page = 1; page <= 10; ++page)
            scene->constructItem(note(page, 200), false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 11, kQuavoroWait);
        const QStringList tenNotes = padLines(pad.get());
        const auto indicator = [&] { return pad->ui->lbl_page->text(); };

        // A note added on page 7 while it is shown, then undone from the pad.
        pad->OnSetCurPage(7);
        QCOMPARE(indicator(), QStringLiteral("7/10"));
        scene->constructItem(note(7, 500), false, 0);
        pad->notifyQV();
        QTRY_COMPARE_WITH_TIMEOUT(w.m_slScData.size(), 12, kQuavoroWait);
        const QStringList elevenNotes = padLines(pad.get());
        pad->OnToolBar1ButtonUndo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), tenNotes, kQuavoroWait);
        QCOMPARE(indicator(), QStringLiteral("7/10"));

        // Redone from Quavoro while page 2 is shown: the pad shows page 7.
        pad->OnSetCurPage(2);
        QCOMPARE(indicator(), QStringLiteral("2/10"));
        QVERIFY(w.on_redoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), elevenNotes, kQuavoroWait);
        QCOMPARE(indicator(), QStringLiteral("7/10"));

        // Undone from Quavoro and redone from the pad, on the page: it stays.
        QVERIFY(w.on_undoButton_clicked(false));
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), tenNotes, kQuavoroWait);
        QCOMPARE(indicator(), QStringLiteral("7/10"));
        pad->OnToolBar1ButtonRedo();
        QTRY_COMPARE_WITH_TIMEOUT(padLines(pad.get()), elevenNotes, kQuavoroWait);
        QCOMPARE(indicator(), QStringLiteral("7/10"));
    }
};

SONGTEST_MAIN(TstPadLinked)
#include "tst_padlinked.moc"
