// The scene's keyboard: Control held shows rests on tool bar 2.

#include "scorella/globals.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"

#include <QKeyEvent>

using scorella::g_pMainWin;

void ScorellaScene::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Control) {
        g_pMainWin->m_bRestMode = true;
        g_pMainWin->swapTb2();
    }
    QGraphicsScene::keyPressEvent(e);
}

void ScorellaScene::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Control) {
        g_pMainWin->m_bRestMode = false;
        g_pMainWin->swapTb2();
        return;
    }
    QGraphicsScene::keyReleaseEvent(e);
}
