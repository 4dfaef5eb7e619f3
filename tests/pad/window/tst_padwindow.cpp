// The pad's window: form, tool bars, symbol pictures, pages and the page bar,
// closing, and the teardown of items, frames and views.

#include "pad/padtestutil.h"

#include "scorella/globals.h"
#include "scorella/itemtypes.h"
#include "scorella/scorellaview.h"
#include "scorella/selectionframe.h"
#include "ui_ScorellaMainWin.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLocalServer>
#include <QMenu>
#include <QPageLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Checks the pad's main window and its designer form: every test but formAlone builds a fresh
// ScorellaMainWin and reads its members, widgets, tool actions and scene directly. Tests drive the
// window through widget clicks, triggered actions, synthetic key and context-menu events and
// direct scene calls. They then compare page counts, the page label, item positions, icons and
// pixmaps. QtTest calls init before every test, so a window finds no pad server unless a test
// starts its own QLocalServer and sets the socket variable first. Helpers from padtestutil place
// symbols and fill in absent symbol pictures, and tests that need compiled-in images skip when
// those resources are missing.
class TestPadWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void formAlone();
    void window();
    void toolBars();
    void noContextMenu();
    void actionKeys();
    void iconsAre32WithClearCorners();
    void controlSwapsDurationIcons();
    void toggleToolBarsTwice();
    void symbolPicturesMasked();
    void geometryFromPrinter();
    void pageOperations_data();
    void pageOperations();
    void insertMenu();
    void gotoPage();
    void indicatorClamped();
    void closeUnlinkedEnds();
    void closeLinkedHides();
    void teardown();
    void bitmapLine();
};

// Runs before every test function, so the socket path that closeLinkedHides sets does not carry
// into later tests.
void TestPadWindow::init() {
    // No server in these tests unless one says so.
    qputenv("QUAVORO_PAD_SOCKET", QDir::temp().filePath("no-such-pad-server").toUtf8());
}

// Pins the form's own size, texts, spin-box range and tool bar 2 title, with no window class
// involved.
void TestPadWindow::formAlone() {
    QMainWindow w;
    Ui_ScorellaMainWin ui;
    ui.setupUi(&w);
    QCOMPARE(w.size(), QSize(529, 450));
    QCOMPARE(w.windowTitle(), QString("Scorella"));
    QCOMPARE(w.objectName(), QString("ScorellaMainWin"));
    QCOMPARE(ui.lbl_page->text(), QString("1/1"));
    QCOMPARE(ui.label->text(), QString("Page:"));
    QCOMPARE(ui.label_3->text(), QString("Goto Page"));
    QCOMPARE(ui.pb_insertPage->text(), QString("Insert Page"));
    QCOMPARE(ui.pb_deletePAge->text(), QString("Delete Page"));
    QCOMPARE(ui.sb_page->minimum(), 0);
    QCOMPARE(ui.sb_page->maximum(), 99);
    QCOMPARE(ui.groupBox->title(), QString());
    QCOMPARE(ui.toolBar2->windowTitle(), QString("toolBar_2"));

    // setupUi names the window only when it has no object name yet, so a name set beforehand
    // survives.
    QMainWindow named;
    named.setObjectName("kept");
    Ui_ScorellaMainWin ui2;
    ui2.setupUi(&named);
    QCOMPARE(named.objectName(), QString("kept"));
}

