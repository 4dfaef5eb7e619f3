// The drawn items on the page: how they draw, how two clicks place them, how their
// handles reshape them, the time-signature menu, and shapes that a hand-edited
// item line can give them.

#include "pad/paditemutil.h"
#include "pad/padtestutil.h"

#include "scorella/itemtypes.h"
#include "scorella/scorellagrandstaff.h"
#include "scorella/scorellatimesig.h"
#include "scorella/scorellavector.h"
#include "scorella/selectionframe.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using Probes = QList<QPoint>;
// Registering the type lets a list of points serve as a Qt Test data column.
Q_DECLARE_METATYPE(Probes)

namespace {
// hostileShapes_data loops from Grandstaff to FreeLine, so these values must stay contiguous with
// FreeLine last.
enum Kind { Grandstaff, Triplet, Tie, LineTab, FreeLine };

// The caller owns the returned item. With bAdding true, the given points are ignored: construction
// shows such an item starting selected, with status 1 and its default second point. nullptr comes
// back only for a value outside Kind.
QGraphicsObject* MakeItem(Kind kind, bool bAdding, QPointF p1, QPointF p2) {
    switch (kind) {
    case Grandstaff:
        return new ScorellaVectorGrandstaff(bAdding, p1, p2);
    case Triplet:
        return new ScorellaVectorTriplet(bAdding, p1, p2);
    case Tie:
        return new ScorellaVectorNoteTie(bAdding, p1, p2);
    case LineTab:
        return new ScorellaVectorLineTab(bAdding, p1, p2);
    case FreeLine:
        return new ScorellaVectorInteractiveLine(bAdding, p1, p2);
    }
    return nullptr;
}

// The status is read through the property system by name, so one helper serves every item class.
int StatusOf(QGraphicsItem* item) {
    return dynamic_cast<QObject*>(item)->property("itemStatus").toInt();
}

// getParamStr is called by name with a direct connection. If the call cannot be made, the empty
// string stays in place.
QString LineOf(QGraphicsItem* item) {
    QString line;
    QMetaObject::invokeMethod(dynamic_cast<QObject*>(item), "getParamStr", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, line));
    return line;
}

// Returns the anchors of the first child whose type is a frame, or an empty list when the item has
// no such child.
QList<QPointF> AnchorsOf(QGraphicsItem* item) {
    for (QGraphicsItem* child : item->childItems())
        if (child->type() == ScorellaItemType::Frame)
            return static_cast<SelectionFrame*>(child)->anchors();
    return {};
}

// False if any coordinate or size is NaN or infinite.
bool Finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}
} // namespace

// Each slot gets an unlinked pad and a spy that counts the window's reports from zero.
class TestPadItems : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drawing_data();
    void drawing();
    void tieBoundsFromPoints();
    void construction_data();
    void construction();
    void placeWithTwoClicks_data();
    void placeWithTwoClicks();
    void reshapeFreeLineByItsFirstEnd();
    void moveByDrag();
    void buttonSets();
    void toolsReplaceOrJoinFollowingItem();
    void timeSignatureMenu();
    void timeSignaturePlaced();
    void hostileShapes_data();
    void hostileShapes();

private:
    QGraphicsScene* scene() const { return m_pWin->m_pScene; }
    ScorellaMainWin* m_pWin = nullptr;
    // Created in init after the window and deleted in cleanup before it, so the spy never outlives
    // the object it watches.
    QSignalSpy* m_pReports = nullptr;
};

void TestPadItems::init() {
    m_pWin = OpenUnlinkedPad();
    QVERIFY(m_pWin);
    m_pReports = new QSignalSpy(m_pWin, &ScorellaMainWin::qvNotified);
}

void TestPadItems::cleanup() {
    delete m_pReports;
    m_pReports = nullptr;
    delete m_pWin;
    m_pWin = nullptr;
}

