// Texts on the page: the "Simple Text" dialog, the text tool and the "Edit..."
// menu of a text item, and the sized text block (hint, resize, editing and its keys, the
// mouse grab, its point-size menu).

#include "pad/paditemutil.h"
#include "pad/padtestutil.h"

#include "scorella/scorellasimpletextdlg.h"
#include "scorella/scorellatext.h"
#include "scorella/scorellatextblock.h"
#include "scorella/scorellatimesig.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"
#include "ui_ScorellaSimpleTextDlg.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// QtTest runs each private slot as a test function and calls init before and cleanup after each
// one, and after each data row, so every test starts with a freshly opened pad and an empty report
// spy. A slot ending in _data supplies the rows for the slot of the same name.
class TestPadText : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogDefaults();
    void dialogWeights_data();
    void dialogWeights();
    void dialogFontRoundTrip();
    void dialogFamilies();
    void dialogColour();
    void dialogAngle();
    void dialogKeyboard();

    void textToolPlacesText();
    void textToolCancelled();
    void editMenuChangesText();
    void editKeepsPositiveRotation();
    void printedWithoutSelectionMarks();

    void blockHint();
    void blockResize();
    void blockResizeStopsAtMinimum();
    void blockEditByDoubleClick();
    void blockGrabEndsWithRelease();
    void blockFontSizeMenu();
    void blockRoundTrips_data();
    void blockRoundTrips();
    void blockOfAnOlderPad();
    void blockPasteTakesTextOnly_data();
    void blockPasteTakesTextOnly();
    void blockKeysLeaveThePageClipboard_data();
    void blockKeysLeaveThePageClipboard();

private:
    // Shortcut for the mouse helpers (Press, Move, Click, DoubleClick), which take the scene
    // rather than the window.
    QGraphicsScene* scene() const { return m_pWin->m_pScene; }
    // A block the user made with the tool and typed into: two lines, the first with
    // double blanks.
    ScorellaTextBlock* typedBlock();
    // Adds the block through the scene's addNewItem and only then sets its position, so pos is in
    // scene coordinates while rect gives the frame in item coordinates.
    ScorellaTextBlock* placeBlock(const QString& text, QRectF rect, QPointF pos);
    // Selects the block alone and starts editing it with a double click; false when
    // it is not being edited with the focus then.
    bool editBlock(ScorellaTextBlock* block);
    // Sends key with Ctrl held to the graphics view. The view passes it to the focused, edited
    // block if there is one, otherwise to the page itself.
    void keyChord(Qt::Key key);
    // Counts the scene items that cast to ScorellaBitmap. The paste tests use it to tell whether
    // the page's copied notes landed on the page.
    int countNotes() const;
    int countBlocks() const;
    // The window under test: opened in init, deleted in cleanup, null between tests.
    ScorellaMainWin* m_pWin = nullptr;
    // Records each qvNotified emission of the window, and the tests read its count as the number
    // of changes the pad reported. It is created after the window and deleted before it, because
    // it watches that window.
    QSignalSpy* m_pReports = nullptr;
};

namespace {
// Returns null when the modal widget caught by a ModalDriver is not a Simple Text dialog. Callers
// that dereference the result at once rely on the dialog being the first modal widget to appear.
ScorellaSimpleTextDlg* Dlg(QWidget* w) {
    return qobject_cast<ScorellaSimpleTextDlg*>(w);
}
} // namespace

// OpenUnlinkedPad may fail. QVERIFY then returns from init early and leaves m_pReports null, which
// cleanup can take, since deleting null does nothing.
void TestPadText::init() {
    m_pWin = OpenUnlinkedPad();
    QVERIFY(m_pWin);
    m_pReports = new QSignalSpy(m_pWin, &ScorellaMainWin::qvNotified);
}

void TestPadText::cleanup() {
    delete m_pReports;
    m_pReports = nullptr;
    delete m_pWin;
    m_pWin = nullptr;
}

ScorellaTextBlock* TestPadText::placeBlock(const QString& text, QRectF rect, QPointF pos) {
    auto* block = new ScorellaTextBlock(false, text, rect);
    m_pWin->m_pScene->addNewItem(block);
    block->setPos(pos);
    return block;
}

// ---- The dialog ---------------------------------------------------------------

void TestPadText::dialogDefaults() {
    // A fresh dialog starts with five fixed families in this order, Arial 12 at normal weight with
    // no italic or underline, empty text, black and angle 0.
    ScorellaSimpleTextDlg dlg;
    QCOMPARE(dlg.windowTitle(), QString("Simple Text"));
    QStringList families;
    for (int i = 0; i < dlg.ui->cb_font->count(); ++i)
        families << dlg.ui->cb_font->itemText(i);
    QCOMPARE(families,
             QStringList({"Arial", "Times New Roman", "Verdana", "Courier New", "Musica"}));
    const QFont f = dlg.textFont();
    QCOMPARE(f.family(), QString("Arial"));
    QCOMPARE(f.pointSize(), 12);
    QCOMPARE(f.weight(), QFont::Normal);
    QVERIFY(!f.italic() && !f.underline());
    QCOMPARE(dlg.text(), QString());
    QCOMPARE(dlg.color(), QColor(Qt::black));
    QCOMPARE(dlg.angle(), 0);
}

// Each row pairs a QFont weight with whether the bold box ends up ticked. The split lies between
// Normal and Medium: any weight above Normal counts as bold.
void TestPadText::dialogWeights_data() {
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Light") << int(QFont::Light) << false;
    QTest::newRow("Normal") << int(QFont::Normal) << false;
    QTest::newRow("Medium") << int(QFont::Medium) << true;
    QTest::newRow("DemiBold") << int(QFont::DemiBold) << true;
    QTest::newRow("Bold") << int(QFont::Bold) << true;
    QTest::newRow("Black") << int(QFont::Black) << true;
}

// The dialog keeps only bold or not bold. Whatever weight comes in, textFont gives back Bold or
// Normal, so Light comes back Normal and Medium comes back Bold.
void TestPadText::dialogWeights() {
    QFETCH(int, weight);
    QFETCH(bool, bold);
    ScorellaSimpleTextDlg dlg;
    QFont f("Arial", 12);
    f.setWeight(QFont::Weight(weight));
    dlg.setFont(f);
    QCOMPARE(dlg.ui->cb_bold->isChecked(), bold);
    QCOMPARE(dlg.textFont().weight(), bold ? QFont::Bold : QFont::Normal);
}

