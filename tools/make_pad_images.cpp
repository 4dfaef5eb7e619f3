// Draws the notation pad's pictures into <outdir>/images and writes their resource
// list <outdir>/scorella_images.qrc (":/images/<name>").
//
// Usage: make_pad_images <outdir> <Musica.ttf>
// Runs at build time under the offscreen platform, after the music font is made:
// the symbols are that font's glyphs, fitted into the sizes the pad's items expect.
//
// Symbols: black on pure white (the only colour the pad's mask makes transparent),
// anti-aliased edges grey, a white margin of 3 px (2 px right of the 32nd rest,
// 4 px under the pedal release). Tool-bar strips: 32 x 32 icons on one uniform grey;
// each icon keeps a frame of that grey so the heuristic mask finds it in every corner.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The music font opened in main at 1000 px per em. Every glyph lookup reads it, so main sets it
// before any symbol, strip or icon is drawn.
QRawFont g_music;

// Glyph outline in font units (the raw font is opened at 1000 px per em), y down.
QPainterPath glyph(char32_t cp) {
    // QRawFont maps strings, not code points, to glyph indexes, so the code point goes in as a
    // one-character string. Index 0 is the font's missing-glyph slot, so an empty list and index 0
    // both count as absent: the miss is reported on stderr and an empty path is returned.
    const QString s = QString::fromUcs4(&cp, 1);
    const QList<quint32> idx = g_music.glyphIndexesForString(s);
    if (idx.isEmpty() || idx.first() == 0) {
        std::fprintf(stderr, "make_pad_images: the music font has no U+%X\n", unsigned(cp));
        return QPainterPath();
    }
    QPainterPath path = g_music.pathForGlyph(idx.first());
    // Under the winding rule, overlapping contours that run the same way stay filled instead of
    // cancelling out as they would under the odd-even rule.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Maps the path's bounding box onto the target rectangle (each axis on its own).
QPainterPath fitted(const QPainterPath& path, const QRectF& target) {
    // The transform is applied to points from the last step back. It moves the box's top-left to
    // the origin, scales each axis alone, then moves the result to the target's corner. For
    // example, box x 100..500 into a target at x 3 with width 14: x=100 goes to 0, then 0, then 3;
    // x=500 goes to 400, then 14, then 17.
    const QRectF b = path.boundingRect();
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / b.width(), target.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(path);
}

// The flip is about y = 0 in font units, so the shape lands on the other side of the baseline.
// Callers pass the result through fitted, which discards that offset.
QPainterPath flippedVertically(const QPainterPath& path) {
    return QTransform::fromScale(1, -1).map(path);
}

// --- symbol pictures ---------------------------------------------------------------

struct Margins {
    // Default margin of 3 px on every side. symbols() narrows the right side for the 32nd rest and
    // widens the bottom for the pedal release.
    int left = 3, top = 3, right = 3, bottom = 3;
};

// A picture and the rectangle inside its margins where ink may fall.
struct Canvas {
    QImage img;
    QRectF inner;
};

Canvas canvas(int w, int h, Margins m = {}) {
    Canvas c;
    // RGB32 has no alpha, so the white fill is the only background. White is the colour the pad
    // turns transparent.
    c.img = QImage(w, h, QImage::Format_RGB32);
    c.img.fill(Qt::white);
    // With the default margins, a 21 x 24 picture gets the inner box (3, 3, 15, 18).
    c.inner = QRectF(m.left, m.top, w - m.left - m.right, h - m.top - m.bottom);
    return c;
}

void fillInk(Canvas& c, const QPainterPath& path) {
    // Each call opens its own painter, which ends when fillInk returns. Later painters, such as
    // the one for the stem in stemDownNote, can then work on the same image.
    QPainter p(&c.img);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip keeps anti-aliased edge pixels out of the white margin.
    p.setClipRect(c.inner);
    p.fillPath(path, Qt::black);
}

QImage symbol(int w, int h, char32_t cp, Margins m = {}) {
    Canvas c = canvas(w, h, m);
    // The whole glyph is stretched into the inner box, each axis on its own, so its proportions
    // follow the box and not the font.
    fillInk(c, fitted(glyph(cp), c.inner));
    return c.img;
}

// Head top of the stem-up note glyphs, in font units (y down): the stem is plain
// just above it, so a long picture lengthens the stem there instead of stretching
// the head and flags.
double headTop() {
    return glyph(0x1D158).boundingRect().top();
}

// Intersects the outline with a rectangle. stemUpNote uses it to slice a glyph into horizontal
// bands and vertical halves.
QPainterPath cut(const QPainterPath& path, const QRectF& r) {
    QPainterPath box;
    box.addRect(r);
    return path.intersected(box);
}

// The vertical pass builds `tall`, with y in pixels and x still in font units. The horizontal pass
// then scales the head and the stem side separately, and one fill draws the result.
QImage stemUpNote(int w, int h, char32_t cp) {
    Canvas c = canvas(w, h);
    const QRectF in = c.inner;
    // The flags overlap the stem's outline; cutting needs one clean outline.
    const QPainterPath path = glyph(cp).simplified();
    const QRectF b = path.boundingRect();
    // A half-width far beyond any glyph, so a cut rectangle spans the whole outline along the axis
    // it does not limit.
    const double wide = 1e5;
    // Returns the part of the glyph between two font-unit y values, across its full width.
    auto slab = [&](double top, double bottom) {
        return cut(path, QRectF(-wide, top, 2 * wide, bottom - top));
    };
    // The band is the 20 font units from split - band up to split, which ends 25 units above the
    // head top.
    const double split = headTop() - 25, band = 20; // a slice of bare stem

    // Down: fitted to the box, or, when the box is longer than the glyph's
    // proportions allow, the lower part against the bottom, the upper part moved up
    // by the extra length and the slice of bare stem between them stretched over it.
    const double s = in.width() / b.width();
    // Pixels by which the inner box is taller than the glyph drawn at the width-fitting scale s.
    // For example, s = 0.04 and a glyph 800 units tall give 32 px; against a 36 px box, extra is
    // 4.
    const double extra = in.height() - b.height() * s;
    QPainterPath tall; // x still in font units, y in pixels
    // Up to 8% of the height, including negative values where the glyph is too tall, a plain
    // vertical stretch distorts little. In the example, 4 px exceeds 0.08 × 36 = 2.88, so the
    // three-slab branch runs.
    if (extra <= in.height() * 0.08) {
        const double sy = in.height() / b.height();
        // (1, 0, 0, sy, 0, dy) keeps x and maps y to y·sy + dy, sending b.top to in.top and
        // b.bottom to in.bottom.
        tall = QTransform(1, 0, 0, sy, 0, in.top() - b.top() * sy).map(path);
    } else {
        // dyLower puts b.bottom on in.bottom at scale s. dyUpper shifts by extra, and b.top·s +
        // dyUpper works out to in.bottom − b.height·s − extra = in.top, so the upper slab's top
        // meets the box's top.
        const double dyLower = in.bottom() - b.bottom() * s;
        const double dyUpper = dyLower - extra;
        // y0 is where the band's top lands with the upper part, and y1 is where split lands with
        // the lower part. Their distance is band·s + extra, so sy = s + extra/band. In the
        // example, 0.04 + 4/20 = 0.24, so the band grows from 0.8 px to 4.8 px.
        const double y0 = (split - band) * s + dyUpper, y1 = split * s + dyLower;
        const double sy = (y1 - y0) / band;
        // The middle band is moved so that split − band maps to y0. Each slab reaches a little
        // past its neighbour's edge, so the mapped pieces overlap and their union has no hairline
        // gap.
        tall = QTransform(1, 0, 0, s, 0, dyLower)
                   .map(slab(split - 1, b.bottom() + 1))
                   .united(QTransform(1, 0, 0, sy, 0, y0 - (split - band) * sy)
                               .map(slab(split - band - 0.5, split + 0.5)))
                   .united(
                       QTransform(1, 0, 0, s, 0, dyUpper).map(slab(b.top() - 1, split - band + 1)));
    }

    // Across: the head left of the stem and the stem with its flags are scaled
    // apart, so that the drawing meets both sides of the box and the stem's left
    // edge falls on a whole pixel: one crisp column instead of two grey ones.
    const double stemLeft = slab(split - band, split).boundingRect().left();
    // For example, in.left 3, s = 0.04 and 260 units from the glyph's left to the stem give 13.4,
    // rounded to 13. Then s1 = 10/260 ≈ 0.0385, and s2 is computed so the stem side fills the
    // rest.
    const double stemX = std::round(in.left() + (stemLeft - b.left()) * s);
    const double s1 = (stemX - in.left()) / (stemLeft - b.left());
    const double s2 = (in.right() - stemX) / (b.right() - stemLeft);
    // The head half reaches 0.5 unit right of the stem edge and the stem half 0.5 unit left of it.
    // The halves overlap, and their union joins without a seam.
    const QPainterPath head = cut(tall, QRectF(-wide, -wide, wide + stemLeft + 0.5, 2 * wide));
    const QPainterPath rest = cut(tall, QRectF(stemLeft - 0.5, -wide, 2 * wide, 2 * wide));
    // Both transforms send stemLeft to stemX. s1 carries b.left to in.left and s2 carries b.right
    // to in.right, while y stays as the vertical pass left it, in pixels.
    fillInk(c, QTransform(s1, 0, 0, 1, stemX - stemLeft * s1, 0)
                   .map(head)
                   .united(QTransform(s2, 0, 0, 1, stemX - stemLeft * s2, 0).map(rest)));
    return c.img;
}

// Unicode has no stem-down notes: head at the top, a 1-px stem falling on its left,
// the stem-up flags turned upside down at the stem's foot, pointing right.
QImage stemDownNote(int w, int h, bool blackHead, int flags) {
    Canvas c = canvas(w, h);
    const QRectF in = c.inner;
    // blackHead picks which of the two head glyphs is drawn. The head is scaled evenly by the
    // width and keeps its proportions.
    const QPainterPath head = glyph(blackHead ? 0x1D158 : 0x1D157);
    const QRectF hb = head.boundingRect();
    const double s = in.width() / hb.width();
    // The head's height in pixels at the width scale. The head occupies the top hh pixels of the
    // inner box.
    const double hh = hb.height() * s;
    QPainterPath ink = fitted(head, QRectF(in.left(), in.top(), in.width(), hh));
    if (flags > 0) {
        // flags counts upward from 0x1D16E: 1 takes 0x1D16E and 5 takes 0x1D172.
        const QPainterPath flag = flippedVertically(glyph(0x1D16E + char32_t(flags - 1)));
        const QRectF fb = flag.boundingRect();
        // room keeps 2 px between the head and the flag. The flag keeps its natural width at s,
        // and only its height is capped when the box is short. It starts at in.left, under the
        // stem.
        const double room = in.height() - hh - 2;
        const double fh = std::min(fb.height() * s, room);
        ink.addPath(fitted(flag, QRectF(in.left(), in.bottom() - fh, fb.width() * s, fh)));
    }
    fillInk(c, ink);
    // A second painter without the anti-aliasing hint, filling an integer rectangle, so the stem
    // is one solid pixel column.
    QPainter p(&c.img);
    const int x = int(in.left());
    // The stem starts 55% down the head. For example, in.top 3 and hh 10 give lround(8.5) = 9. It
    // runs to int(in.bottom), 38 for a 41 px picture, so it covers rows 9 to 37.
    const int top = int(std::lround(in.top() + hh * 0.55));
    p.fillRect(QRect(x, top, 1, int(in.bottom()) - top), Qt::black);
    return c.img;
}

QImage barLine(int w, int h) {
    Canvas c = canvas(w, h);
    QPainter p(&c.img);
    // A 7 px wide picture has an inner box of width 1 at x 3, so its centre 3.5 truncates to
    // column 3. The line covers the inner box's full height.
    p.fillRect(QRect(int(c.inner.center().x()), int(c.inner.top()), 1, int(c.inner.height())),
               Qt::black);
    return c.img;
}

// An output name without extension and a drawer that main calls once to make that picture.
struct Symbol {
    const char* name;
    std::function<QImage()> draw;
};

std::vector<Symbol> symbols() {
    using S = Symbol;
    // g returns lambdas that capture the sizes, code point and margins by value, so each entry
    // stays valid after symbols() returns.
    auto g = [](int w, int h, char32_t cp, Margins m = {}) {
        return [=] { return symbol(w, h, cp, m); };
    };
    Margins rest32;
    rest32.right = 2;
    Margins pedalUp;
    pedalUp.bottom = 4;
    // Listed by symbol id, 0 to 36.
    return {
        S{"CommonTimeWhole", g(21, 24, 0x1D134)},
        S{"CommonTimeHalf", g(21, 36, 0x1D135)},
        S{"GClef", g(27, 67, 0x1D11E)},
        S{"FClef", g(30, 34, 0x1D122)},
        S{"Sharp", g(14, 34, 0x266F)},
        S{"Flat", g(12, 30, 0x266D)},
        S{"Natural", g(11, 32, 0x266E)},
        S{"RepeatBegin", g(22, 39, 0x1D106)},
        S{"RepeatEnd", g(22, 39, 0x1D107)},
        S{"StaffLine", [] { return barLine(7, 39); }},
        S{"NoteDot", g(10, 10, 0x1D16D)},
        S{"PedalB", g(35, 22, 0x1D1AE)},
        S{"PedalE", g(19, 19, 0x1D1AF, pedalUp)},
        S{"WholeNote1", g(20, 16, 0x1D15D)},
        S{"WholeNote2", g(20, 16, 0x1D15D)},
        S{"WholeRest1", g(22, 11, 0x1D13B)},
        S{"HalfNote1", [] { return stemUpNote(17, 42, 0x1D15E); }},
        S{"HalfNote2", [] { return stemDownNote(16, 41, false, 0); }},
        S{"HalfRest1", g(24, 11, 0x1D13C)},
        S{"QuarterNote1", [] { return stemUpNote(17, 41, 0x1D15F); }},
        S{"QuarterNote2", [] { return stemDownNote(17, 41, true, 0); }},
        S{"QuarterRest1", g(16, 33, 0x1D13D)},
        S{"EighthNote1", [] { return stemUpNote(25, 42, 0x1D160); }},
        S{"EighthNote2", [] { return stemDownNote(16, 42, true, 1); }},
        S{"EighthRest1", g(17, 22, 0x1D13E)},
        S{"SixteenthNote1", [] { return stemUpNote(26, 41, 0x1D161); }},
        S{"SixteenthNote2", [] { return stemDownNote(17, 41, true, 2); }},
        S{"SixteenthRest1", g(19, 31, 0x1D13F)},
        S{"ThirtySecondNote1", [] { return stemUpNote(26, 46, 0x1D162); }},
        S{"ThirtySecondNote2", [] { return stemDownNote(17, 47, true, 3); }},
        S{"ThirtySecondRest1", g(21, 40, 0x1D140, rest32)},
        S{"SixtyFourthNote1", [] { return stemUpNote(26, 52, 0x1D163); }},
        S{"SixtyFourthNote2", [] { return stemDownNote(17, 53, true, 4); }},
        S{"SixtyFourthRest1", g(23, 49, 0x1D141)},
        S{"OneTwentyEighthNote1", [] { return stemUpNote(26, 59, 0x1D164); }},
        S{"OneTwentyEighthNote2", [] { return stemDownNote(17, 60, true, 5); }},
        S{"OneTwentyEighthRest1", g(26, 57, 0x1D142)},
    };
}

// --- tool-bar strips -----------------------------------------------------------------

// The main window's palette, deepened for a light ground.
const QColor kGround(0xd0, 0xd0, 0xd0); // the strips' uniform ground, masked away
// Colours for the strips: kInk for outlines and letters, kSoft for staff and ruling lines, kAccent
// and kWarm for highlights, kPaper for sheet and dial faces.
const QColor kInk(0x23, 0x27, 0x2d);
const QColor kSoft(0x5a, 0x61, 0x6b);
const QColor kAccent(0x16, 0x86, 0xd4);
const QColor kWarm(0xe0, 0x7b, 0x10);
const QColor kPaper(0xfc, 0xfc, 0xfa);

// Width and height of one strip slot; a strip is 32 px tall and 32 px per icon wide.
const int kSlot = 32;

// Round caps and joins, so short strokes and corners end softly at these small sizes.
QPen pen(const QColor& c, double w) {
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

QFont uiFont(double px, bool serif = false) {
    QFont f(serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
    // The pixel size is rounded and held at 6 or more, so a tiny request still yields a usable
    // font.
    f.setPixelSize(std::max(6, int(std::lround(px))));
    f.setBold(true);
    // Without hinting, the outlines are not snapped to the pixel grid and keep the size that was
    // asked for.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void text(QPainter& p, const QRectF& r, const QString& s, const QColor& c, double px,
          bool serif = false) {
    // This leaves the painter's font and pen changed. Callers that draw afterwards set their own
    // pen.
    p.setFont(uiFont(px, serif));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

// A music glyph scaled evenly into the box, centred in it.
void music(QPainter& p, char32_t cp, const QRectF& box, const QColor& c) {
    const QPainterPath path = glyph(cp);
    const QRectF b = path.boundingRect();
    // The smaller ratio wins, so the glyph keeps its proportions. For example, a 12 x 28 box and a
    // 300 x 900 glyph give min(0.04, 0.031) = 0.031, about 9.3 px wide.
    const double s = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    // The steps run from the last: centre the glyph on the origin, scale it, move it to the box
    // centre. fillPath leaves the painter's pen and brush untouched.
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    p.fillPath(t.map(path), c);
}

void staff(QPainter& p, double left, double right, double top, double gap, const QColor& c) {
    p.setPen(QPen(c, 1));
    for (int i = 0; i < 5; ++i) {
        // floor + 0.5 puts each 1 px line on a pixel centre, so it covers one full row instead of
        // two grey half rows. With top 11 and gap 3, the lines fall at 11.5, 14.5 … 23.5.
        const double y = std::floor(top + i * gap) + 0.5;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

// The sheet's top-right corner is cut by a 6 px fold. The outline is filled with paper, and then
// the fold's two inner edges are drawn over it. The painter is left with brush off and a 1.2 px
// ink pen.
void page(QPainter& p, const QRectF& r) {
    QPainterPath sheet;
    const double fold = 6;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void arcArrow(QPainter& p, const QRectF& r, bool clockwise, const QColor& c) {
    // Three quarters of a circle, open at the top, with a head at the end it runs to.
    const QRectF box = r.adjusted(4, 5, -4, -3);
    p.setPen(pen(c, 2.6));
    const double start = clockwise ? 135 : 45;
    const double span = clockwise ? -270 : 270;
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // counter-clockwise arrow runs from 45° to 315° and leaves the right quarter open; the
    // clockwise one runs from 135° to −135° and leaves the left quarter open.
    p.drawArc(box, int(start * 16), int(span * 16));
    // Screen y grows downwards, so the end point subtracts the sine.
    const double a = (start + span) * M_PI / 180.0;
    const QPointF end(box.center().x() + box.width() / 2 * std::cos(a),
                      box.center().y() - box.height() / 2 * std::sin(a));
    // Direction of travel at the end of the arc, in screen coordinates.
    const double sign = clockwise ? -1 : 1;
    // For the counter-clockwise end at 315°, sin = −0.707 and cos = 0.707, so the tangent is
    // (0.707, −0.707): right and up, the way the arc travels there.
    const QPointF tangent(-std::sin(a) * sign, -std::cos(a) * sign);
    const QPointF normal(-tangent.y(), tangent.x());
    const double hs = 6.5;
    QPainterPath head;
    // The tip lies hs ahead along the tangent, and the base is 0.75·hs to either side of the arc's
    // end.
    head.moveTo(end + tangent * hs);
    head.lineTo(end + normal * hs * 0.75);
    head.lineTo(end - normal * hs * 0.75);
    head.closeSubpath();
    p.setPen(pen(c, 1));
    p.setBrush(c);
    p.drawPath(head);
    p.setBrush(Qt::NoBrush);
}

using Icon = std::function<void(QPainter&, const QRectF&)>;

void iPlay(QPainter& p, const QRectF& r) {
    QPainterPath t;
    t.moveTo(r.left() + 8, r.top() + 4);
    t.lineTo(r.right() - 4, r.center().y());
    t.lineTo(r.left() + 8, r.bottom() - 4);
    t.closeSubpath();
    // The outline is a darker shade of the fill colour.
    p.setPen(pen(kAccent.darker(130), 1.4));
    p.setBrush(kAccent);
    p.drawPath(t);
    p.setBrush(Qt::NoBrush);
}

void iSheetMusic(QPainter& p, const QRectF& r) {
    // A 20 x 26 sheet inside the 28 px area. Its staff starts 8 px down with a 3 px gap, and the
    // note glyph stands over it.
    const QRectF sheet(r.left() + 4, r.top() + 1, 20, 26);
    page(p, sheet);
    staff(p, sheet.left() + 3, sheet.right() - 3, sheet.top() + 8, 3, kSoft);
    music(p, 0x1D15F, QRectF(sheet.left() + 8, sheet.top() + 4, 6, 17), kAccent);
}

void iGuitarNeck(QPainter& p, const QRectF& r) {
    // A headstock with its pegs on the left, then the fretted neck.
    const double l = r.left(), t = r.top();
    const QColor wood(0xa8, 0x6c, 0x38), dark(0x6b, 0x42, 0x1e);
    QPainterPath head;
    head.moveTo(l + 9, t + 8);
    head.lineTo(l + 1, t + 4);
    head.lineTo(l + 0.5, t + 24);
    head.lineTo(l + 9, t + 20);
    head.closeSubpath();
    p.setPen(QPen(dark, 1));
    p.setBrush(dark.lighter(115));
    p.drawPath(head);
    p.setBrush(QColor(0xe6, 0xe6, 0xe6));
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(l + 2.5 + i * 2.5, t + 3 + i * 1.2), 1.5, 1.5);
        p.drawEllipse(QPointF(l + 2.5 + i * 2.5, t + 25 - i * 1.2), 1.5, 1.5);
    }
    // The neck begins where the headstock's right edge runs from t+8 to t+20, so the two shapes
    // meet edge to edge.
    const QRectF neck(l + 9, t + 8, r.width() - 9, 12);
    p.setBrush(wood);
    p.drawRect(neck.adjusted(0, 0.5, 0, -0.5));
    p.setBrush(Qt::NoBrush);
    // A light band 2 px wide at the neck's left end.
    p.fillRect(QRectF(neck.left(), neck.top(), 2, neck.height()), QColor(0xf2, 0xea, 0xd8));
    p.setPen(QPen(QColor(0xee, 0xee, 0xee), 1.2));
    for (double x : {16.5, 22.5, 27.5})
        p.drawLine(QPointF(l + x, neck.top() + 1), QPointF(l + x, neck.bottom() - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(l + 19.5, neck.center().y()), 1.3, 1.3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 0.6));
    // Six strings. Each runs from a point near the pegs (4.5, 5.7 and 6.9 below the top for the
    // upper three; 21.1, 22.3 and 23.5 for the lower three) to the neck's left edge at its own
    // height, then along the neck.
    for (int i = 0; i < 6; ++i) {
        const double y = neck.top() + 1.5 + i * 1.8;
        p.drawLine(QPointF(l + 4, t + (i < 3 ? 4.5 + i * 1.2 : 23.5 - (5 - i) * 1.2)),
                   QPointF(neck.left(), y));
        p.drawLine(QPointF(neck.left(), y), QPointF(neck.right(), y));
    }
}

Icon letters(const QString& s, double px, bool serif = false) {
    // The string and size are captured by value, so the icon outlives the call that made it.
    return [=](QPainter& p, const QRectF& r) { text(p, r, s, kInk, px, serif); };
}

void iPrinter(QPainter& p, const QRectF& r) {
    const double l = r.left(), t = r.top();
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(l + 8, t + 1, 12, 10)); // paper going in
    p.setBrush(QColor(0x4a, 0x50, 0x58));
    // The body is drawn after the incoming paper, so it covers that paper's lower part. The
    // printed sheet comes after the body and lies over it.
    p.drawRoundedRect(QRectF(l + 2, t + 9, 24, 12), 2.5, 2.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(l + 7, t + 17, 14, 10)); // the printed sheet
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSoft, 1));
    for (double y : {20.5, 23.5})
        p.drawLine(QPointF(l + 9, t + y), QPointF(l + 19, t + y));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(l + 22, t + 13), 1.4, 1.4);
    p.setBrush(Qt::NoBrush);
}

Icon arrow(bool clockwise) {
    // toolBar1 uses both directions, counter-clockwise first.
    return [=](QPainter& p, const QRectF& r) { arcArrow(p, r, clockwise, kAccent); };
}

void plus(QPainter& p, const QPointF& c, double half) {
    // A wide stroke a little lighter than the ground goes first, then the accent cross over it.
    // The halo parts the cross from the staff lines under it.
    p.setPen(pen(kGround.lighter(112), 5));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
    p.setPen(pen(kAccent, 2.6));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

void iGrandstaff(QPainter& p, const QRectF& r) {
    staff(p, r.left() + 1, r.right() - 1, r.top() + 3, 4, kInk);
    p.setPen(QPen(kInk, 1.4));
    // A vertical stroke from the first to the fifth staff line, which lie 4 px apart from 3 px
    // below the top.
    p.drawLine(QPointF(r.left() + 1.5, r.top() + 3), QPointF(r.left() + 1.5, r.top() + 19));
    plus(p, QPointF(r.right() - 7, r.bottom() - 6), 5);
}

void iClefStaff(QPainter& p, const QRectF& r) {
    staff(p, r.left() + 1, r.right() - 1, r.top() + 6, 4, kSoft);
    // The clef takes a 12 px column at the left over the full height, scaled evenly.
    music(p, 0x1D11E, QRectF(r.left() + 3, r.top(), 12, r.height()), kInk);
}

void iStopwatch(QPainter& p, const QRectF& r) {
    // With radius 11, the dial centred 16 px down reaches row 27 of the 28 px area.
    const QPointF c(r.center().x(), r.top() + 16);
    p.setPen(pen(kInk, 1.6));
    p.setBrush(kInk);
    p.drawRect(QRectF(c.x() - 2.5, r.top(), 5, 2.5)); // the crown
    p.drawLine(QPointF(c.x(), r.top() + 2), QPointF(c.x(), r.top() + 5));
    p.setBrush(kPaper);
    p.drawEllipse(c, 11, 11);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(kSoft, 1.2));
    // i = 0, 3, 6, 9 give four ticks at twelve, three, six and nine o'clock, each from radius 8.2
    // to 9.8.
    for (int i = 0; i < 12; i += 3) {
        const double a = i * M_PI / 6;
        p.drawLine(c + QPointF(std::sin(a), -std::cos(a)) * 8.2,
                   c + QPointF(std::sin(a), -std::cos(a)) * 9.8);
    }
    p.setPen(pen(kWarm, 2));
    p.drawLine(c, c + QPointF(5.5, -5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(c, 1.6, 1.6);
    p.setBrush(Qt::NoBrush);
}

void iTimeSig(QPainter& p, const QRectF& r) {
    staff(p, r.left() + 1, r.right() - 1, r.top() + 6, 4, kSoft);
    const QString four = QStringLiteral("4");
    // Two serif 4s in 13 px rows stacked over the staff.
    text(p, QRectF(r.left(), r.top() + 1, r.width(), 13), four, kInk, 15, true);
    text(p, QRectF(r.left(), r.top() + 14, r.width(), 13), four, kInk, 15, true);
}

void iFlatSharp(QPainter& p, const QRectF& r) {
    music(p, 0x266D, QRectF(r.left() + 2, r.top() + 1, 9, 22), kInk);
    music(p, 0x266F, QRectF(r.left() + 14, r.top() + 4, 12, 24), kInk);
}

Icon glyphIcon(char32_t cp, double w, double h) {
    return [=](QPainter& p, const QRectF& r) {
        // The w x h box is centred in the area. toolBar2 passes flat boxes for the two widest
        // rests and the whole note, and 20 x 26 for the others.
        music(p, cp, QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h), kInk);
    };
}

void iBarLine(QPainter& p, const QRectF& r) {
    staff(p, r.left() + 1, r.right() - 1, r.top() + 6, 4, kSoft);
    // A 2 px bar from the first staff line, 6 px down, to just past the fifth at 22.
    p.fillRect(QRectF(r.center().x() - 1, r.top() + 6, 2, 17), kInk);
}

void iDottedNote(QPainter& p, const QRectF& r) {
    music(p, 0x1D15F, QRectF(r.left() + 4, r.top(), 12, r.height()), kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(r.left() + 20, r.bottom() - 5), 2.4, 2.4);
    p.setBrush(Qt::NoBrush);
}

void iTriplet(QPainter& p, const QRectF& r) {
    // Three beamed notes under a bracket with its 3.
    const double base = r.bottom() - 3;
    for (int i = 0; i < 3; ++i) {
        // Heads 9 px apart. Each stem is 1.4 px wide at the head's right side, and the beam spans
        // from the first stem (left + 7.6) to the right edge of the third (left + 27).
        const double x = r.left() + 2 + i * 9;
        music(p, 0x1D158, QRectF(x, base - 5, 7, 6), kInk);
        p.fillRect(QRectF(x + 5.6, base - 17, 1.4, 15), kInk);
    }
    p.fillRect(QRectF(r.left() + 7.6, base - 17, 19.4, 2.6), kInk);
    p.setPen(pen(kAccent, 1.2));
    // The bracket is two hooks with a gap in the middle, where the 3 is drawn.
    p.drawLine(QPointF(r.left() + 4, r.top() + 6), QPointF(r.left() + 4, r.top() + 3));
    p.drawLine(QPointF(r.left() + 4, r.top() + 3), QPointF(r.left() + 10, r.top() + 3));
    p.drawLine(QPointF(r.right() - 10, r.top() + 3), QPointF(r.right() - 4, r.top() + 3));
    p.drawLine(QPointF(r.right() - 4, r.top() + 3), QPointF(r.right() - 4, r.top() + 6));
    text(p, QRectF(r.center().x() - 5, r.top() - 2, 10, 10), QStringLiteral("3"), kAccent, 10);
}

void iTie(QPainter& p, const QRectF& r) {
    music(p, 0x1D15F, QRectF(r.left() + 1, r.top(), 10, r.height() - 4), kInk);
    music(p, 0x1D15F, QRectF(r.left() + 15, r.top(), 10, r.height() - 4), kInk);
    QPainterPath tie;
    tie.moveTo(r.left() + 4, r.bottom() - 3);
    // The control points lie 4 px below the end points. The cubic's midpoint, (P0 + 3P1 + 3P2 +
    // P3)/8, lands exactly on r.bottom, so the curve sags to the area's edge.
    tie.cubicTo(QPointF(r.left() + 9, r.bottom() + 1), QPointF(r.left() + 15, r.bottom() + 1),
                QPointF(r.left() + 20, r.bottom() - 3));
    p.setPen(pen(kAccent, 2));
    p.drawPath(tie);
}

void iTextBlock(QPainter& p, const QRectF& r) {
    text(p, QRectF(r.left() + 1, r.top(), 17, 14), QStringLiteral("Am"), kAccent, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // A line of text: words as rounded bars.
    for (const QRectF& w : {QRectF(1, 18, 8, 3.2), QRectF(11, 18, 6, 3.2), QRectF(19, 18, 8, 3.2),
                            QRectF(1, 23.5, 11, 3.2), QRectF(14, 23.5, 9, 3.2)})
        p.drawRoundedRect(w.translated(r.topLeft()), 1.2, 1.2);
    p.setBrush(Qt::NoBrush);
}

void iRuledPage(QPainter& p, const QRectF& r) {
    const QRectF sheet(r.left() + 3, r.top() + 1, 22, 26);
    page(p, sheet);
    p.setPen(QPen(kSoft, 1));
    for (int i = 0; i < 6; ++i) {
        // Six rules 3 px apart. With the sheet's top at 3, they fall on half pixels from 10.5, so
        // each covers one row.
        const double y = sheet.top() + 7.5 + i * 3;
        p.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
    }
    p.setPen(QPen(kAccent, 1.4));
    p.drawLine(QPointF(sheet.left() + 6, sheet.top() + 6),
               QPointF(sheet.left() + 6, sheet.top() + 23));
}

void iSymRef(QPainter& p, const QRectF& r) {
    text(p, QRectF(r.left() - 2, r.top() - 1, 20, 26), QStringLiteral("S"), kInk, 24, true);
    // A key across the lower right corner.
    p.save();
    p.translate(r.left() + 19, r.top() + 20);
    p.rotate(-40);
    p.setPen(pen(kWarm, 2));
    // In the turned frame: a ring at x −5, a shaft from its edge to x 8, and two teeth at x 5 and
    // 8.
    p.drawEllipse(QPointF(-5, 0), 3.2, 3.2);
    p.drawLine(QPointF(-1.8, 0), QPointF(8, 0));
    p.drawLine(QPointF(5, 0), QPointF(5, 3));
    p.drawLine(QPointF(8, 0), QPointF(8, 3));
    p.restore();
}

void iVerticalLines(QPainter& p, const QRectF& r) {
    const double heights[4] = {18, 24, 14, 20};
    // Four bars 6.5 px apart, centred on the middle row, alternating ink and accent.
    for (int i = 0; i < 4; ++i) {
        const double x = r.left() + 4 + i * 6.5;
        const double h = heights[i];
        p.setPen(pen(i % 2 ? kAccent : kInk, 2));
        p.drawLine(QPointF(x, r.center().y() - h / 2), QPointF(x, r.center().y() + h / 2));
    }
}

QImage strip(const std::vector<Icon>& icons) {
    // For example, toolBar3's four icons give a 128 x 32 picture on uniform ground.
    QImage img(int(icons.size()) * kSlot, kSlot, QImage::Format_RGB32);
    img.fill(kGround);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (size_t i = 0; i < icons.size(); ++i) {
        // A frame of ground round every icon keeps each slot's corners masked.
        const QRectF area(i * kSlot + 2, 2, kSlot - 4, kSlot - 4);
        // save and restore undo each icon's pen, brush, transform and clip, so nothing carries
        // over to the next slot. The clip keeps strokes that pass the area's edge inside it.
        p.save();
        p.setClipRect(area);
        icons[i](p, area);
        p.restore();
    }
    return img;
}

std::vector<Icon> toolBar1() {
    // The vector's order is the strip's left-to-right slot order.
    return {iPlay,
            iSheetMusic,
            iGuitarNeck,
            letters(QStringLiteral("PV"), 14),
            letters(QStringLiteral("PS"), 14),
            iPrinter,
            arrow(false),
            arrow(true)};
}

std::vector<Icon> toolBar2(bool rests) {
    // The first nine icons are shared. Each branch adds eight glyph icons (two plus six rests, or
    // one plus seven notes), and the last three are shared. Both strips are therefore 20 slots,
    // 640 px wide.
    std::vector<Icon> v = {letters(QStringLiteral("T"), 26, true),
                           iGrandstaff,
                           iClefStaff,
                           iStopwatch,
                           iTimeSig,
                           iFlatSharp,
                           glyphIcon(0x1D106, 18, 26),
                           glyphIcon(0x1D107, 18, 26),
                           iBarLine};
    if (rests) {
        v.push_back(glyphIcon(0x1D13B, 20, 6));
        v.push_back(glyphIcon(0x1D13C, 20, 6));
        for (char32_t cp = 0x1D13D; cp <= 0x1D142; ++cp)
            v.push_back(glyphIcon(cp, 20, 26));
    } else {
        v.push_back(glyphIcon(0x1D15D, 16, 10));
        for (char32_t cp = 0x1D15E; cp <= 0x1D164; ++cp)
            v.push_back(glyphIcon(cp, 20, 26));
    }
    v.push_back(iDottedNote);
    v.push_back(iTriplet);
    v.push_back(iTie);
    return v;
}

std::vector<Icon> toolBar3() {
    return {iTextBlock, iRuledPage, iSymRef, iVerticalLines};
}

// The window's icon: the main program's dark tile, with a note on a staff.
QImage windowIcon(int s) {
    // ARGB with a transparent fill, so everything outside the rounded tile is clear.
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(0x2c, 0x33, 0x3d));
    g.setColorAt(1, QColor(0x14, 0x17, 0x1b));
    // Widths never drop below 1 px. At 32 px, the border is 1 px and the staff lines are max(1,
    // 0.8) = 1 px.
    p.setPen(QPen(QColor(0x3d, 0xb4, 0xff), std::max(1.0, s / 32.0)));
    p.setBrush(g);
    p.drawRoundedRect(r, s * 0.2, s * 0.2);
    p.setPen(QPen(QColor(0x3d, 0xb4, 0xff, 150), std::max(1.0, s / 40.0)));
    for (int i = 0; i < 5; ++i) {
        // Five lines from 30% to 70% of the size, 3.2 px apart at 32 px.
        const double y = s * (0.3 + i * 0.1);
        p.drawLine(QPointF(s * 0.14, y), QPointF(s * 0.86, y));
    }
    music(p, 0x1D160, QRectF(s * 0.3, s * 0.14, s * 0.42, s * 0.72), QColor(0xff, 0xa8, 0x3d));
    return img;
}

} // namespace

int main(int argc, char** argv) {
    // The application object comes first because fonts and text painting need it. It is created
    // even when the arguments turn out to be missing.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_pad_images <outdir> <Musica.ttf>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // At 1000 px per em, glyph paths come back in font units, which every later scale divides by.
    g_music = QRawFont(QString::fromLocal8Bit(argv[2]), 1000);
    if (!g_music.isValid()) {
        std::fprintf(stderr, "make_pad_images: cannot open the music font %s\n", argv[2]);
        return 1;
    }
    const QString imgDir = outDir + QStringLiteral("/images");
    // mkpath creates missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(imgDir)) {
        std::fprintf(stderr, "make_pad_images: cannot create %s\n", qPrintable(imgDir));
        return 1;
    }
    QStringList files;
    bool ok = true;
    // The name is listed even when writing fails, so the resource list names every expected file.
    // ok turns false, but the remaining pictures are still written.
    auto save = [&](const QImage& img, const QString& name, const char* format) {
        const QString path = imgDir + QLatin1Char('/') + name;
        QImageWriter writer(path, format);
        if (!writer.write(img)) {
            std::fprintf(stderr, "make_pad_images: cannot write %s: %s\n", qPrintable(path),
                         qPrintable(writer.errorString()));
            ok = false;
        }
        files << name;
    };

    // Each symbol's drawer runs once here, in list order, which is also the order of the resource
    // list.
    for (const Symbol& s : symbols())
        save(s.draw(), QString::fromLatin1(s.name) + QStringLiteral(".bmp"), "bmp");

    save(strip(toolBar1()), QStringLiteral("ToolBar1-HighColor.bmp"), "bmp");
    save(strip(toolBar2(false)), QStringLiteral("ToolBar2-HighColor.bmp"), "bmp");
    save(strip(toolBar2(true)), QStringLiteral("ToolBar2-HighColor-B.bmp"), "bmp");
    save(strip(toolBar3()), QStringLiteral("ToolBar3-HighColor.bmp"), "bmp");
    // QImageWriter is asked for the ico format; if it cannot write it, the failure is reported
    // like any other.
    save(windowIcon(32), QStringLiteral("Scorella.ico"), "ico");

    // Truncate replaces an existing list on a rerun. Each entry's path images/<name> is resolved
    // against the list's own folder.
    QFile qrc(outDir + QStringLiteral("/scorella_images.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "make_pad_images: cannot write the resource list\n");
        return 1;
    }
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/images\">\n";
    for (const QString& f : files)
        out << "    <file alias=\"" << f << "\">images/" << f << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    // Status 1 if any picture failed, even though the resource list was written.
    return ok ? 0 : 1;
}
