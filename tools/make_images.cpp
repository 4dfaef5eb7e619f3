// Draws every picture of the main window's scene into <outdir>/res and writes the
// resource list <outdir>/ui.qrc that also names the scene's QML files.
//
// Usage: make_images <outdir> <qmldir>
// Runs at build time under the offscreen platform (fonts need a GUI application).
// One dark theme: buttons come in four states, "-U" normal, "-F" under the mouse
// (lighter), "-D" pressed (darker, glyph one pixel down) and "-X" disabled (greyed).

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Theme colours.
const QColor kWindow(0x16, 0x18, 0x1c); // plain background
// Renders every bitmap the main window's QML scene uses, then writes a Qt resource file listing
// them together with the QML sources. Each button is a ButtonSpec naming its file stem, size,
// scene background, frame shape and glyph; drawButton paints one spec in one state, taking colours
// and the pressed offset from styleFor, then calls the spec's glyph on the space left inside the
// frame. The other pictures come from small painters of their own. main builds the QGuiApplication
// first, saves each picture as BMP under res, keeps every attempted file name for the resource
// list and reports failed writes through its exit code.
const QColor kCard(0x21, 0x25, 0x2b);   // panels under control groups
const QColor kCardLine(0x2f, 0x34, 0x3c);
const QColor kBand(0x1d, 0x20, 0x25);  // tool band under the header
const QColor kTitle(0x10, 0x12, 0x15); // header
const QColor kGlyph(0xe4, 0xe8, 0xee);
const QColor kAccent(0x3d, 0xb4, 0xff); // play, active states
const QColor kWarm(0xff, 0xa8, 0x3d);   // loop start/end, markers
const QColor kRed(0xff, 0x5a, 0x5a);

// The four drawing states; suffix gives each its file-name ending.
enum class State { U, F, D, X };
const char* suffix(State s) {
    switch (s) {
    case State::U:
        return "-U";
    case State::F:
        return "-F";
    case State::D:
        return "-D";
    case State::X:
        return "-X";
    }
    // Reached only for a value outside the four enumerators; it keeps every path returning a
    // string.
    return "-U";
}

// Glyph painters receive only this, not the State, so several of them tell states apart by
// comparing colours held here.
struct Style {
    QColor faceTop, faceBottom, border, glyph, accent;
    int dy = 0; // glyph offset while pressed
};

// The X glyph colour is matched literally by gVocal, gPitchDir, gLoopPoint, gWindow and gSwitch to
// grey out their own colours, and gMarker recognises U and F by their glyph colours; changing
// these colours means changing those comparisons too. Only D sets dy, moving glyphs and captions
// one pixel down.
Style styleFor(State s) {
    Style st;
    switch (s) {
    case State::U:
        st = {QColor(0x3a, 0x40, 0x49),
              QColor(0x2b, 0x30, 0x37),
              QColor(0x4b, 0x52, 0x5d),
              kGlyph,
              kAccent,
              0};
        break;
    case State::F:
        st = {QColor(0x4d, 0x55, 0x61), QColor(0x3a, 0x41, 0x4b), QColor(0x6a, 0x74, 0x82),
              QColor(0xff, 0xff, 0xff), kAccent.lighter(120),     0};
        break;
    case State::D:
        st = {QColor(0x1c, 0x1f, 0x24), QColor(0x24, 0x28, 0x2e), QColor(0x3b, 0x41, 0x4a),
              QColor(0xc4, 0xc9, 0xd0), kAccent.darker(115),      1};
        break;
    case State::X:
        st = {QColor(0x27, 0x2a, 0x2f), QColor(0x24, 0x27, 0x2c), QColor(0x30, 0x34, 0x3a),
              QColor(0x5a, 0x5f, 0x67), QColor(0x4a, 0x5a, 0x68), 0};
        break;
    }
    return st;
}