// A round trip through setFont and textFont keeps only what the dialog has controls for. Oblique
// comes back as italic, underline survives and strike-out is lost. A point size of 12.5 shows as
// 12.5 in the spin box, yet textFont reports 12. A font sized in pixels, whose QFont point size is
// -1, comes back with point size 1.
void TestPadText::dialogFontRoundTrip() {
    ScorellaSimpleTextDlg dlg;
    QFont oblique("Courier New", 12);
    oblique.setStyle(QFont::StyleOblique);
    oblique.setUnderline(true);
    oblique.setStrikeOut(true);
    dlg.setFont(oblique);
    QCOMPARE(dlg.ui->cb_font->currentText(), QString("Courier New"));
    QFont back = dlg.textFont();
    QCOMPARE(back.style(), QFont::StyleItalic);
    QVERIFY(back.underline());
    QVERIFY(!back.strikeOut());
    QFont sized("Arial");
    sized.setPointSizeF(12.5);
    dlg.setFont(sized);
    QCOMPARE(dlg.ui->sb_pointSize->value(), 12.5);
    QCOMPARE(dlg.textFont().pointSize(), 12);
    QFont pixels("Arial");
    pixels.setPixelSize(20);
    dlg.setFont(pixels);
    QCOMPARE(dlg.textFont().pointSize(), 1);
}

// A family is looked up case-sensitively. Lowercase "courier new" selects nothing and adds
// nothing, so Times New Roman stays shown and the list keeps 5 entries. A family found in no
// entry, such as DejaVu Serif, is added as a sixth entry and selected, so textFont keeps it.
void TestPadText::dialogFamilies() {
    ScorellaSimpleTextDlg dlg;
    dlg.setFont(QFont("Times New Roman", 12));
    QCOMPARE(dlg.ui->cb_font->currentText(), QString("Times New Roman"));
    dlg.setFont(QFont("courier new", 12)); // wrong case: the entry shown stays
    QCOMPARE(dlg.ui->cb_font->currentText(), QString("Times New Roman"));
    QCOMPARE(dlg.ui->cb_font->count(), 5);
    // A family the list lacks (from an item line) is kept, not turned into another.
    ScorellaSimpleTextDlg other;
    other.setFont(QFont("DejaVu Serif", 14));
    QCOMPARE(other.ui->cb_font->currentText(), QString("DejaVu Serif"));
    QCOMPARE(other.textFont().family(), QString("DejaVu Serif"));
    QCOMPARE(other.ui->cb_font->count(), 6);
}

// The colour button shows the dialog's colour as its background, and clicking it opens a
// QColorDialog titled "Select Color". That chooser opens on black even after red was set.
// Cancelling leaves red. Accepting blue stores blue and repaints the button blue.
void TestPadText::dialogColour() {
    ScorellaSimpleTextDlg dlg;
    dlg.setDefaultTextColor(Qt::red);
    QCOMPARE(dlg.ui->pb_color->palette().brush(dlg.ui->pb_color->backgroundRole()).color(),
             QColor(Qt::red));
    QColor shownOnOpen;
    // As used in this file, ModalDriver hands each modal widget that appears while it lives to the
    // next handler in its list. Its titles and handled() record what it met.
    ModalDriver cancel({[&](QWidget* w) {
        auto* chooser = qobject_cast<QColorDialog*>(w);
        QVERIFY(chooser);
        shownOnOpen = chooser->currentColor();
        chooser->reject();
    }});
    dlg.ui->pb_color->click();
    QCOMPARE(cancel.titles, QStringList({"Select Color"}));
    QCOMPARE(shownOnOpen, QColor(Qt::black));
    QCOMPARE(dlg.color(), QColor(Qt::red));
    ModalDriver choose({[](QWidget* w) {
        auto* chooser = qobject_cast<QColorDialog*>(w);
        chooser->setCurrentColor(Qt::blue);
        chooser->accept();
    }});
    dlg.ui->pb_color->click();
    QCOMPARE(dlg.color(), QColor(Qt::blue));
    QCOMPARE(dlg.ui->pb_color->palette().brush(dlg.ui->pb_color->backgroundRole()).color(),
             QColor(Qt::blue));
}

// setAngle rounds to the nearest whole degree (45.6 gives 46) and limits the result to the range
// -360 to 360, so 400 gives 360 and -400 gives -360.
void TestPadText::dialogAngle() {
    ScorellaSimpleTextDlg dlg;
    dlg.setAngle(45.6f);
    QCOMPARE(dlg.angle(), 46);
    dlg.setAngle(-30.0f); // a text rotated +30 from its item line
    QCOMPARE(dlg.angle(), -30);
    dlg.setAngle(400.0f);
    QCOMPARE(dlg.angle(), 360);
    dlg.setAngle(-400.0f);
    QCOMPARE(dlg.angle(), -360);
}

// The colour button has NoFocus, so twenty Tabs starting from the text line never land on it.
// Return in the text line accepts the dialog, with the bars, dashes and digits kept exactly as
// typed.
void TestPadText::dialogKeyboard() {
    ScorellaSimpleTextDlg dlg;
    QCOMPARE(dlg.ui->pb_color->focusPolicy(), Qt::NoFocus);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.ui->le_text->setFocus();
    QTRY_VERIFY(dlg.ui->le_text->hasFocus());
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != dlg.ui->pb_color);
    }
    dlg.ui->le_text->setFocus();
    QTRY_VERIFY(dlg.ui->le_text->hasFocus());
    QTest::keyClicks(dlg.ui->le_text, "e|--0--|");
    QTest::keyClick(dlg.ui->le_text, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.text(), QString("e|--0--|"));
}

// ---- The text item --------------------------------------------------------------

