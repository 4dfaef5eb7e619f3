// Placing and selecting through the view: new symbols follow the pointer and drop
// on a click, bands and clicks select, drags move the selection, and reports
// leave once per finished left-button action.

#include "pad/padtestutil.h"

#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QAction>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

// Drives a ScorellaMainWin opened by OpenUnlinkedPad by sending QTest mouse and key events to its
// view's viewport, then checks the scene's ScorellaBitmap items, the scene's m_pNewItem, selection
// and rubber-band state, and how often qvNotified fired. Before each test, init builds a fresh
// window and a QSignalSpy on qvNotified; cleanup deletes both, so every report count starts at
// zero and no item is left from an earlier test. Tests give positions in scene coordinates and
// turn them into viewport points with vp, so placed items are checked against mapToScene of that
// same point rather than against the raw scene value.
class TestPadMouse : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placeQuarterNote();
    void placeInverted();
    void placeRestWithControl();
    void restModeFollowsTheKey_data();
    void restModeFollowsTheKey();
    void newToolReplacesFollowingItem();
    void bandSelects_data();
    void bandSelects();
    void clickKeepsSelectionAndDragMovesAll();
    void rightAndMiddleReportNothing();
    void emptyClickReportsNothing();
    void arrowKeysReachTheScene();
    void frameDrawsAnchorsOnlyWhenSelected();

private:
    // Maps a scene point to integer viewport pixels. That rounding is why placement checks compare
    // with mapToScene(p) or allow a small tolerance instead of using the scene point exactly.
    QPoint vp(QPointF scenePos) const { return m_pWin->ui->graphicsView->mapFromScene(scenePos); }
    QWidget* viewport() const { return m_pWin->ui->graphicsView->viewport(); }
    QList<ScorellaBitmap*> bitmaps() const;

    ScorellaMainWin* m_pWin = nullptr;
    // Created in init after the window exists, so it counts only reports made during the test
    // body.
    QSignalSpy* m_pReports = nullptr;
};

void TestPadMouse::init() {
    m_pWin = OpenUnlinkedPad();
    QVERIFY(m_pWin);
    // Attached after OpenUnlinkedPad returns, so any report made while the pad opens is not
    // counted.
    m_pReports = new QSignalSpy(m_pWin, &ScorellaMainWin::qvNotified);
}

void TestPadMouse::cleanup() {
    // The spy goes before the window it watches, so it never outlives its sender.
    delete m_pReports;
    m_pReports = nullptr;
    delete m_pWin;
    m_pWin = nullptr;
}

// Collects every ScorellaBitmap among all scene items, in the order items() gives; the
// dynamic_cast skips frames and any other item type.
QList<ScorellaBitmap*> TestPadMouse::bitmaps() const {
    QList<ScorellaBitmap*> list;
    for (QGraphicsItem* it : m_pWin->m_pScene->items())
        if (auto* b = dynamic_cast<ScorellaBitmap*>(it))
            list << b;
    return list;
}

// Triggering tool action 267 makes an item that follows the pointer. The move brings it under p
// and the left click drops it there, so the one bitmap must have symbol 19 and status 0, must not
// be inverted, and exactly one report must have left.
void TestPadMouse::placeQuarterNote() {
    m_pWin->m_hashToolActions.value(267)->trigger();
    const QPoint p = vp(QPointF(200, 300));
    QTest::mouseMove(viewport(), p);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, p);
    const QList<ScorellaBitmap*> list = bitmaps();
    QCOMPARE(list.size(), 1);
    ScorellaBitmap* b = list.first();
    QCOMPARE(b->symbolId(), 19);
    QCOMPARE(b->pos(), m_pWin->ui->graphicsView->mapToScene(p));
    // mapToScene(p) is the exact drop point; the 1.5 Manhattan bound only absorbs the pixel
    // rounding of vp around 200,300.
    QVERIFY((b->pos() - QPointF(200, 300)).manhattanLength() < 1.5);
    QCOMPARE(b->itemStatus(), 0);
    QVERIFY(!b->isInverted());
    QCOMPARE(m_pReports->count(), 1);
    // The dropped item stays in m_pNewItem; a drop does not clear it.
    QCOMPARE(m_pWin->m_pScene->m_pNewItem, static_cast<QGraphicsItem*>(b));
    // Further moves leave a dropped symbol where it is.
    QTest::mouseMove(viewport(), vp(QPointF(260, 340)));
    QCOMPARE(b->pos(), m_pWin->ui->graphicsView->mapToScene(p));
}

