// The pad's scene under load. A pointer move with 1,000 symbols on 10 pages and 20
// of them being dragged (dispatch and item moves, no painting): goal under 1 ms.
// Deleting a page of 200 symbols among 2,000: goal under 50 ms. Each is timed in
// interleaved pairs beside an anchor doing the bare work of the same step (the
// hit test and the 20 moves; the query of the page's items).

#include "benchutil.h"
#include "padwire/padwire.h"
#include "scorella/scorellabitmap.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/symboltable.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void Quiet(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// Pictures of the listed sizes where the real ones are not built in.
void FillMissingPictures(ScorellaMainWin& win) {
    for (int id = 0; id < kScorellaSymbolCount; ++id) {
        if (!win.m_hashSymbolPixmaps.value(id).isNull())
            continue;
        const ScorellaSymbolInfo* info = ScorellaSymbolById(id);
        QPixmap p(info->nWidth, info->nHeight);
        p.fill(Qt::white);
        QPainter painter(&p);
        painter.fillRect(QRect(3, 3, info->nWidth - 6, info->nHeight - 6), Qt::black);
        painter.end();
        p.setMask(p.createMaskFromColor(Qt::white, Qt::MaskInColor));
        win.m_hashSymbolPixmaps.insert(id, p);
    }
}

// n symbols spread evenly over the scene's pages, inside each page.
std::vector<ScorellaBitmap*> Fill(ScorellaMainWin& win, int nPages, int n) {
    ScorellaScene* scene = win.m_pScene;
    scene->clearScene();
    while (win.m_nPageCount < nPages)
        scene->addPageAtEnd();
    const double p = scene->geometry().pitch();
    std::vector<ScorellaBitmap*> items;
    const int perPage = n / nPages;
    for (int i = 0; i < n; ++i) {
        const int page = i / perPage;
        const int k = i % perPage;
        ScorellaBitmap* b = win.InsertBitmapSymbol(19 + 3 * (k % 5), false, true);
        b->setPos(40 + (k % 20) * 32, page * p + 60 + (k / 20) * 80);
        items.push_back(b);
    }
    return items;
}