void TestPadText::textToolPlacesText() {
    ModalDriver driver({[](QWidget* w) {
        ScorellaSimpleTextDlg* dlg = Dlg(w);
        QVERIFY(dlg);
        dlg->ui->le_text->setText("Allegro 50%1");
        dlg->ui->cb_bold->setChecked(true);
        dlg->ui->cb_italic->setChecked(true);
        dlg->ui->sb_angle->setValue(30);
        dlg->ui->pb_ok->click();
    }});
    // The action keyed 256 opens the Simple Text dialog modally. On OK the new text becomes the
    // scene's m_pNewItem, already selected and in status 1, and follows the pointer until a click
    // drops it.
    m_pWin->m_hashToolActions.value(256)->trigger();
    QCOMPARE(driver.titles, QStringList({"Simple Text"}));
    auto* text = dynamic_cast<ScorellaText*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(text);
    QCOMPARE(text->type(), 65537);
    QCOMPARE(text->itemStatus(), 1);
    QVERIFY(text->isSelected());
    // The dialog angle and the item rotation have opposite signs: 30 in the dialog becomes
    // rotation -30.
    QCOMPARE(text->rotation(), -30.0);
    QCOMPARE(text->font().weight(), QFont::Bold);
    // A placed text has a single anchor, the bottom-left corner of its bounding rect.
    QCOMPARE(text->frame().anchors(), QList<QPointF>({text->boundingRect().bottomLeft()}));
    Move(scene(), QPointF(100, 50));
    QCOMPARE(text->pos(), QPointF(100, 50));
    // The click drops the item at the pointer: its status returns to 0 and exactly one change is
    // reported.
    Click(scene(), QPointF(100, 50));
    QCOMPARE(text->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 1);
    const QString line = text->getParamStr();
    // Only the start and the end of the saved line are pinned. The start is the keyword and the
    // position. The end is the text, family, size, colour in hex, rotation and style letters, here
    // b and i for the bold and italic boxes.
    QVERIFY2(line.startsWith("scorella_text 100 50 "), qPrintable(line));
    QVERIFY2(line.endsWith(" Allegro 50%1 Arial 12 ff000000 -30 style=bi\n"), qPrintable(line));
}

void TestPadText::textToolCancelled() {
    // This action leaves a note following the pointer. QPointer turns null once that note is
    // deleted, which is how the test sees that starting the text tool removed it.
    m_pWin->m_hashToolActions.value(267)->trigger(); // a note follows the pointer
    QPointer<ScorellaBitmap> note = dynamic_cast<ScorellaBitmap*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(note);
    ModalDriver driver({[](QWidget* w) { Dlg(w)->ui->pb_cancel->click(); }});
    m_pWin->m_hashToolActions.value(256)->trigger();
    QCOMPARE(driver.handled(), 1);
    QVERIFY(note.isNull());
    // A cancelled dialog leaves nothing on the scene and reports nothing.
    QVERIFY(scene()->items().isEmpty());
    QCOMPARE(m_pReports->count(), 0);
}

// The Edit... entry reaches the scene through the showTextItemMenu connection made below. The
// right release opens the menu, ChooseMenuEntry picks Edit..., and the second handler drives the
// dialog.
void TestPadText::editMenuChangesText() {
    auto* text = new ScorellaText(false);
    text->setFont(QFont("Arial", 12));
    text->setPlainText("Largo");
    text->setDefaultTextColor(Qt::red);
    connect(text, &ScorellaText::showTextItemMenu, m_pWin->m_pScene,
            &ScorellaScene::onTextItemContextMenu);
    m_pWin->m_pScene->addNewItem(text);
    text->setPos(200, 200);
    text->updateFrame();
    // Clicks go to the centre of the text mapped into scene coordinates, so they hit the item
    // whatever its size.
    const QPointF on = text->mapToScene(text->boundingRect().center());
    // Cancelled: nothing changes, nothing is reported.
    {
        ModalDriver driver(
            {ChooseMenuEntry("Edit..."), [](QWidget* w) { Dlg(w)->ui->pb_cancel->click(); }});
        Press(scene(), on, Qt::RightButton);
        Release(scene(), on, Qt::RightButton);
        QCOMPARE(driver.handled(), 2);
    }
    QCOMPARE(text->toPlainText(), QString("Largo"));
    QCOMPARE(m_pReports->count(), 0);
    // Even after a cancel, the scene keeps the text the menu was opened for in m_pMenuTextItem.
    // The next test sets that member by hand to reach onEditTextItem without the menu.
    QCOMPARE(m_pWin->m_pScene->m_pMenuTextItem, text);
    QString shownText;
    QColor shownColour;
    {
        ModalDriver driver({ChooseMenuEntry("Edit..."), [&](QWidget* w) {
                                ScorellaSimpleTextDlg* dlg = Dlg(w);
                                shownText = dlg->text();
                                shownColour = dlg->color();
                                dlg->ui->le_text->setText("Presto");
                                dlg->ui->cb_underline->setChecked(true);
                                dlg->ui->sb_pointSize->setValue(18);
                                dlg->ui->pb_ok->click();
                            }});
        Press(scene(), on, Qt::RightButton);
        Release(scene(), on, Qt::RightButton);
        QCOMPARE(driver.handled(), 2);
    }
    // The dialog opens showing the item's text and colour. OK applies the new text, the underline
    // and size 18, and keeps red because the colour was not touched.
    QCOMPARE(shownText, QString("Largo"));
    QCOMPARE(shownColour, QColor(Qt::red));
    QCOMPARE(text->toPlainText(), QString("Presto"));
    QCOMPARE(text->font().pointSize(), 18);
    QVERIFY(text->font().underline());
    QCOMPARE(text->defaultTextColor(), QColor(Qt::red));
    QCOMPARE(m_pReports->count(), 1);
    // The line ends with style=u for underline alone and the colour red in hex.
    QVERIFY(text->getParamStr().endsWith(" Presto Arial 18 ffff0000 0 style=u\n"));
}