// A right press while the new item still follows the pointer inverts it and keeps status 1. The
// left click then drops it with status 0, and the later right release leaves the inversion in
// place.
void TestPadMouse::placeInverted() {
    m_pWin->m_hashToolActions.value(267)->trigger();
    const QPoint p = vp(QPointF(200, 300));
    QTest::mouseMove(viewport(), p);
    QTest::mousePress(viewport(), Qt::RightButton, {}, p);
    ScorellaBitmap* b = bitmaps().value(0);
    QVERIFY(b);
    QVERIFY(b->isInverted());
    QCOMPARE(b->itemStatus(), 1);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, p);
    QCOMPARE(b->itemStatus(), 0);
    QVERIFY(b->isInverted());
    // An inverted item writes 1 as the last field of its parameter line.
    QVERIFY(b->getParamStr().endsWith(" 1\n"));
    // Only the left click reports; the right press and release add nothing to the count.
    QCOMPARE(m_pReports->count(), 1);
}

// With Control held on the view when the action fires, the same tool places symbol 21 rather than
// 19.
void TestPadMouse::placeRestWithControl() {
    QTest::keyPress(m_pWin->ui->graphicsView, Qt::Key_Control);
    m_pWin->m_hashToolActions.value(267)->trigger();
    QTest::keyRelease(m_pWin->ui->graphicsView, Qt::Key_Control);
    const QPoint p = vp(QPointF(200, 300));
    QTest::mouseMove(viewport(), p);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(bitmaps().size(), 1);
    QCOMPARE(bitmaps().first()->symbolId(), 21);
    // A rest has no alternate: the right button changes nothing.
    m_pWin->m_hashToolActions.value(267)->trigger();
    QTest::mouseMove(viewport(), vp(QPointF(300, 300)));
    QTest::mousePress(viewport(), Qt::RightButton, {}, vp(QPointF(300, 300)));
    auto* note = dynamic_cast<ScorellaBitmap*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(note);
    QCOMPARE(note->symbolId(), 19);
    QVERIFY(note->isInverted());
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, vp(QPointF(300, 300)));
    QVERIFY(!note->isInverted());
    QCOMPARE(note->itemStatus(), 1);
}

// Control pressed on the page and released elsewhere (over a tool bar, or outside the
// pad where only the next click's modifiers tell): the quarter-note button places a
// note again, and tool bar 2 shows notes.
void TestPadMouse::restModeFollowsTheKey_data() {
    // release names the widget that gets the Control release: "toolbar" is toolBar2, "toolbar1" is
    // toolBar1, and "nowhere" sends no release at all. ctrlOnClick sets the modifiers carried by
    // the move and the click on the button, and symbol is the id expected on the new item.
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("ctrlOnClick");
    QTest::addColumn<int>("symbol");
    QTest::newRow("released over tool bar 2") << "toolbar" << false << 19;
    QTest::newRow("released over tool bar 1") << "toolbar1" << false << 19;
    QTest::newRow("released outside the pad") << "nowhere" << false << 19;
    QTest::newRow("still held at the click") << "nowhere" << true << 21;
}

