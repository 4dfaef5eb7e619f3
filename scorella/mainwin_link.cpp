// The window's end of the link to Quavoro. Reports leave only through notifyQV.

#include "scorella/scorellamainwin.h"

#include <QDebug>

void ScorellaMainWin::onQVConnect() {
    qDebug() << "connected to QV";
}

void ScorellaMainWin::notifyQV() {
    emit qvNotified();
}

void ScorellaMainWin::onQVData() {}

void ScorellaMainWin::OnToolBar1ButtonQuavoro() {}
void ScorellaMainWin::OnToolBar1ButtonUndo() {}
void ScorellaMainWin::OnToolBar1ButtonRedo() {}
