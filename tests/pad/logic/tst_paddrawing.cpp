// What the drawn items draw and the lines they write, as pure functions: the tie's
// circle, the triplet bracket, tablature lines, the grand staff and every writer.

#include "scorella/itemlines.h"
#include "scorella/vectorgeometry.h"

#include <QtTest>

#include <cmath>

using Lines = QList<QLine>;
// Registers QList<QLine> with Qt's meta-type system, so that it can be a QTest data column
// (addColumn<Lines>) and be read back with QFETCH.
Q_DECLARE_METATYPE(Lines)

class TestPadDrawing : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs each _data function before the slot of the same name, and it runs that slot once
    // for every row the _data function adds.
    void arcValues_data();
    void arcValues();
    void arcNearVerticalRadius();
    void tieDrawArc_data();
    void tieDrawArc();
    void triplet_data();
    void triplet();
    void lineTab_data();
    void lineTab();
    void lineTabCapped();
    void freeLine();
    void grandstaff_data();
    void grandstaff();
    void itemLines_data();
    void itemLines();
    void blockEscapeRoundTrip_data();
    void blockEscapeRoundTrip();
};

// Every row is a 45-degree arc: the chord subtends 45 degrees at the centre. For the 100-long
// rightwards chord, the radius is 50 / sin 22.5° = 130.6563 and the centre lies 50 / tan 22.5° =
// 120.7107 from the chord. Angles are counted counter-clockwise with screen y flipped, so from
// (50, 120.71) the point (0, 0) lies at 112.5 degrees and (100, 0) lies at 67.5 degrees.
void TestPadDrawing::arcValues_data() {
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<double>("angle1");
    QTest::addColumn<double>("angle2");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("radius");
    // Half the chord over sin 22.5°. The diagonal row's chord is 141.42 long, so its radius is
    // 70.71 / sin 22.5° = 184.7759.
    const double r = 130.6563;
    QTest::newRow("rightwards") << QPointF(0, 0) << QPointF(100, 0) << 112.5 << 67.5
                                << QPointF(50, 120.7107) << r;
    QTest::newRow("leftwards") << QPointF(100, 0) << QPointF(0, 0) << 292.5 << 247.5
                               << QPointF(50, -120.7107) << r;
    QTest::newRow("vertical down")
        << QPointF(0, 0) << QPointF(0, 100) << 22.5 << -22.5 << QPointF(-120.7107, 50) << r;
    QTest::newRow("vertical up") << QPointF(0, 0) << QPointF(0, -100) << 202.5 << 157.5
                                 << QPointF(120.7107, -50) << r;
    QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(100, 100) << 67.5 << 22.5
                              << QPointF(-70.7107, 170.7107) << 184.7759;
}

void TestPadDrawing::arcValues() {
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(double, angle1);
    QFETCH(double, angle2);
    QFETCH(QPointF, centre);
    QFETCH(double, radius);
    float r = 0, a1 = 0, a2 = 0, cx = 0, cy = 0;
    // The fifth argument, 45, is the arc angle that every row's expected numbers are built on.
    ArcValuesFromPoints(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), 45.0f, &r, &a1,
                        &a2, &cx, &cy);
    // The tolerances are loose because the function works in float.
    QVERIFY2(std::fabs(a1 - angle1) < 1e-4, qPrintable(QString::number(a1)));
    QVERIFY2(std::fabs(a2 - angle2) < 1e-4, qPrintable(QString::number(a2)));
    QVERIFY2(std::fabs(cx - centre.x()) < 1e-3, qPrintable(QString::number(cx)));
    QVERIFY2(std::fabs(cy - centre.y()) < 1e-3, qPrintable(QString::number(cy)));
    QVERIFY2(std::fabs(r - radius) < 1e-3, qPrintable(QString::number(r)));
}

