// The tools that place the pad's drawn items, texts, time signatures and text
// blocks.

#include "scorella/scorellamainwin.h"

#include "scorella/scorellagrandstaff.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellasimpletextdlg.h"
#include "scorella/scorellatext.h"
#include "scorella/scorellatextblock.h"
#include "scorella/scorellatimesig.h"
#include "scorella/scorellavector.h"

#include <QAction>
#include <QMenu>

namespace {
// One fraction time signature: its menu key and the text that OnToolBar2ActionTimesig later
// parses.
struct TimesigEntry {
    int nId;
    const char* pszText;
};
// Two groups, in menu order; a separator before each.
const TimesigEntry kTimesigs[] = {
    {0x1302, "2/2"}, {0x1303, "2/4"},  {0x1304, "3/4"},  {0x1305, "3/8"},  {0x1306, "4/2"},
    {0x1307, "4/4"}, {0x1308, "6/8"},  {0x1309, "9/8"},  {0x130A, "3/2"},  {0x130B, "3/16"},
    {0x130C, "4/8"}, {0x130D, "5/2"},  {0x130E, "5/4"},  {0x130F, "5/8"},  {0x1310, "5/16"},
    {0x1311, "6/4"}, {0x1312, "7/16"}, {0x1313, "9/16"}, {0x1314, "12/8"},
};
} // namespace

QMenu* ScorellaMainWin::constructMenuTimesig() {
    auto* menu = new QMenu(this);
    // C and C(cut) take the two keys before the fractions and are not connected here.
    // connectActions ties 0x1300 and 0x1301 (4864, 4865) to their own handlers, since their text
    // holds no fraction.
    m_hashMenuActions.insert(0x1300, menu->addAction("C"));
    m_hashMenuActions.insert(0x1301, menu->addAction("C(cut)"));
    for (const TimesigEntry& e : kTimesigs) {
        // 0x1302 opens the first group and 0x130A the second.
        if (e.nId == 0x1302 || e.nId == 0x130A)
            menu->addSeparator();
        QAction* a = menu->addAction(QString::fromLatin1(e.pszText));
        m_hashMenuActions.insert(e.nId, a);
        connect(a, &QAction::triggered, this, &ScorellaMainWin::OnToolBar2ActionTimesig);
    }
    return menu;
}

void ScorellaMainWin::OnToolBar2ActionTimesig() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString t = action->text();
    // Splits the action's text at its slash: "12/8" gives i = 2, numerator 12 and denominator 8.
    const int i = t.indexOf(QLatin1Char('/'));
    const int nNumerator = t.left(i).toInt();
    const int nDenominator = t.mid(i + 1).toInt();
    m_pScene->addNewItem(new ScorellaTimeSig(nNumerator, nDenominator, true, nullptr));
}

void ScorellaMainWin::OnToolBar2ButtonText() {
    // While a new item is still being added, this tool does nothing.
    if (m_pScene->isNewItemIsAdding())
        return;
    ScorellaSimpleTextDlg dlg(nullptr);
    if (dlg.exec() != QDialog::Accepted)
        return;
    auto* item = new ScorellaText(true, nullptr);
    item->setFont(dlg.textFont());
    item->setPlainText(dlg.text());
    item->setDefaultTextColor(dlg.color());
    // The item's menu request goes to the scene's onTextItemContextMenu.
    connect(item, &ScorellaText::showTextItemMenu, m_pScene, &ScorellaScene::onTextItemContextMenu);
    m_pScene->addNewItem(item);
    // The rotation is set after the item joins the scene. Qt turns positive angles clockwise, so
    // the negated dialog angle turns the other way.
    item->setRotation(-dlg.angle());
    // The frame is updated last, once the font, text, colour and rotation are all set.
    item->updateFrame();
}

void ScorellaMainWin::OnToolBar2ButtonGrandstaff() {
    if (m_pScene->isNewItemIsAdding())
        return;
    // The new item starts with both of its points at the origin.
    m_pScene->addNewItem(new ScorellaVectorGrandstaff(true, QPointF(0, 0), QPointF(0, 0), nullptr));
}

void ScorellaMainWin::OnToolBar2ButtonNoteTrip() {
    if (m_pScene->isNewItemIsAdding())
        return;
    m_pScene->addNewItem(new ScorellaVectorTriplet(true, QPointF(0, 0), QPointF(0, 0), nullptr));
}

void ScorellaMainWin::OnToolBar2ButtonNoteTie() {
    if (m_pScene->isNewItemIsAdding())
        return;
    m_pScene->addNewItem(new ScorellaVectorNoteTie(true, QPointF(0, 0), QPointF(0, 0), nullptr));
}

void ScorellaMainWin::OnToolBar3ButtonInteractiveLine() {
    if (m_pScene->isNewItemIsAdding())
        return;
    m_pScene->addNewItem(
        new ScorellaVectorInteractiveLine(true, QPointF(0, 0), QPointF(0, 0), nullptr));
}

// Unlike the others, a tablature item joins an item that still follows the pointer.
void ScorellaMainWin::OnToolBar3ButtonLineTab() {
    m_pScene->addNewItem(new ScorellaVectorLineTab(true, QPointF(0, 0), QPointF(0, 0), nullptr));
}

void ScorellaMainWin::OnToolBar3ButtonTextBlock() {
    if (m_pScene->isNewItemIsAdding())
        return;
    // Starts with an empty text and an empty rectangle.
    m_pScene->addNewItem(new ScorellaTextBlock(true, QString(), QRectF(), nullptr));
}
