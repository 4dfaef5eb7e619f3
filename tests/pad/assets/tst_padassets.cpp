// The pad's shipped pictures and music font: sizes the items and tool bars rely on,
// white that the pad's masks make transparent, and the font's family name.

#include <QBitmap>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRawFont>
#include <QtTest>

namespace {

// One row per symbol picture: its id, resource base name, expected size in pixels, and the blank
// white margin on the right and bottom. Only PedalE (bottom 4) and ThirtySecondRest1 (right 2)
// differ from the default 3, 3.
struct SymbolRow {
    int id;
    const char* name;
    int w, h;
    int right = 3, bottom = 3; // margins; left and top are always 3
};

// Listed by symbol id: the ids are stored in the pad's item lines.
const SymbolRow kSymbols[] = {
    {0, "CommonTimeWhole", 21, 24},
    {1, "CommonTimeHalf", 21, 36},
    {2, "GClef", 27, 67},
    {3, "FClef", 30, 34},
    {4, "Sharp", 14, 34},
    {5, "Flat", 12, 30},
    {6, "Natural", 11, 32},
    {7, "RepeatBegin", 22, 39},
    {8, "RepeatEnd", 22, 39},
    {9, "StaffLine", 7, 39},
    {10, "NoteDot", 10, 10},
    {11, "PedalB", 35, 22},
    {12, "PedalE", 19, 19, 3, 4},
    {13, "WholeNote1", 20, 16},
    {14, "WholeNote2", 20, 16},
    {15, "WholeRest1", 22, 11},
    {16, "HalfNote1", 17, 42},
    {17, "HalfNote2", 16, 41},
    {18, "HalfRest1", 24, 11},
    {19, "QuarterNote1", 17, 41},
    {20, "QuarterNote2", 17, 41},
    {21, "QuarterRest1", 16, 33},
    {22, "EighthNote1", 25, 42},
    {23, "EighthNote2", 16, 42},
    {24, "EighthRest1", 17, 22},
    {25, "SixteenthNote1", 26, 41},
    {26, "SixteenthNote2", 17, 41},
    {27, "SixteenthRest1", 19, 31},
    {28, "ThirtySecondNote1", 26, 46},
    {29, "ThirtySecondNote2", 17, 47},
    {30, "ThirtySecondRest1", 21, 40, 2, 3},
    {31, "SixtyFourthNote1", 26, 52},
    {32, "SixtyFourthNote2", 17, 53},
    {33, "SixtyFourthRest1", 23, 49},
    {34, "OneTwentyEighthNote1", 26, 59},
    {35, "OneTwentyEighthNote2", 17, 60},
    {36, "OneTwentyEighthRest1", 26, 57},
};

// Builds the resource path with or without the slash after the colon. The tests load both
// spellings so that each is shown to reach the same picture.
QString resource(const char* name, bool leadingSlash) {
    return QString::fromLatin1(leadingSlash ? ":/images/%1.bmp" : ":images/%1.bmp")
        .arg(QLatin1String(name));
}

// As the pad loads a symbol: pure white made transparent, every other colour kept.
QImage masked(const QString& path) {
    QPixmap pm(path);
    pm.setMask(pm.createMaskFromColor(Qt::white));
    // Converting to ARGB32 lets qAlpha read 0 for every masked white pixel and a non-zero value
    // elsewhere.
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts a pixel as ink when it keeps any alpha, so it is only meaningful on images that come from
// masked().
bool ink(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y)) != 0;
}

// Reads the raw file header, because a decoded QImage does not show the depth stored in the file.
// Returns -1 when the file will not open, is shorter than 30 bytes or lacks the "BM" signature.
int bmpBitsPerPixel(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return -1;
    // In the BMP info header, bytes 28 and 29 hold the bits per pixel, little-endian: bytes 0x18,
    // 0x00 give 24.
    return quint8(head[28]) | (quint8(head[29]) << 8);
}

// A tool bar strip: its expected width and how many 32-pixel icons it holds, so the width is count
// times 32 (for example 640 = 20 × 32).
struct StripRow {
    const char* name;
    int w, count;
};
const StripRow kStrips[] = {
    {"ToolBar1-HighColor", 256, 8},
    {"ToolBar2-HighColor", 640, 20},
    {"ToolBar2-HighColor-B", 640, 20},
    {"ToolBar3-HighColor", 128, 4},
};

} // namespace