// A chord 22.5 degrees below the horizontal makes the first radius line vertical
// (|m1| beyond 100000): the centre's y comes from the second radius line.
void TestPadDrawing::arcNearVerticalRadius() {
    const double rad = 22.5 * M_PI / 180.0;
    const QPointF p1(37, 11);
    // p2 ends a 100-long chord that drops 22.5 degrees, so the radius to p1 is at 90 degrees,
    // where its tangent is unbounded.
    const QPointF p2(37 + 100 * std::cos(rad), 11 + 100 * std::sin(rad));
    float r = 0, a1 = 0, a2 = 0, cx = 0, cy = 0;
    ArcValuesFromPoints(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), 45.0f, &r, &a1,
                        &a2, &cx, &cy);
    QVERIFY(std::fabs(a1 - 90.0f) < 1e-3);
    // In double, tan(-90°) comes out huge rather than infinite. This line checks that it passes
    // the 100000 cut-off named above.
    QVERIFY(std::fabs(std::tan(-double(a1) * M_PI / 180.0)) >= 100000);
    QVERIFY2(std::fabs(cx - 37) < 0.01, qPrintable(QString::number(cx)));
    // The centre lies straight below p1 at radius distance: 11 + 130.6563 = 141.6563.
    QVERIFY2(std::fabs(cy - 141.6563) < 0.01, qPrintable(QString::number(cy)));
    QVERIFY2(std::fabs(r - 130.6563) < 0.01, qPrintable(QString::number(r)));
}

// The rectangle is the circle's bounding square and the angles are in sixteenths of a degree. For
// the rightwards row, 50 - 130.66 truncates to -80, 120.71 - 130.66 to -9, 2 × 130.66 to 261, and
// the start is 67.5 × 16 = 1080.
void TestPadDrawing::tieDrawArc_data() {
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<bool>("draws");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("start");
    // -80.66 truncates to -80 and 261.3 to 261.
    QTest::newRow("rightwards") << QPointF(0, 0) << QPointF(100, 0) << true
                                << QRect(-80, -9, 261, 261) << 1080;
    // For the leftwards row, the centre is at y = -120.71, so the top is -251.37, which truncates
    // to -251. The start is 247.5 × 16 = 3960.
    QTest::newRow("leftwards") << QPointF(100, 0) << QPointF(0, 0) << true
                               << QRect(-80, -251, 261, 261) << 3960;
    QTest::newRow("vertical down")
        << QPointF(0, 0) << QPointF(0, 100) << true << QRect(-251, -80, 261, 261) << -360;
    QTest::newRow("vertical up") << QPointF(0, 0) << QPointF(0, -100) << true
                                 << QRect(-9, -180, 261, 261) << 2520;
    // A zero-length chord has no circle, so nothing is drawn and only bDraws is checked.
    QTest::newRow("coincident") << QPointF(5, 5) << QPointF(5, 5) << false << QRect() << 0;
}

void TestPadDrawing::tieDrawArc() {
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(bool, draws);
    QFETCH(QRect, rect);
    QFETCH(int, start);
    const ScorellaTieArc arc = ScorellaTieArcFromPoints(p1, p2);
    QCOMPARE(arc.bDraws, draws);
    if (!draws)
        return;
    QCOMPARE(arc.rcDraw, rect);
    QCOMPARE(arc.nStart16, start);
    // A 45-degree arc is always 45 × 16 = 720 sixteenths, whatever the direction.
    QCOMPARE(arc.nSpan16, 720);
}

// The bracket has a 10-long end tick at each point, which hangs down when going rightwards and up
// when going leftwards. It also has a 20-wide gap centred on the midpoint for the number. The text
// point is the midpoint plus 7 in y, truncated.
void TestPadDrawing::triplet_data() {
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<QPoint>("text");
    QTest::addColumn<Lines>("lines");
    auto L = [](int a, int b, int c, int d) { return QLine(a, b, c, d); };
    QTest::newRow("rightwards") << QPointF(0, 0) << QPointF(100, 0) << QPoint(50, 7)
                                << Lines{L(0, 10, 0, 0), L(0, 0, 40, 0), L(60, 0, 100, 0),
                                         L(100, 0, 100, 10)};
    QTest::newRow("leftwards") << QPointF(100, 0) << QPointF(0, 0) << QPoint(50, 7)
                               << Lines{L(100, -10, 100, 0), L(100, 0, 60, 0), L(40, 0, 0, 0),
                                        L(0, 0, 0, -10)};
    // Along the 128.2-long chord, the midpoint is (50.5, 60.5). The text point (50.5, 67.5)
    // truncates to (50, 67). The gap ends 10 along the unit vector (0.788, -0.616): 50.5 - 7.88
    // and 60.5 + 6.16 give (42, 66).
    QTest::newRow("rising rightwards")
        << QPointF(0, 100) << QPointF(101, 21) << QPoint(50, 67)
        << Lines{L(0, 110, 0, 100), L(0, 100, 42, 66), L(58, 54, 101, 21), L(101, 21, 101, 31)};
    QTest::newRow("rising leftwards")
        << QPointF(101, 21) << QPointF(0, 100) << QPoint(50, 67)
        << Lines{L(101, 11, 101, 21), L(101, 21, 58, 54), L(42, 66, 0, 100), L(0, 100, 0, 90)};
    QTest::newRow("vertical down")
        << QPointF(0, 0) << QPointF(0, 100) << QPoint(0, 57)
        << Lines{L(0, 10, 0, 0), L(0, 0, 0, 40), L(0, 60, 0, 100), L(0, 100, 0, 110)};
    QTest::newRow("vertical up") << QPointF(0, 100) << QPointF(0, 0) << QPoint(0, 57)
                                 << Lines{L(0, 110, 0, 100), L(0, 100, 0, 60), L(0, 40, 0, 0),
                                          L(0, 0, 0, 10)};
    // When the chord is shorter than the gap, the gap ends still sit 10 from the midpoint, so they
    // fall outside the points at -5 and 15.
    QTest::newRow("shorter than 20")
        << QPointF(0, 0) << QPointF(10, 0) << QPoint(5, 7)
        << Lines{L(0, 10, 0, 0), L(0, 0, -5, 0), L(15, 0, 10, 0), L(10, 0, 10, 10)};
    QTest::newRow("coincident") << QPointF(5, 5) << QPointF(5, 5) << QPoint() << Lines{};
}

