// Printing, print preview and page setup. All three work on the window's one
// printer; the page geometry stays what the scene took from it at start, so after
// a change of paper or orientation each pad page is stretched onto the new sheet
// (item positions in stored pages are in those units).

#include "scorella/scorellamainwin.h"

#include "scorella/scorellascene.h"

#include <QDebug>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace {
constexpr double kPrintBleed = 2.0; // scene units kept around the printable area
}

void ScorellaMainWin::print(QPrinter* printer) {
    QPainter painter;
    bool bPrinted = painter.begin(printer);
    if (bPrinted) {
        const ScorellaPageGeometry g = m_pScene->geometry();
        const QRectF source =
            g.rcPrintable.adjusted(-kPrintBleed, -kPrintBleed, kPrintBleed, kPrintBleed);
        for (int i = 0; i < m_nPageCount; ++i) {
            // A null target is the printer page's whole paintable area: the source is
            // stretched across and down independently.
            m_pScene->render(&painter, QRectF(), source.translated(0, i * g.pitch()),
                             Qt::IgnoreAspectRatio);
            if (i + 1 < m_nPageCount && !printer->newPage()) {
                bPrinted = false;
                break;
            }
        }
        painter.end();
    }
    if (!bPrinted)
        QMessageBox::warning(this, QStringLiteral("Print"),
                             QStringLiteral("The pages could not be printed."));
}

bool ScorellaMainWin::filePrint() {
    QPrintDialog dialog(&m_cPrinter, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(&m_cPrinter);
    return true;
}

void ScorellaMainWin::OnToolBar1ButtonPrint() {
    filePrint();
}

void ScorellaMainWin::OnToolBar1ButtonPrintPreview() {
    QPrintPreviewDialog preview(&m_cPrinter, nullptr,
                                Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &ScorellaMainWin::print);
    preview.exec();
}

void ScorellaMainWin::OnToolBar1ButtonPageSetup() {
    // Window-modal and not waited for. Qt's own page-setup dialog hands the chosen
    // settings to the printer only from exec(), not from open(): it runs from the
    // event loop once this call has returned, and goes when it closes.
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&m_cPrinter, this);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, &ScorellaMainWin::OnPageSetupAccepted);
    QMetaObject::invokeMethod(
        dialog,
        [dialog] {
            dialog->exec();
            if (dialog)
                dialog->deleteLater();
        },
        Qt::QueuedConnection);
}

void ScorellaMainWin::OnPageSetupAccepted() {
    qDebug() << "onPAgeSetupaccepted";
}
