// The bitmap music symbols: the picture table, insertion and their menus.

#include "scorella/scorellamainwin.h"

#include "scorella/scorellabitmap.h"
#include "scorella/scorellascene.h"
#include "scorella/symboltable.h"

#include <QAction>
#include <QBitmap>
#include <QMenu>

void ScorellaMainWin::constructBitmapSymbols() {
    for (int id = 0; id < kScorellaSymbolCount; ++id) {
        QPixmap picture(QString::fromLatin1(ScorellaSymbolById(id)->pszResource));
        if (!picture.isNull())
            picture.setMask(picture.createMaskFromColor(QColor(255, 255, 255), Qt::MaskInColor));
        m_hashSymbolPixmaps.insert(id, picture);
    }
}

ScorellaBitmap* ScorellaMainWin::InsertBitmapSymbol(int id, bool isNew, bool withAlternate) {
    if (!m_pScene->m_bRebuilding && m_pScene->isNewItemIsAdding())
        return nullptr;
    const QPixmap main = m_hashSymbolPixmaps.value(id);
    const QPixmap alternate = withAlternate && ScorellaSymbolHasAlternate(id)
                                  ? m_hashSymbolPixmaps.value(id + 1)
                                  : QPixmap();
    auto* item = new ScorellaBitmap(main, id, isNew, alternate, nullptr);
    m_pScene->addNewItem(item);
    return item;
}

ScorellaBitmap* ScorellaMainWin::InsertNoteRest(int id) {
    return InsertBitmapSymbol(id, true, true);
}

void ScorellaMainWin::insertDuration(int nDuration) {
    InsertNoteRest(ScorellaDurationSymbol(nDuration, m_bRestMode));
}

// Menus are children of the window so that they go with it.
QMenu* ScorellaMainWin::constructMenuClef() {
    auto* menu = new QMenu(this);
    m_hashMenuActions.insert(4352, menu->addAction("G Clef"));
    m_hashMenuActions.insert(4353, menu->addAction("F Clef"));
    return menu;
}

QMenu* ScorellaMainWin::constructMenuFlatsharp() {
    auto* menu = new QMenu(this);
    m_hashMenuActions.insert(5120, menu->addAction("Flat"));
    m_hashMenuActions.insert(5121, menu->addAction("Sharp"));
    m_hashMenuActions.insert(5122, menu->addAction("Natural"));
    return menu;
}

void ScorellaMainWin::OnMenuButtonCReg() {
    InsertBitmapSymbol(0, true, false);
}
void ScorellaMainWin::OnMenuButtonCCut() {
    InsertBitmapSymbol(1, true, false);
}
void ScorellaMainWin::OnMenuButtonGClef() {
    InsertBitmapSymbol(2, true, false);
}
void ScorellaMainWin::OnMenuButtonFClef() {
    InsertBitmapSymbol(3, true, false);
}
void ScorellaMainWin::OnMenuButtonSharp() {
    InsertBitmapSymbol(4, true, false);
}
void ScorellaMainWin::OnMenuButtonFlat() {
    InsertBitmapSymbol(5, true, false);
}
void ScorellaMainWin::OnMenuButtonNatural() {
    InsertBitmapSymbol(6, true, false);
}
void ScorellaMainWin::OnToolBar2ButtonRepeatB() {
    InsertBitmapSymbol(7, true, false);
}
void ScorellaMainWin::OnToolBar2ButtonRepeatE() {
    InsertBitmapSymbol(8, true, false);
}
void ScorellaMainWin::OnToolBar2ButtonStaffLine() {
    InsertBitmapSymbol(9, true, false);
}
void ScorellaMainWin::OnToolBar2ButtonNoteDot() {
    InsertBitmapSymbol(10, true, false);
}

void ScorellaMainWin::OnToolBar2ButtonNote1() {
    insertDuration(0);
}
void ScorellaMainWin::OnToolBar2ButtonNote2() {
    insertDuration(1);
}
void ScorellaMainWin::OnToolBar2ButtonNote4() {
    insertDuration(2);
}
void ScorellaMainWin::OnToolBar2ButtonNote8() {
    insertDuration(3);
}
void ScorellaMainWin::OnToolBar2ButtonNote16() {
    insertDuration(4);
}
void ScorellaMainWin::OnToolBar2ButtonNote32() {
    insertDuration(5);
}
void ScorellaMainWin::OnToolBar2ButtonNote64() {
    insertDuration(6);
}
void ScorellaMainWin::OnToolBar2ButtonNote128() {
    insertDuration(7);
}