void TestPadItems::drawing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<Probes>("ink");
    QTest::addColumn<Probes>("blank");
    // Points in item coordinates; the figure "3" sits below the gap and is not probed.
    QTest::newRow("triplet rightwards")
        << int(Triplet) << QPointF(0, 0) << QPointF(100, 0)
        << Probes{{20, 0}, {80, 0}, {0, 8}, {100, 8}} << Probes{{50, 0}, {0, -8}, {100, -8}};
    QTest::newRow("triplet leftwards")
        << int(Triplet) << QPointF(100, 0) << QPointF(0, 0)
        << Probes{{20, 0}, {80, 0}, {0, -8}, {100, -8}} << Probes{{50, 0}, {0, 8}, {100, 8}};
    QTest::newRow("triplet rising")
        << int(Triplet) << QPointF(0, 100) << QPointF(101, 21)
        << Probes{{21, 83}, {80, 37}, {0, 108}, {101, 29}} << Probes{{50, 61}};
    QTest::newRow("triplet vertical")
        << int(Triplet) << QPointF(0, 0) << QPointF(0, 100) << Probes{{0, 20}, {0, 80}, {0, 108}}
        << Probes{{0, 50}, {0, -8}};
    // With a span shorter than 20, ink reaches past both ends, to -4 and to 14.
    QTest::newRow("triplet shorter than 20")
        << int(Triplet) << QPointF(0, 0) << QPointF(10, 0)
        << Probes{{-4, 0}, {14, 0}, {0, 8}, {10, 8}} << Probes{{5, -6}};
    QTest::newRow("tab lines") << int(LineTab) << QPointF(0, 0) << QPointF(70, 70)
                               << Probes{{35, 0}, {35, 14}, {35, 56}, {0, 30}}
                               << Probes{{35, 7}, {35, 70}, {70, 30}};
    QTest::newRow("tab lines leftwards")
        << int(LineTab) << QPointF(100, 0) << QPointF(0, 42) << Probes{{50, 28}, {100, 20}}
        << Probes{{50, 42}, {0, 20}};
    QTest::newRow("tab lines flat") << int(LineTab) << QPointF(0, 0) << QPointF(70, -30)
                                    << Probes{{35, 0}, {35, 14}} << Probes{{35, 28}, {35, -14}};
    // Heights of 80 and 80.5 draw differently. At 80 the probes at y 48 and y 80 and the left edge
    // at y 60 are blank, while at 80.5 they carry ink, and the blank probes move to y 40 and y 88.
    QTest::newRow("grand staff 80 below")
        << int(Grandstaff) << QPointF(0, 0) << QPointF(70, 80) << Probes{{35, 0}, {35, 32}, {0, 16}}
        << Probes{{35, 48}, {35, 80}, {0, 60}};
    QTest::newRow("grand staff 80.5 below")
        << int(Grandstaff) << QPointF(0, 0) << QPointF(70, 80.5)
        << Probes{{35, 0}, {35, 32}, {35, 48}, {35, 80}, {0, 60}, {70, 60}}
        << Probes{{35, 40}, {35, 88}};
    // A tie arches toward -y when it runs rightwards and toward +y when it runs leftwards.
    QTest::newRow("tie rightwards") << int(Tie) << QPointF(0, 0) << QPointF(100, 0)
                                    << Probes{{50, -10}, {2, -1}} << Probes{{50, 0}, {50, 10}};
    QTest::newRow("tie leftwards")
        << int(Tie) << QPointF(100, 0) << QPointF(0, 0) << Probes{{50, 10}} << Probes{{50, -10}};
    QTest::newRow("free line") << int(FreeLine) << QPointF(0, 50) << QPointF(80, 0)
                               << Probes{{0, 50}, {40, 25}} << Probes{{0, 0}, {80, 50}};
}