// Pixel sizes are rounded and never drop below 6, so small areas still get readable text; hinting
// is turned off. Qt substitutes another family when Liberation Sans is not installed.
QFont uiFont(double px, bool bold = true) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(std::max(6, int(std::lround(px))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A glyph draws into the rectangle it is given with the style's colours.
using Glyph = std::function<void(QPainter&, const QRectF&, const Style&)>;

// Round caps and joins for the strokes every glyph draws.
QPen pen(const QColor& c, double w) {
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Draws s centred in r at a size given in pixels, bold unless asked otherwise.
void text(QPainter& p, const QRectF& r, const QString& s, const QColor& c, double px,
          bool bold = true) {
    p.setFont(uiFont(px, bold));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

Glyph textGlyph(const QString& s, double scale = 0.55, bool accent = false) {
    return [=](QPainter& p, const QRectF& r, const Style& st) {
        text(p, r, s, accent ? st.accent : st.glyph, r.height() * scale);
    };
}

// Fills a triangle spanning r and pointing right or left, outlined in its own colour with a 1-px
// pen, so its visible edge reaches half a pixel past r. The brush is reset so later strokes are
// not filled.
void triangle(QPainter& p, const QRectF& r, bool right, const QColor& c) {
    QPainterPath path;
    if (right) {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.left(), r.bottom());
    } else {
        path.moveTo(r.right(), r.top());
        path.lineTo(r.left(), r.center().y());
        path.lineTo(r.right(), r.bottom());
    }
    path.closeSubpath();
    p.setPen(pen(c, 1.0));
    p.setBrush(c);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
}

// A w×h rect sharing r's centre; w and h may exceed r's size.
QRectF centred(const QRectF& r, double w, double h) {
    return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

void arcArrow(QPainter& p, const QRectF& r, bool clockwise, const QColor& c, double w) {
    // The arc uses the middle 70% of r.
    const QRectF box = centred(r, r.width() * 0.7, r.height() * 0.7);
    p.setPen(pen(c, w));
    // Three quarters of a circle with a head at its end.
    const int start = clockwise ? 135 * 16 : 45 * 16;
    const int span = clockwise ? -270 * 16 : 270 * 16;
    p.drawArc(box, start, span);
    // The end point subtracts the sine term because screen y grows downward.
    const double endAngle = (start + span) / 16.0 * M_PI / 180.0;
    const QPointF end(box.center().x() + box.width() / 2 * std::cos(endAngle),
                      box.center().y() - box.height() / 2 * std::sin(endAngle));
    // The head's tip lies hs, 28% of the arc box's width, along the tangent from the arc's end,
    // with its base 0.7 hs to either side along the normal.
    const double hs = box.width() * 0.28;
    const QPointF tangent = clockwise ? QPointF(-std::sin(endAngle), -std::cos(endAngle))
                                      : QPointF(std::sin(endAngle), std::cos(endAngle));
    const QPointF normal(-tangent.y(), tangent.x());
    QPainterPath head;
    head.moveTo(end + tangent * hs);
    head.lineTo(end + normal * hs * 0.7);
    head.lineTo(end - normal * hs * 0.7);
    head.closeSubpath();
    p.setBrush(c);
    p.setPen(pen(c, 1));
    p.drawPath(head);
    p.setBrush(Qt::NoBrush);
}

// --- glyphs of the tool buttons ---------------------------------------------------

void gOpen(QPainter& p, const QRectF& r, const Style& st) {
    // A folder: the back outline with its tab at the upper left, then the open front flap filled
    // with the accent. All points are fractions of r, and the flap reaches 98% of the width, past
    // the back's right edge.
    const double w = r.width(), h = r.height();
    QPainterPath back;
    back.moveTo(r.left() + w * 0.08, r.top() + h * 0.2);
    back.lineTo(r.left() + w * 0.38, r.top() + h * 0.2);
    back.lineTo(r.left() + w * 0.46, r.top() + h * 0.3);
    back.lineTo(r.left() + w * 0.86, r.top() + h * 0.3);
    back.lineTo(r.left() + w * 0.86, r.top() + h * 0.82);
    back.lineTo(r.left() + w * 0.08, r.top() + h * 0.82);
    back.closeSubpath();
    p.setPen(pen(st.glyph, 1.8));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(r.left() + w * 0.08, r.top() + h * 0.82);
    front.lineTo(r.left() + w * 0.24, r.top() + h * 0.44);
    front.lineTo(r.left() + w * 0.98, r.top() + h * 0.44);
    front.lineTo(r.left() + w * 0.86, r.top() + h * 0.82);
    front.closeSubpath();
    p.setBrush(st.accent);
    p.drawPath(front);
    p.setBrush(Qt::NoBrush);
}

void gSave(QPainter& p, const QRectF& r, const Style& st, bool as) {
    // A floppy disk inside the middle 72% of r: body with its top-right corner cut at 20% of its
    // size, a shutter outline along the top and an accent label near the bottom.
    const QRectF b = centred(r, r.width() * 0.72, r.height() * 0.72);
    QPainterPath body;
    body.moveTo(b.topLeft());
    body.lineTo(b.right() - b.width() * 0.2, b.top());
    body.lineTo(b.right(), b.top() + b.height() * 0.2);
    body.lineTo(b.bottomRight());
    body.lineTo(b.bottomLeft());
    body.closeSubpath();
    p.setPen(pen(st.glyph, 1.8));
    p.drawPath(body);
    p.drawRect(QRectF(b.left() + b.width() * 0.22, b.top(), b.width() * 0.46, b.height() * 0.3));
    p.fillRect(QRectF(b.left() + b.width() * 0.18, b.top() + b.height() * 0.55, b.width() * 0.64,
                      b.height() * 0.45 - 1.5),
               st.accent);
    if (as) {
        // A pencil across the corner: save under a new name.
        p.setPen(pen(st.glyph, 2.6));
        p.drawLine(QPointF(r.right() - r.width() * 0.05, r.top() + r.height() * 0.45),
                   QPointF(r.right() - r.width() * 0.38, r.bottom() - r.height() * 0.02));
    }
}

// Export: an open tray in the glyph colour with an upward accent arrow rising out of it.
void gExport(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    p.setPen(pen(st.glyph, 1.8));
    QPainterPath tray;
    tray.moveTo(r.left() + w * 0.1, r.top() + h * 0.5);
    tray.lineTo(r.left() + w * 0.1, r.top() + h * 0.88);
    tray.lineTo(r.left() + w * 0.9, r.top() + h * 0.88);
    tray.lineTo(r.left() + w * 0.9, r.top() + h * 0.5);
    p.drawPath(tray);
    p.setPen(pen(st.accent, 2.4));
    p.drawLine(QPointF(r.center().x(), r.top() + h * 0.66),
               QPointF(r.center().x(), r.top() + h * 0.12));
    p.drawLine(QPointF(r.center().x(), r.top() + h * 0.1),
               QPointF(r.center().x() - w * 0.2, r.top() + h * 0.3));
    p.drawLine(QPointF(r.center().x(), r.top() + h * 0.1),
               QPointF(r.center().x() + w * 0.2, r.top() + h * 0.3));
}

void gDisc(QPainter& p, const QRectF& r, const Style& st) {
    // A disc covering 82% of r: outer ring, a short accent arc as highlight, and a hub at 24% of
    // the disc's size.
    const QRectF d = centred(r, r.width() * 0.82, r.height() * 0.82);
    p.setPen(pen(st.glyph, 1.8));
    p.drawEllipse(d);
    p.setPen(pen(st.accent, 1.6));
    p.drawArc(centred(d, d.width() * 0.72, d.height() * 0.72), 30 * 16, 80 * 16);
    p.setPen(pen(st.glyph, 1.6));
    p.drawEllipse(centred(d, d.width() * 0.24, d.height() * 0.24));
}

void gEdit(QPainter& p, const QRectF& r, const Style& st) {
    // Scissors.
    const double w = r.width(), h = r.height();
    p.setPen(pen(st.glyph, 1.8));
    // Two finger rings at the bottom; the crossing accent blades run from each ring to the
    // opposite top corner.
    p.drawEllipse(QRectF(r.left() + w * 0.06, r.top() + h * 0.6, w * 0.3, h * 0.3));
    p.drawEllipse(QRectF(r.left() + w * 0.64, r.top() + h * 0.6, w * 0.3, h * 0.3));
    p.setPen(pen(st.accent, 2.2));
    p.drawLine(QPointF(r.left() + w * 0.3, r.top() + h * 0.62),
               QPointF(r.left() + w * 0.78, r.top() + h * 0.06));
    p.drawLine(QPointF(r.left() + w * 0.7, r.top() + h * 0.62),
               QPointF(r.left() + w * 0.22, r.top() + h * 0.06));
}

// A waveform strip with a play line. fixed puts the line at the centre with a short crossbar on
// top; otherwise the line sits at 30% of the width with a right-pointing arrow beside it.
void gFloat(QPainter& p, const QRectF& r, const Style& st, bool fixed) {
    const double w = r.width(), h = r.height();
    // A strip of waveform with the play line.
    p.setPen(pen(st.glyph, 1.4));
    QPainterPath wave;
    // 25 bars, i from 0 to 24, spread over the middle 90% of the width; each half-height is 22% of
    // h times |sin(0.9 i)| plus 1 px, so no bar shrinks to nothing.
    for (int i = 0; i <= 24; ++i) {
        const double x = r.left() + w * (0.05 + 0.9 * i / 24.0);
        const double a = h * 0.22 * std::fabs(std::sin(i * 0.9)) + 1;
        wave.moveTo(x, r.center().y() - a);
        wave.lineTo(x, r.center().y() + a);
    }
    p.drawPath(wave);
    const double lx = fixed ? r.center().x() : r.left() + w * 0.3;
    p.setPen(pen(st.accent, 2.2));
    p.drawLine(QPointF(lx, r.top() + h * 0.02), QPointF(lx, r.bottom() - h * 0.02));
    if (!fixed) {
        triangle(p, QRectF(lx + w * 0.08, r.top(), w * 0.16, h * 0.2), true, st.accent);
    } else {
        p.setPen(pen(st.accent, 1.6));
        p.drawLine(QPointF(lx - w * 0.15, r.top() + h * 0.02),
                   QPointF(lx + w * 0.15, r.top() + h * 0.02));
    }
}

void gMarker(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    p.setPen(pen(st.glyph, 2.0));
    p.drawLine(QPointF(r.left() + w * 0.25, r.top() + h * 0.05),
               QPointF(r.left() + w * 0.25, r.bottom()));
    QPainterPath flag;
    flag.moveTo(r.left() + w * 0.25, r.top() + h * 0.08);
    flag.lineTo(r.left() + w * 0.85, r.top() + h * 0.25);
    flag.lineTo(r.left() + w * 0.25, r.top() + h * 0.45);
    flag.closeSubpath();
    // Only the U and F styles carry these two glyph colours, so those states get a warm flag while
    // D and X use their accent.
    p.setBrush(st.glyph == kGlyph || st.glyph == QColor(0xff, 0xff, 0xff) ? kWarm : st.accent);
    p.setPen(Qt::NoPen);
    p.drawPath(flag);
    p.setBrush(Qt::NoBrush);
}

// Three vertical tracks at 20%, 50% and 80% of the width, with accent knobs centred at the heights
// listed in knobs.
void gEq(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    const double knobs[3] = {0.35, 0.7, 0.5};
    for (int i = 0; i < 3; ++i) {
        const double x = r.left() + w * (0.2 + 0.3 * i);
        p.setPen(pen(st.glyph, 1.6));
        p.drawLine(QPointF(x, r.top() + h * 0.05), QPointF(x, r.bottom() - h * 0.05));
        p.setPen(Qt::NoPen);
        p.setBrush(st.accent);
        p.drawRoundedRect(QRectF(x - w * 0.1, r.top() + h * knobs[i] - h * 0.07, w * 0.2, h * 0.14),
                          1.5, 1.5);
        p.setBrush(Qt::NoBrush);
    }
}

void gNote(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(st.glyph);
    // Each note head is an ellipse rotated -20° about its own centre; save and restore keep the
    // translation and rotation from reaching the stems and beam drawn afterwards.
    p.save();
    p.translate(r.left() + w * 0.32, r.top() + h * 0.78);
    p.rotate(-20);
    p.drawEllipse(QRectF(-w * 0.16, -h * 0.1, w * 0.32, h * 0.2));
    p.restore();
    p.save();
    p.translate(r.left() + w * 0.78, r.top() + h * 0.66);
    p.rotate(-20);
    p.drawEllipse(QRectF(-w * 0.16, -h * 0.1, w * 0.32, h * 0.2));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(st.glyph, 2.0));
    p.drawLine(QPointF(r.left() + w * 0.46, r.top() + h * 0.74),
               QPointF(r.left() + w * 0.46, r.top() + h * 0.14));
    p.drawLine(QPointF(r.left() + w * 0.92, r.top() + h * 0.62),
               QPointF(r.left() + w * 0.92, r.top() + h * 0.02));
    p.setPen(pen(st.accent, 3.2));
    p.drawLine(QPointF(r.left() + w * 0.46, r.top() + h * 0.16),
               QPointF(r.left() + w * 0.92, r.top() + h * 0.04));
}

// A magnifier: lens circle in the glyph colour, an accent handle from its lower right to r's
// corner, and a small accent glint inside the lens.
void gSniffer(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    const QRectF lens(r.left() + w * 0.08, r.top() + h * 0.08, w * 0.6, h * 0.6);
    p.setPen(pen(st.glyph, 2.0));
    p.drawEllipse(lens);
    p.setPen(pen(st.accent, 3.0));
    p.drawLine(QPointF(r.left() + w * 0.62, r.top() + h * 0.62),
               QPointF(r.right() - w * 0.06, r.bottom() - h * 0.06));
    p.setPen(pen(st.accent, 1.4));
    p.drawArc(centred(lens, lens.width() * 0.6, lens.height() * 0.6), 70 * 16, 60 * 16);
}

// A microphone capsule, its cradle arc and stand, struck through by a red diagonal; the disabled
// style draws the stroke in its grey glyph colour instead.
void gVocal(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    p.setPen(pen(st.glyph, 1.8));
    p.drawRoundedRect(QRectF(r.left() + w * 0.36, r.top() + h * 0.04, w * 0.28, h * 0.5), w * 0.14,
                      w * 0.14);
    p.drawArc(QRectF(r.left() + w * 0.24, r.top() + h * 0.2, w * 0.52, h * 0.5), 180 * 16,
              180 * 16);
    p.drawLine(QPointF(r.center().x(), r.top() + h * 0.7),
               QPointF(r.center().x(), r.bottom() - h * 0.04));
    p.setPen(pen(st.glyph == QColor(0x5a, 0x5f, 0x67) ? st.glyph : kRed, 2.2));
    p.drawLine(QPointF(r.left() + w * 0.12, r.top() + h * 0.08),
               QPointF(r.right() - w * 0.12, r.bottom() - h * 0.12));
}

// Walks 16 arcs of π/8 around the centre, even ones at the outer radius and odd ones at the inner,
// so 8 teeth alternate with 8 gaps. In a tool button's 22-px area the teeth reach 10.1 px out and
// the gaps 7.5 px.
void gGear(QPainter& p, const QRectF& r, const Style& st) {
    const QPointF c = r.center();
    const double ro = r.width() * 0.46, ri = r.width() * 0.34;
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Segment i spans (i - 0.5) to (i + 0.5) times π/8, centred on i·π/8.
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const double rr = (i % 2 == 0) ? ro : ri;
        const QPointF p0(c.x() + rr * std::cos(a0), c.y() + rr * std::sin(a0));
        const QPointF p1(c.x() + rr * std::cos(a1), c.y() + rr * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(st.glyph);
    // The hub joins the same path, and the odd-even rule leaves it as a hole instead of filling
    // it.
    gear.addEllipse(c, r.width() * 0.15, r.width() * 0.15);
    gear.setFillRule(Qt::OddEvenFill);
    p.drawPath(gear);
    p.setBrush(Qt::NoBrush);
}

// A question mark in the glyph colour inside an accent circle covering 90% of r.
void gHelp(QPainter& p, const QRectF& r, const Style& st) {
    const QRectF d = centred(r, r.width() * 0.9, r.height() * 0.9);
    p.setPen(pen(st.accent, 2.0));
    p.drawEllipse(d);
    text(p, d, QStringLiteral("?"), st.glyph, d.height() * 0.7);
}

// A filled speaker cone at the left, two accent sound arcs, and the channel letter in the right
// 36% of r.
void gSpeaker(QPainter& p, const QRectF& r, const Style& st, const QString& letter) {
    const double w = r.width(), h = r.height();
    QPainterPath s;
    s.moveTo(r.left() + w * 0.05, r.top() + h * 0.36);
    s.lineTo(r.left() + w * 0.22, r.top() + h * 0.36);
    s.lineTo(r.left() + w * 0.44, r.top() + h * 0.14);
    s.lineTo(r.left() + w * 0.44, r.top() + h * 0.86);
    s.lineTo(r.left() + w * 0.22, r.top() + h * 0.64);
    s.lineTo(r.left() + w * 0.05, r.top() + h * 0.64);
    s.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(st.glyph);
    p.drawPath(s);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(st.accent, 1.8));
    p.drawArc(QRectF(r.left() + w * 0.3, r.top() + h * 0.28, w * 0.3, h * 0.44), -50 * 16,
              100 * 16);
    p.drawArc(QRectF(r.left() + w * 0.26, r.top() + h * 0.12, w * 0.44, h * 0.76), -50 * 16,
              100 * 16);
    text(p, QRectF(r.left() + w * 0.66, r.top(), w * 0.36, h), letter, st.glyph, h * 0.55);
}

// kind 0 play, 1 pause, anything else stop; sizes follow r's width. The play triangle is shifted
// right by 5% of the width.
void gTransport(QPainter& p, const QRectF& r, const Style& st, int kind) {
    const double s = r.width();
    if (kind == 0) { // play
        const QRectF t = centred(r, s * 0.5, s * 0.56);
        triangle(p, t.translated(s * 0.05, 0), true, st.glyph);
    } else if (kind == 1) { // pause
        p.setPen(Qt::NoPen);
        p.setBrush(st.glyph);
        p.drawRoundedRect(
            QRectF(r.center().x() - s * 0.2, r.center().y() - s * 0.25, s * 0.14, s * 0.5), 1.5,
            1.5);
        p.drawRoundedRect(
            QRectF(r.center().x() + s * 0.06, r.center().y() - s * 0.25, s * 0.14, s * 0.5), 1.5,
            1.5);
        p.setBrush(Qt::NoBrush);
    } else { // stop
        p.setPen(Qt::NoPen);
        p.setBrush(st.glyph);
        p.drawRoundedRect(centred(r, s * 0.42, s * 0.42), 2, 2);
        p.setBrush(Qt::NoBrush);
    }
}

// A stadium-shaped loop: two half circles joined by straight top and bottom runs, an accent arrow
// pointing right on the top run and one pointing left on the bottom.
void gRepeat(QPainter& p, const QRectF& r, const Style& st) {
    const double w = r.width(), h = r.height();
    const QRectF box(r.left() + w * 0.12, r.top() + h * 0.2, w * 0.76, h * 0.6);
    p.setPen(pen(st.glyph, 2.0));
    p.drawArc(QRectF(box.left(), box.top(), box.height(), box.height()), 90 * 16, 180 * 16);
    p.drawArc(QRectF(box.right() - box.height(), box.top(), box.height(), box.height()), -90 * 16,
              180 * 16);
    p.drawLine(QPointF(box.left() + box.height() / 2, box.top()),
               QPointF(box.right() - box.height() / 2, box.top()));
    p.drawLine(QPointF(box.left() + box.height() / 2, box.bottom()),
               QPointF(box.right() - box.height() / 2, box.bottom()));
    triangle(p, QRectF(box.center().x() - h * 0.05, box.top() - h * 0.14, h * 0.26, h * 0.28), true,
             st.accent);
    triangle(p, QRectF(box.center().x() - h * 0.2, box.bottom() - h * 0.14, h * 0.26, h * 0.28),
             false, st.accent);
}

// big draws a heavy stroke spanning 70% of the shorter side in the glyph colour, small a thinner
// one at 42% in the accent; the vertical bar is added only for plus.
void gPlusMinus(QPainter& p, const QRectF& r, const Style& st, bool plus, bool big) {
    const double s = std::min(r.width(), r.height()) * (big ? 0.7 : 0.42);
    const double lw = big ? 2.6 : 1.8;
    p.setPen(pen(big ? st.glyph : st.accent, lw));
    p.drawLine(QPointF(r.center().x() - s / 2, r.center().y()),
               QPointF(r.center().x() + s / 2, r.center().y()));
    if (plus)
        p.drawLine(QPointF(r.center().x(), r.center().y() - s / 2),
                   QPointF(r.center().x(), r.center().y() + s / 2));
}

// A counter-clockwise arc arrow in a square as tall as r.
void gReset(QPainter& p, const QRectF& r, const Style& st) {
    arcArrow(p, centred(r, r.height(), r.height()), false, st.accent, 1.8);
}

// A filled triangle in a 0.6h × 0.5h box: pointing up in the accent, down in the warm colour, and
// in the grey glyph colour under the disabled style.
void gPitchDir(QPainter& p, const QRectF& r, const Style& st, bool up) {
    const QRectF t = centred(r, r.height() * 0.6, r.height() * 0.5);
    QPainterPath path;
    if (up) {
        path.moveTo(t.left(), t.bottom());
        path.lineTo(t.center().x(), t.top());
        path.lineTo(t.right(), t.bottom());
    } else {
        path.moveTo(t.left(), t.top());
        path.lineTo(t.center().x(), t.bottom());
        path.lineTo(t.right(), t.top());
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(up ? st.accent : kWarm);
    if (st.glyph == QColor(0x5a, 0x5f, 0x67))
        p.setBrush(st.glyph);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
}

void gLoopPoint(QPainter& p, const QRectF& r, const Style& st, int kind) {
    // kind 0 start, 1 end, 2 edit, 3 delete: a bracket glyph and a word.
    const double h = r.height();
    // The bracket glyph takes an h×h square 2 px in from the left; the word fills the remaining
    // width. A 70×25 loop button leaves a 16-px-high area, so the word is drawn 8 px tall.
    const QRectF g(r.left() + 2, r.top(), h, h);
    const QRectF t(r.left() + h + 2, r.top(), r.width() - h - 2, h);
    // The warm colour gives way to grey under the disabled style.
    const QColor warm = st.glyph == QColor(0x5a, 0x5f, 0x67) ? st.glyph : kWarm;
    p.setPen(pen(warm, 2.0));
    const double x0 = g.left() + h * 0.3, x1 = g.left() + h * 0.62;
    switch (kind) {
    case 0:
        p.drawLine(QPointF(x1, g.top() + h * 0.15), QPointF(x0, g.top() + h * 0.15));
        p.drawLine(QPointF(x0, g.top() + h * 0.15), QPointF(x0, g.bottom() - h * 0.15));
        p.drawLine(QPointF(x0, g.bottom() - h * 0.15), QPointF(x1, g.bottom() - h * 0.15));
        text(p, t, QStringLiteral("Start"), st.glyph, h * 0.5);
        break;
    case 1:
        p.drawLine(QPointF(x0, g.top() + h * 0.15), QPointF(x1, g.top() + h * 0.15));
        p.drawLine(QPointF(x1, g.top() + h * 0.15), QPointF(x1, g.bottom() - h * 0.15));
        p.drawLine(QPointF(x1, g.bottom() - h * 0.15), QPointF(x0, g.bottom() - h * 0.15));
        text(p, t, QStringLiteral("End"), st.glyph, h * 0.5);
        break;
    case 2:
        p.setPen(pen(st.accent, 2.2));
        p.drawLine(QPointF(g.left() + h * 0.2, g.bottom() - h * 0.2),
                   QPointF(g.right() - h * 0.2, g.top() + h * 0.2));
        text(p, t, QStringLiteral("Edit"), st.glyph, h * 0.5);
        break;
    default:
        p.setPen(pen(st.glyph == QColor(0x5a, 0x5f, 0x67) ? st.glyph : kRed, 2.2));
        p.drawLine(QPointF(g.left() + h * 0.28, g.top() + h * 0.28),
                   QPointF(g.right() - h * 0.28, g.bottom() - h * 0.28));
        p.drawLine(QPointF(g.left() + h * 0.28, g.bottom() - h * 0.28),
                   QPointF(g.right() - h * 0.28, g.top() + h * 0.28));
        text(p, t, QStringLiteral("Delete"), st.glyph, h * 0.5);
        break;
    }
}

void gLoopJump(QPainter& p, const QRectF& r, const Style& st, int kind) {
    // 0 begin |<, 1 end >|, 2 previous <<, 3 next >>
    const QRectF g = centred(r, r.width() * 0.6, r.height() * 0.46);
    // Kinds 0 and 1 draw an accent bar at one side and a triangle 3 px narrower than the box on
    // the other, so the two do not overlap; kinds 2 and 3 place two half-width triangles side by
    // side.
    const double half = g.width() / 2;
    const QColor c = st.glyph;
    switch (kind) {
    case 0:
        p.setPen(pen(st.accent, 2.4));
        p.drawLine(QPointF(g.left(), g.top()), QPointF(g.left(), g.bottom()));
        triangle(p, QRectF(g.left() + 3, g.top(), g.width() - 3, g.height()), false, c);
        break;
    case 1:
        p.setPen(pen(st.accent, 2.4));
        p.drawLine(QPointF(g.right(), g.top()), QPointF(g.right(), g.bottom()));
        triangle(p, QRectF(g.left(), g.top(), g.width() - 3, g.height()), true, c);
        break;
    case 2:
        triangle(p, QRectF(g.left(), g.top(), half, g.height()), false, c);
        triangle(p, QRectF(g.left() + half, g.top(), half, g.height()), false, c);
        break;
    default:
        triangle(p, QRectF(g.left(), g.top(), half, g.height()), true, c);
        triangle(p, QRectF(g.left() + half, g.top(), half, g.height()), true, c);
        break;
    }
}

void gWindow(QPainter& p, const QRectF& r, const Style& st, int kind) {
    const QRectF g = centred(r, r.width() * 0.5, r.height() * 0.5);
    // The close cross is drawn in a light red, except under the disabled style.
    p.setPen(pen(kind == 3
                     ? (st.glyph == QColor(0x5a, 0x5f, 0x67) ? st.glyph : QColor(0xff, 0x8a, 0x8a))
                     : st.glyph,
                 1.5));
    switch (kind) {
    case 0: // minimise
        p.drawLine(QPointF(g.left(), g.bottom()), QPointF(g.right(), g.bottom()));
        break;
    case 1: // maximise
        p.drawRect(g);
        break;
    case 2: // restore
        // Restore: a front window lowered and narrowed by 2.5 px, plus the visible top and right
        // edges of one behind it.
        p.drawRect(QRectF(g.left(), g.top() + 2.5, g.width() - 2.5, g.height() - 2.5));
        p.drawLine(QPointF(g.left() + 2.5, g.top()), QPointF(g.right(), g.top()));
        p.drawLine(QPointF(g.right(), g.top()), QPointF(g.right(), g.bottom() - 2.5));
        break;
    default: // close
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
        break;
    }
}

void gSwitch(QPainter& p, const QRectF& r, const Style& st, bool left) {
    // A sliding switch: the knob under "P" (left) or "T" (right).
    const QRectF track = centred(r, r.width() - 6, r.height() - 8);
    p.setPen(pen(st.border, 1));
    // The track tint shows the side: a darkened accent for P, a darkened warm colour for T, one
    // flat grey under the disabled style.
    p.setBrush(left ? st.accent.darker(160) : kWarm.darker(190));
    if (st.glyph == QColor(0x5a, 0x5f, 0x67))
        p.setBrush(QColor(0x2e, 0x32, 0x38));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double k = r.height() - 4;
    const QRectF knob(left ? r.left() + 2 : r.right() - 2 - k, r.top() + 2, k, k);
    QRadialGradient g(knob.center() - QPointF(k * 0.15, k * 0.2), k * 0.7);
    g.setColorAt(0, st.glyph);
    g.setColorAt(1, st.glyph.darker(140));
    p.setBrush(g);
    p.drawEllipse(knob);
    p.setBrush(Qt::NoBrush);
}

// --- buttons -----------------------------------------------------------------------

enum class Shape { Rounded, Round, Flat, Bare };

// One family of button pictures: stem starts the file names, w and h give the size in pixels, and
// bg is filled first, so it shows in the corners the frame leaves bare. An empty glyph leaves just
// the frame and caption.
struct ButtonSpec {
    QString stem;
    int w, h;
    QColor bg; // what lies behind the button in the scene
    Shape shape;
    Glyph glyph;
    QString caption; // small word under the glyph of the tool buttons
    // Drawn in its "-F" state alone: the equaliser's tool buttons show that one picture.
    bool hoveredOnly = false;
};

// Paints one button in one state onto an opaque RGB32 image. The frame uses a rect inset by half a
// pixel so 1-px lines fall on pixel centres. The glyph area is the frame inset by 4 px by default,
// a 22×22 square near the top when there is a caption, or 80% of the button for round ones, and
// moves down by dy when pressed.
QImage drawButton(const ButtonSpec& b, State s) {
    QImage img(b.w, b.h, QImage::Format_RGB32);
    img.fill(b.bg);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Style st = styleFor(s);
    const QRectF full(0.5, 0.5, b.w - 1.0, b.h - 1.0);
    QLinearGradient face(0, 0, 0, b.h);
    face.setColorAt(0, st.faceTop);
    face.setColorAt(1, st.faceBottom);
    // Rounded: gradient face, border and a faint top highlight except while pressed or disabled.
    // Round: a circle. Flat: no border, only a light tint under the mouse and a dark one while
    // pressed. Bare: nothing but the glyph.
    switch (b.shape) {
    case Shape::Rounded:
        p.setPen(QPen(st.border, 1));
        p.setBrush(face);
        p.drawRoundedRect(full, 5, 5);
        if (s != State::D && s != State::X) {
            p.setPen(QPen(QColor(255, 255, 255, 28), 1));
            p.drawLine(QPointF(5, 1.5), QPointF(b.w - 5, 1.5));
        }
        break;
    case Shape::Round: {
        const QRectF ring = full.adjusted(1, 1, -1, -1);
        p.setPen(QPen(st.border, 1.5));
        // Only the play button gets an accent-filled face and a white glyph, in every state but
        // disabled, with the glyph slightly tinted when pressed; the change to st affects this
        // image alone.
        if (b.stem == QLatin1String("play") && s != State::X) {
            QLinearGradient accent(0, 0, 0, b.h);
            const QColor top = s == State::F   ? kAccent.lighter(118)
                               : s == State::D ? kAccent.darker(135)
                                               : kAccent;
            accent.setColorAt(0, top);
            accent.setColorAt(1, top.darker(135));
            p.setBrush(accent);
            st.glyph = s == State::D ? QColor(0xe0, 0xf2, 0xff) : QColor(0xff, 0xff, 0xff);
        } else {
            p.setBrush(face);
        }
        p.drawEllipse(ring);
        break;
    }
    case Shape::Flat:
        p.setPen(Qt::NoPen);
        if (s == State::F)
            p.setBrush(QColor(255, 255, 255, 30));
        else if (s == State::D)
            p.setBrush(QColor(0, 0, 0, 80));
        else
            p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(full, 3, 3);
        break;
    case Shape::Bare:
        break;
    }
    QRectF area = full.adjusted(4, 4, -4, -4);
    if (!b.caption.isEmpty()) {
        // The caption band is 12 px high, starts 15 px above the bottom and moves with dy: in a
        // 46×48 tool button it spans y 33 to 45, or 34 to 46 pressed, and the glyph area becomes x
        // 12 to 34, y 6 to 28.
        const QRectF cap(0, b.h - 15 + st.dy, b.w, 12);
        text(p, cap, b.caption, st.glyph, 9, false);
        area = QRectF(b.w / 2.0 - 11, 6, 22, 22);
    }
    // Round buttons centre the glyph in 80% of their size instead, 52 px for the 65-px play
    // button.
    if (b.shape == Shape::Round)
        area = centred(full, b.w * 0.8, b.h * 0.8);
    area.translate(0, st.dy);
    if (b.glyph)
        b.glyph(p, area, st);
    return img;
}

// --- other pictures ----------------------------------------------------------------

QImage thumb(int w, int h, bool big) {
    // A light vertical-gradient handle with rounded corners and an accent grip line down its
    // middle.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(big ? kCard : kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xf2, 0xf5, 0xf8));
    g.setColorAt(1, QColor(0xa9, 0xb1, 0xbc));
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x11), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    p.setPen(QPen(kAccent, 2));
    p.drawLine(QPointF(w / 2.0, 4), QPointF(w / 2.0, h - 4));
    return img;
}

// A pill-shaped groove, its corner radius half the height, with a faint light line near the bottom
// edge.
QImage track(int w, int h, const QColor& bg, const QColor& fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(bg);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0e), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0 - 0.5, h / 2.0 - 0.5);
    p.setPen(QPen(QColor(255, 255, 255, 20), 1));
    p.drawLine(QPointF(h / 2.0, h - 1.5), QPointF(w - h / 2.0, h - 1.5));
    return img;
}

QImage volumePart(int w, int h, int kind) {
    // kind 0 left cap, 1 light fill, 2 dark fill, 3 right cap
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor light = kAccent, dark(0x0f, 0x11, 0x14);
    const QRectF r(0.5, 2.5, w - 1.0, h - 5.0);
    p.setPen(Qt::NoPen);
    // Each cap is drawn as a rounded rect twice the image's width, so only one rounded end falls
    // inside: the left cap's rect runs off the right edge, the right cap's starts at -w. The 8-px
    // fill tiles use the same band inset 2.5 px from top and bottom, so caps and tiles line up.
    if (kind == 0) {
        p.setBrush(light);
        p.drawRoundedRect(QRectF(0.5, 2.5, w * 2.0, h - 5.0), (h - 5) / 2.0, (h - 5) / 2.0);
    } else if (kind == 3) {
        p.setBrush(dark);
        p.drawRoundedRect(QRectF(-w, 2.5, w * 2.0 - 0.5, h - 5.0), (h - 5) / 2.0, (h - 5) / 2.0);
    } else {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, kind == 1 ? light.lighter(115) : dark);
        g.setColorAt(1, kind == 1 ? light.darker(125) : dark.lighter(130));
        p.setBrush(g);
        p.drawRect(QRectF(0, r.top(), w, r.height()));
    }
    return img;
}