// onEditTextItem edits whatever m_pMenuTextItem points to. A rotation of +30 is shown as -30 in
// the dialog, and after OK with no changes the item still has +30. The family DejaVu Serif,
// missing from the list, is kept. The OK still reports one change.
void TestPadText::editKeepsPositiveRotation() {
    auto* text = new ScorellaText(false);
    text->setFont(QFont("DejaVu Serif", 12));
    text->setPlainText("rit.");
    m_pWin->m_pScene->addNewItem(text);
    text->setRotation(30);
    text->updateFrame();
    m_pWin->m_pScene->m_pMenuTextItem = text;
    int shownAngle = 0;
    ModalDriver driver({[&](QWidget* w) {
        shownAngle = Dlg(w)->angle();
        Dlg(w)->ui->pb_ok->click();
    }});
    m_pWin->m_pScene->onEditTextItem();
    QCOMPARE(shownAngle, -30);
    QCOMPARE(text->rotation(), 30.0);
    QCOMPARE(text->font().family(), QString("DejaVu Serif"));
    QCOMPARE(m_pReports->count(), 1);
}

namespace {
// The item (and its frame) painted on a one-page PDF at screen resolution, read back
// as pixels through pdftoppm; a null image when the tool is missing.
QImage PrintedItem(QGraphicsItem* item, bool selected, const QString& dir) {
    // The selection is set on the item and also passed in the style option, so the paint sees the
    // same state whichever of the two it reads.
    item->setSelected(selected);
    const QString pdf = dir + (selected ? "/sel.pdf" : "/plain.pdf");
    {
        // The PDF is only complete once the painter and the printer leave this scope, which is why
        // pdftoppm runs after it.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter p(&printer);
        // The offset and the exposedRect widened by 20 on each side leave room for marks drawn
        // outside the bounding rect.
        p.translate(60, 60);
        QStyleOptionGraphicsItem opt;
        opt.state = selected ? QStyle::State_Selected : QStyle::State_None;
        opt.exposedRect = item->boundingRect().adjusted(-20, -20, 20, 20);
        item->paint(&p, &opt, nullptr);
        // Child items are painted with the same painter and option, in the parent's coordinates,
        // without their own position.
        for (QGraphicsItem* child : item->childItems())
            child->paint(&p, &opt, nullptr);
    }
    const QString png = dir + (selected ? "/sel" : "/plain");
    // QProcess::execute returns a negative value when the program cannot start or crashes, and the
    // exit code otherwise. Any non-zero result gives a null image, which the caller takes as
    // pdftoppm missing. -singlefile writes png + ".png" with no page suffix.
    if (QProcess::execute("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, png}) != 0)
        return {};
    // Converting both images to RGB32 lets == compare pixels rather than formats.
    return QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
}
} // namespace

// Printed, a selected text, block or time signature shows neither outline, dashed
// frame nor anchor: the page is the same as for the unselected item.
void TestPadText::printedWithoutSelectionMarks() {
    // Holds the PDFs and PNGs, and is removed when the test ends.
    QTemporaryDir dir;
    ScorellaText text(false);
    text.setPlainText("Fine");
    text.updateFrame();
    ScorellaTextBlock block(false, "da capo\nal fine", QRectF(0, 0, 120, 40));
    ScorellaTimeSig sig(3, 4, false);
    // Each item is printed unselected and then selected. The printout must carry ink, and both
    // printouts must match in ink count and pixel for pixel. Then, on screen, the selected paint
    // must carry more ink than the unselected one.
    for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{&text, &block, &sig}) {
        const QImage plain = PrintedItem(item, false, dir.path());
        // QSKIP ends the whole test function, so a missing pdftoppm skips all three items.
        if (plain.isNull())
            QSKIP("pdftoppm is not installed");
        const QImage selected = PrintedItem(item, true, dir.path());
        QVERIFY(InkCount(plain) > 0);
        QCOMPARE(InkCount(selected), InkCount(plain));
        QVERIFY(selected == plain);
        // On screen the selection shows.
        QStyleOptionGraphicsItem opt;
        opt.state = QStyle::State_Selected;
        opt.exposedRect = item->boundingRect().adjusted(-20, -20, 20, 20);
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter p(&screen);
        p.translate(60, 60);
        item->paint(&p, &opt, nullptr);
        p.end();
        QImage screenPlain(400, 300, QImage::Format_RGB32);
        screenPlain.fill(Qt::white);
        QPainter q(&screenPlain);
        q.translate(60, 60);
        item->setSelected(false);
        opt.state = QStyle::State_None;
        item->paint(&q, &opt, nullptr);
        q.end();
        QVERIFY(InkCount(screen) > InkCount(screenPlain));
    }
}

// ---- The text block ---------------------------------------------------------------

void TestPadText::blockHint() {
    // The action keyed 512 starts a block whose four-paragraph hint text follows the pointer in
    // status 1, and which is not in editing mode.
    m_pWin->m_hashToolActions.value(512)->trigger();
    auto* block = dynamic_cast<ScorellaTextBlock*>(m_pWin->m_pScene->m_pNewItem);
    QVERIFY(block);
    QCOMPARE(block->type(), 65538);
    QCOMPARE(block->itemStatus(), 1);
    QCOMPARE(block->toPlainText(),
             QString("Text Block:\n\nSet the size with the Mouse.\nDouble-click to Edit."));
    QCOMPARE(block->document()->blockCount(), 4);
    QVERIFY(!block->isEditing());
    // The bounding rect is one unit wider than textWidth. The empty block below shows this: a rect
    // 50 wide gives textWidth 50 and a bounding width of 51.
    QCOMPARE(block->boundingRect().width(), block->textWidth() + 1);
    // A block has two anchors: its top-left origin and its bounding rect's bottom-right corner,
    // which blockResize drags to change the size.
    QCOMPARE(block->frame().anchors(),
             QList<QPointF>({QPointF(0, 0), block->boundingRect().bottomRight()}));
    Move(scene(), QPointF(100, 100));
    Click(scene(), QPointF(100, 100));
    QCOMPARE(block->pos(), QPointF(100, 100));
    QCOMPARE(block->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 1);
    // An empty text with a size stays empty.
    ScorellaTextBlock empty(false, QString(), QRectF(0, 0, 50, 20));
    QCOMPARE(empty.toPlainText(), QString());
    QCOMPARE(empty.boundingRect(), QRectF(0, 0, 51, 20));
    QCOMPARE(empty.textWidth(), 50.0);
}

// A press on the bottom-right handle of a selected block puts it in status 3, and the drag changes
// the size, not the position. Released at (250,180) with the block at (100,100), the frame becomes
// 250-100 by 180-100, that is 150 by 80, and textWidth becomes 149. The saved line gives the
// position, that frame, the text and an end line, with no pt= field.
void TestPadText::blockResize() {
    ScorellaTextBlock* block =
        placeBlock("one two three four five six seven", QRectF(0, 0, 200, 40), {100, 100});
    block->setSelected(true);
    const int linesBefore = block->document()->lineCount();
    const QPointF handle = block->mapToScene(block->boundingRect().bottomRight());
    Press(scene(), handle);
    QCOMPARE(block->itemStatus(), 3);
    Move(scene(), QPointF(200, 150), Qt::LeftButton);
    Move(scene(), QPointF(250, 180), Qt::LeftButton);
    QCOMPARE(block->pos(), QPointF(100, 100));
    Release(scene(), QPointF(250, 180));
    QCOMPARE(block->itemStatus(), 0);
    QCOMPARE(m_pReports->count(), 1);
    QCOMPARE(block->boundingRect(), QRectF(0, 0, 150, 80));
    QCOMPARE(block->textWidth(), 149.0);
    // 149 is narrower than the earlier width, so the text can only keep or gain lines.
    QVERIFY(block->document()->lineCount() >= linesBefore); // rewrapped to the narrower width
    QCOMPARE(block->getParamStr(),
             QString("scorella_textblock_begin 100 100 150 80\none two three four five six seven\n"
                     "scorella_textblock_end\n"));
    // The top-left handle moves the block instead.
    Press(scene(), QPointF(100, 100));
    QCOMPARE(block->itemStatus(), 2);
    Move(scene(), QPointF(110, 120), Qt::LeftButton);
    Release(scene(), QPointF(110, 120));
    QCOMPARE(block->pos(), QPointF(110, 120));
    QCOMPARE(block->boundingRect(), QRectF(0, 0, 150, 80));
}

// The bottom-right handle sits at (401,340): position 300 plus bounding width 101, and 300 plus
// height 40. Dragging it up and left past the origin stops at a 10 by 10 frame, which the saved
// line and the second anchor both carry.
void TestPadText::blockResizeStopsAtMinimum() {
    ScorellaTextBlock* block = placeBlock("x", QRectF(0, 0, 100, 40), {300, 300});
    block->setSelected(true);
    Press(scene(), QPointF(401, 340));
    QCOMPARE(block->itemStatus(), 3);
    Move(scene(), QPointF(250, 200), Qt::LeftButton);
    Release(scene(), QPointF(250, 200));
    QCOMPARE(block->boundingRect(), QRectF(0, 0, 10, 10));
    QVERIFY(block->getParamStr().startsWith("scorella_textblock_begin 300 300 10 10\n"));
    QCOMPARE(block->frame().anchors().value(1), QPointF(10, 10));
}

// Keys only reach the block when the window is active and the view has focus, so the test waits
// for the scene to turn active before the double click.
void TestPadText::blockEditByDoubleClick() {
    ScorellaTextBlock* block = placeBlock("abc def", QRectF(0, 0, 200, 40), {100, 100});
    m_pWin->activateWindow();
    m_pWin->ui->graphicsView->setFocus();
    QTRY_VERIFY(scene()->isActive());
    // Point (8,8) in item coordinates lies on the first word, so the double click hits the text.
    const QPointF inWord = block->mapToScene(QPointF(8, 8));
    DoubleClick(scene(), inWord);
    QVERIFY(block->isEditing());
    QCOMPARE(scene()->focusItem(), static_cast<QGraphicsItem*>(block));
    // Keys are sent to the view, which forwards them to the focus item. Only the presence of xyz
    // is checked, not where it went.
    QTest::keyClicks(m_pWin->ui->graphicsView, "xyz");
    QVERIFY2(block->toPlainText().contains("xyz"), qPrintable(block->toPlainText()));
    QVERIFY(block->toPlainText() != "abc def");
    QCOMPARE(block->pos(), QPointF(100, 100));
    QVERIFY(block->getParamStr().contains("xyz"));
    // A click elsewhere ends the editing.
    Click(scene(), QPointF(600, 600));
    QVERIFY(!block->isEditing());
}

// After one click on block A, a drag inside the edited block B must not move A.
void TestPadText::blockGrabEndsWithRelease() {
    // A sits at (100,100) and B at (400,100). The click at (150,120) selects A and must leave no
    // mouse grabber. The press and drag from (410,115) inside the edited B must then not reach A,
    // so neither block moves and A stays in status 0.
    ScorellaTextBlock* a = placeBlock("block A", QRectF(0, 0, 120, 40), {100, 100});
    ScorellaTextBlock* b = placeBlock("block B text", QRectF(0, 0, 120, 40), {400, 100});
    Click(scene(), QPointF(150, 120));
    QVERIFY(a->isSelected());
    QCOMPARE(scene()->mouseGrabberItem(), nullptr);
    DoubleClick(scene(), QPointF(450, 120));
    QVERIFY(b->isEditing());
    QCOMPARE(scene()->mouseGrabberItem(), nullptr);
    Press(scene(), QPointF(410, 115));
    Move(scene(), QPointF(460, 125), Qt::LeftButton);
    Move(scene(), QPointF(490, 130), Qt::LeftButton);
    Release(scene(), QPointF(490, 130));
    QCOMPARE(a->pos(), QPointF(100, 100));
    QCOMPARE(b->pos(), QPointF(400, 100));
    QCOMPARE(a->itemStatus(), 0);
}

// A right click on a selected block opens a menu headed "Font point size" with fixed sizes from 8
// to 36. Choosing 24 changes the font but not the frame, and adds pt=24 to the saved line.
void TestPadText::blockFontSizeMenu() {
    ScorellaTextBlock* block = placeBlock("Verse", QRectF(0, 0, 120, 40), {100, 100});
    block->setSelected(true);
    const QRectF frameBefore = block->boundingRect();
    QStringList entries;
    ModalDriver driver({[&](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                entries << a->text();
        ChooseMenuEntry("24")(w);
    }});
    Press(scene(), QPointF(150, 120), Qt::RightButton);
    Release(scene(), QPointF(150, 120), Qt::RightButton);
    QCOMPARE(driver.handled(), 1);
    QCOMPARE(entries, QStringList({"Font point size", "8", "9", "10", "11", "12", "14", "16", "18",
                                   "20", "22", "24", "26", "28", "30", "32", "34", "36"}));
    QCOMPARE(block->font().pointSize(), 24);
    QCOMPARE(block->boundingRect(), frameBefore);
    // textWidth stays one less than the frame width, so the larger text rewraps inside the same
    // frame.
    QCOMPARE(block->textWidth(), frameBefore.width() - 1);
    QCOMPARE(
        block->getParamStr(),
        QString("scorella_textblock_begin 100 100 121 40 pt=24\nVerse\nscorella_textblock_end\n"));
    QCOMPARE(m_pReports->count(), 1); // the new size is reported
    m_pReports->clear();
    // Moving or resizing, a right release opens no menu.
    Press(scene(), QPointF(150, 120));
    QCOMPARE(block->itemStatus(), 2);
    ModalDriver none({[](QWidget* w) { w->close(); }});
    SceneMouse(scene(), QEvent::GraphicsSceneMouseRelease, QPointF(150, 120), Qt::RightButton,
               Qt::LeftButton);
    QCOMPARE(none.handled(), 0);
    // The last left release ends the move, so the block is not left in status 2.
    Release(scene(), QPointF(150, 120));
}

namespace {
// getParamStr is called through Qt's meta-object system, so the method must be a slot or
// invokable. If the item is not a QObject, or has no such method, the call fails and an empty
// string comes back.
QString lineOf(QGraphicsItem* item) {
    QString line;
    QMetaObject::invokeMethod(dynamic_cast<QObject*>(item), "getParamStr", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, line));
    return line;
}

// The one text block of the scene.
ScorellaTextBlock* onlyBlock(QGraphicsScene* scene) {
    // Returns null for no block or for several, so a read that duplicates a block fails the
    // caller's QVERIFY instead of one of them being picked.
    QList<ScorellaTextBlock*> blocks;
    for (QGraphicsItem* it : scene->items())
        if (auto* b = dynamic_cast<ScorellaTextBlock*>(it))
            blocks << b;
    return blocks.size() == 1 ? blocks.first() : nullptr;
}

// The lines the text is laid out on, paragraph by paragraph.
QList<int> layoutLines(const ScorellaTextBlock* block) {
    // Gives one line count per paragraph. For example, "Am  G  C  F\nline two" laid out without
    // wrapping gives {1, 1}.
    QList<int> lines;
    for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next())
        lines << b.layout()->lineCount();
    return lines;
}

