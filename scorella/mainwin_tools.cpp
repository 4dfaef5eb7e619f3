// Tools whose items, dialogs and menus come later; each button is wired already.

#include "scorella/scorellamainwin.h"

#include <QAction>
#include <QMenu>

QMenu* ScorellaMainWin::constructMenuTempo() {
    return new QMenu(this);
}

QMenu* ScorellaMainWin::constructMenuTimesig() {
    auto* menu = new QMenu(this);
    m_hashMenuActions.insert(4864, menu->addAction("C"));
    m_hashMenuActions.insert(4865, menu->addAction("C(cut)"));
    return menu;
}

void ScorellaMainWin::OnToolBar2ButtonText() {}
void ScorellaMainWin::OnToolBar2ButtonGrandstaff() {}
void ScorellaMainWin::OnToolBar2ButtonNoteTrip() {}
void ScorellaMainWin::OnToolBar2ButtonNoteTie() {}

void ScorellaMainWin::OnToolBar3ButtonTextBlock() {}
void ScorellaMainWin::OnToolBar3ButtonLineTab() {}
void ScorellaMainWin::OnToolBar3ButtonInteractiveLine() {}