// Control pressed on the view turns m_bRestMode on, and a release over either tool bar turns it
// off again; the later move and click on the button carry mods, which alone must decide the mode
// in the rows where no release was seen.
void TestPadMouse::restModeFollowsTheKey() {
    QFETCH(QString, release);
    QFETCH(bool, ctrlOnClick);
    QFETCH(int, symbol);
    QAction* quarter = m_pWin->m_hashToolActions.value(267);
    QWidget* button = m_pWin->ui->toolBar2->widgetForAction(quarter);
    QVERIFY(button);
    // The icon is captured before rest mode starts, to compare with the icon shown after the
    // click.
    const QImage noteIcon = quarter->icon().pixmap(32, 32).toImage();
    QTest::keyPress(m_pWin->ui->graphicsView, Qt::Key_Control);
    QVERIFY(m_pWin->m_bRestMode);
    if (release == "toolbar")
        QTest::keyRelease(m_pWin->ui->toolBar2, Qt::Key_Control);
    else if (release == "toolbar1")
        QTest::keyRelease(m_pWin->ui->toolBar1, Qt::Key_Control);
    // Only the "nowhere" rows still have rest mode on here, since no release reached any widget.
    QCOMPARE(m_pWin->m_bRestMode, release == "nowhere");
    const Qt::KeyboardModifiers mods = ctrlOnClick ? Qt::ControlModifier : Qt::NoModifier;
    // The pointer over the tool bar already tells.
    QMouseEvent move(QEvent::MouseMove, QPointF(button->rect().center()),
                     button->mapToGlobal(QPointF(button->rect().center())), Qt::NoButton,
                     Qt::NoButton, mods);
    // sendEvent hands the move straight to the button. In the "nowhere" row with ctrlOnClick
    // false, this move alone turns rest mode off.
    QApplication::sendEvent(button, &move);
    QCOMPARE(m_pWin->m_bRestMode, ctrlOnClick);
    // Clicking the button triggers the action, which leaves a new item following the pointer; its
    // symbol id shows which mode was in force.
    QTest::mouseClick(button, Qt::LeftButton, mods, button->rect().center());
    QCOMPARE(m_pWin->m_bRestMode, ctrlOnClick);
    // Only when a rest pixmap exists for 267: the action must show its original note icon exactly
    // when Control was not held at the click.
    if (!m_pWin->m_hashTb2RestPixmaps.value(267).isNull()) // the strips are built in
        QCOMPARE(quarter->icon().pixmap(32, 32).toImage() == noteIcon, !ctrlOnClick);
    auto* item = dynamic_cast<ScorellaBitmap*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(item);
    QCOMPARE(item->symbolId(), symbol);
}

// Starting another placement while an item follows the pointer deletes that item; the QPointer
// going null proves deletion and not just removal from the scene. The item from menu action 5121,
// symbol 4, becomes m_pNewItem and follows the next move, and nothing is reported because nothing
// was dropped.
void TestPadMouse::newToolReplacesFollowingItem() {
    m_pWin->m_hashToolActions.value(267)->trigger();
    QTest::mouseMove(viewport(), vp(QPointF(200, 300)));
    QPointer<ScorellaBitmap> note = dynamic_cast<ScorellaBitmap*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(note);
    m_pWin->m_hashMenuActions.value(5121)->trigger();
    QVERIFY(note.isNull()); // deleted, not merely taken off the scene
    const QList<ScorellaBitmap*> list = bitmaps();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first()->symbolId(), 4);
    QCOMPARE(m_pWin->m_pScene->m_pNewItem, static_cast<QGraphicsItem*>(list.first()));
    QTest::mouseMove(viewport(), vp(QPointF(250, 320)));
    QCOMPARE(list.first()->pos(), m_pWin->ui->graphicsView->mapToScene(vp(QPointF(250, 320))));
    QCOMPARE(m_pReports->count(), 0);
}

void TestPadMouse::bandSelects_data() {
    QTest::addColumn<bool>("reversed");
    QTest::newRow("down and right") << false;
    QTest::newRow("up and left") << true;
}

// Pressing on empty page at a starts a rubber band and at once clears the earlier selection. Only
// items lying wholly inside the band end up selected, from whichever corner the drag starts. With
// the band from 80,70 to 180,165, the item at 120,110 covers 120..134 by 110..144 and is inside,
// while the one at 160,160 reaches below 165 and is not.
void TestPadMouse::bandSelects() {
    QFETCH(bool, reversed);
    ScorellaBitmap* inside = PlaceSymbol(*m_pWin, 4, QPointF(120, 110)); // 14 x 34
    ScorellaBitmap* partly = PlaceSymbol(*m_pWin, 4, QPointF(160, 160)); // reaches below the band
    ScorellaBitmap* outside = PlaceSymbol(*m_pWin, 4, QPointF(400, 400));
    outside->setSelected(true);
    QPointF a(80, 70), b(180, 165);
    // Swapping the corners makes the same band drawn from bottom-right to top-left.
    if (reversed)
        std::swap(a, b);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, vp(a));
    QVERIFY(m_pWin->m_pScene->isRubberBand());
    QVERIFY(!outside->isSelected());
    QTest::mouseMove(viewport(), vp(b));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, vp(b));
    QVERIFY(!m_pWin->m_pScene->isRubberBand());
    QVERIFY(inside->isSelected());
    QVERIFY(!partly->isSelected());
    QVERIFY(!outside->isSelected());
    // Selecting with a band sends no report and does not move the selected item.
    QCOMPARE(m_pReports->count(), 0);
    QCOMPARE(inside->pos(), QPointF(120, 110));
}