// The block as the view shows it: through the scene, which clips it to its frame.
QImage shown(QGraphicsScene* scene, const ScorellaTextBlock* block) {
    // Renders a 500 by 400 scene area starting 20 units above and left of the block's position, at
    // scale 1. Two equal blocks at equal positions therefore give equal pixels.
    QImage img(500, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    scene->render(&painter, QRectF(img.rect()),
                  QRectF(block->pos() - QPointF(20, 20), QSizeF(img.size())));
    painter.end();
    return img;
}
} // namespace

// Goes the way a user would: start the tool, drop the block at (100,100), double-click to edit,
// type, then click away. Each step that can fail returns null instead of using QVERIFY, because
// QVERIFY can only return from a void function.
ScorellaTextBlock* TestPadText::typedBlock() {
    m_pWin->m_hashToolActions.value(512)->trigger();
    auto* block = dynamic_cast<ScorellaTextBlock*>(m_pWin->m_pScene->m_pNewItem);
    if (!block)
        return nullptr;
    Move(scene(), QPointF(100, 100));
    Click(scene(), QPointF(100, 100));
    m_pWin->activateWindow();
    m_pWin->ui->graphicsView->setFocus();
    if (!QTest::qWaitFor([&] { return scene()->isActive(); }))
        return nullptr;
    DoubleClick(scene(), block->mapToScene(QPointF(8, 8)));
    if (!block->isEditing())
        return nullptr;
    // Ctrl+A selects the whole hint, so the typing replaces it instead of being added to it.
    QTest::keyClick(m_pWin->ui->graphicsView, Qt::Key_A, Qt::ControlModifier);
    // The double blanks check that runs of spaces survive writing and reading.
    QTest::keyClicks(m_pWin->ui->graphicsView, "Am  G  C  F");
    QTest::keyClick(m_pWin->ui->graphicsView, Qt::Key_Return);
    QTest::keyClicks(m_pWin->ui->graphicsView, "line two");
    Click(scene(), QPointF(700, 700)); // ends the editing: the block is reported
    return block->isEditing() ? nullptr : block;
}