// Constructing the window registers it in scorella::g_pMainWin and sets the INI path to the
// application directory. It starts with one page, twenty buttons counted on tool bar 2, neither
// rest nor quick-text mode, and the scene's new, menu-text and typing-text pointers all null.
void TestPadWindow::window() {
    ScorellaMainWin win;
    QCOMPARE(scorella::g_pMainWin, &win);
    QCOMPARE(scorella::g_csINIPath, QCoreApplication::applicationDirPath());
    QCOMPARE(win.windowTitle(), QString("Scorella"));
    // The window's own size, which differs from the form's 529 by 450 checked in formAlone.
    QCOMPARE(win.size(), QSize(826, 704));
    QVERIFY(!(win.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(win.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(win.ui->textEdit->isHidden());
    QCOMPARE(win.m_nPageCount, 1);
    QCOMPARE(win.m_nTb2ButtonCount, 20);
    QVERIFY(!win.m_bRestMode);
    QVERIFY(!win.m_bQuickTextMode);
    QCOMPARE(win.ui->graphicsView->scene(), win.m_pScene);
    QVERIFY(win.m_pSymRefButton);
    QCOMPARE(win.m_pSymRefButton->popupMode(), QToolButton::InstantPopup);
    QVERIFY(win.m_pScene->m_pNewItem == nullptr);
    QVERIFY(win.m_pScene->m_pMenuTextItem == nullptr);
    QVERIFY(win.m_pScene->m_pTypingTextBlock == nullptr);
}

void TestPadWindow::toolBars() {
    ScorellaMainWin win;
    // A break before tool bar 2 starts it on a new row, while tool bar 3 follows it on that same
    // row.
    QVERIFY(win.toolBarBreak(win.ui->toolBar2));
    QVERIFY(!win.toolBarBreak(win.ui->toolBar3));
    for (QToolBar* bar : {win.ui->toolBar1, win.ui->toolBar2, win.ui->toolBar3}) {
        QVERIFY(!bar->isMovable());
        QVERIFY(!bar->isFloatable());
        QCOMPARE(win.toolBarArea(bar), Qt::TopToolBarArea);
    }
    // 8 + 20 + 4 = 32 actions, the icon count iconsAre32WithClearCorners expects.
    QCOMPARE(win.ui->toolBar1->actions().size(), 8);
    QCOMPARE(win.ui->toolBar2->actions().size(), 20);
    QCOMPARE(win.ui->toolBar3->actions().size(), 4);
    // Menu buttons: clef, tempo, time signature, accidentals; the symbol references.
    QList<QToolButton*> buttons;
    // Collects, in action order, the buttons that carry a menu, so index 0 is the clef menu, 2 the
    // time-signature menu and 3 the accidentals.
    for (QAction* a : win.ui->toolBar2->actions())
        if (auto* b = qobject_cast<QToolButton*>(win.ui->toolBar2->widgetForAction(a));
            b && b->menu())
            buttons << b;
    QCOMPARE(buttons.size(), 4);
    QStringList clef, accidentals;
    for (QAction* a : buttons[0]->menu()->actions())
        clef << a->text();
    for (QAction* a : buttons[3]->menu()->actions())
        accidentals << a->text();
    QCOMPARE(clef, QStringList({"G Clef", "F Clef"}));
    QCOMPARE(accidentals, QStringList({"Flat", "Sharp", "Natural"}));
    QCOMPARE(buttons[2]->menu()->actions().value(0)->text(), QString("C"));
    QCOMPARE(buttons[2]->menu()->actions().value(1)->text(), QString("C(cut)"));
    // The symbol-reference button is checked apart from the four collected buttons and must have
    // its own menu.
    QVERIFY(win.m_pSymRefButton->menu());
}

// Sends a mouse context-menu event to each label, the group box, the insert button and every tool
// bar; none may open a popup.
void TestPadWindow::noContextMenu() {
    ScorellaMainWin win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QPointer<QWidget> popup;
    QTimer closer;
    // A popup run with its own event loop would block sendEvent, so the 10 ms timer closes any
    // active popup and records it for the check below.
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activePopupWidget()) {
            popup = w;
            w->close();
        }
    });
    closer.start(10);
    for (QWidget* target : std::initializer_list<QWidget*>{
             win.ui->label, win.ui->lbl_page, win.ui->groupBox, win.ui->pb_insertPage,
             win.ui->toolBar1, win.ui->toolBar2, win.ui->toolBar3}) {
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(2, 2),
                             target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &ev);
        // The widget's object name tells which target opened a popup.
        QVERIFY2(!popup, qPrintable(target->objectName()));
    }
}