class TestPadAssets : public QObject {
    Q_OBJECT
private slots:
    // Registers the compiled image resources before any slot runs, so that the ":/images" and
    // ":images" paths resolve.
    void initTestCase() { Q_INIT_RESOURCE(scorella_images); }

    void symbols_data();
    void symbols();
    void wholeNoteAlternateIsTheSamePicture();
    void stemDirections_data();
    void stemDirections();
    void strips_data();
    void strips();
    void restStripDiffersOnlyInTheDurationSlots();
    void windowIcon();
    void musicFont();
};

// Adds one row per kSymbols entry, named after the symbol and carrying its index, so a failure
// names the picture.
void TestPadAssets::symbols_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kSymbols)); ++i)
        QTest::newRow(kSymbols[i].name) << i;
}

void TestPadAssets::symbols() {
    QFETCH(int, row);
    const SymbolRow& s = kSymbols[row];
    // Checks that the ids run 0, 1, 2… in table order; stemDirections depends on this because it
    // indexes kSymbols by id.
    QCOMPARE(s.id, row);

    // Both spellings of the path name the one resource.
    const QImage plain(resource(s.name, false));
    QVERIFY2(!plain.isNull(), s.name);
    QCOMPARE(QImage(resource(s.name, true)), plain);
    QCOMPARE(plain.size(), QSize(s.w, s.h));
    // The file itself must be 24-bit, whatever format the loaded QImage reports.
    QCOMPARE(bmpBitsPerPixel(resource(s.name, true)), 24);

    // A black drawing: no colour, only black, white and the greys between.
    bool grey = false;
    // Fails on any pixel whose red, green and blue differ. grey becomes true as soon as one pixel
    // lies strictly between black and white.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb c = plain.pixel(x, y);
            QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), s.name);
            grey |= qRed(c) > 0 && qRed(c) < 255;
        }

    const QImage img = masked(resource(s.name, false));
    // The box the drawing must stay inside. GClef at 27×67 gives 21×61 at (3,3); PedalE at 19×19
    // with bottom margin 4 gives 13×12.
    const QRect inner(3, 3, s.w - 3 - s.right, s.h - 3 - s.bottom);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Compares against exact white on the unmasked image, so a pixel at 254 counts as ink.
            const bool white = plain.pixel(x, y) == qRgb(255, 255, 255);
            // The mask takes exactly the pure white: grey edges stay opaque.
            QCOMPARE(ink(img, x, y), !white);
            if (!inner.contains(x, y))
                QVERIFY2(!ink(img, x, y),
                         qPrintable(QStringLiteral("%1: ink in the margin at %2,%3")
                                        .arg(QLatin1String(s.name))
                                        .arg(x)
                                        .arg(y)));
        }
    // The bar line is a plain 1-px stroke; every glyph has anti-aliased edges.
    QCOMPARE(grey, s.id != 9);

    // The drawing fills its box: the margins are the listed ones, not wider.
    bool left = false, right = false, top = false, bottom = false;
    // QRect's right() and bottom() are the last pixels inside the box, hence the <= bounds. For
    // GClef these scan column 23 and row 63.
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        left |= ink(img, inner.left(), y);
        right |= ink(img, inner.right(), y);
    }
    for (int x = inner.left(); x <= inner.right(); ++x) {
        top |= ink(img, x, inner.top());
        bottom |= ink(img, x, inner.bottom());
    }
    // StaffLine is 7 wide, so its inner box is the single column x = 3, and left and right scan
    // that same column.
    if (s.id == 9) { // one column in the middle, top to bottom
        QVERIFY(top && bottom);
    } else {
        QVERIFY2(left && right && top && bottom, s.name);
    }
}

// Ids 13 and 14 are separate entries, but their pictures must match pixel for pixel.
void TestPadAssets::wholeNoteAlternateIsTheSamePicture() {
    QCOMPARE(QImage(QStringLiteral(":/images/WholeNote2.bmp")),
             QImage(QStringLiteral(":/images/WholeNote1.bmp")));
}

