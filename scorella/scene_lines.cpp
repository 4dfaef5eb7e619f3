// The scene as item lines: the list a report carries, and the reader that builds one
// item from one line (the link's rebuild, paste, and repeating the last item).

#include "scorella/globals.h"
#include "scorella/itemlinereader.h"
#include "scorella/scorellabitmap.h"
#include "scorella/scorellagrandstaff.h"
#include "scorella/scorellatext.h"
#include "scorella/scorellatextblock.h"
#include "scorella/scorellatimesig.h"
#include "scorella/scorellavector.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellaview.h"

#include <QCursor>
#include <QFontDatabase>
#include <QDebug>
#include <QGraphicsView>

#include <algorithm>
#include <cmath>

using scorella::g_pMainWin;

QStringList ScorellaScene::notifyQV() {
    return pageLines(false);
}

QStringList ScorellaScene::placedLines() {
    return pageLines(true);
}

namespace {
bool followsPointer(QObject* o) {
    return o && o->property("itemStatus").toInt() == 1;
}

QString itemLine(QObject* o) {
    QString line;
    if (o && o->metaObject()->indexOfMethod("getParamStr()") >= 0)
        QMetaObject::invokeMethod(o, "getParamStr", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, line));
    return line;
}

// The page (from 1, within 1..count) that holds y, its gap below included.
int pageHolding(double y, double pitch, int count) {
    const double page = pitch > 0 ? std::floor(y / pitch) + 1.0 : 1.0;
    if (!(page >= 1.0))
        return 1;
    return page >= count ? count : int(page);
}
} // namespace

QStringList ScorellaScene::pageLines(bool bPlacedOnly) {
    QStringList list;
    list << QStringLiteral("scorella_pagecount ") + QString::number(pageCount()) +
                QLatin1Char('\n');
    // Bottom-up, so overlapping items keep their stacking through a round trip.
    const QList<QGraphicsItem*> all = items(Qt::AscendingOrder);
    for (QGraphicsItem* it : all) {
        QObject* o = dynamic_cast<QObject*>(it);
        if (bPlacedOnly && followsPointer(o))
            continue;
        list << itemLine(o);
    }
    return list;
}

QVector<QStringList> ScorellaScene::placedLinesByPage() {
    const int count = std::max(1, pageCount());
    const double pitch = geometry().pitch();
    QVector<QStringList> pages(count);
    const QList<QGraphicsItem*> all = items(Qt::AscendingOrder);
    for (QGraphicsItem* it : all) {
        QObject* o = dynamic_cast<QObject*>(it);
        if (followsPointer(o))
            continue;
        const QString line = itemLine(o);
        if (line.isEmpty())
            continue;
        const QRectF r = it->sceneBoundingRect();
        const int last = pageHolding(r.bottom(), pitch, count);
        for (int p = pageHolding(r.top(), pitch, count); p <= last; ++p)
            pages[p - 1] << line;
    }
    return pages;
}

QPointF ScorellaScene::pointerScenePos() const {
    const QList<QGraphicsView*> all = views();
    if (all.isEmpty())
        return QPointF();
    QGraphicsView* v = all.first();
    return v->mapToScene(v->viewport()->mapFromGlobal(QCursor::pos()));
}

void ScorellaScene::placeConstructed(QGraphicsItem* item, int x, int y, int offset) {
    if (offset == kOffsetAtPointer)
        item->setPos(pointerScenePos());
    else
        item->setPos(double(x) + offset, double(y) + offset);
}

namespace {
// The families a text line's family field is matched against, longest first wins:
// the text dialog's own, then what the machine has.
const QStringList& knownFamilies() {
    static const QStringList families = [] {
        QStringList f{"Arial", "Times New Roman", "Courier New", "Verdana", "Musica"};
        f << QFontDatabase::families();
        return f;
    }();
    return families;
}

QGraphicsItem* makeVector(const QString& keyword, bool isNew, QPointF p1, QPointF p2) {
    if (keyword == QLatin1String("scorella_grandstaff"))
        return new ScorellaVectorGrandstaff(isNew, p1, p2, nullptr);
    if (keyword == QLatin1String("scorella_interactiveline"))
        return new ScorellaVectorInteractiveLine(isNew, p1, p2, nullptr);
    if (keyword == QLatin1String("scorella_linetab"))
        return new ScorellaVectorLineTab(isNew, p1, p2, nullptr);
    if (keyword == QLatin1String("scorella_notetie"))
        return new ScorellaVectorNoteTie(isNew, p1, p2, nullptr);
    if (keyword == QLatin1String("scorella_triplet"))
        return new ScorellaVectorTriplet(isNew, p1, p2, nullptr);
    return nullptr;
}
} // namespace