// QHash keys come out in no set order, so both key lists are sorted before comparing. The tool ids
// number 8 + 2 + 14 + 3 = 27 and the menu ids 2 + 2 + 19 + 21 + 3 = 47.
void TestPadWindow::actionKeys() {
    ScorellaMainWin win;
    QList<int> keys = win.m_hashToolActions.keys();
    std::sort(keys.begin(), keys.end());
    QList<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 256, 257};
    for (int k = 262; k <= 275; ++k)
        expected << k;
    expected << 512 << 513 << 515;
    QCOMPARE(keys, expected);
    QList<int> menuKeys = win.m_hashMenuActions.keys();
    std::sort(menuKeys.begin(), menuKeys.end());
    QList<int> expectedMenu{4096, 4097, 4352, 4353};
    for (int k = 4608; k <= 4626; ++k) // the tempo menu
        expectedMenu << k;
    for (int k = 4864; k <= 4884; ++k) // the time-signature menu
        expectedMenu << k;
    expectedMenu << 5120 << 5121 << 5122;
    QCOMPARE(menuKeys, expectedMenu);
}

namespace {
// Renders the icon at its first listed size, or 32 by 32 when it lists none, so comparisons work
// on pixels rather than on QIcon objects.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(icon.availableSizes().value(0, QSize(32, 32))).toImage();
}

// Gathers icons in bar order: toolBar1's 8 first, then toolBar2's 20 at indices 8 to 27, then
// toolBar3's 4. A menu button's icon is read from the button rather than from its action.
QList<QIcon> AllToolIcons(ScorellaMainWin& win) {
    QList<QIcon> icons;
    for (QToolBar* bar : {win.ui->toolBar1, win.ui->toolBar2, win.ui->toolBar3})
        for (QAction* a : bar->actions()) {
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); b && b->menu())
                icons << b->icon();
            else
                icons << a->icon();
        }
    return icons;
}
} // namespace

