// The pad's end of the link, with the test as Quavoro: framed messages in any chunks,
// the state messages, the commands, reports, and lists rebuilding the page.

#include "pad/padtestutil.h"
#include "pad/print/pdftools.h"

#include "padwire/padwire.h"
#include "scorella/scorellatextblock.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QCursor>

#include <QAction>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Plays Quavoro's side of the link against a ScorellaMainWin in the same process. init listens on
// a QLocalServer in a temporary folder, points QUAVORO_PAD_SOCKET at it before the window is
// built, and takes the one connection the window makes. Tests write frames built by PadFrame and
// PadListMessage to the peer and watch the scene, or call window slots and read back with
// takeFromPad what the pad wrote. A command:raise triggered at the end serves again and again as a
// marker: if its frame is the next thing to arrive, nothing else was sent before it. cleanup
// deletes the window before the server, which owns the peer socket.
class TestPadLinkSide : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectingSendsNothing();
    void listInChunksBuildsTheSamePage();
    void twoMessagesInOneWrite();
    void malformedMessagesChangeNothing_data();
    void malformedMessagesChangeNothing();
    void activateShowsHiddenWindow();
    void nothingToUndoWarns();
    void commandsAndReportsAreFramed();
    void listWaitsForAnOpenBox();
    void unchangedPageSendsNothing_data();
    void unchangedPageSendsNothing();
    void waitingListOutlastsAnUnchangedPage();
    void arrowsNudgeAndReportOnRelease();
    void deleteRemovesAndReportsOnce();
    void copyAndPaste();
    void quickCopyAndPaste_data();
    void quickCopyAndPaste();
    void spaceRepeatsTheLastItem();
    void everyKindRoundTrips_data();
    void everyKindRoundTrips();
    void blockKeepsItsWidthThroughReads();
    void tolerance_data();
    void tolerance();
    void tempoMenu();
    void quickText();
    void damagedSizeKeepsTheDefault();
    void pageOperationsAreEdits();
    void indicatorCountsRebuiltPages();
    void rebuildKeepsThePage_data();
    void rebuildKeepsThePage();
    void linkLossEndsThePad_data();
    void linkLossEndsThePad();

private:
    QByteArray takeFromPad(int want);
    // Opens a box; with it open, Quavoro sends a list and then "state:activate". Once the
    // activate has been handled (the list is waiting for the box), whileWaiting runs and
    // the box closes.
    void listBehindABox(const std::function<void()>& whileWaiting);
    QList<ScorellaBitmap*> bitmaps() const;
    // Holds the server's socket file; it belongs to the fixture object, so all tests listen in the
    // same folder.
    QTemporaryDir m_dir;
    QLocalServer* m_pServer = nullptr;
    QLocalSocket* m_pPeer = nullptr;
    ScorellaMainWin* m_pWin = nullptr;
    // Bytes read from the peer that takeFromPad has not yet handed out.
    QByteArray m_received;
};

void TestPadLinkSide::init() {
    m_pServer = new QLocalServer;
    QVERIFY(m_pServer->listen(m_dir.filePath("quavorqt-test")));
    // Set before the window is built, so the new window uses this server's address.
    qputenv("QUAVORO_PAD_SOCKET", m_pServer->fullServerName().toUtf8());
    m_pWin = new ScorellaMainWin;
    FillMissingSymbolPictures(*m_pWin);
    m_pWin->show();
    QVERIFY(m_pServer->waitForNewConnection(5000));
    m_pPeer = m_pServer->nextPendingConnection();
    QVERIFY(m_pPeer);
    // The server accepting is not enough; the window's own socket must reach ConnectedState before
    // the test writes to it.
    QTRY_COMPARE(m_pWin->m_cSocket.state(), QLocalSocket::ConnectedState);
    // Drops anything left over from an earlier test, so takeFromPad sees only this test's bytes.
    m_received.clear();
}

void TestPadLinkSide::cleanup() {
    delete m_pWin;
    m_pWin = nullptr;
    delete m_pServer; // takes the peer with it
    m_pServer = nullptr;
    m_pPeer = nullptr;
}

// Reads from the peer until at least want bytes have gathered or 5 seconds have passed, then
// returns everything gathered and clears it. Comparing the result with one exact frame therefore
// also fails when other bytes came first or came along with it, or when too few arrived before the
// timeout.
QByteArray TestPadLinkSide::takeFromPad(int want) {
    (void)QTest::qWaitFor(
        [&] {
            m_received += m_pPeer->readAll();
            return m_received.size() >= want;
        },
        5000);
    const QByteArray out = m_received;
    m_received.clear();
    return out;
}

QList<ScorellaBitmap*> TestPadLinkSide::bitmaps() const {
    QList<ScorellaBitmap*> list;
    // AscendingOrder lists items from the bottom of the stacking order up, which lets tests index
    // bitmaps by position.
    for (QGraphicsItem* it : m_pWin->m_pScene->items(Qt::AscendingOrder))
        if (auto* b = dynamic_cast<ScorellaBitmap*>(it))
            list << b;
    return list;
}

void TestPadLinkSide::connectingSendsNothing() {
    // The first bytes to arrive are those of the first command.
    m_pWin->OnToolBar1ButtonQuavoro();
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    QCOMPARE(takeFromPad(raise.size()), raise);
}

