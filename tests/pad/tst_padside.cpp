// The pad's end of the link, with the test as Quavoro: framed messages in any chunks,
// the state messages, the commands, reports, and lists rebuilding the page.

#include "padtestutil.h"

#include "app/padwire.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QCursor>

#include <QAction>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each slot runs against a fresh local server, a freshly linked window and an empty receive
// buffer, because Qt Test calls init before every test slot and cleanup after it.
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
    void arrowsNudgeAndReportOnRelease();
    void deleteRemovesAndReportsOnce();
    void copyAndPaste();
    void spaceRepeatsTheLastItem();

private:
    // Polls for up to five seconds and appends each read to m_received until at least want bytes
    // are held, then returns all of them and empties the buffer. On timeout it returns whatever
    // arrived, so the caller's comparison fails instead of hanging; any bytes beyond want are
    // returned too, so an extra message also breaks an exact comparison.
    QByteArray takeFromPad(int want);
    // Collects the scene's bitmap items in ascending stacking order, so items built from a list
    // come back in the order their lines were given.
    QList<ScorellaBitmap*> bitmaps() const;
    QTemporaryDir m_dir;
    QLocalServer* m_pServer = nullptr;
    QLocalSocket* m_pPeer = nullptr;
    ScorellaMainWin* m_pWin = nullptr;
    // Bytes read from the peer that takeFromPad has not yet handed out.
    QByteArray m_received;
};

// The server listens inside a temporary directory, and its full name goes into the environment
// before the window is created. Only after the window is shown does the test wait for an incoming
// connection.
void TestPadLinkSide::init() {
    m_pServer = new QLocalServer;
    QVERIFY(m_pServer->listen(m_dir.filePath("quavorqt-test")));
    qputenv("QUAVORO_PAD_SOCKET", m_pServer->fullServerName().toUtf8());
    m_pWin = new ScorellaMainWin;
    FillMissingSymbolPictures(*m_pWin);
    m_pWin->show();
    QVERIFY(m_pServer->waitForNewConnection(5000));
    m_pPeer = m_pServer->nextPendingConnection();
    QVERIFY(m_pPeer);
    // Both ends must be up before a test body runs: the server has accepted the peer, and the
    // window's own socket reports that it is connected.
    QTRY_COMPARE(m_pWin->m_cSocket.state(), QLocalSocket::ConnectedState);
    m_received.clear();
}

void TestPadLinkSide::cleanup() {
    delete m_pWin;
    m_pWin = nullptr;
    delete m_pServer; // takes the peer with it
    m_pServer = nullptr;
    m_pPeer = nullptr;
}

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
    for (QGraphicsItem* it : m_pWin->m_pScene->items(Qt::AscendingOrder))
        if (auto* b = dynamic_cast<ScorellaBitmap*>(it))
            list << b;
    return list;
}

void TestPadLinkSide::connectingSendsNothing() {
    // The first bytes to arrive are those of the first command.
    m_pWin->OnToolBar1ButtonQuavoro();
    // The expected bytes are built with PadFrame, and takeFromPad returns everything that has
    // arrived so far. An exact match therefore shows that nothing was sent when the link was made.
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    QCOMPARE(takeFromPad(raise.size()), raise);
}

void TestPadLinkSide::listInChunksBuildsTheSamePage() {
    const QByteArray list = PadFrame(PadListMessage(
        {"scorella_pagecount 3\n", "scorella_bitmap 19 100 200 0\n", "scorella_bitmap 19 50 2300 1\n"}));
    // The frame is split at bytes 15 and 35, with waits in between, so the window sees it in three
    // separate reads. The first two parts alone must build nothing.
    m_pPeer->write(list.left(15));
    m_pPeer->flush();
    QTest::qWait(20);
    m_pPeer->write(list.mid(15, 20));
    m_pPeer->flush();
    QTest::qWait(20);
    QCOMPARE(bitmaps().size(), 0);
    m_pPeer->write(list.mid(35));
    m_pPeer->flush();
    // Each list line is read as a symbol number, x, y and a last field. The second line, 19 50
    // 2300 1, gives an inverted bitmap at 50,2300, while the first line ends in 0 and is not
    // inverted.
    QTRY_COMPARE(bitmaps().size(), 2);
    QCOMPARE(m_pWin->m_nPageCount, 3);
    QCOMPARE(bitmaps().at(0)->symbolId(), 19);
    QCOMPARE(bitmaps().at(0)->pos(), QPointF(100, 200));
    QVERIFY(bitmaps().at(1)->isInverted());
    QCOMPARE(bitmaps().at(1)->pos(), QPointF(50, 2300));
    QVERIFY(!bitmaps().at(0)->isSelected());
    // Rebuilding reports nothing back.
    const QByteArray raise = PadFrame("scorella2qv command:raise");
    // If rebuilding had sent a report, those bytes would come before the raise command and the
    // exact comparison would fail.
    m_pWin->OnToolBar1ButtonQuavoro();
    QCOMPARE(takeFromPad(raise.size()), raise);
}

