// The page bar: insert, delete, go to a page, and the page indicator.

#include "scorella/scorellamainwin.h"

#include "scorella/scorellascene.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

int ScorellaMainWin::currentPage() const {
    return m_pScene->getPageAt(ui->graphicsView->curScenePos());
}

void ScorellaMainWin::onViewScroll(QPointF point) {
    if (!m_pScene)
        return;
    // Above the first page or below the last in a short view the raw page is 0 or
    // count + 1; the indicator never names a page that does not exist.
    const int nPage = std::clamp(m_pScene->getPageAt(point), 1, std::max(1, m_nPageCount));
    const QString csText = QString::asprintf("%d/%d", nPage, m_nPageCount);
    ui->lbl_page->setText(csText);
    qDebug() << "view at" << point << csText;
}

void ScorellaMainWin::pageOperationDone(const QStringList& before) {
    onViewScroll(ui->graphicsView->curScenePos());
    // A page inserted, deleted or cleared is an edit of its own: reported at once, it
    // is one undo step in Quavoro and part of what a save keeps. Deleting the only,
    // empty page changes nothing and reports nothing.
    if (m_pScene->notifyQV() != before)
        notifyQV();
}

void ScorellaMainWin::OnInsertPageClicked() {
    QMenu menu;
    menu.addAction("At the Beginning", this, &ScorellaMainWin::OnMenuAddPageBeginning);
    menu.addAction("Before The Current Page", this, &ScorellaMainWin::OnMenuAddPageBeforeCurPage);
    menu.addAction("After The Current Page", this, &ScorellaMainWin::OnMenuAddPageAfterCurPage);
    menu.addAction("At the End", this, &ScorellaMainWin::OnMenuAddPageEnd);
    menu.exec(QCursor::pos());
}

void ScorellaMainWin::OnMenuAddPageBeginning() {
    const QStringList before = m_pScene->notifyQV();
    m_pScene->addPageAtBegining();
    pageOperationDone(before);
}

void ScorellaMainWin::OnMenuAddPageBeforeCurPage() {
    const QStringList before = m_pScene->notifyQV();
    m_pScene->addPageBeforeCurPage(currentPage());
    pageOperationDone(before);
}

void ScorellaMainWin::OnMenuAddPageAfterCurPage() {
    const QStringList before = m_pScene->notifyQV();
    m_pScene->addPageAfterCurPage(currentPage());
    pageOperationDone(before);
}

void ScorellaMainWin::OnMenuAddPageEnd() {
    const QStringList before = m_pScene->notifyQV();
    m_pScene->addPageAtEnd();
    pageOperationDone(before);
}

void ScorellaMainWin::OnMenuDeletePage() {
    const QStringList before = m_pScene->notifyQV();
    m_pScene->deletePage(currentPage());
    pageOperationDone(before);
}

void ScorellaMainWin::OnSetCurPage(int n) {
    if (n < 1 || n > m_nPageCount)
        return;
    // Page n's top edge goes to the top of the view, as far as the scroll range
    // allows; centring on it would leave the indicator on the page before.
    ScorellaView* view = ui->graphicsView;
    const int nTop = view->mapFromScene(QPointF(0, m_pScene->getCoordByPageNum(n))).y();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + nTop);
    onViewScroll(view->curScenePos());
}