void TestPadLinkSide::listInChunksBuildsTheSamePage() {
    const QByteArray list =
        PadFrame(PadListMessage({"scorella_pagecount 3\n", "scorella_bitmap 19 100 200 0\n",
                                 "scorella_bitmap 19 50 2300 1\n"}));
    // The frame is written in three pieces, cut at bytes 15 and 35. After the first two pieces the
    // message is incomplete, so no item may exist yet.
    m_pPeer->write(list.left(15));
    m_pPeer->flush();
    QTest::qWait(20);
    m_pPeer->write(list.mid(15, 20));
    m_pPeer->flush();
    QTest::qWait(20);
    QCOMPARE(bitmaps().size(), 0);
    m_pPeer->write(list.mid(35));
    m_pPeer->flush();
    // The last piece completes the frame: two bitmaps, the second one inverted, at the listed
    // positions, with three pages and nothing selected.
    QTRY_COMPARE(bitmaps().size(), 2);
    QCOMPARE(m_pWin->m_nPageCount, 3);
    QCOMPARE(bitmaps().at(0)->symbolId(), 19);
    QCOMPARE(bitmaps().at(0)->pos(), QPointF(100, 200));
    QVERIFY(bitmaps().at(1)->isInverted());
    QCOMPARE(bitmaps().at(1)->pos(), QPointF(50, 2300));
    QVERIFY(!bitmaps().at(0)->isSelected());
    // Rebuilding reports nothing back.
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    m_pWin->OnToolBar1ButtonQuavoro();
    QCOMPARE(takeFromPad(raise.size()), raise);
}

void TestPadLinkSide::twoMessagesInOneWrite() {
    // Hidden first, so the window showing again proves that the activate written after the list in
    // the same write was handled.
    m_pWin->hide();
    m_pPeer->write(PadFrame(PadListMessage({"scorella_bitmap 19 10 20 0\n"})) +
                   PadFrame("qv2scorella state:activate"));
    m_pPeer->flush();
    QTRY_VERIFY(m_pWin->isVisible());
    QCOMPARE(bitmaps().size(), 1);
}

// Every row is a message the pad must ignore: no qv2scorella prefix, a blank before the prefix,
// the prefix in capitals, and a row that the row's own name calls not UTF-8. That last row is
// given as 31 raw bytes rather than built by PadFrame.
void TestPadLinkSide::malformedMessagesChangeNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no prefix") << PadFrame("scorella_bitmap 19 1 1 0\n");
    QTest::newRow("blank before prefix") << PadFrame(" qv2scorella scorella_bitmap 19 1 1 0\n");
    QTest::newRow("capital prefix") << PadFrame("QV2SCORELLA scorella_bitmap 19 1 1 0\n");
    QTest::newRow("not UTF-8") << QByteArray("qv2scorella scorella_bitmap \xff\n\0", 31);
}
void TestPadLinkSide::malformedMessagesChangeNothing() {
    QFETCH(QByteArray, bytes);
    // A bitmap placed first must survive each bad message, staying the only item and at 40,40.
    PlaceSymbol(*m_pWin, 19, QPointF(40, 40));
    m_pPeer->write(bytes);
    m_pWin->hide();
    // Handled in order: once the window shows again, the bad message has been read.
    m_pPeer->write(PadFrame("qv2scorella state:activate"));
    m_pPeer->flush();
    QTRY_VERIFY(m_pWin->isVisible());
    QCOMPARE(bitmaps().size(), 1);
    QCOMPARE(bitmaps().first()->pos(), QPointF(40, 40));
}

// Closing a linked window only hides it; a state:activate message shows it again.
void TestPadLinkSide::activateShowsHiddenWindow() {
    m_pWin->close(); // linked: hides
    QVERIFY(!m_pWin->isVisible());
    m_pPeer->write(PadFrame("qv2scorella state:activate"));
    m_pPeer->flush();
    QTRY_VERIFY(m_pWin->isVisible());
    // With a blank after it, it is a list: the page is cleared.
    PlaceSymbol(*m_pWin, 19, QPointF(40, 40));
    m_pPeer->write(PadFrame("qv2scorella state:activate "));
    m_pPeer->flush();
    QTRY_COMPARE(bitmaps().size(), 0);
}

void TestPadLinkSide::nothingToUndoWarns() {
    QStringList seen;
    // Every 10 ms the timer looks for a modal QMessageBox, records its title and text, and accepts
    // it, so the boxes these state messages open do not block the test.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->windowTitle() + ": " + box->text();
            box->accept();
        }
    });
    closer.start(10);
    m_pPeer->write(PadFrame("qv2scorella state:nothingtoundo"));
    m_pPeer->flush();
    QTRY_COMPARE(seen, QStringList{"Undo: Nothing to undo"});
    m_pPeer->write(PadFrame("qv2scorella state:nothingtoredo"));
    m_pPeer->flush();
    QTRY_COMPARE(seen, (QStringList{"Undo: Nothing to undo", "Redo: Nothing to redo"}));
}

// Undo and redo each send one command frame, in call order. notifyQV then reports the page count
// followed by the bitmap, with 12.9,-3.2 written as 12 -3, which is truncation toward zero.
void TestPadLinkSide::commandsAndReportsAreFramed() {
    m_pWin->OnToolBar1ButtonUndo();
    m_pWin->OnToolBar1ButtonRedo();
    const QByteArray commands =
        PadFrame("scorella2qv command:undo") + PadFrame("scorella2qv command:redo");
    QCOMPARE(takeFromPad(commands.size()), commands);
    PlaceSymbol(*m_pWin, 19, QPointF(12.9, -3.2));
    m_pWin->notifyQV();
    const QByteArray report =
        PadFrame("scorella2qv scorella_pagecount 1\nscorella_bitmap 19 12 -3 0\n");
    QCOMPARE(takeFromPad(report.size()), report);
}