void TestPadLinkSide::twoMessagesInOneWrite() {
    // The window is hidden first, so seeing it visible proves that the second frame in the same
    // write was handled. The bitmap count proves the same for the first frame.
    m_pWin->hide();
    m_pPeer->write(PadFrame(PadListMessage({"scorella_bitmap 19 10 20 0\n"})) +
                   PadFrame("qv2scorella state:activate"));
    m_pPeer->flush();
    QTRY_VERIFY(m_pWin->isVisible());
    QCOMPARE(bitmaps().size(), 1);
}

void TestPadLinkSide::malformedMessagesChangeNothing_data() {
    // Each row is a message that must leave the page untouched.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no prefix") << PadFrame("scorella_bitmap 19 1 1 0\n");
    QTest::newRow("blank before prefix") << PadFrame(" qv2scorella scorella_bitmap 19 1 1 0\n");
    QTest::newRow("capital prefix") << PadFrame("QV2SCORELLA scorella_bitmap 19 1 1 0\n");
    // The explicit length of 31 keeps the final zero byte, which constructing from the pointer
    // alone would drop.
    QTest::newRow("not UTF-8") << QByteArray("qv2scorella scorella_bitmap \xff\n\0", 31);
}
void TestPadLinkSide::malformedMessagesChangeNothing() {
    QFETCH(QByteArray, bytes);
    // A known item is placed first, so any effect of the bad message would show up as a changed
    // count or position.
    PlaceSymbol(*m_pWin, 19, QPointF(40, 40));
    m_pPeer->write(bytes);
    // The window is hidden after the bad bytes are queued, so only the activate that follows can
    // make it visible again.
    m_pWin->hide();
    // Handled in order: once the window shows again, the bad message has been read.
    m_pPeer->write(PadFrame("qv2scorella state:activate"));
    m_pPeer->flush();
    QTRY_VERIFY(m_pWin->isVisible());
    QCOMPARE(bitmaps().size(), 1);
    QCOMPARE(bitmaps().first()->pos(), QPointF(40, 40));
}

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
    // Every 10 ms a timer looks for a modal message box, records its title and text as "title:
    // text", and accepts it. Without this, the box's own event loop would block the test.
    QStringList seen;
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
    // The list grows by one entry per warning, so the second comparison also proves the first box
    // was not shown twice.
    QTRY_COMPARE(seen, QStringList{"Undo: Nothing to undo"});
    m_pPeer->write(PadFrame("qv2scorella state:nothingtoredo"));
    m_pPeer->flush();
    QTRY_COMPARE(seen, (QStringList{"Undo: Nothing to undo", "Redo: Nothing to redo"}));
}

void TestPadLinkSide::commandsAndReportsAreFramed() {
    // Commands go out in call order, each in its own frame, and are read back as one continuous
    // stream.
    m_pWin->OnToolBar1ButtonUndo();
    m_pWin->OnToolBar1ButtonRedo();
    const QByteArray commands =
        PadFrame("scorella2qv command:undo") + PadFrame("scorella2qv command:redo");
    QCOMPARE(takeFromPad(commands.size()), commands);
    // Reported positions drop their fraction toward zero: 12.9 becomes 12 and -3.2 becomes -3. The
    // pagecount line comes before the bitmap lines.
    PlaceSymbol(*m_pWin, 19, QPointF(12.9, -3.2));
    m_pWin->notifyQV();
    const QByteArray report =
        PadFrame("scorella2qv scorella_pagecount 1\nscorella_bitmap 19 12 -3 0\n");
    QCOMPARE(takeFromPad(report.size()), report);
}

void TestPadLinkSide::listWaitsForAnOpenBox() {
    // A list that arrives while a box is open is built once the box has closed.
    m_pWin->hide();
    // sent ensures the list is written only once. sawDeferred records whether the page was still
    // empty after the activate that follows the list had been handled.
    bool sent = false, sawDeferred = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The first tick runs inside the box's own event loop and writes the list together with an
        // activate.
        if (!sent) {
            sent = true;
            m_pPeer->write(PadFrame(PadListMessage({"scorella_bitmap 19 10 20 0\n"})) +
                           PadFrame("qv2scorella state:activate"));
            m_pPeer->flush();
        } else if (m_pWin->isVisible()) { // the activate after the list has been handled
            sawDeferred = bitmaps().isEmpty();
            box->accept();
        }
    });
    closer.start(10);
    // information blocks until the timer accepts the box.
    QMessageBox::information(nullptr, "t", "open");
    QVERIFY(sawDeferred);
    // Once the box has closed, the deferred list is built.
    QTRY_COMPARE(bitmaps().size(), 1);
}