// Each id from 16 to 34 in steps of 3 is paired with id + 1, giving a row for both members of each
// pair.
void TestPadAssets::stemDirections_data() {
    QTest::addColumn<int>("id");
    for (int id : {16, 19, 22, 25, 28, 31, 34}) {
        QTest::newRow(kSymbols[id].name) << id;
        QTest::newRow(kSymbols[id + 1].name) << id + 1;
    }
}

// Stem up: head at the lower left, stem on the right. Stem down: head at the top,
// stem falling on the left.
void TestPadAssets::stemDirections() {
    QFETCH(int, id);
    const SymbolRow& s = kSymbols[id];
    const QImage img = masked(resource(s.name, true));
    // A fixed 3-pixel margin on every side is right here because none of the note rows tested has
    // a non-default margin.
    const QRect inner(3, 3, s.w - 6, s.h - 6);
    // The start values lie outside any row, so a left column with no ink leaves lowestLeft at -1
    // and highestLeft at the image height.
    int leftColumn = 0, lowestLeft = -1, highestLeft = img.height();
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        if (ink(img, inner.left(), y)) {
            ++leftColumn;
            lowestLeft = std::max(lowestLeft, y);
            highestLeft = std::min(highestLeft, y);
        }
    // Counts the ink in the second row of the inner box.
    int topRowWidth = 0;
    for (int x = inner.left(); x <= inner.right(); ++x)
        topRowWidth += ink(img, x, inner.top() + 1) ? 1 : 0;
    // 16 % 3 is 1, which takes the stem-up branch; 17 % 3 is 2, which takes the stem-down branch.
    const bool stemDown = id % 3 == 2; // 17, 20, ... 35
    if (stemDown) {
        // HalfNote2 (16×41) has an inner box 10×35, so the stem needs more than 21 inked pixels in
        // the left column and must reach row 37. The head needs at least 3 pixels across the top
        // row.
        QVERIFY2(leftColumn > inner.height() * 0.6, s.name);
        QCOMPARE(lowestLeft, inner.bottom());
        QVERIFY2(topRowWidth >= inner.width() / 3, s.name); // the head
    } else {
        // HalfNote1 (17×42) has an inner box that starts at row 3 and is 36 high, so the highest
        // ink in its left column must lie below row 24.6.
        QVERIFY2(highestLeft > inner.top() + inner.height() * 0.6, s.name); // the head
        QVERIFY2(topRowWidth <= 3, s.name);                                 // the top of the stem
        QVERIFY(ink(img, inner.left(), inner.bottom() - 2) ||
                ink(img, inner.left() + 1, inner.bottom() - 2));
    }
}

void TestPadAssets::strips_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kStrips)); ++i)
        QTest::newRow(kStrips[i].name) << i;
}

void TestPadAssets::strips() {
    QFETCH(int, row);
    const StripRow& s = kStrips[row];
    const QString path = resource(s.name, false);
    QCOMPARE(bmpBitsPerPixel(path), 24);
    // RGB32 leaves alpha out of the pixel comparisons below.
    const QImage img = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(s.w, 32));
    QCOMPARE(img.width() / s.count, 32);

    // One grey in the strip's corners and round every icon, as the pad's heuristic
    // mask needs it to take the ground away and leave each icon whole.
    const QRgb ground = img.pixel(0, 0);
    QCOMPARE(qRed(ground), qGreen(ground));
    QCOMPARE(qGreen(ground), qBlue(ground));
    // The ground must be a grey strictly between 0x60 and 0xf0.
    QVERIFY(qRed(ground) > 0x60 && qRed(ground) < 0xf0);
    // Checks the one-pixel border of every slot on all four sides, not only the corners of the
    // whole strip.
    for (int slot = 0; slot < s.count; ++slot) {
        const QRect r(slot * 32, 0, 32, 32);
        for (int i = 0; i < 32; ++i)
            for (const QPoint& p : {QPoint(r.left() + i, 0), QPoint(r.left() + i, 31),
                                    QPoint(r.left(), i), QPoint(r.right(), i)})
                QCOMPARE(img.pixel(p), ground);
    }

    QPixmap pm(path);
    // The heuristic mask takes the colour of a corner and chips it away from the edges. A uniform
    // ground round each slot lets it remove the ground without eating into an icon.
    pm.setMask(pm.createHeuristicMask(true));
    const QImage cut = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    // Each icon must lose its four corners and keep more than 20 opaque pixels.
    for (int slot = 0; slot < s.count; ++slot) {
        const QImage icon = cut.copy(slot * 32, 0, 32, 32);
        for (const QPoint& c : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            QCOMPARE(qAlpha(icon.pixel(c)), 0);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(icon.pixel(x, y)) ? 1 : 0;
        QVERIFY2(opaque > 20, qPrintable(QStringLiteral("slot %1 is empty").arg(slot)));
    }
}