void TestPadDrawing::triplet() {
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(QPoint, text);
    QFETCH(Lines, lines);
    const ScorellaTripletDrawing d = ScorellaTripletGeometry(p1, p2);
    QCOMPARE(d.bDraws, !lines.isEmpty());
    QCOMPARE(d.lines, lines);
    if (d.bDraws)
        QCOMPARE(d.ptText, text);
}

namespace {
// The expected tab lines: one vertical line from the first string to the last at x1, then one
// horizontal line per string from x1 to x2.
Lines TabLines(int x1, int x2, QList<int> ys) {
    Lines l{QLine(x1, ys.first(), x1, ys.last())};
    for (int y : ys)
        l << QLine(x1, y, x2, y);
    return l;
}
} // namespace

// Strings are 14 apart, and their count is the height divided by 14, truncated, with at least two.
// A height of 70 gives 5, 97.99 gives 6.99 and so 6, and 98 gives 7. Heights of 20, 0 or a
// negative height give the minimum of 2.
void TestPadDrawing::lineTab_data() {
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("new item") << QPointF(0, 0) << QPointF(70, 70)
                              << TabLines(0, 70, {0, 14, 28, 42, 56});
    QTest::newRow("height 84") << QPointF(0, 0) << QPointF(70, 84)
                               << TabLines(0, 70, {0, 14, 28, 42, 56, 70});
    QTest::newRow("height 97.99") << QPointF(0, 0) << QPointF(70, 97.99)
                                  << TabLines(0, 70, {0, 14, 28, 42, 56, 70});
    QTest::newRow("height 98") << QPointF(0, 0) << QPointF(70, 98)
                               << TabLines(0, 70, {0, 14, 28, 42, 56, 70, 84});
    QTest::newRow("height 20") << QPointF(0, 0) << QPointF(70, 20) << TabLines(0, 70, {0, 14});
    QTest::newRow("height 0") << QPointF(0, 0) << QPointF(70, 0) << TabLines(0, 70, {0, 14});
    QTest::newRow("second point above")
        << QPointF(0, 0) << QPointF(70, -30) << TabLines(0, 70, {0, 14});
    QTest::newRow("leftwards") << QPointF(100, 0) << QPointF(0, 42)
                               << TabLines(100, 0, {0, 14, 28});
    // The start truncates to (-3, 10). The height is 40, which gives 2 strings.
    QTest::newRow("truncation") << QPointF(-3.7, 10.9) << QPointF(50, 50.9)
                                << TabLines(-3, 50, {10, 24});
    QTest::newRow("coincident") << QPointF(5, 5) << QPointF(5, 5) << TabLines(5, 5, {5, 19});
}

void TestPadDrawing::lineTab() {
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(Lines, lines);
    QCOMPARE(ScorellaLineTabLines(p1, p2), lines);
}

