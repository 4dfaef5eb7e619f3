/*
 * Keeps a vertical column of equal pages, sized from the main window's printer paper and margins,
 * and deletes items through one path. The page count lives in the main window (m_nPageCount). Each
 * page operation changes that count first, then sets the scene rectangle from geometry(), which is
 * built from m_rcPage, m_rcPrintable and m_dPageGap. Inserting or deleting a page shifts the
 * top-level items below it by one pitch, and their children move with them. The background draws
 * each page's outline and printable area; the foreground draws a dashed rubber band.
 */
#include "scorella/scorellascene.h"

#include "scorella/globals.h"
#include "scorella/itemnumbers.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellatext.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsTextItem>
#include <QPageLayout>
#include <QPainter>

using scorella::g_pMainWin;

ScorellaScene::ScorellaScene(QObject* parent) : QGraphicsScene(parent) {
    const QRectF paper = g_pMainWin->m_cPrinter.paperRect(QPrinter::Inch);
    const QMarginsF m = g_pMainWin->m_cPrinter.pageLayout().margins(QPageLayout::Inch);
    const ScorellaPageGeometry g = ScorellaComputePageGeometry(paper, m);
    m_rcPage = g.rcPage;
    m_dPageGap = g.dPageGap;
    m_rcPrintable = g.rcPrintable;
    // addPage adds one to whatever count the main window already holds and sizes the scene for
    // that many pages.
    addPage();
    qDebug() << "ml " << m.left() << "mt " << m.top() << "mr " << m.right() << "mb " << m.bottom();
    qDebug() << "Printer rect:" << paper;
    qDebug() << "page rect:" << m_rcPrintable;
}

ScorellaScene::~ScorellaScene() = default;

ScorellaPageGeometry ScorellaScene::geometry() const {
    ScorellaPageGeometry g;
    g.rcPage = m_rcPage;
    g.rcPrintable = m_rcPrintable;
    g.dPageGap = m_dPageGap;
    return g;
}

int ScorellaScene::pageCount() const {
    return g_pMainWin->m_nPageCount;
}

void ScorellaScene::setPageCount(int n) {
    g_pMainWin->m_nPageCount = n;
}

float ScorellaScene::getCoordByPageNum(int nPage) {
    return geometry().coordByPageNum(nPage);
}

int ScorellaScene::getPageAt(QPointF point) {
    return geometry().pageAt(point.y());
}

void ScorellaScene::addPage() {
    setPageCount(pageCount() + 1);
    setSceneRect(geometry().sceneRect(pageCount()));
}

void ScorellaScene::setPageNum(int n) {
    setPageCount(n);
    setSceneRect(geometry().sceneRect(n));
}

// Only parentless items are kept: moving or deleting a parent carries its children, so listing the
// children too would shift them twice.
QList<QGraphicsItem*> ScorellaScene::topLevelItemsIn(const QRectF& band) const {
    QList<QGraphicsItem*> result;
    const QList<QGraphicsItem*> all = items(band, Qt::IntersectsItemShape);
    for (QGraphicsItem* it : all)
        if (!it->parentItem())
            result.append(it);
    return result;
}

void ScorellaScene::insertPage(int nIndex) {
    const double p = geometry().pitch();
    setPageCount(pageCount() + 1);
    const QRectF old = sceneRect();
    // With a pitch of 12, nIndex 2 gives y0 = 24: every top-level item touching y 24 or below
    // moves down 12, leaving an empty page at 24..36. An nIndex of 0 or less shifts everything.
    const double y0 = nIndex <= 0 ? 0.0 : double(ScorellaTruncToInt(nIndex * p));
    // The band is as high as the whole old scene, so it reaches past the last page from any y0.
    const QRectF band(0, y0, m_rcPage.width(), old.height());
    setSceneRect(0, 0, old.width(), old.height() + p);
    for (QGraphicsItem* it : topLevelItemsIn(band))
        it->moveBy(0, p);
}

void ScorellaScene::addPageAtBegining() {
    insertPage(0);
}

void ScorellaScene::addPageBeforeCurPage(int nPage) {
    insertPage(nPage - 1);
}

void ScorellaScene::addPageAfterCurPage(int nPage) {
    insertPage(nPage);
}

void ScorellaScene::addPageAtEnd() {
    insertPage(pageCount());
}