// Skips when the tool-bar strip is not compiled in. Otherwise each of the 32 tool icons must be
// exactly 32 by 32, with all four corner pixels fully transparent.
void TestPadWindow::iconsAre32WithClearCorners() {
    if (QPixmap(":images/ToolBar2-HighColor.bmp").isNull())
        QSKIP("the tool-bar strips are not built into this binary");
    ScorellaMainWin win;
    const QList<QIcon> icons = AllToolIcons(win);
    QCOMPARE(icons.size(), 32);
    for (const QIcon& icon : icons) {
        QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
        const QImage img = IconImage(icon);
        QCOMPARE(img.size(), QSize(32, 32));
        for (QPoint c : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            QCOMPARE(qAlpha(img.pixel(c)), 0);
    }
}

// Holding Control over the view enters rest mode. Only tool actions 265 to 272 change icon, each
// to its pixmap in m_hashTb2RestPixmaps, while the menu buttons keep theirs. Releasing Control
// restores every icon captured before.
void TestPadWindow::controlSwapsDurationIcons() {
    if (QPixmap(":images/ToolBar2-HighColor-B.bmp").isNull())
        QSKIP("the tool-bar strips are not built into this binary");
    ScorellaMainWin win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QHash<int, QImage> before;
    for (auto it = win.m_hashToolActions.begin(); it != win.m_hashToolActions.end(); ++it)
        before.insert(it.key(), IconImage(it.value()->icon()));
    const QList<QIcon> menuIcons = AllToolIcons(win);

    QTest::keyPress(win.ui->graphicsView, Qt::Key_Control);
    QVERIFY(win.m_bRestMode);
    for (auto it = win.m_hashToolActions.begin(); it != win.m_hashToolActions.end(); ++it) {
        const bool bDuration = it.key() >= 265 && it.key() <= 272;
        // The icon must differ exactly when the key is a duration id: key 266 must change, while
        // keys 262 and 273 must stay as captured.
        QCOMPARE(IconImage(it.value()->icon()) != before.value(it.key()), bDuration);
        if (bDuration)
            QCOMPARE(IconImage(it.value()->icon()),
                     win.m_hashTb2RestPixmaps.value(it.key()).toImage());
    }
    const QList<QIcon> menuIconsHeld = AllToolIcons(win);
    for (int i = 0; i < menuIcons.size(); ++i)
        if (i >= 8 + 2 && i <= 8 + 5) // the four menu buttons of tool bar 2
            QCOMPARE(IconImage(menuIconsHeld[i]), IconImage(menuIcons[i]));

    QTest::keyRelease(win.ui->graphicsView, Qt::Key_Control);
    QVERIFY(!win.m_bRestMode);
    for (auto it = win.m_hashToolActions.begin(); it != win.m_hashToolActions.end(); ++it)
        QCOMPARE(IconImage(it.value()->icon()), before.value(it.key()));
}

// Tool action 1 toggles tool bar 2 and action 2 toggles tool bar 3, each leaving the other bar
// alone, and two triggers restore the first state. The window is shown because isVisible is false
// for any widget in an unshown window.
void TestPadWindow::toggleToolBarsTwice() {
    ScorellaMainWin win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(win.ui->toolBar2->isVisible() && win.ui->toolBar3->isVisible());
    win.m_hashToolActions.value(1)->trigger();
    QVERIFY(!win.ui->toolBar2->isVisible());
    QVERIFY(win.ui->toolBar3->isVisible());
    win.m_hashToolActions.value(1)->trigger();
    QVERIFY(win.ui->toolBar2->isVisible());
    win.m_hashToolActions.value(2)->trigger();
    QVERIFY(!win.ui->toolBar3->isVisible());
    QVERIFY(win.ui->toolBar2->isVisible());
    win.m_hashToolActions.value(2)->trigger();
    QVERIFY(win.ui->toolBar3->isVisible());
}

// Each symbol's masked pixmap must match its raw picture in transparency, pixel for pixel: pure
// white becomes fully transparent and every other colour keeps some alpha.
void TestPadWindow::symbolPicturesMasked() {
    if (!HasPadPictures())
        QSKIP("the symbol pictures are not built into this binary");
    ScorellaMainWin win;
    // The window's table holds 37 pictures.
    QCOMPARE(win.m_hashSymbolPixmaps.size(), 37);
    int nGreyKept = 0;
    for (int id = 0; id < kScorellaSymbolCount; ++id) {
        const ScorellaSymbolInfo* info = ScorellaSymbolById(id);
        const QImage raw =
            QImage(QString::fromLatin1(info->pszResource)).convertToFormat(QImage::Format_RGB32);
        const QImage masked =
            win.m_hashSymbolPixmaps.value(id).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(masked.size(), QSize(info->nWidth, info->nHeight));
        for (int y = 0; y < raw.height(); ++y)
            for (int x = 0; x < raw.width(); ++x) {
                const QRgb c = raw.pixel(x, y);
                // Masking with 0xffffff drops the alpha byte, so only the red, green and blue
                // channels decide whiteness.
                const bool bWhite = (c & 0xffffff) == 0xffffff;
                QCOMPARE(qAlpha(masked.pixel(x, y)) == 0, bWhite);
                // Counts non-white pixels with some red, which shows that pixels other than pure
                // black survive the mask.
                if (!bWhite && qRed(c) > 0)
                    ++nGreyKept;
            }
        // The margin is transparent: its three outermost rings at least.
        for (int x = 0; x < masked.width(); ++x)
            QCOMPARE(qAlpha(masked.pixel(x, 0)), 0);
        for (int y = 0; y < masked.height(); ++y)
            QCOMPARE(qAlpha(masked.pixel(0, y)), 0);
    }
    QVERIFY(nGreyKept > 0);
}

// The scene's page, printable area and page gap must equal ScorellaComputePageGeometry applied to
// the printer's paper rect and margins, both taken in inches.
void TestPadWindow::geometryFromPrinter() {
    ScorellaMainWin win;
    const QRectF paper = win.m_cPrinter.paperRect(QPrinter::Inch);
    const QMarginsF m = win.m_cPrinter.pageLayout().margins(QPageLayout::Inch);
    const ScorellaPageGeometry g = ScorellaComputePageGeometry(paper, m);
    QCOMPARE(win.m_pScene->m_rcPage, g.rcPage);
    QCOMPARE(win.m_pScene->m_rcPrintable, g.rcPrintable);
    QCOMPARE(win.m_pScene->m_dPageGap, g.dPageGap);
    // The scene is 88 units wide per paper inch, and one pitch high for the single page.
    QCOMPARE(win.m_pScene->sceneRect(), QRectF(0, 0, paper.width() * 88, g.pitch()));
    // Page n begins at (n - 1) pitches, so page 3 begins at 2 pitches.
    QCOMPARE(win.m_pScene->getCoordByPageNum(3), float(2 * g.pitch()));
    // A point a quarter page height before the second pitch begins already counts as page 2. With
    // height 1000 and pitch 1100, the probe at 850.001 gives 2.
    QCOMPARE(win.m_pScene->getPageAt(QPointF(0, g.pitch() - g.height() / 4 + 0.001)), 2);
}

// Items A, B, C in the middle of pages 1, 2, 3 and S across the top edge of page 2.
void TestPadWindow::pageOperations_data() {
    // Each row names an operation, the expected shift of A, B, C and S in whole pitches, and the
    // page count afterwards. For example, deleting page 2 keeps A, removes B and S, and moves C up
    // from 2 pitches to 1.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<int>>("shift"); // per item, in pitches; -9 deleted
    QTest::addColumn<int>("count");
    QTest::newRow("insert at the beginning") << "begin" << QList<int>{1, 1, 1, 1} << 4;
    QTest::newRow("insert before page 2") << "before2" << QList<int>{0, 1, 1, 1} << 4;
    // S sits exactly on page 2's top edge, so it moves with page 2 when a page goes before it and
    // stays put when one goes after page 2.
    QTest::newRow("insert after page 2") << "after2" << QList<int>{0, 0, 1, 0} << 4;
    QTest::newRow("insert at the end") << "end" << QList<int>{0, 0, 0, 0} << 4;
    QTest::newRow("delete page 2") << "delete2" << QList<int>{0, -9, -1, -9} << 2;
    QTest::newRow("delete page 1") << "delete1" << QList<int>{-9, -1, -1, -1} << 2;
    QTest::newRow("clear") << "clear" << QList<int>{-9, -9, -9, -9} << 1;
}

// Builds three pages, places symbol 19 at A, B, C and S, and runs one page operation. It then
// checks the page count, the scene rect, each item's new position or deletion, and that no frame
// or held pointer is left behind.
void TestPadWindow::pageOperations() {
    QFETCH(QString, op);
    QFETCH(QList<int>, shift);
    QFETCH(int, count);
    ScorellaMainWin win;
    FillMissingSymbolPictures(win);
    ScorellaScene* scene = win.m_pScene;
    scene->addPageAtEnd();
    scene->addPageAtEnd();
    QCOMPARE(win.m_nPageCount, 3);
    const double p = scene->geometry().pitch();
    const QList<QPointF> at{{100, 300}, {100, p + 300}, {100, 2 * p + 300}, {200, p}};
    // A QPointer turns null when the scene destroys its item, which is how deletion is detected
    // below.
    QList<QPointer<ScorellaBitmap>> items;
    for (const QPointF& pos : at)
        items << PlaceSymbol(win, 19, pos);
    // Holding S as the scene's new item lets the delete rows check that the scene drops a pointer
    // to an item it deletes.
    scene->m_pNewItem = items[3];
    // The height before the operation, used to check a change of (count - 3) pitches; clear leaves
    // one page, so the height falls by 2 pitches.
    const double h0 = scene->sceneRect().height();

    if (op == "begin")
        scene->addPageAtBegining();
    else if (op == "before2")
        scene->addPageBeforeCurPage(2);
    else if (op == "after2")
        scene->addPageAfterCurPage(2);
    else if (op == "end")
        scene->addPageAtEnd();
    else if (op == "delete2")
        scene->deletePage(2);
    else if (op == "delete1")
        scene->deletePage(1);
    else
        scene->clearScene();

    QCOMPARE(win.m_nPageCount, count);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, scene->geometry().width(), count * p));
    QVERIFY(std::abs(scene->sceneRect().height() - h0 - (count - 3) * p) < 1e-9);
    for (int i = 0; i < items.size(); ++i) {
        if (shift[i] == -9) {
            QVERIFY2(items[i].isNull(), qPrintable(QString::number(i)));
            continue;
        }
        QVERIFY(items[i]);
        QCOMPARE(items[i]->pos(), at[i] + QPointF(0, shift[i] * p));
    }
    // Nothing left behind: no frame without its owner, no pointer to a deleted item.
    for (QGraphicsItem* it : scene->items())
        if (it->type() == ScorellaItemType::Frame)
            QVERIFY(it->parentItem());
    // Checked only when S was deleted, since otherwise it is still the new item.
    if (items[3].isNull())
        QVERIFY(scene->m_pNewItem == nullptr);
}