void TestPadDrawing::lineTabCapped() {
    // Heights far beyond int, and infinity, are capped at kScorellaMaxTabLines strings, so the
    // list holds that many strings plus the vertical line.
    for (double h : {2e9, 1e300, std::numeric_limits<double>::infinity()}) {
        const Lines l = ScorellaLineTabLines(QPointF(0, 0), QPointF(10, h));
        QCOMPARE(l.size(), kScorellaMaxTabLines + 1);
        QCOMPARE(l.first(), QLine(0, 0, 0, (kScorellaMaxTabLines - 1) * 14));
    }
}

void TestPadDrawing::freeLine() {
    QCOMPARE(ScorellaFreeLine(QPointF(0, 0), QPointF(100, 0)), QLine(0, 0, 100, 0));
    // Each coordinate is truncated toward zero: -0.9 gives 0 and -12.9 gives -12.
    QCOMPARE(ScorellaFreeLine(QPointF(-0.9, 3.9), QPointF(-12.9, 7)), QLine(0, 3, -12, 7));
    QCOMPARE(ScorellaFreeLine(QPointF(5, 5), QPointF(5, 5)), QLine(5, 5, 5, 5));
}

void TestPadDrawing::grandstaff_data() {
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<Lines>("lines");
    Lines upper{QLine(0, 0, 0, 32)};
    for (int d = 0; d <= 32; d += 8)
        upper << QLine(0, d, 70, d);
    upper << QLine(70, 0, 70, 32);
    QTest::newRow("new item") << QPointF(0, 0) << QPointF(70, 70) << upper;
    QTest::newRow("80 below: one staff") << QPointF(0, 0) << QPointF(70, 80) << upper;
    Lines both = upper;
    both << QLine(0, 0, 0, 80);
    // The lower staff is written from its top line at 48 down to 80, and its end bars run the full
    // 0 to 80.
    for (int d = 32; d >= 0; d -= 8)
        both << QLine(0, 80 - d, 70, 80 - d);
    both << QLine(70, 0, 70, 80);
    // 80.5 - d truncates to 80 - d for every d.
    QTest::newRow("80.5 below: two staves") << QPointF(0, 0) << QPointF(70, 80.5) << both;
    QTest::newRow("second point above") << QPointF(0, 0) << QPointF(70, -50) << upper;
    // The 8 is added before truncating: -3.5 + 8 = 4.5 gives 4, where truncating first would give
    // -3 + 8 = 5.
    Lines shifted{QLine(0, -3, 0, 28)};
    for (int y : {-3, 4, 12, 20, 28})
        shifted << QLine(0, y, 70, y);
    shifted << QLine(70, -3, 70, 28);
    QTest::newRow("y1 -3.5: trunc after the sum") << QPointF(0, -3.5) << QPointF(70, 20) << shifted;
}

void TestPadDrawing::grandstaff() {
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(Lines, lines);
    QCOMPARE(ScorellaGrandstaffLines(p1, p2), lines);
}