// What a block shows is what its line brings back: write, read and write again give
// the same line and the same picture, its width, line breaks and height kept, over
// and over.
void TestPadText::blockRoundTrips_data() {
    // Each row names how the block is made. The first two both start from typedBlock, and the
    // second then sets 20 pt.
    QTest::addColumn<QString>("made");
    QTest::newRow("typed") << "typed";
    QTest::newRow("typed, then 20 pt") << "20 pt";
    QTest::newRow("resized by its handle") << "resized";
    QTest::newRow("typed in quick text") << "quick";
}

// The block is written once as the reference. Then, ten times over, the scene is cleared, the
// block is rebuilt from the last line with constructItem and written again. Each pass must bring
// back the same paragraph line counts, frame, position, line and rendered pixels.
void TestPadText::blockRoundTrips() {
    QFETCH(QString, made);
    ScorellaTextBlock* block = nullptr;
    if (made == "typed" || made == "20 pt") {
        block = typedBlock();
        QVERIFY(block);
        QCOMPARE(block->toPlainText(), QStringLiteral("Am  G  C  F\nline two"));
        QCOMPARE(layoutLines(block), (QList<int>{1, 1}));
        if (made == "20 pt")
            block->setPointSize(20);
    } else if (made == "resized") {
        block = placeBlock("one two three  four five six seven", QRectF(0, 0, 200, 40), {100, 100});
        block->setSelected(true);
        Press(scene(), block->mapToScene(block->boundingRect().bottomRight()));
        QCOMPARE(block->itemStatus(), 3);
        // The release point is fractional, 113.6 by 71.3 units from the block's origin at
        // (100,100), and the round trip must carry the resulting frame through the written line.
        Move(scene(), QPointF(213.6, 171.3), Qt::LeftButton);
        Release(scene(), QPointF(213.6, 171.3));
        QVERIFY(layoutLines(block).first() > 1); // wrapped at the narrower width
    } else {
        // In quick-text mode, typing on the page starts a block near the cursor, so the cursor is
        // first put over scene point (120,140). The mode is switched off before the click that
        // ends the editing.
        m_pWin->m_bQuickTextMode = true;
        QCursor::setPos(m_pWin->ui->graphicsView->viewport()->mapToGlobal(
            m_pWin->ui->graphicsView->mapFromScene(QPointF(120, 140))));
        m_pWin->activateWindow();
        m_pWin->ui->graphicsView->setFocus();
        QTRY_VERIFY(scene()->isActive());
        QTest::keyClicks(m_pWin->ui->graphicsView, "Bb  Eb");
        block = onlyBlock(scene());
        QVERIFY(block);
        m_pWin->m_bQuickTextMode = false;
        Click(scene(), QPointF(700, 700));
        QVERIFY(!block->isEditing());
        QVERIFY2(block->toPlainText().contains("Bb  Eb"), qPrintable(block->toPlainText()));
    }
    // Deselected, so the reference picture has no selection marks, which a freshly read block
    // would lack.
    block->setSelected(false);
    const QString written = lineOf(block);
    const QImage picture = shown(scene(), block);
    const QList<int> lines = layoutLines(block);
    const QRectF frame = block->boundingRect();
    const QPointF at = block->pos();
    QVERIFY(InkCount(picture) > 0);
    QString line = written;
    for (int i = 0; i < 10; ++i) {
        // The scene is cleared before each read, so onlyBlock finds just the block rebuilt from
        // the line.
        m_pWin->m_pScene->clearScene();
        m_pWin->m_pScene->constructItem(line, false, 0);
        ScorellaTextBlock* back = onlyBlock(scene());
        QVERIFY(back);
        QCOMPARE(layoutLines(back), lines);
        QCOMPARE(back->boundingRect(), frame);
        QCOMPARE(back->pos(), at);
        line = lineOf(back);
        QCOMPARE(line, written);
        QVERIFY2(shown(scene(), back) == picture, qPrintable(QString::number(i)));
    }
}