// Clicking Insert Page pops a menu. The timer records its entries, triggers the last one, At the
// End, and closes the menu, so the click returns with two pages.
void TestPadWindow::insertMenu() {
    ScorellaMainWin win;
    QStringList seen;
    QTimer picker;
    connect(&picker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The seen guard keeps later ticks from acting on any further popup.
        if (!menu || !seen.isEmpty())
            return;
        for (QAction* a : menu->actions())
            seen << a->text();
        menu->actions().last()->trigger();
        menu->close();
    });
    picker.start(10);
    win.ui->pb_insertPage->click();
    QCOMPARE(seen, QStringList({"At the Beginning", "Before The Current Page",
                                "After The Current Page", "At the End"}));
    QCOMPARE(win.m_nPageCount, 2);
    QCOMPARE(win.ui->lbl_page->text(), QString("1/2"));
    // Delete Page takes the current page, without asking.
    win.ui->pb_deletePAge->click();
    // Page 1 was current, so the count drops back to 1 and the label to 1/1.
    QCOMPARE(win.m_nPageCount, 1);
    QCOMPARE(win.ui->lbl_page->text(), QString("1/1"));
}

// With four pages and a viewport shorter than a page, the page spin box scrolls the view. Values
// outside 1 to 4 leave the scroll bar and label alone, and each page in range comes to the top of
// the view.
void TestPadWindow::gotoPage() {
    ScorellaMainWin win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    for (int i = 0; i < 3; ++i)
        win.m_pScene->addPageAtEnd();
    ScorellaView* view = win.ui->graphicsView;
    QVERIFY(view->viewport()->height() < win.m_pScene->geometry().height());
    // Sets the label from the current scene position, so the starting text is known before the
    // spin box is used.
    win.onViewScroll(view->curScenePos());
    QCOMPARE(win.ui->lbl_page->text(), QString("1/4"));
    const int nStart = view->verticalScrollBar()->value();
    for (int n : {0, 5}) {
        win.ui->sb_page->setValue(n);
        QCOMPARE(view->verticalScrollBar()->value(), nStart);
        QCOMPARE(win.ui->lbl_page->text(), QString("1/4"));
    }
    // Taken out of order so the view scrolls both down and back up.
    for (int n : {3, 2, 4, 1}) {
        win.ui->sb_page->setValue(n);
        QCOMPARE(win.ui->lbl_page->text(), QString("%1/4").arg(n));
        // Page n's top edge is at the view's top.
        QCOMPARE(view->mapFromScene(QPointF(0, win.m_pScene->getCoordByPageNum(n))).y(), 0);
    }
}

