// The scene as item lines: the list a report carries, and the reader that builds one
// item from one line (the link's rebuild, paste, and repeating the last item).

#include "scorella/globals.h"
#include "scorella/itemlinereader.h"
#include "scorella/scorellabitmap.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellaview.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsView>

using scorella::g_pMainWin;

QStringList ScorellaScene::notifyQV() {
    QStringList list;
    list << QStringLiteral("scorella_pagecount ") + QString::number(pageCount()) +
                QLatin1Char('\n');
    // Bottom-up, so overlapping items keep their stacking through a round trip.
    const QList<QGraphicsItem*> all = items(Qt::AscendingOrder);
    for (QGraphicsItem* it : all) {
        QObject* o = dynamic_cast<QObject*>(it);
        QString line;
        if (o && o->metaObject()->indexOfMethod("getParamStr()") >= 0)
            QMetaObject::invokeMethod(o, "getParamStr", Qt::DirectConnection,
                                      Q_RETURN_ARG(QString, line));
        list << line;
    }
    return list;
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
    } else {
        qDebug() << "constructItem: no item for" << keyword;
    }
    update();
}