// A shaded round knob on the card colour; its dot is grey at the centre for kind 0, and accent at
// 35% of the width for kind 1 or 65% for kind 2.
QImage knob(int w, int h, int kind) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kCard);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(w * 0.4, h * 0.35), w * 0.7);
    g.setColorAt(0, QColor(0xff, 0xff, 0xff));
    g.setColorAt(1, QColor(0x9a, 0xa3, 0xae));
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x11), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
    // The dot shows which end the knob sits at.
    p.setPen(Qt::NoPen);
    p.setBrush(kind == 0 ? QColor(0x5a, 0x60, 0x68) : kAccent);
    const double cx = kind == 1 ? w * 0.35 : kind == 2 ? w * 0.65 : w * 0.5;
    p.drawEllipse(QPointF(cx, h / 2.0), 2.0, 2.0);
    return img;
}

// A control group's panel: card fill, outline in the card line colour, 6 px corners, inset half a
// pixel so the outline falls on pixel centres.
void card(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kCardLine, 1));
    p.setBrush(kCard);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setBrush(Qt::NoBrush);
}

// The scene's bottom part is 629 high and anchored to the bottom; the background's
// bottom 400 rows are drawn unscaled there. y in bottom-part coordinates.
QImage background(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kWindow);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // With h = 408, base is 408 - 629 = -221: bottom-part y 424 lands on row 203, and the lowest
    // card edge, 542 + 86 = 628, on row 407, the last one. Anything above bottom-part y 221 falls
    // outside the picture.
    const int base = h - 629;
    // cardAt shifts a bottom-part y by base.
    auto cardAt = [&](double x, double y, double cw, double ch) {
        card(p, QRectF(x, base + y, cw, ch));
    };
    // Position strip: reaches the right edge so the stretched columns stay uniform.
    p.setPen(Qt::NoPen);
    p.setBrush(kCard);
    p.drawRect(QRectF(0, base + 424, w, 33));
    p.setPen(QPen(kCardLine, 1));
    p.drawLine(QPointF(0, base + 424.5), QPointF(w, base + 424.5));
    // The strip's lower line starts at x 80, the right edge of the switch panel drawn next.
    p.drawLine(QPointF(80, base + 456.5), QPointF(w, base + 456.5));
    // The performance / transcribe switch and its letters hang below the strip.
    p.setPen(Qt::NoPen);
    p.setBrush(kCard);
    // The switch panel's rounded lower part plus a square upper part that joins the strip without
    // visible corners.
    p.drawRoundedRect(QRectF(8, base + 440, 72, 36), 6, 6);
    p.drawRect(QRectF(8, base + 425, 72, 30));
    // The rightmost cards end at x 926, left of the columns beyond 940 that the scene stretches.
    cardAt(272, 458, 232, 80); // transport
    cardAt(508, 478, 160, 58); // volume
    cardAt(690, 458, 236, 78); // position display
    cardAt(84, 542, 200, 86);  // tempo
    cardAt(288, 542, 176, 86); // zoom
    cardAt(468, 542, 220, 86); // pitch
    cardAt(690, 540, 236, 88); // loops
    return img;
}