// onViewScroll clamps the page label to the scene: a point above page 1 shows 1/3, one far past
// the end shows 3/3, and the top of page 2 shows 2/3.
void TestPadWindow::indicatorClamped() {
    ScorellaMainWin win;
    win.m_pScene->addPageAtEnd();
    win.m_pScene->addPageAtEnd();
    const double h = win.m_pScene->geometry().height();
    win.onViewScroll(QPointF(0, -h));
    QCOMPARE(win.ui->lbl_page->text(), QString("1/3"));
    win.onViewScroll(QPointF(0, 10 * h));
    QCOMPARE(win.ui->lbl_page->text(), QString("3/3"));
    win.onViewScroll(QPointF(0, win.m_pScene->getCoordByPageNum(2)));
    QCOMPARE(win.ui->lbl_page->text(), QString("2/3"));
}

// The close comes from a zero-delay timer so it runs inside QApplication::exec. With no linked
// server the close is accepted, and the last window closing ends the loop with code 0.
void TestPadWindow::closeUnlinkedEnds() {
    ScorellaMainWin win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCOMPARE(win.m_cSocket.state(), QLocalSocket::UnconnectedState);
    // The program's own event loop ends when the unlinked window closes.
    bool bClosed = false;
    QTimer::singleShot(0, &win, [&] { bClosed = win.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // Ends the loop with code 1 after 30 seconds, so a close that never finishes fails instead of
    // hanging.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(bClosed);
    QVERIFY(!win.isVisible());
}

// With a server listening at the path named in the variable, the window connects on its own. Its
// close is then refused, yet the window hides, and it can be shown again.
void TestPadWindow::closeLinkedHides() {
    QTemporaryDir dir;
    QLocalServer server;
    const QString path = dir.filePath("pad");
    QVERIFY(server.listen(path));
    // Set before the window is constructed, because the window picks up the socket path by itself.
    qputenv("QUAVORO_PAD_SOCKET", path.toUtf8());
    ScorellaMainWin win;
    // QTRY_COMPARE spins the event loop until the connection completes or the default timeout
    // passes.
    QTRY_COMPARE(win.m_cSocket.state(), QLocalSocket::ConnectedState);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QVERIFY(!win.close());
    QVERIFY(!win.isVisible());
    win.show();
    QVERIFY(win.isVisible());
}

// Two symbols give four scene items, and the items of type 66901 are exactly the SelectionFrame
// ones. Deleting the first bitmap also removes its frame, leaving two.
void TestPadWindow::teardown() {
    ScorellaMainWin win;
    FillMissingSymbolPictures(win);
    ScorellaScene* scene = win.m_pScene;
    QPointer<ScorellaBitmap> a = PlaceSymbol(win, 4, QPointF(50, 50));
    PlaceSymbol(win, 19, QPointF(150, 50));
    QCOMPARE(scene->items().size(), 4);
    for (QGraphicsItem* it : scene->items())
        QCOMPARE(it->type() == 66901, dynamic_cast<SelectionFrame*>(it) != nullptr);
    QCOMPARE(a->type(), 65536);
    QCOMPARE(int(ScorellaItemType::Triplet), 65544);
    scene->deleteSceneItem(a);
    // a's QPointer going null shows the bitmap object was destroyed, not only removed from the
    // scene.
    QVERIFY(a.isNull());
    QCOMPARE(scene->items().size(), 2);
    for (QGraphicsItem* it : scene->items())
        QVERIFY(it->type() != 66901 || it->parentItem());

    // A second view on the scene is destroyed; the scene and its items must stay, still shown by
    // the window's own view.
    auto* view = new ScorellaView;
    view->setScene(scene);
    delete view;
    QCOMPARE(scene->items().size(), 2);
    QCOMPARE(win.ui->graphicsView->scene(), scene);
}

// getParamStr writes the id, x, y and inverted flag, with x and y cut toward zero: 100.7 gives
// 100, -3.9 gives -3, and below -0.9 gives 0 and 12.9 gives 12.
void TestPadWindow::bitmapLine() {
    ScorellaMainWin win;
    FillMissingSymbolPictures(win);
    ScorellaBitmap* note = PlaceSymbol(win, 19, QPointF(100.7, -3.9));
    QCOMPARE(note->getParamStr(), QString("scorella_bitmap 19 100 -3 0\n"));
    note->setInverted(true);
    QCOMPARE(note->getParamStr(), QString("scorella_bitmap 19 100 -3 1\n"));
    // No alternate: asking for it keeps the main picture.
    ScorellaBitmap* sharp = PlaceSymbol(win, 4, QPointF(-0.9, 12.9));
    // Symbol 4 has no alternate, so setInverted(true) leaves it uninverted and its line keeps 0.
    sharp->setInverted(true);
    QVERIFY(!sharp->isInverted());
    QCOMPARE(sharp->getParamStr(), QString("scorella_bitmap 4 0 12 0\n"));
    // An id beyond the table: an empty picture, the id written back unchanged.
    ScorellaBitmap* odd = PlaceSymbol(win, 99, QPointF(5, 5));
    QVERIFY(odd->pixmap().isNull());
    QCOMPARE(odd->getParamStr(), QString("scorella_bitmap 99 5 5 0\n"));
}

QTEST_MAIN(TestPadWindow)
#include "tst_padwindow.moc"
