// Quavoro's window and the pad in one process, linked through Quavoro's server:
// printing, the preview, page setup and the symbol-reference menu change nothing on
// the page, so Quavoro receives nothing, and its pad lines and undo steps stay.

#include "common/filetestutil.h"
#include "common/modaldriver.h"
#include "pad/print/pdftools.h"
#include "padwire/padwire.h"
#include "songs/songtestutil.h"

#include "scorella/globals.h"
#include "scorella/scorellamainwin.h"
#include "scorella/symrefdialog.h"
#include "ui_SymRefDialog.h"

#include <QAction>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

using namespace songtest;

namespace {
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

void collectDebug(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg)
        g_debugLines << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

int QuavoroReads() {
    return int(g_debugLines.filter("handleScRead()").size());
}
} // namespace

class TestPadQuiet : public QObject {
    Q_OBJECT
private slots:
    void printingAndReferencesSendNothing() {
        QVERIFY2(HasPdfTools(), "pdfinfo is needed (scripts/setup installs poppler-utils)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString song = dir.filePath("song.wav");
        QVERIFY(WriteSong(song, 2.0));
        QVERIFY(w.OpenAudioFileUser(song.toUtf8().constData(), true, true));
        w.m_slScData = QStringList{"scorella_pagecount 1", "scorella_bitmap 19 100 120 0"};

        // No pad program lies beside this test: the button only makes the server listen.
        w.on_scorellaButton_clicked();
        QVERIFY(w.m_pScServer && w.m_pScServer->isListening());
        qputenv("QUAVORO_PAD_SOCKET", w.m_pScServer->fullServerName().toUtf8());
        g_previousHandler = qInstallMessageHandler(collectDebug);

        ScorellaMainWin pad;
        QTRY_VERIFY(w.m_pScSocket != nullptr);
        QTRY_COMPARE(pad.m_cSocket.state(), QLocalSocket::ConnectedState);
        QTRY_COMPARE(w.m_pScSocket->bytesToWrite(), qint64(0)); // the stored lines went out

        const QStringList data = w.m_slScData;
        const bool bSaved = w.m_bProjectSaved;
        const CUndoFileName& undo = w.m_cAppFilePaths.UndoFileName();
        const int nCurrent = undo.GetCurrentUndoNumber();
        const int nLast = undo.GetLastUndoNumber();
        QVERIFY(undo.HasUndoSet());
        boxes.titles.clear();
        g_debugLines.clear();
        QSignalSpy padWrites(&pad.m_cSocket, &QLocalSocket::bytesWritten);

        // Print to PDF through the print dialog.
        const QString pdf = dir.filePath("pad.pdf");
        pad.m_cPrinter.setOutputFormat(QPrinter::PdfFormat);
        pad.m_cPrinter.setOutputFileName(pdf);
        {
            ModalDriver<QPrintDialog> driver([](QPrintDialog* d) { d->accept(); });
            pad.m_hashToolActions.value(5)->trigger();
            QVERIFY(driver.done());
        }
        QCOMPARE(PdfPages(pdf), 1);

        // The preview, opened and closed.
        {
            ModalDriver<QPrintPreviewDialog> driver([](QPrintPreviewDialog* d) { d->reject(); });
            pad.m_hashToolActions.value(3)->trigger();
            QVERIFY(driver.done());
        }

        // Page setup, accepted by a timer.
        {
            ModalDriver<QPageSetupDialog> driver([](QPageSetupDialog* d) { d->accept(); });
            pad.m_hashToolActions.value(4)->trigger();
            QTRY_VERIFY(driver.done());
            QTRY_VERIFY(pad.findChildren<QPageSetupDialog*>().isEmpty());
        }

        // A reference file opened through a stub opener, and a new one created.
        const QString folder = dir.filePath("pad");
        QVERIFY(QDir().mkpath(folder + "/bin"));
        QVERIFY(Write(folder + "/SymRef_Lute.txt", "k"));
        const QString log = dir.filePath("opener.log");
        QVERIFY(
            Write(folder + "/bin/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + log.toUtf8() + "'\n"));
        QFile::setPermissions(folder + "/bin/xdg-open",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", (folder + "/bin:").toUtf8() + path);
        scorella::g_csINIPath = folder;
        pad.constructMenuSymRef();
        QMenu* menu = pad.m_pSymRefButton->menu();
        QCOMPARE(menu->actions().size(), 3);
        menu->actions().at(2)->trigger();
        QTRY_COMPARE(ReadAllBytes(log), (folder + "/SymRef_Lute.txt\n").toUtf8());
        qputenv("PATH", path);
        {
            ModalDriver<SymRefDialog> driver([](SymRefDialog* d) {
                d->ui->lineEdit->setText("Banjo");
                d->ui->textEdit->setPlainText("a\nb");
                d->ui->pb_ok->click();
            });
            pad.m_hashMenuActions.value(0x1001)->trigger();
            QVERIFY(driver.done());
        }
        QCOMPARE(menu->actions().size(), 4);
        QCOMPARE(ReadAllBytes(folder + "/SymRef_Banjo.txt"), QByteArray("a\nb"));
        QVERIFY(boxes.titles.isEmpty());

        // Nothing went out. A probe sent now arrives after anything sent before it, so
        // once Quavoro has read it, it has read everything.
        QCOMPARE(padWrites.count(), 0);
        QCOMPARE(QuavoroReads(), 0);
        pad.m_cSocket.write(PadFrame("scorella2qv command:raise"));
        pad.m_cSocket.flush();
        QTRY_COMPARE(QuavoroReads(), 1);
        QVERIFY(g_debugLines.filter("handleScRead()").first().contains("command:raise"));

        QCOMPARE(w.m_slScData, data);
        QCOMPARE(w.m_bProjectSaved, bSaved);
        QCOMPARE(undo.GetCurrentUndoNumber(), nCurrent);
        QCOMPARE(undo.GetLastUndoNumber(), nLast);
        qInstallMessageHandler(g_previousHandler);
    }
};

QTEST_MAIN(TestPadQuiet)
#include "tst_padquiet.moc"