QImage topBand(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBand);
    QPainter p(&img);
    // Two different 1-px lines close the bottom edge.
    p.setPen(QPen(QColor(0x29, 0x2d, 0x33), 1));
    p.drawLine(0, h - 1, w, h - 1);
    p.setPen(QPen(QColor(0x0c, 0x0d, 0x10), 1));
    p.drawLine(0, h - 2, w, h - 2);
    // Group separators between the file, edit, features and options groups.
    p.setPen(QPen(QColor(0x2c, 0x31, 0x38), 1));
    for (int x : {340, 500, 810})
        p.drawLine(x, 8, x, h - 10);
    // The product mark at the left.
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = uiFont(22);
    p.setFont(f);
    p.setPen(kAccent);
    // The mark is left aligned and vertically centred in a 64-px box 10 px from the left, above
    // the bottom lines.
    p.drawText(QRectF(10, 0, 64, h - 2), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Q3"));
    return img;
}

QImage titleBar(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x1a, 0x1d, 0x22));
    g.setColorAt(1, kTitle);
    // The gradient covers every pixel, so the image needs no initial fill; a near-black line
    // closes its bottom row.
    p.fillRect(img.rect(), g);
    p.setPen(QColor(0x05, 0x06, 0x08));
    p.drawLine(0, h - 1, w, h - 1);
    return img;
}

