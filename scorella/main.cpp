// ScorellaQt, the notation pad. Takes no arguments; Quavoro starts it beside
// itself and the window connects once to Quavoro's link.

#include "scorella/scorellamainwin.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ScorellaMainWin window(nullptr);
    window.showNormal();
    window.raise();
    return app.exec();
}