void ScorellaScene::deletePage(int nPage) {
    const double p = geometry().pitch();
    // nPage counts from 1: with a pitch of 12, page 3 is the band starting at y 24, one page high,
    // without the gap below it.
    const QRectF band1(0, double(ScorellaTruncToInt((nPage - 1) * p)), m_rcPage.width(),
                       m_rcPage.height());
    // Collected first: deleting an owner deletes its frame, which the raw list holds too.
    for (QGraphicsItem* it : topLevelItemsIn(band1))
        deleteSceneItem(it);
    // Items are cleared even from the only page, but the last page itself is never removed.
    if (pageCount() <= 1)
        return;
    setPageCount(pageCount() - 1);
    // Items from the top of the next page down move up one pitch into the freed slot.
    const QRectF band2(0, double(ScorellaTruncToInt(nPage * p)), m_rcPage.width(),
                       sceneRect().height());
    for (QGraphicsItem* it : topLevelItemsIn(band2))
        it->moveBy(0, -p);
    const QRectF r = sceneRect();
    setSceneRect(0, 0, r.width(), r.height() - p);
}

void ScorellaScene::clearScene() {
    // The three item pointers are cleared before any deletion, so none is left naming a deleted
    // item.
    m_pNewItem = nullptr;
    m_pMenuTextItem = nullptr;
    m_pTypingTextBlock = nullptr;
    clearSelection();
    QList<QGraphicsItem*> tops;
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* it : all)
        if (!it->parentItem())
            tops.append(it);
    for (QGraphicsItem* it : tops)
        deleteSceneItem(it);
    // A single page keeps the scene rectangle as it is; more pages shrink it to one pitch high.
    if (pageCount() > 1) {
        setPageCount(1);
        const QRectF r = sceneRect();
        setSceneRect(0, 0, r.width(), geometry().pitch());
    }
}

void ScorellaScene::deleteSceneItem(QGraphicsItem* item) {
    if (!item)
        return;
    if (m_pNewItem == item)
        m_pNewItem = nullptr;
    if (m_pMenuTextItem && static_cast<QGraphicsItem*>(m_pMenuTextItem) == item)
        m_pMenuTextItem = nullptr;
    if (m_pTypingTextBlock && static_cast<QGraphicsItem*>(m_pTypingTextBlock) == item)
        m_pTypingTextBlock = nullptr;
    // An item that is no longer on this scene is still deleted; only the removal is skipped.
    if (item->scene() == this)
        removeItem(item);
    delete item;
}

void ScorellaScene::addNewItem(QGraphicsItem* item) {
    addItem(item);
    m_pNewItem = item;
}

bool ScorellaScene::isNewItemIsAdding() {
    // Scans from the top of the stack and deletes the first item whose itemStatus property is 1,
    // the status the text classes give an item still following the pointer. It returns false in
    // every case.
    const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
    for (QGraphicsItem* it : all) {
        // Items that are not QObjects carry no properties and are skipped.
        QObject* o = dynamic_cast<QObject*>(it);
        if (!o)
            continue;
        const QVariant status = o->property("itemStatus");
        if (status.isValid() && status.toInt() == 1) {
            // Deleted rather than kept off the scene: nothing can reach it again.
            deleteSceneItem(it);
            break;
        }
    }
    return false;
}

bool ScorellaScene::event(QEvent* e) {
    return QGraphicsScene::event(e);
}

void ScorellaScene::drawBackground(QPainter* painter, const QRectF&) {
    // A print renders the items into this painter next: they get it as it came.
    painter->save();
    for (int i = 0; i < pageCount(); ++i)
        DrawPageBoundary(painter, i);
    painter->restore();
}

void ScorellaScene::DrawPageBoundary(QPainter* painter, int nIndex) {
    QPen pen(QColor(192, 192, 192, 255));
    // A cosmetic pen of width 0 draws one device pixel wide at any zoom.
    pen.setWidth(0);
    pen.setCosmetic(true);
    painter->setPen(pen);
    // Page i's top is i pitches down, and the printable rectangle is drawn at its offset within
    // that page.
    const double top = nIndex * geometry().pitch();
    painter->drawRect(QRectF(m_rcPage.x(), top, m_rcPage.width(), m_rcPage.height()));
    painter->drawRect(QRectF(m_rcPrintable.x(), top + m_rcPrintable.y(), m_rcPrintable.width(),
                             m_rcPrintable.height()));
}

void ScorellaScene::drawForeground(QPainter* painter, const QRectF&) {
    QPen pen(Qt::black, 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The dashed rectangle is drawn only while a rubber band is being dragged.
    if (m_bRubberBand)
        painter->drawRect(m_rcRubberBand);
}
