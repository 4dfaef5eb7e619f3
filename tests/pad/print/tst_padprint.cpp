// Printing the pad's pages: one sheet per page through a PDF printer, the print
// dialog, the preview, page setup and a printer that cannot begin. The sheets are
// read back with the poppler tools.

#include "common/boxcloser.h"
#include "common/modaldriver.h"
#include "pad/padtestutil.h"
#include "pdftools.h"

#include "scorella/globals.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QAction>
#include <QGraphicsSimpleTextItem>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

void collectDebug(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg)
        g_debugLines << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

QGraphicsSimpleTextItem* AddText(ScorellaMainWin& win, const QString& text, QPointF pos) {
    auto* item = new QGraphicsSimpleTextItem(text);
    QFont font("DejaVu Sans");
    font.setPointSize(14);
    item->setFont(font);
    item->setPos(pos);
    win.m_pScene->addItem(item);
    return item;
}
} // namespace

class TestPadPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    QString pdf(const QString& name) const { return m_dir->filePath(name); }

    static void toPdf(ScorellaMainWin& win, const QString& path) {
        win.m_cPrinter.setOutputFormat(QPrinter::PdfFormat);
        win.m_cPrinter.setOutputFileName(path);
    }

    // Three pages: "Allegro" on page 1, "Coda" on page 3, "Gap" wholly in the gap
    // below page 1.
    static void threePagesOfText(ScorellaMainWin& win) {
        win.m_pScene->addPageAtEnd();
        win.m_pScene->addPageAtEnd();
        QCOMPARE(win.m_nPageCount, 3);
        const ScorellaPageGeometry g = win.m_pScene->geometry();
        const QPointF inside = g.rcPrintable.topLeft() + QPointF(40, 40);
        AddText(win, "Allegro", inside);
        AddText(win, "Coda", inside + QPointF(0, 2 * g.pitch()));
        QGraphicsSimpleTextItem* gap = AddText(win, "Gap", QPointF(inside.x(), 0));
        const double h = gap->boundingRect().height();
        QVERIFY(h < g.dPageGap);
        gap->setPos(inside.x(), g.height() + (g.dPageGap - h) / 2);
        QVERIFY(gap->sceneBoundingRect().top() > g.height());
        QVERIFY(gap->sceneBoundingRect().bottom() < g.pitch());
    }

    static void checkThreeSheets(const QString& file) {
        QCOMPARE(PdfPages(file), 3);
        const QStringList sheets{PdfSheetText(file, 1), PdfSheetText(file, 2),
                                 PdfSheetText(file, 3)};
        QVERIFY2(sheets[0].contains("Allegro"), qPrintable(sheets[0]));
        QVERIFY(!sheets[1].contains("Allegro") && !sheets[2].contains("Allegro"));
        QVERIFY2(sheets[2].contains("Coda"), qPrintable(sheets[2]));
        QVERIFY(!sheets[0].contains("Coda") && !sheets[1].contains("Coda"));
        for (const QString& s : sheets)
            QVERIFY(!s.contains("Gap"));
    }

