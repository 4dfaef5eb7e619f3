// The text item's "Edit..." menu and its edit through the "Simple Text" dialog.

#include "scorella/globals.h"
#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellasimpletextdlg.h"
#include "scorella/scorellatext.h"

#include <QCursor>
#include <QMenu>

using scorella::g_pMainWin;

void ScorellaScene::onTextItemContextMenu(ScorellaText* item) {
    m_pMenuTextItem = item;
    QMenu menu;
    QAction* edit = menu.addAction(QStringLiteral("Edit..."));
    connect(edit, &QAction::triggered, this, &ScorellaScene::onEditTextItem);
    menu.exec(QCursor::pos());
}

void ScorellaScene::onEditTextItem() {
    if (!m_pMenuTextItem)
        return;
    ScorellaSimpleTextDlg dlg(nullptr);
    dlg.setFont(m_pMenuTextItem->font());
    dlg.setPlainText(m_pMenuTextItem->toPlainText());
    dlg.setDefaultTextColor(m_pMenuTextItem->defaultTextColor());
    dlg.setAngle(float(-m_pMenuTextItem->rotation()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The page may have been rebuilt while the dialog was open: the item is gone.
    ScorellaText* item = m_pMenuTextItem;
    if (!item)
        return;
    item->setFont(dlg.textFont());
    item->setPlainText(dlg.text());
    item->setDefaultTextColor(dlg.color());
    item->setRotation(-dlg.angle());
    g_pMainWin->notifyQV();
}