void TestPadLinkSide::listBehindABox(const std::function<void()>& whileWaiting) {
    // Hidden so that isVisible turning true marks the moment the activate after the list has been
    // handled.
    m_pWin->hide();
    bool sent = false, waited = false;
    QTimer closer;
    // Fires inside the event loop of the box opened below. On its first tick with the box up it
    // writes the list and the activate; on a later tick, once the window shows, it runs
    // whileWaiting a single time and accepts the box.
    connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!sent) {
            sent = true;
            m_pPeer->write(PadFrame(PadListMessage({"scorella_bitmap 19 10 20 0\n"})) +
                           PadFrame("qv2scorella state:activate"));
            m_pPeer->flush();
        } else if (m_pWin->isVisible() && !waited) { // the activate after the list
            waited = true;
            whileWaiting();
            box->accept();
        }
    });
    closer.start(10);
    // Blocks in the box's own event loop until the timer accepts it.
    QMessageBox::information(nullptr, "t", "open");
    // If the activate had never been handled, whileWaiting would not have run.
    QVERIFY(waited);
}

void TestPadLinkSide::listWaitsForAnOpenBox() {
    // A list that arrives while a box is open is built once the box has closed.
    bool sawDeferred = false;
    // sawDeferred records whether the list was still unbuilt while the box was open.
    listBehindABox([&] { sawDeferred = bitmaps().isEmpty(); });
    QVERIFY(sawDeferred);
    QTRY_COMPARE(bitmaps().size(), 1);
}

// Each report is an undo step in Quavoro: the page it holds (from the start, as
// reported, or as built from its list) is not sent again, and the next change is.
void TestPadLinkSide::unchangedPageSendsNothing_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("the page at connecting") << "connected";
    QTest::newRow("the page reported") << "reported";
    QTest::newRow("the page built from a list") << "list";
}

void TestPadLinkSide::unchangedPageSendsNothing() {
    QFETCH(QString, held);
    // held picks what the pad last holds as sent to Quavoro: the page as it was at connecting, a
    // report just read from the pad, or a page built from a list. An unchanged notifyQV then emits
    // no qvNotified. A new bitmap makes it emit once and send exactly the scene's current lines,
    // framed.
    if (held == "reported") {
        PlaceSymbol(*m_pWin, 19, QPointF(100, 200));
        m_pWin->notifyQV();
        const QByteArray report =
            PadFrame("scorella2qv scorella_pagecount 1\nscorella_bitmap 19 100 200 0\n");
        QCOMPARE(takeFromPad(report.size()), report);
    } else if (held == "list") {
        m_pPeer->write(
            PadFrame(PadListMessage({"scorella_pagecount 2\n", "scorella_bitmap 19 100 200 0\n"})));
        m_pPeer->flush();
        QTRY_COMPARE(bitmaps().size(), 1);
    }
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    m_pWin->notifyQV();
    QCOMPARE(reports.count(), 0);
    // The next bytes are those of the change.
    PlaceSymbol(*m_pWin, 19, QPointF(300, 300));
    m_pWin->notifyQV();
    QCOMPARE(reports.count(), 1);
    // The expected frame is made from the scene's own lines and must include the new bitmap at
    // 300,300.
    const QByteArray changed =
        PadFrame("scorella2qv " + m_pWin->m_pScene->notifyQV().join(QString()));
    QVERIFY(changed.contains("scorella_bitmap 19 300 300 0\n"));
    QCOMPARE(takeFromPad(changed.size()), changed);
}

// Quavoro's undo arrives while a box is open and the page is reported unchanged
// meanwhile: the list is still built once the box closes, and nothing goes back.
void TestPadLinkSide::waitingListOutlastsAnUnchangedPage() {
    // notifyQV runs while the list is still waiting, with the page as last reported. The list must
    // still be built afterwards, and the raise marker shows that neither that call nor the rebuild
    // sent anything.
    listBehindABox([&] { m_pWin->notifyQV(); });
    QTRY_COMPARE(bitmaps().size(), 1);
    m_pWin->OnToolBar1ButtonQuavoro();
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    QCOMPARE(takeFromPad(raise.size()), raise);
}

// Keys go to the view, as the user types them.
static void key(ScorellaMainWin* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* view = w->ui->graphicsView;
    // Makes the view the focus widget before the press and release arrive.
    view->setFocus();
    QTest::keyPress(view, k, m);
    QTest::keyRelease(view, k, m);
}

// Each Left press moves every selected item one unit in x, 10,10 to 9,10 and 20,5 to 19,5, with
// nothing reported until the release. The release then reports once.
void TestPadLinkSide::arrowsNudgeAndReportOnRelease() {
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(10, 10));
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 19, QPointF(20, 5));
    a->setSelected(true);
    b->setSelected(true);
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    QTest::keyPress(m_pWin->ui->graphicsView, Qt::Key_Left);
    QCOMPARE(a->pos(), QPointF(9, 10));
    QCOMPARE(b->pos(), QPointF(19, 5));
    QCOMPARE(reports.count(), 0);
    QTest::keyRelease(m_pWin->ui->graphicsView, Qt::Key_Left);
    QCOMPARE(reports.count(), 1);
    // Nothing selected: nothing moves, nothing is reported.
    m_pWin->m_pScene->clearSelection();
    key(m_pWin, Qt::Key_Right);
    QCOMPARE(a->pos(), QPointF(9, 10));
    QCOMPARE(reports.count(), 1);
}

void TestPadLinkSide::deleteRemovesAndReportsOnce() {
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    // Delete with nothing selected sends no report.
    key(m_pWin, Qt::Key_Delete); // nothing selected
    QCOMPARE(reports.count(), 0);
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(10, 10));
    PlaceSymbol(*m_pWin, 19, QPointF(50, 50));
    a->setSelected(true);
    // The item to delete is also made m_pNewItem; deleting it must clear that pointer and report
    // once.
    m_pWin->m_pScene->m_pNewItem = a;
    key(m_pWin, Qt::Key_Delete);
    QCOMPARE(bitmaps().size(), 1);
    QVERIFY(!m_pWin->m_pScene->m_pNewItem);
    QCOMPARE(reports.count(), 1);
}