// Frame of the waveform: the outer 3 pixels show; the rest lies under the view.
QImage frameEdge(int w, int h, bool vertical, bool first) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0x0d, 0x0f, 0x12));
    QPainter p(&img);
    // n is the thickness across the edge. first puts the outside at index 0, the left or top edge,
    // otherwise at the last index: in the 10-wide right edge, column 9 gets the outer colour,
    // column 8 the second and columns 0 to 7 the dark fill.
    const int n = vertical ? w : h;
    for (int i = 0; i < n; ++i) {
        // distance from the outside edge
        const int d = first ? i : n - 1 - i;
        QColor c = d == 0   ? QColor(0x3a, 0x40, 0x49)
                   : d == 1 ? QColor(0x26, 0x2a, 0x30)
                            : QColor(0x0d, 0x0f, 0x12);
        p.setPen(c);
        if (vertical)
            p.drawLine(i, 0, i, h);
        else
            p.drawLine(0, i, w, i);
    }
    return img;
}

// Three concentric discs of radii s, s - 1 and s - 2 centred on the tile's inner corner, (s, s)
// for top-left and (0, 0) for bottom-right, so each tile shows a quarter: two rings matching the
// frame edges' two outer colours, dark fill inside and the window colour beyond the arc.
QImage frameCorner(int s, bool left, bool top) {
    QImage img(s, s, QImage::Format_RGB32);
    img.fill(kWindow);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(left ? s : 0, top ? s : 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x40, 0x49));
    p.drawEllipse(c, s, s);
    p.setBrush(QColor(0x26, 0x2a, 0x30));
    p.drawEllipse(c, s - 1, s - 1);
    p.setBrush(QColor(0x0d, 0x0f, 0x12));
    p.drawEllipse(c, s - 2, s - 2);
    return img;
}

