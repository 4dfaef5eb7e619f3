// The pad's pure logic: page geometry, the page shown after a rebuild, the anchor hit
// test, the symbol table and the truncation of item-line numbers.

#include "scorella/anchors.h"
#include "scorella/itemnumbers.h"
#include "scorella/pagechange.h"
#include "scorella/pagegeometry.h"
#include "scorella/symboltable.h"

#include <QtTest>

#include <limits>

class TestPadLogic : public QObject {
    Q_OBJECT
private slots:
    void letterGeometry();
    void pageAt_data();
    void pageAt();
    void pageAfterRebuild_data();
    void pageAfterRebuild();
    void anchorHit_data();
    void anchorHit();
    void symbolTable();
    void truncation_data();
    void truncation();
};

namespace {
ScorellaPageGeometry Letter() {
    return ScorellaComputePageGeometry(QRectF(0, 0, 8.5, 11), QMarginsF(0.25, 0.5, 0.25, 0.5));
}
} // namespace

void TestPadLogic::letterGeometry() {
    const ScorellaPageGeometry g = Letter();
    QCOMPARE(g.width(), 748.0);
    QCOMPARE(g.height(), 990.0);
    QCOMPARE(g.dPageGap, 49.5);
    QCOMPARE(g.pitch(), 1039.5);
    QCOMPARE(g.sceneRect(1), QRectF(0, 0, 748, 1039.5));
    QCOMPARE(g.sceneRect(3), QRectF(0, 0, 748, 3 * 1039.5));
    QCOMPARE(g.sceneRect(0).height(), 0.0);
    QCOMPARE(g.coordByPageNum(1), 0.0f);
    QCOMPARE(g.coordByPageNum(3), 2079.0f);
    // Printable area: margins converted with the axis' own scale.
    QCOMPARE(g.rcPrintable, QRectF(0.25 * 88, 0.5 * 90, 8.0 * 88, 10.0 * 90));
    // The page's left and top stay as the paper gives them, in inches.
    const ScorellaPageGeometry shifted =
        ScorellaComputePageGeometry(QRectF(0.1, 0.2, 8.5, 11), QMarginsF(0, 0, 0, 0));
    QCOMPARE(shifted.rcPage.topLeft(), QPointF(0.1, 0.2));
    QCOMPARE(shifted.rcPrintable.topLeft(), QPointF(0.1 * 88, 0.2 * 90));
}

void TestPadLogic::pageAt_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("page");
    QTest::newRow("top of page 1") << 0.0 << 1;
    QTest::newRow("791.9") << 791.9 << 1;
    QTest::newRow("792 = P - H/4") << 792.0 << 2;
    QTest::newRow("top of page 3") << 2079.0 << 3;
    QTest::newRow("H/4 above page 1") << -247.5 << 1;
    QTest::newRow("a little more than H/4 above") << -247.6 << 0;
}

void TestPadLogic::pageAt() {
    QFETCH(double, y);
    QFETCH(int, page);
    QCOMPARE(Letter().pageAt(y), page);
}

namespace {
// Pages separated by "/", a page's item lines by ",": "a,b//c" is three pages, the
// second empty.
QVector<QStringList> Pages(const QString& text) {
    QVector<QStringList> pages;
    for (const QString& page : text.split('/'))
        pages << (page.isEmpty() ? QStringList() : page.split(','));
    return pages;
}
} // namespace

void TestPadLogic::pageAfterRebuild_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("page");
    QTest::newRow("nothing changed") << "a/b/c/d"
                                     << "a/b/c/d" << 3 << 3;
    QTest::newRow("order within a page is no change") << "a/b,x/c"
                                                      << "a/x,b/c" << 1 << 1;
    QTest::newRow("the page shown changed") << "a/b/c/d"
                                            << "a/b/C/d" << 3 << 3;
    QTest::newRow("another page changed") << "a/b/c/d"
                                          << "a/b/c/D" << 2 << 4;
    QTest::newRow("the first of those") << "a/b/c/d"
                                        << "a/B/c/D" << 3 << 2;
    QTest::newRow("the page shown and another") << "a/b/c/d"
                                                << "A/b/C/d" << 3 << 3;
    QTest::newRow("an item added to an empty page") << "a//c"
                                                    << "a/x/c" << 3 << 2;
    QTest::newRow("the page shown removed") << "a/b/c/d"
                                            << "a/b" << 4 << 2;
    QTest::newRow("only removed pages changed") << "a/b/c/d"
                                                << "a/b" << 1 << 1;
    QTest::newRow("an empty page added") << "a/b"
                                         << "a/b/" << 2 << 2;
    QTest::newRow("a page added with items") << "a/b"
                                             << "a/b/c" << 1 << 3;
    QTest::newRow("pages shifted down") << "a/b/c"
                                        << "/a/b/c" << 2 << 2;
    QTest::newRow("nothing held: the first list") << ""
                                                  << "a/b/c" << 1 << 1;
    QTest::newRow("everything cleared") << "a/b/c"
                                        << "" << 3 << 1;
    QTest::newRow("shown beyond the pages") << "a/b"
                                            << "a/b" << 5 << 2;
    QTest::newRow("shown above the first page") << "a/b"
                                                << "a/B" << 0 << 2;
}