void TestPadLinkSide::copyAndPaste() {
    // Ctrl+C copies the two selected items, and Ctrl+V adds copies offset by 30,30, so 100,100
    // becomes 130,130 and 200,100 becomes 230,130. The copies are left unselected and one report
    // is sent.
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 4, QPointF(200, 100));
    a->setSelected(true);
    b->setSelected(true);
    key(m_pWin, Qt::Key_C, Qt::ControlModifier);
    // Attached after the copy, so only the paste is counted.
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    key(m_pWin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(bitmaps().size(), 4);
    QCOMPARE(reports.count(), 1);
    QList<QPointF> pasted;
    for (ScorellaBitmap* it : bitmaps())
        if (it != a && it != b) {
            QVERIFY(!it->isSelected());
            pasted << it->pos();
        }
    // Sorted by x, so the check does not depend on the order in which the copies were added.
    std::sort(pasted.begin(), pasted.end(), [](QPointF l, QPointF r) { return l.x() < r.x(); });
    QCOMPARE(pasted, (QList<QPointF>{QPointF(130, 130), QPointF(230, 130)}));
    // A new copy replaces the old one.
    m_pWin->m_pScene->clearSelection();
    a->setSelected(true);
    key(m_pWin, Qt::Key_C, Qt::ControlModifier);
    key(m_pWin, Qt::Key_V, Qt::ControlModifier);
    // Five items: the second copy held only a, so the paste adds one item.
    QCOMPARE(bitmaps().size(), 5);
}

void TestPadLinkSide::quickCopyAndPaste_data() {
    QTest::addColumn<bool>("controlUpFirst");
    QTest::newRow("letter let go first") << false;
    QTest::newRow("Ctrl let go first") << true;
}

// A cut made as copy and Delete, then a paste, brings the items back however quickly
// the keys are let go: copy and paste act as the letter goes down.
void TestPadLinkSide::quickCopyAndPaste() {
    QFETCH(bool, controlUpFirst);
    QWidget* view = m_pWin->ui->graphicsView;
    view->setFocus();
    // Presses Control, then the letter with Control held, and lets go in the row's order. When
    // Control is let go first, the letter's release carries no modifier.
    const auto chord = [&](Qt::Key letter) {
        QTest::keyPress(view, Qt::Key_Control);
        QTest::keyPress(view, letter, Qt::ControlModifier);
        if (controlUpFirst) {
            QTest::keyRelease(view, Qt::Key_Control);
            QTest::keyRelease(view, letter);
        } else {
            QTest::keyRelease(view, letter, Qt::ControlModifier);
            QTest::keyRelease(view, Qt::Key_Control);
        }
    };
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 4, QPointF(200, 100));
    a->setSelected(true);
    b->setSelected(true);
    chord(Qt::Key_C);
    // Delete removes both originals; only the copy taken before can bring them back.
    key(m_pWin, Qt::Key_Delete);
    QCOMPARE(bitmaps().size(), 0);
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    chord(Qt::Key_V);
    QCOMPARE(reports.count(), 1);
    QList<int> ids;
    for (ScorellaBitmap* it : bitmaps())
        ids << it->symbolId();
    std::sort(ids.begin(), ids.end());
    // The ids are sorted, so one of each symbol must come back, whatever order they were pasted
    // in.
    QCOMPARE(ids, (QList<int>{4, 19}));
}

void TestPadLinkSide::spaceRepeatsTheLastItem() {
    // Space before anything has been placed must add nothing.
    key(m_pWin, Qt::Key_Space); // nothing placed yet
    QCOMPARE(bitmaps().size(), 0);
    m_pWin->OnMenuButtonSharp();
    const QPoint drop = m_pWin->ui->graphicsView->mapFromScene(QPointF(150, 150));
    QWidget* vp = m_pWin->ui->graphicsView->viewport();
    QTest::mouseMove(vp, drop);
    QTest::mouseClick(vp, Qt::LeftButton, {}, drop);
    QCOMPARE(bitmaps().size(), 1);
    // Puts the global cursor over scene point 300,200 before Space is pressed.
    QCursor::setPos(vp->mapToGlobal(m_pWin->ui->graphicsView->mapFromScene(QPointF(300, 200))));
    key(m_pWin, Qt::Key_Space);
    QCOMPARE(bitmaps().size(), 2);
    // Space adds one more item with the symbol of the item placed before. It follows the pointer
    // with status 1 and becomes m_pNewItem.
    ScorellaBitmap* repeat = bitmaps().last();
    QCOMPARE(repeat->symbolId(), bitmaps().first()->symbolId());
    QCOMPARE(repeat->itemStatus(), 1); // follows the pointer until a click drops it
    QCOMPARE(m_pWin->m_pScene->m_pNewItem, static_cast<QGraphicsItem*>(repeat));
}

namespace {
// The one top-level item of the scene that is not a frame.
QGraphicsItem* onlyItem(ScorellaScene* scene) {
    // Only items without a parent count, so the child items of a top-level one are left out;
    // returns null when there are none or more than one.
    QList<QGraphicsItem*> tops;
    for (QGraphicsItem* it : scene->items())
        if (!it->parentItem())
            tops << it;
    return tops.size() == 1 ? tops.first() : nullptr;
}
// Calls getParamStr through the meta-object, so one helper serves every item kind that is also a
// QObject with that method invokable. line stays empty when the call cannot be made.
QString lineOf(QGraphicsItem* item) {
    QString line;
    QMetaObject::invokeMethod(dynamic_cast<QObject*>(item), "getParamStr", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, line));
    return line;
}
} // namespace