private slots:
    void initTestCase() {
        QVERIFY2(
            HasPdfTools(),
            "pdfinfo, pdftotext and pdftoppm are needed (scripts/setup installs poppler-utils)");
        g_previousHandler = qInstallMessageHandler(collectDebug);
    }
    void init() {
        qputenv("QUAVORO_PAD_SOCKET", QDir::temp().filePath("no-such-pad-server").toUtf8());
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        g_debugLines.clear();
    }

    void printsOneSheetPerPage() {
        BoxCloser boxes;
        ScorellaMainWin win;
        threePagesOfText(win);
        toPdf(win, pdf("three.pdf"));
        win.print(&win.m_cPrinter);
        checkThreeSheets(pdf("three.pdf"));
        QVERIFY(boxes.titles.isEmpty());
    }

    // The print dialog (no printer here: it prints to the PDF file); cancelled, it
    // prints nothing.
    void printDialog() {
        BoxCloser boxes;
        ScorellaMainWin win;
        threePagesOfText(win);
        toPdf(win, pdf("cancelled.pdf"));
        {
            ModalDriver<QPrintDialog> driver([](QPrintDialog* d) { d->reject(); });
            win.m_hashToolActions.value(5)->trigger();
            QVERIFY(driver.done());
        }
        QVERIFY(!QFile::exists(pdf("cancelled.pdf")));

        toPdf(win, pdf("dialog.pdf"));
        ModalDriver<QPrintDialog> driver([](QPrintDialog* d) { d->accept(); });
        win.m_hashToolActions.value(5)->trigger();
        QVERIFY(driver.done());
        checkThreeSheets(pdf("dialog.pdf"));
        QVERIFY(boxes.titles.isEmpty());
    }

    // Printed with every item selected and with none, a page gives the same pixels,
    // none of them green; on screen the selected items do show their green anchors.
    void noSelectionMarksOnPaper() {
        BoxCloser boxes;
        ScorellaMainWin win;
        FillMissingSymbolPictures(win);
        const ScorellaPageGeometry g = win.m_pScene->geometry();
        QList<ScorellaBitmap*> items;
        for (int i = 0; i < 6; ++i)
            items << PlaceSymbol(win, 13 + i % 8,
                                 g.rcPrintable.topLeft() + QPointF(60 + 70 * i, 80 + 30 * i));

        toPdf(win, pdf("plain.pdf"));
        win.print(&win.m_cPrinter);
        for (ScorellaBitmap* b : items)
            b->setSelected(true);
        toPdf(win, pdf("selected.pdf"));
        win.print(&win.m_cPrinter);

        const QImage plain = PdfSheetImage(pdf("plain.pdf"), 1, pdf("plain"));
        const QImage selected = PdfSheetImage(pdf("selected.pdf"), 1, pdf("selected"));
        QVERIFY(!plain.isNull());
        QVERIFY(DarkPixels(plain) > 100); // the symbols are there
        QCOMPARE(selected, plain);
        QCOMPARE(GreenPixels(selected), 0);

        QImage screen(g.rcPage.size().toSize(), QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter painter(&screen);
        win.m_pScene->render(&painter, QRectF(), QRectF(QPointF(0, 0), g.rcPage.size()));
        painter.end();
        QVERIFY(GreenPixels(screen) > 0);
        QVERIFY(boxes.titles.isEmpty());
    }

    // Each kind of item on a page of its own: on paper it is as black as on screen,
    // whatever the page outlines drawn before it left in the painter.
    void everyItemPrintsAsOnScreen() {
        BoxCloser boxes;
        ScorellaMainWin win;
        FillMissingSymbolPictures(win);
        const QList<QPair<QString, QString>> kinds{
            {"symbol", "scorella_bitmap 19 %1 %2 0"},
            {"text", "scorella_text %1 %2 0 0 Coda Arial 14 ff000000 0"},
            {"text block", "scorella_textblock_begin %1 %2 120 60\nAm  G\nscorella_textblock_end"},
            {"time signature", "scorella_timesig %1 %2 3 4"},
            {"grand staff", "scorella_grandstaff %1 %2 0 0 200 70"},
            {"free line", "scorella_interactiveline %1 %2 0 0 100 0"},
            {"tablature lines", "scorella_linetab %1 %2 0 0 70 70"},
            {"tie", "scorella_notetie %1 %2 0 0 100 0"},
            {"triplet", "scorella_triplet %1 %2 0 0 100 0"},
        };
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        for (int i = 1; i < kinds.size(); ++i)
            win.m_pScene->addPageAtEnd();
        const ScorellaPageGeometry g = win.m_pScene->geometry();
        QList<QPointF> places;
        for (int i = 0; i < kinds.size(); ++i) {
            places << g.rcPrintable.topLeft() + QPointF(100, 120 + i * g.pitch());
            win.m_pScene->constructItem(
                kinds[i].second.arg(int(places[i].x())).arg(int(places[i].y())), false, 0);
        }
        QCOMPARE(win.m_pScene->items().size(), 2 * kinds.size()); // each with its frame

        toPdf(win, pdf("kinds.pdf"));
        win.print(&win.m_cPrinter);
        QCOMPARE(PdfPages(pdf("kinds.pdf")), int(kinds.size()));
        for (int i = 0; i < kinds.size(); ++i) {
            const QImage sheet =
                PdfSheetImage(pdf("kinds.pdf"), i + 1, pdf(QString("kind%1").arg(i)), 150);
            // The view as it paints itself, the item in the middle and alone.
            win.ui->graphicsView->centerOn(places[i]);
            const QImage screen = win.ui->graphicsView->viewport()->grab().toImage();
            // A grey ink stays above 150 even where a line is widest; black goes far below.
            const int onPaper = DarkestGrey(sheet);
            const int onScreen = DarkestGrey(screen);
            QVERIFY2(onScreen < 60,
                     qPrintable(kinds[i].first + QString(" on screen: %1").arg(onScreen)));
            QVERIFY2(onPaper < 60,
                     qPrintable(kinds[i].first + QString(" on paper: %1").arg(onPaper)));
        }
        // The page outlines, which are no items, keep their light grey on paper.
        const QImage sheet = PdfSheetImage(pdf("kinds.pdf"), 1, pdf("outline"), 150);
        QVERIFY(LightGreyPixels(sheet) > 100);
        QVERIFY(boxes.titles.isEmpty());
    }

    // Landscape in page setup: the pad's pages keep their geometry and look, one
    // debug line is written, and the next print gives landscape sheets.
    void pageSetupLandscape() {
        BoxCloser boxes;
        ScorellaMainWin win;
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        threePagesOfText(win);
        const ScorellaPageGeometry before = win.m_pScene->geometry();
        const QRectF sceneBefore = win.m_pScene->sceneRect();
        const QImage screenBefore = win.ui->graphicsView->grab().toImage();

        QPointer<QPageSetupDialog> dialog;
        bool bLandscape = false;
        ModalDriver<QPageSetupDialog> driver([&](QPageSetupDialog* d) {
            dialog = d;
            auto* radio = d->findChild<QRadioButton*>("landscape");
            if (radio) {
                radio->click();
                bLandscape = true;
            }
            d->accept();
        });
        g_debugLines.clear();
        win.m_hashToolActions.value(4)->trigger(); // returns at once: window-modal
        QTRY_VERIFY(driver.done());
        QVERIFY(bLandscape);
        QTRY_VERIFY(dialog.isNull()); // gone once closed
        QCOMPARE(g_debugLines.count("onPAgeSetupaccepted"), 1);
        QCOMPARE(win.m_cPrinter.pageLayout().orientation(), QPageLayout::Landscape);

        const ScorellaPageGeometry after = win.m_pScene->geometry();
        QCOMPARE(after.rcPage, before.rcPage);
        QCOMPARE(after.rcPrintable, before.rcPrintable);
        QCOMPARE(after.dPageGap, before.dPageGap);
        QCOMPARE(win.m_pScene->sceneRect(), sceneBefore);
        QCOMPARE(win.ui->graphicsView->grab().toImage(), screenBefore);

        toPdf(win, pdf("landscape.pdf"));
        win.print(&win.m_cPrinter);
        checkThreeSheets(pdf("landscape.pdf"));
        const QStringList size = PdfInfoField(pdf("landscape.pdf"), "Page size").split(' ');
        QVERIFY(size.size() >= 3);
        QVERIFY2(size[0].toDouble() > size[2].toDouble(), qPrintable(size.join(' ')));
        QVERIFY(boxes.titles.isEmpty());
    }

    // A printer whose file cannot be created: a warning, nothing else.
    void printerThatCannotBegin() {
        BoxCloser boxes;
        ScorellaMainWin win;
        threePagesOfText(win);
        const QString missing = m_dir->filePath("no-such-folder/out.pdf");
        toPdf(win, missing);
        const QRectF scene = win.m_pScene->sceneRect();
        win.print(&win.m_cPrinter);
        QCOMPARE(boxes.titles, QStringList{"Print"});
        QCOMPARE(boxes.texts, QStringList{"The pages could not be printed."});
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(win.m_nPageCount, 3);
        QCOMPARE(win.m_pScene->sceneRect(), scene);
    }

    // The preview shows one page per pad page in a window with close, minimise and
    // maximise buttons, and goes when closed.
    void preview() {
        BoxCloser boxes;
        ScorellaMainWin win;
        threePagesOfText(win);
        int nPages = -1;
        Qt::WindowFlags flags;
        QPointer<QPrintPreviewDialog> dialog;
        ModalDriver<QPrintPreviewDialog> driver([&](QPrintPreviewDialog* d) {
            dialog = d;
            flags = d->windowFlags();
            if (auto* w = d->findChild<QPrintPreviewWidget*>())
                nPages = w->pageCount();
            d->reject();
        });
        win.m_hashToolActions.value(3)->trigger();
        QVERIFY(driver.done());
        QCOMPARE(nPages, 3);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(dialog.isNull());
        QVERIFY(boxes.titles.isEmpty());
    }
};

QTEST_MAIN(TestPadPrint)
#include "tst_padprint.moc"