void TestPadLogic::pageAfterRebuild() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, shown);
    QFETCH(int, page);
    QCOMPARE(ScorellaPageAfterRebuild(Pages(before), Pages(after), shown), page);
}

void TestPadLogic::anchorHit_data() {
    QTest::addColumn<QList<QPointF>>("anchors");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("index");
    const QList<QPointF> one{QPointF(10, 20)};
    QTest::newRow("centre") << one << QPointF(10, 20) << 0;
    QTest::newRow("corner, exactly 5 away") << one << QPointF(15, 25) << 0;
    QTest::newRow("other corner") << one << QPointF(5, 15) << 0;
    QTest::newRow("5.01 away in x") << one << QPointF(15.01, 20) << -1;
    QTest::newRow("5.01 away in y") << one << QPointF(10, 14.99) << -1;
    const QList<QPointF> overlap{QPointF(0, 0), QPointF(6, 0)};
    QTest::newRow("overlap gives the lower index") << overlap << QPointF(3, 0) << 0;
    QTest::newRow("only the second") << overlap << QPointF(10, 0) << 1;
    QTest::newRow("no anchors") << QList<QPointF>() << QPointF(0, 0) << -1;
}

void TestPadLogic::anchorHit() {
    QFETCH(QList<QPointF>, anchors);
    QFETCH(QPointF, pos);
    QFETCH(int, index);
    QCOMPARE(ScorellaAnchorIndexAt(anchors, pos), index);
}

void TestPadLogic::symbolTable() {
    for (int id = 0; id < kScorellaSymbolCount; ++id) {
        const ScorellaSymbolInfo* info = ScorellaSymbolById(id);
        QVERIFY(info);
        QCOMPARE(info->nId, id);
        QVERIFY(QByteArray(info->pszResource).startsWith(":images/"));
    }
    QVERIFY(!ScorellaSymbolById(-1));
    QVERIFY(!ScorellaSymbolById(37));
    QCOMPARE(QSize(ScorellaSymbolById(2)->nWidth, ScorellaSymbolById(2)->nHeight), QSize(27, 67));
    QCOMPARE(QSize(ScorellaSymbolById(35)->nWidth, ScorellaSymbolById(35)->nHeight), QSize(17, 60));
    // Duration buttons: notes 13, 16, ... 34; rests two above; alternates only for notes.
    const int notes[8] = {13, 16, 19, 22, 25, 28, 31, 34};
    for (int d = 0; d < 8; ++d) {
        QCOMPARE(ScorellaDurationSymbol(d, false), notes[d]);
        QCOMPARE(ScorellaDurationSymbol(d, true), notes[d] + 2);
    }
    int nWithAlternate = 0;
    for (int id = 0; id < kScorellaSymbolCount; ++id)
        if (ScorellaSymbolHasAlternate(id))
            ++nWithAlternate;
    QCOMPARE(nWithAlternate, 8);
    QVERIFY(ScorellaSymbolHasAlternate(19));
    QVERIFY(!ScorellaSymbolHasAlternate(20));
    QVERIFY(!ScorellaSymbolHasAlternate(21));
    QVERIFY(!ScorellaSymbolHasAlternate(4));
}

void TestPadLogic::truncation_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("12.9") << 12.9 << 12;
    QTest::newRow("-12.9") << -12.9 << -12;
    QTest::newRow("-0.9 is 0, never -0") << -0.9 << 0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("huge") << 1e300 << std::numeric_limits<int>::max();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity()
                          << std::numeric_limits<int>::min();
}

void TestPadLogic::truncation() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(ScorellaTruncToInt(value), expected);
    QCOMPARE(QString::number(ScorellaTruncToInt(value)).startsWith("-0"), false);
}

QTEST_APPLESS_MAIN(TestPadLogic)
#include "tst_padlogic.moc"