// The application icon on a transparent ARGB image. Line widths grow with s but never drop below 1
// px: the bar pen is 256 / 24 ≈ 10.7 px at 256 and 1 px at 16.
QImage iconImage(int s) {
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(0x2c, 0x33, 0x3d));
    g.setColorAt(1, QColor(0x14, 0x17, 0x1b));
    p.setPen(QPen(kAccent, std::max(1.0, s / 32.0)));
    p.setBrush(g);
    p.drawRoundedRect(r, s * 0.2, s * 0.2);
    // A waveform with a play line.
    p.setPen(QPen(kAccent, std::max(1.0, s / 24.0), Qt::SolidLine, Qt::RoundCap));
    const int bars = 9;
    for (int i = 0; i < bars; ++i) {
        // Nine bars from 20% to 80% of the width, their half-heights between 6% and 28% of s,
        // following |sin(1.1 i + 0.4)|.
        const double x = s * (0.2 + 0.6 * i / (bars - 1));
        const double a = s * (0.06 + 0.22 * std::fabs(std::sin(i * 1.1 + 0.4)));
        p.drawLine(QPointF(x, s / 2.0 - a), QPointF(x, s / 2.0 + a));
    }
    // The warm play line sits at 56% of the width.
    p.setPen(QPen(kWarm, std::max(1.0, s / 20.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.56, s * 0.16), QPointF(s * 0.56, s * 0.84));
    return img;
}

