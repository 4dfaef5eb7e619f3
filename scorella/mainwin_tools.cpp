// Tools whose items, dialogs and menus come later; each button is wired already.

#include "scorella/scorellamainwin.h"

#include <QAction>
#include <QMenu>

QMenu* ScorellaMainWin::constructMenuTempo() {
    return new QMenu(this);
}

QMenu* ScorellaMainWin::constructMenuSymRef() {
    return new QMenu(this);
}

void ScorellaMainWin::OnToolBar1ButtonPrintPreview() {}
void ScorellaMainWin::OnToolBar1ButtonPageSetup() {}
void ScorellaMainWin::OnToolBar1ButtonPrint() {}