// The first click selects an item and reports once, though nothing moved. A press on the second
// item keeps the first selected too, and a drag of 20,30 moves both by that offset. The release
// reports once more, two in all, and leaves both items at status 0.
void TestPadMouse::clickKeepsSelectionAndDragMovesAll() {
    ScorellaBitmap* first = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    ScorellaBitmap* second = PlaceSymbol(*m_pWin, 19, QPointF(300, 100));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, vp(QPointF(100, 100)));
    QVERIFY(first->isSelected());
    QCOMPARE(m_pReports->count(), 1); // a click without movement still reports
    const QPointF start1 = first->pos(), start2 = second->pos();
    const QPoint from = vp(QPointF(300, 100));
    const QPoint to = from + QPoint(20, 30);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QVERIFY(first->isSelected() && second->isSelected());
    // The intermediate move is one step of the drag; only the final position sets the offset,
    // 20,30 from the press.
    QTest::mouseMove(viewport(), from + QPoint(10, 10));
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(first->pos(), start1 + QPointF(20, 30));
    QCOMPARE(second->pos(), start2 + QPointF(20, 30));
    QCOMPARE(first->itemStatus(), 0);
    QCOMPARE(second->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 2);
}

// Right and middle clicks, on an item and on empty page, must not select, invert, move or report
// anything.
void TestPadMouse::rightAndMiddleReportNothing() {
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(viewport(), button, {}, vp(QPointF(100, 100)));
        QTest::mouseClick(viewport(), button, {}, vp(QPointF(500, 500)));
    }
    QCOMPARE(m_pReports->count(), 0);
    QVERIFY(!b->isSelected());
    QVERIFY(!b->isInverted());
    QCOMPARE(b->pos(), QPointF(100, 100));
}

// A left click on empty page clears the selection, leaves no rubber band active after the release,
// and sends no report.
void TestPadMouse::emptyClickReportsNothing() {
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    b->setSelected(true);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, vp(QPointF(500, 500)));
    QVERIFY(!b->isSelected());
    QVERIFY(!m_pWin->m_pScene->isRubberBand());
    QCOMPARE(m_pReports->count(), 0);
}

namespace {
// Records the key of every KeyPress that reaches the watched object. It returns false, so each
// event still goes on to its target.
class KeySpy : public QObject {
public:
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(e)->key();
        return false;
    }
};

// Renders area of the scene into a white image of the same size, one scene unit per pixel, and
// counts the pixels that are exactly qRgb(0,255,0). The anchor test checks its drawing through
// this count.
int GreenPixels(QGraphicsScene* scene, const QRectF& area) {
    QImage img(area.size().toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == qRgb(0, 255, 0);
    return n;
}
} // namespace

// Adding a page gives the view a vertical scroll range, and the bar is set halfway so that
// scrolling either way would change its value. Each arrow press on the view must leave the bar
// where it was and must reach the scene's event filter, in the order pressed.
void TestPadMouse::arrowKeysReachTheScene() {
    m_pWin->m_pScene->addPageAtEnd();
    ScorellaView* view = m_pWin->ui->graphicsView;
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    const int nValue = bar->value();
    KeySpy spy;
    // The spy goes on the scene, so it sees only keys that the view passes on to the scene.
    m_pWin->m_pScene->installEventFilter(&spy);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
        QTest::keyPress(view, key);
    QCOMPARE(bar->value(), nValue);
    QCOMPARE(spy.keys, QList<int>({Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}));
}

// With the bitmap unselected, no green pixel appears in area. Once it is selected, the frame draws
// its anchor, and the anchor list holds only the bounding rect's top-left.
void TestPadMouse::frameDrawsAnchorsOnlyWhenSelected() {
    ScorellaBitmap* b = PlaceSymbol(*m_pWin, 19, QPointF(100, 100));
    // The area spans 60..140 by 50..150, which takes in the item at 100,100 together with its
    // top-left corner.
    const QRectF area(60, 50, 80, 100);
    QCOMPARE(GreenPixels(m_pWin->m_pScene, area), 0);
    b->setSelected(true);
    // One 10 x 10 square on the top-left corner of the picture.
    QVERIFY(GreenPixels(m_pWin->m_pScene, area) >= 100);
    QCOMPARE(b->selectionFrame().anchors(), QList<QPointF>({b->boundingRect().topLeft()}));
}

QTEST_MAIN(TestPadMouse)
#include "tst_padmouse.moc"