// Keys go to the view, as the user types them.
static void key(ScorellaMainWin* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // Focus is moved to the view first so that the key events reach it.
    QWidget* view = w->ui->graphicsView;
    view->setFocus();
    QTest::keyPress(view, k, m);
    QTest::keyRelease(view, k, m);
}

void TestPadLinkSide::arrowsNudgeAndReportOnRelease() {
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(10, 10));
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 19, QPointF(20, 5));
    a->setSelected(true);
    b->setSelected(true);
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    // keyPress is used on its own here rather than key, so the state between press and release can
    // be checked. Each selected item moves one unit left: 10,10 goes to 9,10 and 20,5 goes to
    // 19,5.
    QTest::keyPress(m_pWin->ui->graphicsView, Qt::Key_Left);
    QCOMPARE(a->pos(), QPointF(9, 10));
    QCOMPARE(b->pos(), QPointF(19, 5));
    QCOMPARE(reports.count(), 0);
    QTest::keyRelease(m_pWin->ui->graphicsView, Qt::Key_Left);
    // Only the release sends a report, and it sends one report for both moved items.
    QCOMPARE(reports.count(), 1);
    // Nothing selected: nothing moves, nothing is reported.
    m_pWin->m_pScene->clearSelection();
    key(m_pWin, Qt::Key_Right);
    QCOMPARE(a->pos(), QPointF(9, 10));
    QCOMPARE(reports.count(), 1);
}

void TestPadLinkSide::deleteRemovesAndReportsOnce() {
    QSignalSpy reports(m_pWin, &ScorellaMainWin::qvNotified);
    // The Delete key with an empty selection must not report.
    key(m_pWin, Qt::Key_Delete); // nothing selected
    QCOMPARE(reports.count(), 0);
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(10, 10));
    PlaceSymbol(*m_pWin, 19, QPointF(50, 50));
    a->setSelected(true);
    // The selected item is also made the scene's new item, so deleting it must clear that pointer
    // as well.
    m_pWin->m_pScene->m_pNewItem = a;
    key(m_pWin, Qt::Key_Delete);
    QCOMPARE(bitmaps().size(), 1);
    QVERIFY(!m_pWin->m_pScene->m_pNewItem);
    QCOMPARE(reports.count(), 1);
}

void TestPadLinkSide::copyAndPaste() {
    ScorellaBitmap* a = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 4, QPointF(200, 100));
    a->setSelected(true);
    b->setSelected(true);
    key(m_pWin, Qt::Key_C, Qt::ControlModifier);
    // The spy is created after the copy, so it counts only what the paste reports.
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
    std::sort(pasted.begin(), pasted.end(), [](QPointF l, QPointF r) { return l.x() < r.x(); });
    // Each pasted copy sits 30,30 from its original: 100,100 becomes 130,130 and 200,100 becomes
    // 230,130. Sorting by x keeps the comparison independent of stacking order.
    QCOMPARE(pasted, (QList<QPointF>{QPointF(130, 130), QPointF(230, 130)}));
    // A new copy replaces the old one.
    m_pWin->m_pScene->clearSelection();
    a->setSelected(true);
    key(m_pWin, Qt::Key_C, Qt::ControlModifier);
    key(m_pWin, Qt::Key_V, Qt::ControlModifier);
    // The second paste adds just one item, which shows that the copy made from a alone replaced
    // the earlier two-item copy.
    QCOMPARE(bitmaps().size(), 5);
}

void TestPadLinkSide::spaceRepeatsTheLastItem() {
    // Space before anything has been placed must create nothing.
    key(m_pWin, Qt::Key_Space); // nothing placed yet
    QCOMPARE(bitmaps().size(), 0);
    m_pWin->OnMenuButtonSharp();
    // The drop point is the scene point 150,150 mapped into view coordinates, and the mouse events
    // are sent to the viewport, where they would arrive from a user.
    const QPoint drop = m_pWin->ui->graphicsView->mapFromScene(QPointF(150, 150));
    QWidget* vp = m_pWin->ui->graphicsView->viewport();
    QTest::mouseMove(vp, drop);
    QTest::mouseClick(vp, Qt::LeftButton, {}, drop);
    QCOMPARE(bitmaps().size(), 1);
    // Before Space is pressed, the real cursor is moved over the scene point 300,200.
    QCursor::setPos(vp->mapToGlobal(m_pWin->ui->graphicsView->mapFromScene(QPointF(300, 200))));
    key(m_pWin, Qt::Key_Space);
    QCOMPARE(bitmaps().size(), 2);
    ScorellaBitmap* repeat = bitmaps().last();
    QCOMPARE(repeat->symbolId(), bitmaps().first()->symbolId());
    QCOMPARE(repeat->itemStatus(), 1); // follows the pointer until a click drops it
    QCOMPARE(m_pWin->m_pScene->m_pNewItem, static_cast<QGraphicsItem*>(repeat));
}

QTEST_MAIN(TestPadLinkSide)
#include "tst_padside.moc"