// A Windows icon file whose entries are PNG images (readable by Qt's icon reader).
bool writeIco(const QString& path, const std::vector<int>& sizes) {
    // Every size is first rendered and held as PNG bytes in memory, so the directory entries can
    // give each image's length and offset.
    std::vector<QByteArray> pngs;
    for (int s : sizes) {
        QByteArray data;
        QImage img = iconImage(s);
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        pngs.push_back(data);
    }
    QByteArray out;
    // u16 and u32 append little-endian integers, the byte order ICO files use.
    auto u16 = [&](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    // Header: reserved 0, type 1 for an icon, then the image count.
    u16(0);
    u16(1);
    u16(int(sizes.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: 6 + 16 × 4 = 70
    // bytes for the four sizes main asks for.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Each entry: width and height bytes, 0 standing for 256, colour count and reserved byte
        // 0, one plane, 32 bits per pixel, the PNG's length and offset; each offset moves past the
        // previous PNG.
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        out.append(char(0));
        out.append(char(0));
        u16(1);
        u16(32);
        u32(quint32(pngs[i].size()));
        u32(offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    QFile f(path);
    // false when the file cannot be opened or not every byte was written.
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(out) == out.size();
}

// Lists every button in the order main saves them; each stem starts its file names, as in
// open-U.bmp.
std::vector<ButtonSpec> buttonSpecs() {
    using namespace std::placeholders;
    std::vector<ButtonSpec> v;
    // add fills the first seven fields in order; hoveredOnly stays false unless set afterwards,
    // and an omitted caption is empty, so no caption band is drawn.
    auto add = [&](const char* stem, int w, int h, QColor bg, Shape shape, Glyph g,
                   const char* caption = "") {
        v.push_back({QString::fromLatin1(stem), w, h, bg, shape, std::move(g),
                     QString::fromLatin1(caption)});
    };
    const QColor title(0x16, 0x19, 0x1d);
    // Title-bar buttons are 16 px square; widening the glyph rect by 4 px per side undoes
    // drawButton's inset, turning the 7-px area back into 15 px, whose centre half gWindow draws
    // in.
    add("min", 16, 16, title, Shape::Flat, [](QPainter& p, const QRectF& r, const Style& s) {
        gWindow(p, r.adjusted(-4, -4, 4, 4), s, 0);
    });
    add("max", 16, 16, title, Shape::Flat, [](QPainter& p, const QRectF& r, const Style& s) {
        gWindow(p, r.adjusted(-4, -4, 4, 4), s, 1);
    });
    add("max_alt", 16, 16, title, Shape::Flat, [](QPainter& p, const QRectF& r, const Style& s) {
        gWindow(p, r.adjusted(-4, -4, 4, 4), s, 2);
    });
    add("close", 16, 16, title, Shape::Flat, [](QPainter& p, const QRectF& r, const Style& s) {
        gWindow(p, r.adjusted(-4, -4, 4, 4), s, 3);
    });

    // Header tool buttons: 46×48, each with a caption under its glyph.
    const int tw = 46, th = 48;
    add("open", tw, th, kBand, Shape::Rounded, gOpen, "Open");
    add(
        "save", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gSave(p, r, s, false); }, "Save");
    add(
        "save_as", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gSave(p, r, s, true); }, "Save As");
    add("export", tw, th, kBand, Shape::Rounded, gExport, "Export");
    // The equaliser window's preset tools.
    auto eqTool = [&](const char* stem, Glyph g) {
        add(stem, 30, 30, kBand, Shape::Rounded, std::move(g));
        v.back().hoveredOnly = true;
    };
    eqTool("EQcreate",
           [](QPainter& p, const QRectF& r, const Style& s) { gPlusMinus(p, r, s, true, true); });
    eqTool("EQdelete", textGlyph(QStringLiteral("\u00d7"), 0.7));
    eqTool("EQsave", [](QPainter& p, const QRectF& r, const Style& s) { gSave(p, r, s, false); });
    add("rip", tw, th, kBand, Shape::Rounded, gDisc, "Rip CD");
    add("edit", tw, th, kBand, Shape::Rounded, gEdit, "Edit");
    add(
        "undo", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { arcArrow(p, r, true, s.glyph, 2.2); },
        "Undo");
    add(
        "redo", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { arcArrow(p, r, false, s.glyph, 2.2); },
        "Redo");
    add(
        "float", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gFloat(p, r, s, false); }, "Float");
    add(
        "fixed", tw, th, kBand, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gFloat(p, r, s, true); }, "Fixed");
    add("marker", tw, th, kBand, Shape::Rounded, gMarker, "Marker");
    add("eq", tw, th, kBand, Shape::Rounded, gEq, "EQ");
    add("scorella", tw, th, kBand, Shape::Rounded, gNote, "Notes");
    add("sniffer", tw, th, kBand, Shape::Rounded, gSniffer, "Sniffer");
    add("vocal_reduction", tw, th, kBand, Shape::Rounded, gVocal, "Vocals");
    add("options", tw, th, kBand, Shape::Rounded, gGear, "Options");
    add("help", tw, th, kBand, Shape::Rounded, gHelp, "Help");

    // The speaker buttons sit on the plain window background rather than on a card.
    add("speakerL", 40, 36, kWindow, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) {
            gSpeaker(p, r, s, QStringLiteral("L"));
        });
    add("speakerR", 40, 36, kWindow, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) {
            gSpeaker(p, r, s, QStringLiteral("R"));
        });
    // Transport buttons are round, play the larger at 65 px against 49.
    add("pause", 49, 49, kCard, Shape::Round,
        [](QPainter& p, const QRectF& r, const Style& s) { gTransport(p, r, s, 1); });
    add("play", 65, 65, kCard, Shape::Round,
        [](QPainter& p, const QRectF& r, const Style& s) { gTransport(p, r, s, 0); });
    add("stop", 49, 49, kCard, Shape::Round,
        [](QPainter& p, const QRectF& r, const Style& s) { gTransport(p, r, s, 2); });
    add("repeat", 40, 30, kCard, Shape::Rounded, gRepeat);

    add("plus-big", 20, 18, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPlusMinus(p, r, s, true, true); });
    add("plus-small", 20, 18, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPlusMinus(p, r, s, true, false); });
    add("minus-small", 20, 18, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPlusMinus(p, r, s, false, false); });
    add("minus-big", 20, 18, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPlusMinus(p, r, s, false, true); });

    // Tempo and zoom presets share the 25×22 size and are pushed directly, giving stems such as
    // Tempo50 and Zoom10; zoom labels gain an s, as in 10s.
    const int pw = 25, ph = 22;
    for (const char* t : {"20", "30", "40", "50", "75"}) {
        const QByteArray stem = QByteArray("Tempo") + t;
        v.push_back({QString::fromLatin1(stem), pw, ph, kCard, Shape::Rounded,
                     textGlyph(QString::fromLatin1(t), 0.62), QString()});
    }
    add("default", pw, ph, kCard, Shape::Rounded, gReset);
    for (const char* t : {"1", "2", "5", "10", "20"}) {
        const QByteArray stem = QByteArray("Zoom") + t;
        v.push_back({QString::fromLatin1(stem), pw, ph, kCard, Shape::Rounded,
                     textGlyph(QString::fromLatin1(t) + QLatin1Char('s'), 0.6), QString()});
    }
    // The All label is drawn in the accent colour.
    add("Zoomall", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("All"), 0.56, true));
    add("pitchplus", pw, ph, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPitchDir(p, r, s, true); });
    add("pitchminus", pw, ph, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gPitchDir(p, r, s, false); });
    add("pitch2nd", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("2nd"), 0.56));
    add("pitch3rd", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("3rd"), 0.56));
    add("pitch4th", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("4th"), 0.56));
    add("pitch5th", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("5th"), 0.56));
    add("pitchoct", pw, ph, kCard, Shape::Rounded, textGlyph(QStringLiteral("8va"), 0.56));

    // Loop point buttons are 70×25, room for the bracket glyph and its word.
    add("Loopstart", 70, 25, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopPoint(p, r, s, 0); });
    add("Loopend", 70, 25, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopPoint(p, r, s, 1); });
    add("Loopedit", 70, 25, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopPoint(p, r, s, 2); });
    add("Loopdelete", 70, 25, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopPoint(p, r, s, 3); });
    add("Loopbegin_loop", 33, 32, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopJump(p, r, s, 0); });
    add("Loopend_loop", 33, 32, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopJump(p, r, s, 1); });
    add("Loopprevious_loop", 33, 32, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopJump(p, r, s, 2); });
    add("Loopnext_loop", 33, 32, kCard, Shape::Rounded,
        [](QPainter& p, const QRectF& r, const Style& s) { gLoopJump(p, r, s, 3); });

    // The switch pictures are Bare, so only the switch is drawn; widening the rect by 4 px per
    // side recovers the whole 51×21 frame rect of the 52×22 image.
    add("pt_T", 52, 22, kCard, Shape::Bare, [](QPainter& p, const QRectF& r, const Style& s) {
        gSwitch(p, r.adjusted(-4, -4, 4, 4), s, false);
    });
    add("pt_P", 52, 22, kCard, Shape::Bare, [](QPainter& p, const QRectF& r, const Style& s) {
        gSwitch(p, r.adjusted(-4, -4, 4, 4), s, true);
    });
    return v;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Exit codes: 2 for a usage error, 1 when the directory, a picture, the icon or ui.qrc cannot
    // be written, 0 otherwise.
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_images <outdir> <qmldir>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString qmlDir = QString::fromLocal8Bit(argv[2]);
    const QString resDir = outDir + QStringLiteral("/res");
    // mkpath also creates outDir if needed, and succeeds when res already exists.
    if (!QDir().mkpath(resDir)) {
        std::fprintf(stderr, "make_images: cannot create %s\n", qPrintable(resDir));
        return 1;
    }
    QStringList files;
    bool ok = true;
    // save records the name for the resource list whether or not the write worked; a failure only
    // clears ok, so the remaining pictures are still attempted and the exit code reports it.
    auto save = [&](const QImage& img, const QString& name) {
        const QString path = resDir + QLatin1Char('/') + name;
        if (!img.save(path, "BMP")) {
            std::fprintf(stderr, "make_images: cannot write %s\n", qPrintable(path));
            ok = false;
        }
        files << QStringLiteral("res/") + name;
    };

    // Four pictures per spec, one per state, or just the -F one for hoveredOnly specs, named stem,
    // suffix and .bmp, as in play-D.bmp.
    for (const ButtonSpec& b : buttonSpecs())
        for (State s : {State::U, State::F, State::D, State::X})
            if (!b.hoveredOnly || s == State::F)
                save(drawButton(b, s), b.stem + QLatin1String(suffix(s)) + QStringLiteral(".bmp"));

    save(thumb(13, 15, false), QStringLiteral("Slider2Thumb.bmp"));
    save(track(64, 10, kCard, QColor(0x0f, 0x11, 0x14)), QStringLiteral("Slider2Track.bmp"));
    save(thumb(15, 25, true), QStringLiteral("Slider1Thumb.bmp"));
    save(track(64, 11, kCard, QColor(0x0f, 0x11, 0x14)), QStringLiteral("Slider1Track.bmp"));
    // The vertical slider of the equaliser and vocal-reduction panels.
    const QTransform upright = QTransform().rotate(90);
    // A 90° rotation turns the 64×6 groove into a 6×64 upright one and the 11×20 thumb into 20×11.
    save(thumb(11, 20, false).transformed(upright), QStringLiteral("Slider4Thumb.bmp"));
    save(track(64, 6, QColor(0xa7, 0xa7, 0xac), QColor(0x0f, 0x11, 0x14)).transformed(upright),
         QStringLiteral("Slider4Track.bmp"));
    // The volume bar's pieces: 6-px caps and 8-px fill tiles, all 15 high.
    save(volumePart(6, 15, 0), QStringLiteral("left.bmp"));
    save(volumePart(8, 15, 1), QStringLiteral("background-light.bmp"));
    save(volumePart(8, 15, 2), QStringLiteral("background-dark.bmp"));
    save(volumePart(6, 15, 3), QStringLiteral("right.bmp"));
    save(knob(15, 15, 0), QStringLiteral("knob-mid.bmp"));
    save(knob(15, 15, 1), QStringLiteral("knob-left.bmp"));
    save(knob(15, 15, 2), QStringLiteral("knob-right.bmp"));

    // The scene stretches the background's columns right of 940 and its rows above the
    // last 400, which are uniform: a few of each draw what any number would (up to the
    // scaling filter's rounding), and start-up reads and converts the smaller picture.
    save(background(948, 408), QStringLiteral("BackgroundNoHoles.bmp"));
    save(topBand(1600, 56), QStringLiteral("TopBand.bmp"));
    save(titleBar(1600, 24), QStringLiteral("TitleBar.bmp"));
    save(frameEdge(10, 64, true, true), QStringLiteral("GraphEdgeLeft.bmp"));
    save(frameEdge(10, 64, true, false), QStringLiteral("GraphEdgeRight.bmp"));
    save(frameEdge(64, 9, false, true), QStringLiteral("GraphEdgeTop.bmp"));
    save(frameEdge(64, 9, false, false), QStringLiteral("GraphEdgeBottom.bmp"));
    save(frameCorner(10, true, true), QStringLiteral("GraphCornerTL.bmp"));
    save(frameCorner(10, false, true), QStringLiteral("GraphCornerTR.bmp"));
    save(frameCorner(10, true, false), QStringLiteral("GraphCornerBL.bmp"));
    save(frameCorner(10, false, false), QStringLiteral("GraphCornerBR.bmp"));

    // The icon holds 16, 32, 48 and 256 px images; its name is listed even when writing fails.
    if (!writeIco(resDir + QStringLiteral("/Quavoro3.ico"), {16, 32, 48, 256})) {
        std::fprintf(stderr, "make_images: cannot write the icon\n");
        ok = false;
    }
    files << QStringLiteral("res/Quavoro3.ico");

    // The resource list: pictures under /images/res, the scene under /qml.
    QFile qrc(outDir + QStringLiteral("/ui.qrc"));
    // Truncate replaces any earlier list; failing to open it ends the run at once.
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "make_images: cannot write ui.qrc\n");
        return 1;
    }
    QTextStream out(&qrc);
    // Picture paths are relative, res/name, which rcc resolves against the directory holding
    // ui.qrc, outDir; they are served under /images.
    out << "<RCC>\n  <qresource prefix=\"/images\">\n";
    for (const QString& f : files)
        out << "    <file>" << f << "</file>\n";
    out << "  </qresource>\n  <qresource prefix=\"/qml\">\n";
    // QML files come from qmlDir, sorted by name and listed by absolute path, with the bare file
    // name as alias, so each appears as /qml/name wherever qmlDir lies.
    const QStringList qml =
        QDir(qmlDir).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    for (const QString& f : qml)
        out << "    <file alias=\"" << f << "\">" << QDir(qmlDir).absoluteFilePath(f)
            << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return ok ? 0 : 1;
}