void TestPadLinkSide::everyKindRoundTrips_data() {
    // One row per item kind. WH stands for the two size fields of a text, which the item works out
    // itself. The percent and tablature rows carry % and | characters that must come back
    // unchanged, and the five vector kinds share one line shape.
    QTest::addColumn<QString>("line");
    QTest::newRow("bitmap") << "scorella_bitmap 19 12 -3 1\n";
    QTest::newRow("text") << "scorella_text 100 50 WH Allegro Arial 12 ffff0000 -45\n";
    QTest::newRow("text with blanks")
        << "scorella_text 100 50 WH Andante Moderato Times New Roman 12 ff000000 0\n";
    QTest::newRow("percent") << "scorella_text -12 7 WH 50%1 Arial 10 ff00ff00 0\n";
    QTest::newRow("tablature") << "scorella_text 5 5 WH e|--0--| Courier New 10 ff000000 0\n";
    QTest::newRow("style") << "scorella_text 5 5 WH x Arial 14 ff000000 90 style=biu\n";
    QTest::newRow("timesig") << "scorella_timesig 40 60 6 8\n";
    for (const char* k : {"scorella_grandstaff", "scorella_interactiveline", "scorella_linetab",
                          "scorella_notetie", "scorella_triplet"})
        QTest::newRow(k) << QString::fromLatin1(k) + " 30 40 0 0 120 -10\n";
}
void TestPadLinkSide::everyKindRoundTrips() {
    QFETCH(QString, line);
    ScorellaScene* scene = m_pWin->m_pScene;
    // The size fields of a text are the item's; take them from a first reading.
    scene->constructItem(QString(line).replace("WH", "0 0"), false, 0);
    QGraphicsItem* first = onlyItem(scene);
    QVERIFY(first);
    const QString written = lineOf(first);
    QString expected = line;
    if (line.contains("WH")) {
        const QStringList f = written.split(' ');
        expected.replace("WH", f[3] + ' ' + f[4]);
    }
    QCOMPARE(written, expected);
    // Reading the written line back into an empty scene must give exactly the same line again.
    scene->clearScene();
    scene->constructItem(written, false, 0);
    QCOMPARE(lineOf(onlyItem(scene)), written);
}

void TestPadLinkSide::blockKeepsItsWidthThroughReads() {
    ScorellaScene* scene = m_pWin->m_pScene;
    // A text line that reads like the end line travels escaped.
    QString line =
        "scorella_textblock_begin 100 40 200 60\nVerse\n\n\\scorella_textblock_end\nChorus\n"
        "scorella_textblock_end\n";
    scene->constructItem(line, false, 0);
    const QString first = lineOf(onlyItem(scene));
    // The first reading keeps x 100, y 40 and the 200 field; the field after it may change. Five
    // further read and write rounds must then give the identical line.
    QVERIFY2(first.startsWith("scorella_textblock_begin 100 40 200 "), qPrintable(first));
    QVERIFY(first.contains("\n\\scorella_textblock_end\nChorus\n"));
    QString current = first;
    for (int i = 0; i < 5; ++i) {
        scene->clearScene();
        scene->constructItem(current, false, 0);
        current = lineOf(onlyItem(scene));
    }
    QCOMPARE(current, first);
}

void TestPadLinkSide::tolerance_data() {
    // Rows with 0 items must be rejected whole, with no partial item. The last three must give one
    // item each: a nan rotation, a line without a final line feed, and positions far outside any
    // page.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("items");
    QTest::newRow("no space") << "scorella_bitmap" << 0;
    QTest::newRow("leading space") << " scorella_bitmap 19 1 1 0" << 0;
    QTest::newRow("unknown keyword") << "scorella_unicorn 1 2 3" << 0;
    QTest::newRow("bitmap with 3 fields") << "scorella_bitmap 19 1 1" << 0;
    QTest::newRow("bitmap with 5 fields") << "scorella_bitmap 19 1 1 0 0" << 0;
    QTest::newRow("short text") << "scorella_text 1 2 3 4 x Arial 12 ff000000" << 0;
    QTest::newRow("short timesig") << "scorella_timesig 1 2 3" << 0;
    QTest::newRow("short vector") << "scorella_triplet 1 2 3 4 5" << 0;
    QTest::newRow("short block header")
        << "scorella_textblock_begin 1 2\nx\nscorella_textblock_end" << 0;
    QTest::newRow("block without end") << "scorella_textblock_begin 1 2 3 4\nx\n" << 0;
    QTest::newRow("rotation nan") << "scorella_text 1 2 3 4 x Arial 12 ff000000 nan" << 1;
    QTest::newRow("no final line feed") << "scorella_bitmap 19 1 1 0" << 1;
    QTest::newRow("huge position") << "scorella_bitmap 19 99999999999999 -99999999999 0" << 1;
}
void TestPadLinkSide::tolerance() {
    QFETCH(QString, line);
    QFETCH(int, items);
    m_pWin->m_pScene->constructItem(line, false, 0);
    // Only items without a parent are counted, so the child items of an accepted item do not add
    // to the total.
    int tops = 0;
    for (QGraphicsItem* it : m_pWin->m_pScene->items())
        tops += it->parentItem() ? 0 : 1;
    QCOMPARE(tops, items);
    // The item from the nan row must come out with rotation 0.
    if (line.contains("nan"))
        QCOMPARE(onlyItem(m_pWin->m_pScene)->rotation(), 0.0);
}

