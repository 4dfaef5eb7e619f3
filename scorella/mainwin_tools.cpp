// Tempo markings and quick text: words on the page without the text dialog.

#include "scorella/scorellamainwin.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellatext.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QMessageBox>

namespace {
const char* const kTempoTerms[] = {
    "Larghissimo",      "Grave",     "Lento",      "Largo",
    "Larghetto",        "Adagio",    "Adagietto",  "Andante Moderato",
    "Andante",          "Andantino", "Moderato",   "Allegretto",
    "Allegro Moderato", "Allegro",   "Vivace",     "Vivacissimo",
    "Allegrissimo",     "Presto",    "Prestissimo"};
constexpr int kFirstTempoKey = 0x1200;
} // namespace

QMenu* ScorellaMainWin::constructMenuTempo() {
    // A child of the window, so it goes with it.
    auto* menu = new QMenu(this);
    int key = kFirstTempoKey;
    for (const char* term : kTempoTerms)
        m_hashMenuActions.insert(key++, menu->addAction(QString::fromLatin1(term)));
    for (int k = kFirstTempoKey; k < key; ++k)
        connect(m_hashMenuActions.value(k), &QAction::triggered, this,
                &ScorellaMainWin::OnToolBar2ActionTempo);
    return menu;
}

void ScorellaMainWin::OnToolBar2ActionTempo() {
    qDebug() << "OnToolBar2ActionTempo";
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    qDebug() << "OnToolBar2ActionTempo action";
    auto* item = new ScorellaText(true, nullptr);
    QFont font;
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(12);
    item->setFont(font);
    item->setPlainText(action->text());
    connect(item, &ScorellaText::showTextItemMenu, m_pScene, &ScorellaScene::onTextItemContextMenu);
    m_pScene->addNewItem(item);
    item->updateFrame();
}

void ScorellaMainWin::onQuickTextAction(bool on) {
    qDebug() << "onQuickTextAction " << (on ? "true" : "false");
    m_bQuickTextMode = on;
    QMessageBox::information(this, QStringLiteral("Quick Text"),
                             on ? tr("Quick text is on") : tr("Quick text is off"),
                             QMessageBox::Ok);
}