void ScorellaScene::constructItem(const QString& line, bool isNew, int offset) {
    QString keyword;
    QStringList fields;
    if (!ScorellaSplitItemLine(line, &keyword, &fields))
        return;
    if (keyword == QLatin1String("scorella_pagecount")) {
        // A list's pages come first, so items on later pages stay reachable.
        if (!fields.isEmpty())
            setPageNum(qMax(pageCount(), ScorellaPageCountField(fields[0])));
    } else if (keyword == QLatin1String("scorella_bitmap")) {
        if (fields.size() == 4) {
            const int id = ScorellaFieldInt(fields[0]);
            if (ScorellaBitmap* b = g_pMainWin->InsertBitmapSymbol(id, isNew, true)) {
                b->setInverted(ScorellaFieldInt(fields[3]) != 0);
                placeConstructed(b, ScorellaFieldInt(fields[1]), ScorellaFieldInt(fields[2]),
                                 offset);
            }
        }
    } else if (keyword == QLatin1String("scorella_text")) {
        ScorellaTextLine t;
        if (ScorellaParseTextLine(fields, knownFamilies(), &t)) {
            QFont font;
            font.setFamily(t.family);
            if (t.size > 0)
                font.setPointSize(t.size);
            font.setBold(t.style.contains(QLatin1Char('b')));
            font.setItalic(t.style.contains(QLatin1Char('i')));
            font.setUnderline(t.style.contains(QLatin1Char('u')));
            auto* item = new ScorellaText(isNew, nullptr);
            item->setFont(font);
            item->setPlainText(t.text);
            item->setDefaultTextColor(QColor(QRgb(t.colour | 0xff000000u)));
            item->setSelected(isNew);
            connect(item, &ScorellaText::showTextItemMenu, this,
                    &ScorellaScene::onTextItemContextMenu);
            addNewItem(item);
            item->setRotation(t.rotation);
            item->updateFrame();
            placeConstructed(item, t.x, t.y, offset);
        }
    } else if (keyword == QLatin1String("scorella_textblock_begin")) {
        ScorellaBlockLine b;
        if (!ScorellaParseTextBlock(line.mid(keyword.size() + 1), &b))
            return; // not whole: nothing is built and nothing repainted
        auto* block = new ScorellaTextBlock(isNew, b.text, QRectF(b.x, b.y, 1, 1), nullptr);
        addNewItem(block);
        if (b.pointSize > 0)
            block->setPointSize(b.pointSize);
        // After the size: the frame is laid out in the block's own font.
        block->setStoredFrame(b.w, b.h);
        placeConstructed(block, b.x, b.y, offset);
    } else if (keyword == QLatin1String("scorella_timesig")) {
        if (fields.size() >= 4) {
            auto* item = new ScorellaTimeSig(ScorellaFieldInt(fields[2]),
                                             ScorellaFieldInt(fields[3]), isNew, nullptr);
            addNewItem(item);
            placeConstructed(item, ScorellaFieldInt(fields[0]), ScorellaFieldInt(fields[1]),
                             offset);
        }
    } else if (QGraphicsItem* v =
                   fields.size() >= 6
                       ? makeVector(
                             keyword, isNew,
                             QPointF(ScorellaFieldInt(fields[2]), ScorellaFieldInt(fields[3])),
                             QPointF(ScorellaFieldInt(fields[4]), ScorellaFieldInt(fields[5])))
                       : nullptr) {
        addNewItem(v);
        placeConstructed(v, ScorellaFieldInt(fields[0]), ScorellaFieldInt(fields[1]), offset);
    } else {
        qDebug() << "constructItem: no item for" << keyword;
    }
    update();
}