void TestPadLinkSide::tempoMenu() {
    QStringList terms;
    // Menu actions 0x1200 to 0x1212, nineteen in all, hold the tempo terms in this order.
    for (int k = 0x1200; k <= 0x1212; ++k)
        terms << m_pWin->m_hashMenuActions.value(k)->text();
    QCOMPARE(terms, (QStringList{"Larghissimo", "Grave", "Lento", "Largo", "Larghetto", "Adagio",
                                 "Adagietto", "Andante Moderato", "Andante", "Andantino",
                                 "Moderato", "Allegretto", "Allegro Moderato", "Allegro", "Vivace",
                                 "Vivacissimo", "Allegrissimo", "Presto", "Prestissimo"}));
    // 0x120C, the thirteenth, places a text reading Allegro Moderato in Arial 12 that still
    // follows the pointer with status 1. Its written line must read back with the same text and
    // family.
    m_pWin->m_hashMenuActions.value(0x120C)->trigger();
    auto* text = dynamic_cast<QGraphicsTextItem*>(onlyItem(m_pWin->m_pScene));
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), QStringLiteral("Allegro Moderato"));
    QCOMPARE(text->font().family(), QStringLiteral("Arial"));
    QCOMPARE(text->font().pointSize(), 12);
    QCOMPARE(text->property("itemStatus").toInt(), 1);
    const QString line = lineOf(text);
    m_pWin->m_pScene->clearScene();
    m_pWin->m_pScene->constructItem(line, false, 0);
    auto* back = dynamic_cast<QGraphicsTextItem*>(onlyItem(m_pWin->m_pScene));
    QCOMPARE(back->toPlainText(), QStringLiteral("Allegro Moderato"));
    QCOMPARE(back->font().family(), QStringLiteral("Arial"));
}

void TestPadLinkSide::quickText() {
    QStringList boxes;
    QTimer closer;
    // Accepts each box as it appears and records its text, so the F5 toggles do not block the
    // test.
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
    });
    closer.start(10);
    ScorellaView* view = m_pWin->ui->graphicsView;
    QWidget* vp = view->viewport();
    // The cursor and the viewport move both point at scene 200,150, where the block must start.
    const QPoint at = view->mapFromScene(QPointF(200, 150));
    QCursor::setPos(vp->mapToGlobal(at));
    QTest::mouseMove(vp, at);
    key(m_pWin, Qt::Key_F5);
    QCOMPARE(boxes, QStringList{"Quick text is on"});
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    // With quick text on, the bracket key adds no item by itself; the typed a that follows starts
    // a block within 2 units of the pointer, with no report while typing.
    key(m_pWin, Qt::Key_BracketLeft);
    QVERIFY(!onlyItem(m_pWin->m_pScene));
    QTest::keyClick(view, Qt::Key_A, Qt::NoModifier, 'a');
    auto* block = dynamic_cast<QGraphicsTextItem*>(onlyItem(m_pWin->m_pScene));
    QVERIFY(block);
    QVERIFY(block->toPlainText().contains('a'));
    QVERIFY((block->pos() - view->mapToScene(at)).manhattanLength() < 2);
    QCOMPARE(reports.count(), 0);
    // Clicking elsewhere ends editing, so the block loses text interaction, and at least one
    // report follows.
    QTest::mouseClick(vp, Qt::LeftButton, {}, view->mapFromScene(QPointF(400, 400)));
    QCOMPARE(block->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(reports.count() >= 1);
    key(m_pWin, Qt::Key_F5);
    QCOMPARE(boxes, (QStringList{"Quick text is on", "Quick text is off"}));
}

void TestPadLinkSide::damagedSizeKeepsTheDefault() {
    // A size field of 0 is not applied: the text keeps QFont's default point size, which must be
    // above 1, while the text and family are read as given.
    m_pWin->m_pScene->constructItem("scorella_text 10 20 0 0 Coda Arial 0 ff000000 0\n", false, 0);
    auto* text = dynamic_cast<QGraphicsTextItem*>(onlyItem(m_pWin->m_pScene));
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), QStringLiteral("Coda"));
    QCOMPARE(text->font().family(), QStringLiteral("Arial"));
    QCOMPARE(text->font().pointSize(), QFont().pointSize());
    QVERIFY(text->font().pointSize() > 1);
}