// A line an older pad wrote: its frame as wide and high as the typed text, cut to
// whole units. Read back, the text keeps its breaks and its last line, and from then
// on round-trips as it is.
void TestPadText::blockOfAnOlderPad() {
    // Builds the frame an older pad wrote. The text is laid out in the block's default font, and
    // the document size is then cut to whole units with int. The width must have a fraction, or
    // the cut would test nothing.
    const QString text = QStringLiteral("Am  G  C  F\nline two");
    QTextDocument doc;
    // A throwaway block supplies the font a block uses by default.
    doc.setDefaultFont(ScorellaTextBlock(false, "x", QRectF(0, 0, 10, 10)).font());
    doc.setPlainText(text);
    doc.adjustSize();
    QCOMPARE(doc.blockCount(), 2);
    const int w = int(doc.size().width());
    const int h = int(doc.size().height());
    QVERIFY2(doc.size().width() > w, "a width in whole units shows nothing");
    const QString older =
        QString("scorella_textblock_begin 100 100 %1 %2\n%3\nscorella_textblock_end\n")
            .arg(w)
            .arg(h)
            .arg(text);
    m_pWin->m_pScene->constructItem(older, false, 0);
    ScorellaTextBlock* block = onlyBlock(scene());
    QVERIFY(block);
    QCOMPARE(layoutLines(block), (QList<int>{1, 1}));
    // Read back, the frame is at least as high as the laid-out text, yet stays below h + 2.
    QVERIFY(block->boundingRect().height() >= block->document()->size().height());
    QVERIFY(block->boundingRect().height() < h + 2);
    // The first write after reading is the reference. Three more read and write rounds must leave
    // it and its picture unchanged.
    const QString written = lineOf(block);
    const QImage picture = shown(scene(), block);
    for (int i = 0; i < 3; ++i) {
        m_pWin->m_pScene->clearScene();
        m_pWin->m_pScene->constructItem(written, false, 0);
        QCOMPARE(lineOf(onlyBlock(scene())), written);
        QVERIFY(shown(scene(), onlyBlock(scene())) == picture);
    }
}

// ---- The keys of an edited block -------------------------------------------------

bool TestPadText::editBlock(ScorellaTextBlock* block) {
    // Clearing the selection first makes the double click act on this block alone. Returns false
    // if the scene never turns active, or if the block is then not edited with the focus.
    m_pWin->activateWindow();
    m_pWin->ui->graphicsView->setFocus();
    if (!QTest::qWaitFor([&] { return scene()->isActive(); }))
        return false;
    scene()->clearSelection();
    block->setSelected(true);
    DoubleClick(scene(), block->mapToScene(QPointF(8, 8)));
    return block->isEditing() && scene()->focusItem() == block;
}

void TestPadText::keyChord(Qt::Key key) {
    QTest::keyClick(m_pWin->ui->graphicsView, key, Qt::ControlModifier);
}

int TestPadText::countNotes() const {
    int n = 0;
    for (QGraphicsItem* it : scene()->items())
        n += dynamic_cast<ScorellaBitmap*>(it) != nullptr;
    return n;
}

int TestPadText::countBlocks() const {
    int n = 0;
    for (QGraphicsItem* it : scene()->items())
        n += dynamic_cast<ScorellaTextBlock*>(it) != nullptr;
    return n;
}

// Notes copied from a band, then quick text typed on the page and Ctrl+V: the text
// block takes the clipboard's text, and the page none of the copied notes. A clipboard
// that holds nothing (X11's when no program owns it: no format at all) pastes nothing.
void TestPadText::blockPasteTakesTextOnly_data() {
    // In the empty row no block is copied from, so the clipboard keeps the empty QMimeData set
    // below.
    QTest::addColumn<QString>("copiedText");
    QTest::newRow("nothing on the clipboard") << QString();
    QTest::newRow("text copied in another block") << QStringLiteral("D.C. al Fine");
}

