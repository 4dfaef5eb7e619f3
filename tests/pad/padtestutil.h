#pragma once
// Shared by the pad's window tests: symbol pictures and placed bitmap symbols.

#include "scorella/scorellabitmap.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/symboltable.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>

// Where the pictures are not built in, each symbol gets a generated stand-in of
// its listed size (a black block on a white margin), so placing and hit tests see
// the same geometry either way.
inline void FillMissingSymbolPictures(ScorellaMainWin& win) {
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

// A placed (not new) symbol at pos, owned by the scene.
inline ScorellaBitmap* PlaceSymbol(ScorellaMainWin& win, int id, QPointF pos) {
    ScorellaBitmap* b = win.InsertBitmapSymbol(id, false, true);
    b->setPos(pos);
    return b;
}

inline bool HasPadPictures() {
    return !QPixmap(":images/QuarterNote1.bmp").isNull();
}

// A pad window that links to nothing, shown and exposed, with every symbol picture;
// null when it could not be shown.
inline ScorellaMainWin* OpenUnlinkedPad() {
    qputenv("QUAVORO_PAD_SOCKET", QDir::temp().filePath("no-such-pad-server").toUtf8());
    auto* win = new ScorellaMainWin;
    FillMissingSymbolPictures(*win);
    win->show();
    if (!QTest::qWaitForWindowExposed(win)) {
        delete win;
        return nullptr;
    }
    return win;
}