// Inserting, deleting and clearing a page are edits: each is reported at once, the
// report holding the new page count and the items where the operation left them.
void TestPadLinkSide::pageOperationsAreEdits() {
    ScorellaScene* scene = m_pWin->m_pScene;
    // p is the distance from one page's top to the next, in scene units. The first bitmap sits 200
    // down page 1 and the second 200 down page 2.
    const double p = scene->geometry().pitch();
    const auto bitmap = [](double y) {
        return QString("scorella_bitmap 19 100 %1 0\n").arg(int(y));
    };
    // Items move by whole pitches from where the list put them.
    const double b = int(p + 200);
    m_pPeer->write(PadFrame(PadListMessage({"scorella_pagecount 2\n", bitmap(200), bitmap(b)})));
    m_pPeer->flush();
    QTRY_COMPARE(bitmaps().size(), 2);
    // Scrolled to the top so that page 1 is current; the slots that insert before, after or at the
    // current page, and delete it, act on page 1.
    m_pWin->ui->graphicsView->verticalScrollBar()->setValue(0);
    QCOMPARE(m_pWin->currentPage(), 1);
    const auto report = [](const QStringList& lines) {
        return PadFrame("scorella2qv " + lines.join(QString()));
    };
    struct Step {
        void (ScorellaMainWin::*slot)();
        QStringList lines;
    };
    const double a = 200;
    // Traced with page 1 current: adding at the end moves nothing. Adding at the beginning, or
    // after page 1 while the items sit on pages 2 and 3, moves both down one pitch, and deleting
    // the empty page 1 moves them back up. The last two deletions take page 1 with its item: first
    // the one at a, leaving b one pitch up, then that one.
    const QList<Step> steps{
        {&ScorellaMainWin::OnMenuAddPageEnd, {"scorella_pagecount 3\n", bitmap(a), bitmap(b)}},
        {&ScorellaMainWin::OnMenuAddPageBeginning,
         {"scorella_pagecount 4\n", bitmap(a + p), bitmap(b + p)}},
        {&ScorellaMainWin::OnMenuAddPageAfterCurPage,
         {"scorella_pagecount 5\n", bitmap(a + 2 * p), bitmap(b + 2 * p)}},
        {&ScorellaMainWin::OnMenuDeletePage,
         {"scorella_pagecount 4\n", bitmap(a + p), bitmap(b + p)}},
        {&ScorellaMainWin::OnMenuDeletePage, {"scorella_pagecount 3\n", bitmap(a), bitmap(b)}},
        {&ScorellaMainWin::OnMenuAddPageBeforeCurPage,
         {"scorella_pagecount 4\n", bitmap(a + p), bitmap(b + p)}},
        {&ScorellaMainWin::OnMenuDeletePage, {"scorella_pagecount 3\n", bitmap(a), bitmap(b)}},
        {&ScorellaMainWin::OnMenuDeletePage, {"scorella_pagecount 2\n", bitmap(b - p)}},
        {&ScorellaMainWin::OnMenuDeletePage, {"scorella_pagecount 1\n"}},
    };
    for (int i = 0; i < steps.size(); ++i) {
        // A fresh spy for each step: every slot must emit qvNotified exactly once.
        QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
        (m_pWin->*steps[i].slot)();
        QCOMPARE(reports.count(), 1);
        // The indicator must read 1/N after each step, since the view stays on page 1.
        QCOMPARE(m_pWin->ui->lbl_page->text(), QString("1/%1").arg(m_pWin->m_nPageCount));
        const QByteArray want = report(steps[i].lines);
        // Compared as strings, so a failure shows readable report text.
        QCOMPARE(QString::fromUtf8(takeFromPad(want.size())), QString::fromUtf8(want));
    }
    // Clearing the only page is reported; deleting it once empty changes nothing and
    // reports nothing: the next bytes are those of a command.
    PlaceSymbol(*m_pWin, 19, QPointF(100, 200));
    // With its item, the only page is no longer empty, so the deletion below clears it and reports
    // the page count alone.
    m_pWin->notifyQV(); // as its placing click reports it
    const QByteArray placed = report({"scorella_pagecount 1\n", bitmap(200)});
    QCOMPARE(takeFromPad(placed.size()), placed);
    m_pWin->OnMenuDeletePage();
    const QByteArray cleared = report({"scorella_pagecount 1\n"});
    QCOMPARE(takeFromPad(cleared.size()), cleared);
    m_pWin->OnMenuDeletePage();
    m_pWin->OnToolBar1ButtonQuavoro();
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    QCOMPARE(takeFromPad(raise.size()), raise);
}

// A list of three pages counts them in the indicator at once, before any scroll.
void TestPadLinkSide::indicatorCountsRebuiltPages() {
    QCOMPARE(m_pWin->ui->lbl_page->text(), QStringLiteral("1/1"));
    m_pPeer->write(
        PadFrame(PadListMessage({"scorella_pagecount 3\n", "scorella_bitmap 19 10 20 0\n"})));
    m_pPeer->flush();
    QTRY_COMPARE(m_pWin->m_nPageCount, 3);
    QCOMPARE(m_pWin->ui->lbl_page->text(), QStringLiteral("1/3"));
    // An empty list leaves a single page, shown as 1/1.
    m_pPeer->write(PadFrame(PadListMessage({})));
    m_pPeer->flush();
    QTRY_COMPARE(m_pWin->m_nPageCount, 1);
    QCOMPARE(m_pWin->ui->lbl_page->text(), QStringLiteral("1/1"));
}

// A list replacing ten pages (Quavoro's undo or redo): the view stays on the page it
// showed, or goes to the page the list changed when that is another one.
void TestPadLinkSide::rebuildKeepsThePage_data() {
    // With page 4 shown and pages 8 and 4 changed, the shown page wins. With only another page
    // changed, the view goes there. With the shown page 10 removed from a list of 8, it goes to
    // the new last page.
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("changed"); // pages whose note moves
    QTest::addColumn<int>("pages");          // in the new list
    QTest::addColumn<QString>("indicator");
    QTest::newRow("nothing changed") << 6 << QList<int>{} << 10 << "6/10";
    QTest::newRow("the page shown changed") << 6 << QList<int>{6} << 10 << "6/10";
    QTest::newRow("another page changed") << 4 << QList<int>{7} << 10 << "7/10";
    QTest::newRow("a page before changed") << 9 << QList<int>{2} << 10 << "2/10";
    QTest::newRow("the page shown and another") << 4 << QList<int>{8, 4} << 10 << "4/10";
    QTest::newRow("the page shown removed") << 10 << QList<int>{} << 8 << "8/8";
    QTest::newRow("pages removed after it") << 3 << QList<int>{} << 8 << "3/8";
}