void SendMouse(ScorellaScene* scene, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(pos);
    e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    e.setButtons(buttons);
    QApplication::sendEvent(scene, &e);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUAVORO_PAD_SOCKET", "/nonexistent/pad-bench");
    qInstallMessageHandler(Quiet);
    QApplication app(argc, argv);
    ScorellaMainWin win;
    ScorellaScene* scene = win.m_pScene;
    FillMissingPictures(win);

    // Pointer moves during a drag of 20 selected symbols.
    {
        std::vector<ScorellaBitmap*> items = Fill(win, 10, 1000);
        for (int i = 0; i < 20; ++i)
            items[size_t(i * 50)]->setSelected(true);
        QPointF pos = items[0]->pos();
        SendMouse(scene, QEvent::GraphicsSceneMousePress, pos, Qt::LeftButton);
        int nDragged = 0;
        for (ScorellaBitmap* b : items)
            nDragged += b->itemStatus() == 2;
        if (nDragged != 20) {
            std::fprintf(stderr, "pad: %d symbols dragged, not 20\n", nDragged);
            return 1;
        }
        std::vector<double> moves, anchors;
        const QList<QGraphicsItem*> selected = scene->selectedItems();
        for (int i = 0; i < 2000; ++i) {
            const double d = (i % 2) ? 1.0 : -1.0;
            pos += QPointF(d, d);
            auto t0 = Clock::now();
            SendMouse(scene, QEvent::GraphicsSceneMouseMove, pos, Qt::LeftButton);
            auto t1 = Clock::now();
            (void)scene->itemAt(pos, QTransform());
            for (QGraphicsItem* it : selected)
                it->moveBy(d, d);
            auto t2 = Clock::now();
            moves.push_back(Ms(t0, t1));
            anchors.push_back(Ms(t1, t2));
        }
        SendMouse(scene, QEvent::GraphicsSceneMouseRelease, pos, Qt::NoButton);
        const double m = Median(moves), a = Median(anchors);
        std::printf(
            "pad: pointer move, 1000 items, 20 dragged   median %7.4f ms (anchor %7.4f ms, x%.1f)"
            "  (goal 1 ms: %.3fx)\n",
            m, a, a > 0 ? m / a : 0.0, m / 1.0);
    }

    // Deleting page 5 of 10 holding 200 of 2,000 symbols.
    {
        std::vector<double> deletes, anchors;
        for (int run = 0; run < 15; ++run) {
            Fill(win, 10, 2000);
            const double p = scene->geometry().pitch();
            const QRectF band(0, 4 * p, scene->geometry().width(), scene->geometry().height());
            auto t0 = Clock::now();
            const int nFound = int(scene->items(band, Qt::IntersectsItemShape).size());
            auto t1 = Clock::now();
            scene->deletePage(5);
            auto t2 = Clock::now();
            if (nFound != 400 || win.m_nPageCount != 9 || scene->items().size() != 3600) {
                std::fprintf(stderr, "pad: unexpected page content (%d found)\n", nFound);
                return 1;
            }
            anchors.push_back(Ms(t0, t1));
            deletes.push_back(Ms(t1, t2));
        }
        const double m = Median(deletes), a = Median(anchors);
        std::printf(
            "pad: delete a page of 200 among 2000          median %7.3f ms (anchor %7.3f ms, x%.1f)"
            "  (goal 50 ms: %.3fx)\n",
            m, a, a > 0 ? m / a : 0.0, m / 50.0);
    }
    // The link: a list of 2,000 mixed items rebuilds the page (goal 300 ms), a report of
    // 2,000 items is composed (goal 20 ms), Quavoro groups a 2,000-line report (goal
    // 10 ms). Anchors: splitting the list, joining the lines, splitting the report.
    {
        QStringList elements{"scorella_pagecount 10\n"};
        const double p = scene->geometry().pitch();
        for (int i = 0; i < 2000; ++i) {
            const int y = int((i % 10) * p) + 60 + (i / 10 % 12) * 80;
            const int x = 40 + (i % 20) * 30;
            switch (i % 4) {
            case 0:
                elements << QString("scorella_bitmap 19 %1 %2 0\n").arg(x).arg(y);
                break;
            case 1:
                elements << QString("scorella_text %1 %2 40 20 Allegro Arial 12 ff000000 0\n")
                                .arg(x)
                                .arg(y);
                break;
            case 2:
                elements << QString("scorella_triplet %1 %2 0 0 60 0\n").arg(x).arg(y);
                break;
            default:
                elements
                    << QString(
                           "scorella_textblock_begin %1 %2 120 40\nVerse\nscorella_textblock_end\n")
                           .arg(x)
                           .arg(y);
            }
        }
        const QString list = PadListMessage(elements).mid(12);
        std::vector<double> rebuild, rebuildAnchor, compose, composeAnchor, group, groupAnchor;
        for (int run = 0; run < 5; ++run) {
            auto t0 = Clock::now();
            const QStringList split = PadSplitList(list);
            auto t1 = Clock::now();
            win.qvMsg(list);
            auto t2 = Clock::now();
            rebuildAnchor.push_back(Ms(t0, t1));
            rebuild.push_back(Ms(t1, t2));
            (void)split;
            auto t3 = Clock::now();
            const QString report = scene->notifyQV().join(QString());
            auto t4 = Clock::now();
            const QString joined = elements.join(QString());
            auto t5 = Clock::now();
            compose.push_back(Ms(t3, t4));
            composeAnchor.push_back(Ms(t4, t5));
            auto t6 = Clock::now();
            const QStringList grouped = PadGroupReport(report);
            auto t7 = Clock::now();
            const QStringList plain = report.split(QLatin1Char('\n'));
            auto t8 = Clock::now();
            group.push_back(Ms(t6, t7));
            groupAnchor.push_back(Ms(t7, t8));
            if (grouped.size() != 2001) {
                std::fprintf(stderr, "pad: %d elements grouped, not 2001\n", int(grouped.size()));
                return 1;
            }
            (void)joined;
            (void)plain;
        }
        std::printf("pad: rebuild from a list of 2000 items       median %7.2f ms (anchor %7.3f ms)"
                    "  (goal 300 ms: %.3fx)\n",
                    Median(rebuild), Median(rebuildAnchor), Median(rebuild) / 300.0);
        std::printf("pad: compose a report of 2000 items          median %7.3f ms (anchor %7.3f ms)"
                    "  (goal 20 ms: %.3fx)\n",
                    Median(compose), Median(composeAnchor), Median(compose) / 20.0);
        std::printf("quavoro: group a report of 2000 lines        median %7.3f ms (anchor %7.3f ms)"
                    "  (goal 10 ms: %.3fx)\n",
                    Median(group), Median(groupAnchor), Median(group) / 10.0);
    }
    return 0;
}