// Writers truncate every coordinate toward zero, write NaN as 0, clamp values beyond int to its
// limits, and end each item with a newline.
void TestPadDrawing::itemLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("triplet") << ScorellaVectorItemLine("scorella_triplet", {312.6, -4.5}, {0, 0},
                                                       {100, 0.7})
                             << "scorella_triplet 312 -4 0 0 100 0\n";
    QTest::newRow("grand staff") << ScorellaVectorItemLine("scorella_grandstaff", {100.7, 40.2},
                                                           {0, 0}, {120.6, 96.9})
                                 << "scorella_grandstaff 100 40 0 0 120 96\n";
    QTest::newRow("-0.9 as 0, 2.999 as 2")
        << ScorellaVectorItemLine("scorella_interactiveline", {-0.9, -0.4}, {-0.9, 2.999},
                                  {10.75, -3.5})
        << "scorella_interactiveline 0 0 0 2 10 -3\n";
    QTest::newRow("beyond int") << ScorellaVectorItemLine("scorella_linetab", {1e300, -1e300},
                                                          {qQNaN(), 0}, {0, 2e9})
                                << "scorella_linetab 2147483647 -2147483648 0 0 0 2000000000\n";
    QTest::newRow("6/8") << ScorellaTimeSigLine("scorella_timesig", {123.9, -45.7}, 6, 8)
                         << "scorella_timesig 123 -45 6 8\n";
    QTest::newRow("4/4 near 0") << ScorellaTimeSigLine("scorella_timesig", {-0.5, -1.5}, 4, 4)
                                << "scorella_timesig 0 -1 4 4\n";
    QTest::newRow("block")
        << ScorellaTextBlockLines("scorella_textblock_begin", {120.7, 48.2}, {201.5, 76},
                                  "Allegro\nda capo")
        << "scorella_textblock_begin 120 48 201 76\nAllegro\nda capo\nscorella_textblock_end\n";
    QTest::newRow("block, empty")
        << ScorellaTextBlockLines("scorella_textblock_begin", {120.7, 48.2}, {201.5, 76}, "")
        << "scorella_textblock_begin 120 48 201 76\n\nscorella_textblock_end\n";
    // Only lines that start with the keyword prefix are escaped. A backslash is added in front of
    // "scorella_…", and "\scorella_…" becomes "\\scorella_…". "say scorella_x %1" is kept
    // unchanged.
    QTest::newRow("block, keyword lines escaped")
        << ScorellaTextBlockLines(
               "scorella_textblock_begin", {0, 0}, {50, 20},
               "A\n\nscorella_textblock_end\n\\scorella_text x\nsay scorella_x %1")
        << "scorella_textblock_begin 0 0 50 20\nA\n\n\\scorella_textblock_end\n\\\\scorella_text "
           "x\n"
           "say scorella_x %1\nscorella_textblock_end\n";
    // The pt= field appears only when a point size is passed.
    QTest::newRow("block, point size")
        << ScorellaTextBlockLines("scorella_textblock_begin", {-3.7, 5}, {150.9, 80}, "x", 24)
        << "scorella_textblock_begin -3 5 150 80 pt=24\nx\nscorella_textblock_end\n";
    ScorellaTextLineFields t;
    t.keyword = "scorella_text";
    t.pos = {100, 50};
    t.size = {40.7, 20.2};
    t.text = "50%1";
    t.family = "Arial";
    t.pointSize = 12;
    t.rgb = 0xffff0000u;
    t.rotation = -45;
    // "%1" in the text is written as given rather than substituted, and the colour is written as
    // eight hex digits.
    QTest::newRow("text %1 verbatim")
        << ScorellaTextItemLine(t) << "scorella_text 100 50 40 20 50%1 Arial 12 ffff0000 -45\n";
    ScorellaTextLineFields bi = t;
    bi.text = "Allegro";
    bi.bold = bi.italic = true;
    QTest::newRow("bold italic")
        << ScorellaTextItemLine(bi)
        << "scorella_text 100 50 40 20 Allegro Arial 12 ffff0000 -45 style=bi\n";
    ScorellaTextLineFields u = t;
    u.text = "a\nb\rc";
    u.underline = true;
    u.rotation = -0.0;
    u.rgb = 0xff00ff00u;
    // Line feeds and carriage returns in the text become spaces, a rotation of -0 is written as 0,
    // and underline alone gives style=u.
    QTest::newRow("line breaks, underline, -0")
        << ScorellaTextItemLine(u)
        << "scorella_text 100 50 40 20 a b c Arial 12 ff00ff00 0 style=u\n";
    ScorellaTextLineFields e = t;
    e.text = "";
    e.rgb = 0xff000000u;
    e.rotation = 30;
    // Empty text leaves two adjacent spaces between the size and the font family.
    QTest::newRow("empty text") << ScorellaTextItemLine(e)
                                << "scorella_text 100 50 40 20  Arial 12 ff000000 30\n";
}

void TestPadDrawing::itemLines() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

void TestPadDrawing::blockEscapeRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Verse\nChorus";
    QTest::newRow("keyword lines")
        << "scorella_textblock_end\n\\scorella_bitmap 1 2 3 0\n\\\\\\scorella_";
    QTest::newRow("backslashes without keyword") << "\\\\x\n\\scorellax\n\\";
    QTest::newRow("empty lines") << "\n\n";
}

// Escaping must leave no line starting with the keyword prefix, and unescaping must give back the
// exact text, including lone backslashes and empty lines.
void TestPadDrawing::blockEscapeRoundTrip() {
    QFETCH(QString, text);
    const QString escaped = ScorellaEscapeBlockText(text);
    for (const QString& l : escaped.split('\n'))
        QVERIFY(!l.startsWith("scorella_"));
    QCOMPARE(ScorellaUnescapeBlockText(escaped), text);
}

// No QApplication is created, because every function under test is a pure computation.
QTEST_APPLESS_MAIN(TestPadDrawing)
#include "tst_paddrawing.moc"