void TestPadItems::drawing() {
    QFETCH(int, kind);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(Probes, ink);
    QFETCH(Probes, blank);
    std::unique_ptr<QGraphicsObject> item(MakeItem(Kind(kind), false, p1, p2));
    // The same origin is passed to RenderItem and to InkNear, so item coordinates map to the same
    // pixels in both. Probes at negative coordinates still land inside the image.
    const QPoint origin(200, 200);
    const QImage img = RenderItem(item.get(), origin);
    for (const QPoint& p : ink)
        QVERIFY2(InkNear(img, origin, p.x(), p.y()),
                 qPrintable(QString("no ink at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : blank)
        QVERIFY2(!InkNear(img, origin, p.x(), p.y()),
                 qPrintable(QString("ink at %1,%2").arg(p.x()).arg(p.y())));
}

// The tie's rectangle comes from its points at once (not from a paint), follows a
// reshape, and still reaches the item's origin.
void TestPadItems::tieBoundsFromPoints() {
    // The tie's points begin at 50,50, yet its rectangle must still contain the item origin 0,0,
    // reach at least x 149.9 on the right and extend at least 9.9 above the line.
    ScorellaVectorNoteTie tie(false, QPointF(50, 50), QPointF(150, 50));
    const QRectF r = tie.boundingRect();
    QVERIFY(r.contains(QPointF(0, 0)));
    QVERIFY(r.right() >= 149.9 && r.top() <= 50 - 9.9);
    // A new tie ignores its points and takes the default second point 100,0, so its rectangle is
    // not empty and reaches above y -9.9.
    ScorellaVectorNoteTie fresh(true, QPointF(), QPointF());
    QVERIFY(fresh.boundingRect().top() < -9.9);
    QVERIFY(!fresh.boundingRect().isEmpty());
}

void TestPadItems::construction_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QPointF>("defaultP2");
    // Each row gives an item's type number, its line keyword and the second point a new item
    // starts with.
    QTest::newRow("grand staff") << int(Grandstaff) << 65540 << "scorella_grandstaff"
                                 << QPointF(70, 70);
    QTest::newRow("free line") << int(FreeLine) << 65541 << "scorella_interactiveline"
                               << QPointF(100, 0);
    QTest::newRow("tab lines") << int(LineTab) << 65542 << "scorella_linetab" << QPointF(70, 70);
    QTest::newRow("tie") << int(Tie) << 65543 << "scorella_notetie" << QPointF(100, 0);
    QTest::newRow("triplet") << int(Triplet) << 65544 << "scorella_triplet" << QPointF(100, 0);
}

void TestPadItems::construction() {
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(QString, keyword);
    QFETCH(QPointF, defaultP2);
    // New: the given points are ignored.
    std::unique_ptr<QGraphicsObject> added(
        MakeItem(Kind(kind), true, QPointF(5, 5), QPointF(6, 6)));
    QCOMPARE(added->type(), type);
    QVERIFY(added->isSelected());
    QCOMPARE(StatusOf(added.get()), 1);
    QCOMPARE(AnchorsOf(added.get()), QList<QPointF>({QPointF(0, 0), defaultP2}));
    // The line holds the keyword, the position, the first point and then the second point. For a
    // new tie this gives "scorella_notetie 0 0 0 0 100 0".
    QCOMPARE(LineOf(added.get()),
             QString("%1 0 0 0 0 %2 %3\n").arg(keyword).arg(defaultP2.x()).arg(defaultP2.y()));
    // Rebuilt with its first point lower-left: the handles sit on the ends.
    std::unique_ptr<QGraphicsObject> built(
        MakeItem(Kind(kind), false, QPointF(0, 50), QPointF(80, 0)));
    QVERIFY(!built->isSelected());
    QCOMPARE(StatusOf(built.get()), 0);
    QCOMPARE(AnchorsOf(built.get()), QList<QPointF>({QPointF(0, 50), QPointF(80, 0)}));
    // Data slot 257 holds the same keyword that starts the item's line.
    QCOMPARE(built->data(257).toString(), keyword);
}

void TestPadItems::placeWithTwoClicks_data() {
    QTest::addColumn<int>("toolKey");
    QTest::addColumn<int>("type");
    // The first column is the key of the tool action in m_hashToolActions.
    QTest::newRow("grand staff") << 257 << 65540;
    QTest::newRow("triplet") << 274 << 65544;
    QTest::newRow("tie") << 275 << 65543;
    QTest::newRow("tab lines") << 513 << 65542;
    QTest::newRow("free line") << 515 << 65541;
}

void TestPadItems::placeWithTwoClicks() {
    QFETCH(int, toolKey);
    QFETCH(int, type);
    m_pWin->m_hashToolActions.value(toolKey)->trigger();
    QGraphicsItem* item = m_pWin->m_pScene->m_pNewItem;
    QVERIFY(item);
    QCOMPARE(item->type(), type);
    const QPointF a(200, 300);
    // Status 1 follows the pointer. A press keeps status 1, and a move while the button is held
    // does not move the item.
    Move(scene(), a);
    QCOMPARE(item->pos(), a);
    Press(scene(), a);
    QCOMPARE(StatusOf(item), 1);
    Move(scene(), QPointF(260, 350), Qt::LeftButton); // held: the item stays
    QCOMPARE(item->pos(), a);
    Release(scene(), a);
    // The first release fixes the position and switches to sizing with status 4, without sending a
    // report.
    QCOMPARE(StatusOf(item), 4);
    QCOMPARE(m_pReports->count(), 0); // the first click reports nothing
    const QPointF b(320, 360);
    Move(scene(), QPointF(300, 340));
    Move(scene(), b);
    Press(scene(), b);
    QCOMPARE(StatusOf(item), 4);
    Release(scene(), b);
    // The second click ends sizing with status 0 and one report. The second point is b minus a:
    // (320-200, 360-300) gives 120,60.
    QCOMPARE(StatusOf(item), 0);
    QCOMPARE(m_pReports->count(), 1);
    QCOMPARE(item->pos(), a);
    QCOMPARE(AnchorsOf(item).value(1), QPointF(120, 60));
    QVERIFY(LineOf(item).endsWith(" 200 300 0 0 120 60\n"));
    // Placed, a move without a button changes nothing.
    Move(scene(), QPointF(400, 400));
    QCOMPARE(AnchorsOf(item).value(1), QPointF(120, 60));
}

void TestPadItems::reshapeFreeLineByItsFirstEnd() {
    // Enough items for the scene's index to split the page into small cells, so an
    // item whose rectangle changed unannounced would be looked for in the wrong one.
    for (int i = 0; i < 2000; ++i)
        scene()->addRect(QRectF(10 + (i % 40) * 18, 600 + (i / 40) * 8, 2, 2));
    auto* line = new ScorellaVectorInteractiveLine(false, QPointF(0, 50), QPointF(80, 0));
    m_pWin->m_pScene->addNewItem(line);
    line->setPos(100, 100);
    QCoreApplication::processEvents(); // the index takes the items in
    const QPointF newPlace(396, 546);
    QVERIFY(!scene()->itemAt(newPlace, QTransform()));
    // Position 100,100 plus the first point 0,50 gives 100,150, the handle of the first end.
    // Selecting with this click sends the first report.
    Click(scene(), QPointF(100, 150)); // on the handle of the first end: selects
    QVERIFY(line->isSelected());
    QCOMPARE(m_pReports->count(), 1);
    Press(scene(), QPointF(100, 150));
    // Pressing on a handle gives status 3 and records which anchor was hit, here index 0.
    QCOMPARE(line->itemStatus(), 3);
    QCOMPARE(line->anchorIndex(), 0);
    Move(scene(), QPointF(105, 155), Qt::LeftButton);
    Move(scene(), QPointF(110, 160), Qt::LeftButton);
    Release(scene(), QPointF(110, 160));
    QCOMPARE(line->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 2);
    // Across both moves the pointer travelled 10,10, so the first point goes from 0,50 to 10,60.
    // The second point and the position stay the same.
    QCOMPARE(line->p1(), QPointF(10, 60));
    QCOMPARE(line->p2(), QPointF(80, 0));
    QCOMPARE(line->pos(), QPointF(100, 100));
    QCOMPARE(line->frame().anchors(), QList<QPointF>({QPointF(10, 60), QPointF(80, 0)}));
    QCOMPARE(line->getParamStr(), QString("scorella_interactiveline 100 100 10 60 80 0\n"));
    // Far away now: the handle is where the end went, and the index knows it.
    Press(scene(), QPointF(110, 160));
    Move(scene(), QPointF(400, 550), Qt::LeftButton);
    Release(scene(), QPointF(400, 550));
    QCOMPARE(line->p1(), QPointF(300, 450));
    QCoreApplication::processEvents();
    QGraphicsItem* hit = scene()->itemAt(newPlace, QTransform());
    QVERIFY(hit);
    QCOMPARE(hit->parentItem(), static_cast<QGraphicsItem*>(line));
    QCOMPARE(m_pReports->count(), 3);
}

void TestPadItems::moveByDrag() {
    auto* tie = new ScorellaVectorNoteTie(false, QPointF(0, 0), QPointF(100, 0));
    m_pWin->m_pScene->addNewItem(tie);
    tie->setPos(100, 200);
    // The point 150,195 is 50,-5 in item coordinates, under the tie's arch and away from both
    // ends.
    Click(scene(), QPointF(150, 195)); // inside, away from the handles
    QVERIFY(tie->isSelected());
    Press(scene(), QPointF(150, 195));
    QCOMPARE(tie->itemStatus(), 2);
    Move(scene(), QPointF(160, 215), Qt::LeftButton);
    Move(scene(), QPointF(170, 170)); // no button: nothing
    Move(scene(), QPointF(175, 225), Qt::LeftButton);
    Release(scene(), QPointF(175, 225));
    // Only moves made with the left button count: 150,195 to 175,225 is 25,30, so the position
    // goes from 100,200 to 125,230. There are two reports, one for the selecting click and one for
    // the drag.
    QCOMPARE(tie->pos(), QPointF(125, 230));
    QCOMPARE(tie->p1(), QPointF(0, 0));
    QCOMPARE(tie->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 2);
}

// Only exactly the left button acts; other buttons and combinations change nothing.
void TestPadItems::buttonSets() {
    m_pWin->m_hashToolActions.value(257)->trigger(); // grand staff
    auto* staff = dynamic_cast<ScorellaVectorGrandstaff*>(m_pWin->m_pScene->m_pNewItem);
    Move(scene(), QPointF(100, 100));
    Click(scene(), QPointF(100, 100));
    // The first left click fixes the staff at 100,100 and starts sizing.
    QCOMPARE(staff->itemStatus(), 4);
    Press(scene(), QPointF(180, 150), Qt::RightButton);
    Release(scene(), QPointF(180, 150), Qt::RightButton);
    QCOMPARE(staff->itemStatus(), 4); // a right release does not end the sizing
    Move(scene(), QPointF(190, 200));
    // The second point follows the pointer relative to the position: 190,200 minus 100,100 gives
    // 90,100.
    QCOMPARE(staff->p2(), QPointF(90, 100));
    Click(scene(), QPointF(190, 200));
    QCOMPARE(staff->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 1);
    // Left and right together: no drag.
    SceneMouse(scene(), QEvent::GraphicsSceneMousePress, QPointF(140, 100), Qt::LeftButton,
               Qt::LeftButton | Qt::RightButton);
    QCOMPARE(staff->itemStatus(), 0);
    Move(scene(), QPointF(160, 120), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(staff->pos(), QPointF(100, 100));
    // On anchor 1 with exactly the left button: a reshape that a middle-held move ignores.
    Press(scene(), QPointF(190, 200));
    QCOMPARE(staff->itemStatus(), 3);
    Move(scene(), QPointF(230, 230), Qt::LeftButton | Qt::MiddleButton);
    QCOMPARE(staff->p2(), QPointF(90, 100));
    Move(scene(), QPointF(195, 205), Qt::LeftButton);
    Release(scene(), QPointF(195, 205));
    // The release at 195,205 leaves the second point at 95,105.
    QCOMPARE(staff->p2(), QPointF(95, 105));
    QCOMPARE(staff->p1(), QPointF(0, 0));
    QCOMPARE(staff->getParamStr(), QString("scorella_grandstaff 100 100 0 0 95 105\n"));
}

void TestPadItems::toolsReplaceOrJoinFollowingItem() {
    m_pWin->m_hashToolActions.value(257)->trigger();
    // QPointer becomes null when the object is deleted, which makes the replacement visible
    // without keeping a dangling pointer.
    QPointer<QGraphicsObject> first = dynamic_cast<QGraphicsObject*>(m_pWin->m_pScene->m_pNewItem);
    m_pWin->m_hashToolActions.value(257)->trigger();
    QVERIFY(first.isNull());
    QGraphicsItem* staff = m_pWin->m_pScene->m_pNewItem;
    int staves = 0;
    for (QGraphicsItem* it : scene()->items())
        staves += it->type() == ScorellaItemType::Grandstaff;
    QCOMPARE(staves, 1);
    // A different tool adds a second pending item instead of replacing the staff, and both then
    // follow the pointer with status 1.
    m_pWin->m_hashToolActions.value(513)->trigger(); // joins
    QGraphicsItem* tab = m_pWin->m_pScene->m_pNewItem;
    QVERIFY(tab != staff);
    Move(scene(), QPointF(150, 250));
    QCOMPARE(staff->pos(), QPointF(150, 250));
    QCOMPARE(tab->pos(), QPointF(150, 250));
    QCOMPARE(StatusOf(staff), 1);
    QCOMPARE(StatusOf(tab), 1);
}

void TestPadItems::timeSignatureMenu() {
    // The time-signature menu is taken from the first object associated with action 4864, or
    // nullptr if there is none.
    QMenu* menu = m_pWin->m_hashMenuActions.value(4864)->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(
                            m_pWin->m_hashMenuActions.value(4864)->associatedObjects().first());
    QVERIFY(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(texts, QStringList({"C",   "C(cut)", "-",    "2/2", "2/4",  "3/4",  "3/8", "4/2",
                                 "4/4", "6/8",    "9/8",  "-",   "3/2",  "3/16", "4/8", "5/2",
                                 "5/4", "5/8",    "5/16", "6/4", "7/16", "9/16", "12/8"}));
    // Ids 4866 to 4873 map to menu positions 3 to 10, after "C", "C(cut)" and the first separator.
    // Ids 4874 to 4884 map to positions 12 to 22, skipping the second separator: 4874 is "3/2" and
    // 4884 is "12/8".
    for (int id = 4866; id <= 4884; ++id)
        QCOMPARE(m_pWin->m_hashMenuActions.value(id),
                 menu->actions().at(id - 4866 + (id >= 4874 ? 4 : 3)));
}

void TestPadItems::timeSignaturePlaced() {
    // A bitmap still following the pointer stays: the menu does not clear it.
    m_pWin->m_hashMenuActions.value(4864)->trigger(); // "C": bitmap 0
    auto* common = dynamic_cast<ScorellaBitmap*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(common);
    QCOMPARE(common->symbolId(), 0);
    m_pWin->m_hashMenuActions.value(4884)->trigger(); // "12/8"
    auto* sig = dynamic_cast<ScorellaTimeSig*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(sig);
    QCOMPARE(sig->numerator(), 12);
    QCOMPARE(sig->denominator(), 8);
    // Numerator and denominator go on two lines, and the shorter one gets a leading blank: "12\n
    // 8" and " 3\n16".
    QCOMPARE(sig->text(), QString("12\n 8"));
    QCOMPARE(sig->boundingRect(), QRectF(-10, 0, 30, 45));
    QCOMPARE(sig->type(), 65539);
    QCOMPARE(sig->itemStatus(), 1);
    QCOMPARE(common->itemStatus(), 1);
    m_pWin->m_hashMenuActions.value(4875)->trigger(); // "3/16"
    auto* small = dynamic_cast<ScorellaTimeSig*>(m_pWin->m_pScene->m_pNewItem);
    QCOMPARE(small->numerator(), 3);
    QCOMPARE(small->denominator(), 16);
    QCOMPARE(small->text(), QString(" 3\n16"));
    // Deleting the other two pending items leaves the 12/8 signature as the only item that the
    // next click can place.
    m_pWin->m_pScene->deleteSceneItem(small);
    m_pWin->m_pScene->deleteSceneItem(common);
    Move(scene(), QPointF(123.9, 300));
    // A right click does not place the signature.
    Press(scene(), QPointF(123.9, 300), Qt::RightButton);
    Release(scene(), QPointF(123.9, 300), Qt::RightButton);
    QCOMPARE(sig->itemStatus(), 1);
    Click(scene(), QPointF(123.9, 300));
    QCOMPARE(sig->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 1);
    // The x value 123.9 is written as 123.
    QCOMPARE(sig->getParamStr(), QString("scorella_timesig 123 300 12 8\n"));
    // Selected on screen: a dashed frame; printed items never show it (see printing).
    const QImage selected = RenderItem(sig);
    sig->setSelected(false);
    // The selected rendering must have more ink than the unselected one.
    QVERIFY(InkCount(selected) > InkCount(RenderItem(sig)));
}

void TestPadItems::hostileShapes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    // For every kind, a row puts both points at 5,5.
    for (int k = Grandstaff; k <= FreeLine; ++k)
        QTest::addRow("coincident %d", k) << k << QPointF(5, 5) << QPointF(5, 5);
    // The remaining rows use spans of about 4e9 or a height of 2e9.
    QTest::newRow("tab lines 2e9 high") << int(LineTab) << QPointF(0, 0) << QPointF(10, 2e9);
    QTest::newRow("tie, huge span") << int(Tie) << QPointF(-2e9, 0) << QPointF(2e9, 1);
    QTest::newRow("triplet, huge span") << int(Triplet) << QPointF(-2e9, 0) << QPointF(2e9, 1);
}

void TestPadItems::hostileShapes() {
    QFETCH(int, kind);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QGraphicsObject* item = MakeItem(Kind(kind), false, p1, p2);
    m_pWin->m_pScene->addNewItem(item);
    QVERIFY(Finite(item->boundingRect()));
    QVERIFY(Finite(item->sceneBoundingRect()));
    QElapsedTimer t;
    t.start();
    RenderItem(item);
    QVERIFY(t.elapsed() < 5000); // bounded: at most 1,000 tab lines
    // The item was never moved, so its line is its keyword followed by the position 0 0.
    QVERIFY(LineOf(item).startsWith(item->data(257).toString() + " 0 0 "));
    if (p1 == p2) {
        // With both points equal, the rectangle is empty and sits at that point, and ties and
        // triplets draw no ink at all.
        QCOMPARE(item->boundingRect(), QRectF(p1, QSizeF(0, 0)));
        if (kind == Triplet || kind == Tie)
            QCOMPARE(InkCount(RenderItem(item)), 0);
    }
    // The scene index takes it and finds it.
    QVERIFY(!scene()->items(item->sceneBoundingRect().adjusted(-1, -1, 1, 1)).isEmpty());
}

QTEST_MAIN(TestPadItems)
#include "tst_paditems.moc"