void TestPadLinkSide::rebuildKeepsThePage() {
    QFETCH(int, shown);
    QFETCH(QList<int>, changed);
    QFETCH(int, pages);
    QFETCH(QString, indicator);
    ScorellaScene* scene = m_pWin->m_pScene;
    // One note on each page.
    const auto list = [&](int count, const QList<int>& moved) {
        QStringList lines{QString("scorella_pagecount %1\n").arg(count)};
        for (int page = 1; page <= count; ++page) {
            const int y = int(scene->getCoordByPageNum(page)) + (moved.contains(page) ? 400 : 200);
            lines << QString("scorella_bitmap 19 100 %1 0\n").arg(y);
        }
        return lines;
    };
    // Sends a list and waits until the pad has rebuilt its pages from it.
    const auto send = [&](const QStringList& lines) {
        // old points at the current first bitmap. The wait ends once that bitmap has been deleted
        // by the rebuild and the scene's lines, with empty ones removed, equal the list sent.
        QPointer<ScorellaBitmap> old = bitmaps().isEmpty() ? nullptr : bitmaps().first();
        m_pPeer->write(PadFrame(PadListMessage(lines)));
        m_pPeer->flush();
        return QTest::qWaitFor([&] {
            QStringList now = scene->notifyQV();
            now.removeAll(QString());
            return !old && now == lines;
        });
    };
    QVERIFY(send(list(10, {})));
    QCOMPARE(m_pWin->ui->lbl_page->text(), QStringLiteral("1/10"));
    // Moves the view to the shown page; the scroll value taken next is the one compared after the
    // rebuild.
    m_pWin->OnSetCurPage(shown);
    QCOMPARE(m_pWin->ui->lbl_page->text(), QString("%1/10").arg(shown));
    QScrollBar* bar = m_pWin->ui->graphicsView->verticalScrollBar();
    const int scrolled = bar->value();

    QVERIFY(send(list(pages, changed)));
    QCOMPARE(m_pWin->ui->lbl_page->text(), indicator);
    // Only when the expected indicator keeps both the shown page and the new count: with 3 shown
    // and 8 pages the expected 3/8 matches and the scroll is checked, while with 10 shown and 8
    // pages it is not.
    if (indicator == QString("%1/%2").arg(shown).arg(pages))
        QCOMPARE(bar->value(), scrolled); // not even moved within the page
    // The rebuild reported nothing back: the next bytes are those of a command.
    m_pWin->OnToolBar1ButtonQuavoro();
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    QCOMPARE(takeFromPad(raise.size()), raise);
}

// Quavoro gone, the pad ends: at once when Quavoro had the whole page, else after a
// box that says what did not reach it and offers to print the page.
void TestPadLinkSide::linkLossEndsThePad_data() {
    // answer is the text of the button to click in the box shown when the link drops; an empty
    // answer means no box may appear.
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("answer"); // the box's button; empty: no box
    QTest::newRow("all reported") << "reported"
                                  << "";
    QTest::newRow("built from Quavoro's list") << "list"
                                               << "";
    QTest::newRow("a new item still following the pointer") << "following"
                                                            << "";
    QTest::newRow("an item not reported") << "unreported"
                                          << "Close";
    QTest::newRow("a block being typed in") << "typing"
                                            << "Close";
    QTest::newRow("printed first") << "unreported"
                                   << "Print...";
}

void TestPadLinkSide::linkLossEndsThePad() {
    // work sets up what the pad holds when the link drops: a reported page, a page built from a
    // list, a new item still following the pointer, an item never reported, or a text block with
    // typing in progress. The peer then disconnects, and the window must hide in every row.
    QFETCH(QString, work);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    ScorellaScene* scene = m_pWin->m_pScene;
    if (work == "reported") {
        PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
        m_pWin->notifyQV();
    } else if (work == "list") {
        m_pPeer->write(
            PadFrame(PadListMessage({"scorella_pagecount 2\n", "scorella_bitmap 19 10 20 0\n"})));
        m_pPeer->flush();
        QTRY_COMPARE(bitmaps().size(), 1);
    } else if (work == "following") {
        m_pWin->m_hashToolActions.value(267)->trigger();
        QVERIFY(scene->m_pNewItem);
    } else if (work == "unreported") {
        PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    } else {
        // The block is reported before typing, so only the text typed afterwards has not reached
        // Quavoro.
        auto* block = new ScorellaTextBlock(false, "Verse", QRectF(0, 0, 200, 60));
        scene->addNewItem(block);
        block->setPos(100, 100);
        m_pWin->notifyQV();
        m_pWin->activateWindow();
        m_pWin->ui->graphicsView->setFocus();
        // Key clicks reach the block only once the scene is active, which needs the window
        // activated and the view focused.
        QTRY_VERIFY(scene->isActive());
        block->setSelected(true);
        block->beginEditing();
        block->setFocus();
        QTest::keyClicks(m_pWin->ui->graphicsView, "Chorus");
        QVERIFY(block->toPlainText().contains("Chorus"));
        QVERIFY(block->isEditing());
    }
    QStringList boxes;
    bool printed = false;
    QTimer answering;
    // Handles each box only once, marked by a seen property, because the timer keeps firing while
    // the queued click is pending. It clicks the button whose text equals answer, or the first
    // button if none matches, and accepts a print dialog if one appears.
    connect(&answering, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            boxes << box->windowTitle() + ": " + box->text();
            QAbstractButton* chosen = box->buttons().value(0);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == answer)
                    chosen = b;
            // Queued, so the click is delivered from the event loop after this slot returns.
            QMetaObject::invokeMethod(chosen, "click", Qt::QueuedConnection);
        } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            printed = true;
            print->accept();
        }
    });
    answering.start(10);
    // The print dialog starts from the printer's settings: a file, here.
    m_pWin->m_cPrinter.setOutputFormat(QPrinter::PdfFormat);
    m_pWin->m_cPrinter.setOutputFileName(dir.filePath("page.pdf"));
    QVERIFY(m_pWin->isVisible());
    m_pPeer->disconnectFromServer();
    // The print dialog may take a while to find the machine's printers.
    QTRY_VERIFY_WITH_TIMEOUT(!m_pWin->isVisible(), 30000);
    answering.stop();
    // Rows without an answer expect the pad to end with no box at all.
    if (answer.isEmpty()) {
        QCOMPARE(boxes, QStringList());
        return;
    }
    // Exactly one box, opening with the Quavoro Closed title and text, whichever answer it got.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith("Quavoro Closed: Quavoro has closed"),
             qPrintable(boxes.first()));
    QCOMPARE(printed, answer == "Print...");
    if (printed) {
        // The printed file must hold exactly one page.
        QCOMPARE(PdfPages(dir.filePath("page.pdf")), 1);
    }
}

QTEST_MAIN(TestPadLinkSide)
#include "tst_padside.moc"