// The two strips also load through the two different path spellings.
void TestPadAssets::restStripDiffersOnlyInTheDurationSlots() {
    const QImage notes(QStringLiteral(":/images/ToolBar2-HighColor.bmp"));
    const QImage rests(QStringLiteral(":images/ToolBar2-HighColor-B.bmp"));
    QCOMPARE(rests.size(), notes.size());
    for (int slot = 0; slot < 20; ++slot) {
        const QRect r(slot * 32, 0, 32, 32);
        const bool same = notes.copy(r) == rests.copy(r);
        // Slots 0 to 8 and 17 to 19 must match; only slots 9 to 16 may differ.
        QVERIFY2(same == (slot < 9 || slot > 16), qPrintable(QStringLiteral("slot %1").arg(slot)));
    }
}

void TestPadAssets::windowIcon() {
    // Reading through QImageReader shows the detected format and, on failure, the decoder's error.
    QImageReader reader(QStringLiteral(":/images/Scorella.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(32, 32));
    QVERIFY(img.hasAlphaChannel());
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    QVERIFY(qAlpha(img.pixel(16, 16)) == 255);

    // Loads again through QIcon and the other path spelling, and requires a 32-pixel pixmap from
    // it.
    const QIcon icon(QStringLiteral(":images/Scorella.ico"));
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(32, 32).isNull());
}

void TestPadAssets::musicFont() {
    // The font is not a compiled resource; the test finds it through this variable and fails when
    // the variable is unset.
    const QString dir = qEnvironmentVariable("QUAVORO_BUNDLE_DIR");
    QVERIFY2(!dir.isEmpty(), "QUAVORO_BUNDLE_DIR is not set");
    const QString path = dir + QStringLiteral("/Musica.ttf");

    // addApplicationFont returns -1 when the file is missing or cannot be read.
    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY2(id >= 0, qPrintable(path));
    // The text dialog matches family names exactly.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("Musica")});

    // QRawFont reads the same file at pixel size 24 to check the family name and which characters
    // the font covers.
    const QRawFont raw(path, 24);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), QStringLiteral("Musica"));
    const char32_t symbols[] = {0x1D134, 0x1D135, 0x1D11E, 0x1D122,  0x266F,  0x266D,  0x266E,
                                0x1D106, 0x1D107, 0x1D16D, 0x1D1AE,  0x1D1AF, 0x1D15D, 0x1D13B,
                                0x1D157, 0x1D158, 0x1D16E, 0x1D172,  0x1D15E, 0x1D164, 0x1D13C,
                                0x1D142, U'A',    U'z',    U'\u00e9'};
    // Any character the font lacks is reported as its code point in hex.
    for (char32_t cp : symbols)
        QVERIFY2(raw.supportsCharacter(uint(cp)),
                 qPrintable(QStringLiteral("U+%1").arg(uint(cp), 0, 16)));
    // Cut down to the ranges the pad uses: no Greek, no Cyrillic.
    QVERIFY(!raw.supportsCharacter(uint(0x03B1)));
    QVERIFY(!raw.supportsCharacter(uint(0x0416)));

    // The licence file must sit beside the font and contain all three phrases.
    QFile licence(dir + QStringLiteral("/Musica-LICENSE.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    const QByteArray text = licence.readAll();
    QVERIFY(text.contains("GNU FreeFont"));
    QVERIFY(text.contains("Special Font Exception"));
    QVERIFY(text.contains("GNU GENERAL PUBLIC LICENSE"));
}

QTEST_MAIN(TestPadAssets)
#include "tst_padassets.moc"
