// Tools whose items, dialogs and menus come later; each button is wired already.

#include "scorella/scorellamainwin.h"

#include <QAction>
#include <QMenu>

QMenu* ScorellaMainWin::constructMenuTempo() {
    return new QMenu(this);
}