void TestPadText::blockPasteTakesTextOnly() {
    QFETCH(QString, copiedText);
    // The system clipboard starts as an empty QMimeData, which QClipboard takes over, so text left
    // by an earlier test cannot be pasted.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    // With text in the row, a second block is edited, select-all and copy are pressed, and the
    // edit is ended, which leaves copiedText on the system clipboard.
    if (!copiedText.isEmpty()) {
        ScorellaTextBlock* other = placeBlock(copiedText, QRectF(0, 0, 200, 40), {500, 700});
        QVERIFY(editBlock(other));
        keyChord(Qt::Key_A);
        keyChord(Qt::Key_C);
        Click(scene(), QPointF(700, 900));
        QVERIFY(!other->isEditing());
        QCOMPARE(QGuiApplication::clipboard()->text(), copiedText);
    }
    // Three rows of five quarter notes; the band takes the first row.
    for (int i = 0; i < 15; ++i)
        PlaceSymbol(*m_pWin, 19, QPointF(100 + 40 * (i % 5), 100 + 150 * (i / 5)));
    Press(scene(), QPointF(50, 50));
    Move(scene(), QPointF(330, 170), Qt::LeftButton);
    Release(scene(), QPointF(330, 170));
    QCOMPARE(scene()->selectedItems().size(), 5);
    m_pWin->activateWindow();
    m_pWin->ui->graphicsView->setFocus();
    QTRY_VERIFY(scene()->isActive());
    // Ctrl+C on the page copies the five selected notes into the scene's own m_slClipboard, apart
    // from the system clipboard.
    keyChord(Qt::Key_C);
    const QStringList copiedNotes = m_pWin->m_pScene->m_slClipboard;
    QCOMPARE(copiedNotes.size(), 5);

    m_pWin->m_bQuickTextMode = true;
    QGraphicsView* view = m_pWin->ui->graphicsView;
    // The cursor goes over (300,550), clear of the notes and of the other block, so the typing
    // starts a new block there.
    QCursor::setPos(view->viewport()->mapToGlobal(view->mapFromScene(QPointF(300, 550))));
    QTest::keyClicks(view, "xyz");
    auto* block = dynamic_cast<ScorellaTextBlock*>(scene()->focusItem());
    QVERIFY(block);
    QVERIFY(block->isEditing());
    const QString typed = block->toPlainText();
    QVERIFY2(typed.contains("xyz"), qPrintable(typed));
    // The paste must insert exactly copiedText at the cursor. If typed were "xyz" with the cursor
    // at 3, pasting "D.C. al Fine" would give "xyzD.C. al Fine". With nothing on the clipboard,
    // the text stays as typed.
    const int at = block->textCursor().position();
    keyChord(Qt::Key_V);
    QCOMPARE(block->toPlainText(), typed.left(at) + copiedText + typed.mid(at));
    QVERIFY(block->isEditing());
    // No notes are added, the block count is 1 or 2 depending on the row, and the page's note list
    // is the same as before.
    QCOMPARE(countNotes(), 15);
    QCOMPARE(countBlocks(), copiedText.isEmpty() ? 1 : 2);
    QCOMPARE(m_pWin->m_pScene->m_slClipboard, copiedNotes);
    m_pWin->m_bQuickTextMode = false;
}

// Select all and copy, or cut, in an edited block, then paste there: the text goes
// round the system's clipboard, the page's copied notes stay as they were, and once
// the edit ends Ctrl+V on the page pastes them.
void TestPadText::blockKeysLeaveThePageClipboard_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Ctrl+A, Ctrl+C") << Qt::Key_C;
    QTest::newRow("Ctrl+A, Ctrl+X") << Qt::Key_X;
}

void TestPadText::blockKeysLeaveThePageClipboard() {
    QFETCH(Qt::Key, key);
    const QString text = QStringLiteral("Coda al Fine");
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    // PlaceSymbol returns the placed item, which is selected at once so that Ctrl+C copies all
    // five.
    for (int i = 0; i < 5; ++i)
        PlaceSymbol(*m_pWin, 19, QPointF(100 + 40 * i, 100))->setSelected(true);
    m_pWin->activateWindow();
    m_pWin->ui->graphicsView->setFocus();
    QTRY_VERIFY(scene()->isActive());
    keyChord(Qt::Key_C);
    const QStringList copiedNotes = m_pWin->m_pScene->m_slClipboard;
    QCOMPARE(copiedNotes.size(), 5);

    ScorellaTextBlock* block = placeBlock(text, QRectF(0, 0, 200, 40), {100, 300});
    QVERIFY(editBlock(block));
    // Inside the edited block, Ctrl+A selects only the block's text, not the page's items.
    keyChord(Qt::Key_A);
    QCOMPARE(block->textCursor().selectedText(), text);
    // Copy and cut both go to the system clipboard. A cut empties the block, a copy keeps it, and
    // in both cases the page's note list and note count stay the same.
    keyChord(key);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(block->toPlainText(), key == Qt::Key_X ? QString() : text);
    QCOMPARE(m_pWin->m_pScene->m_slClipboard, copiedNotes);
    QCOMPARE(countNotes(), 5);

    // After the copy, the pasted text replaces the still-selected same text. After the cut, it
    // refills the empty block. Both end with the original text and no new notes or blocks.
    keyChord(Qt::Key_V);
    QCOMPARE(block->toPlainText(), text);
    QVERIFY(block->isEditing());
    QCOMPARE(countBlocks(), 1);
    QCOMPARE(countNotes(), 5);

    // Once the editing ends, Ctrl+V reaches the page and pastes the five copied notes, making 10,
    // and leaves the block's text alone.
    Click(scene(), QPointF(700, 900));
    QVERIFY(!block->isEditing());
    keyChord(Qt::Key_V);
    QCOMPARE(countNotes(), 10);
    QCOMPARE(countBlocks(), 1);
    QCOMPARE(block->toPlainText(), text);
}

// QTEST_MAIN supplies a main that creates the application object and runs every test slot. The moc
// include is needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPadText)
#include "tst_padtext.moc"
