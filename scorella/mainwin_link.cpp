// The window's end of the link to Quavoro. Reports leave only through notifyQV.

#include "scorella/scorellamainwin.h"
#include "scorella/pagechange.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
// A rebuild would delete items whose handlers may be on the stack: a dialog, a box
// or a menu runs a nested loop from inside one, and a held button drags one.
bool rebuildMustWait() {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           QGuiApplication::mouseButtons() != Qt::NoButton;
}
} // namespace

void ScorellaMainWin::writeToQV(const QString& body) {
    // Never linked, the pad works on; its reports go nowhere.
    if (m_cSocket.state() != QLocalSocket::ConnectedState)
        return;
    m_cSocket.write(PadFrame(QLatin1String(kPadToQuavoroPrefix) + body));
}

QString ScorellaMainWin::placedPage() {
    return m_pScene->placedLines().join(QString());
}

void ScorellaMainWin::onQVConnect() {
    qDebug() << "connected to QV";
    // Quavoro holds no page yet or sends its own: either way it has this one's start.
    m_csDelivered = placedPage();
}

void ScorellaMainWin::onQVDisconnected() {
    m_cReader.clear();
    m_csPendingList.clear();
    m_bListPending = false;
    // Queued: this can run inside a socket call of a handler still on the stack.
    QMetaObject::invokeMethod(this, &ScorellaMainWin::endWithoutQuavoro, Qt::QueuedConnection);
}

void ScorellaMainWin::endWithoutQuavoro() {
    if (m_bEnding)
        return;
    m_bEnding = true;
    qDebug() << "link to QV closed";
    // Text typed into a block still being edited counts: it is on the page.
    if (placedPage() != m_csDelivered) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quavoro Closed"),
                        QStringLiteral("Quavoro has closed, so the latest changes to this page "
                                       "could not be handed back to it: they are not in its "
                                       "project."),
                        QMessageBox::NoButton, this);
        box.setInformativeText(QStringLiteral("Print the page to keep them (the print dialog "
                                              "can also save it as a PDF file), or close the "
                                              "pad."));
        QPushButton* print = box.addButton(QStringLiteral("Print..."), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
        box.setDefaultButton(print);
        do {
            box.exec();
        } while (box.clickedButton() == print && !filePrint());
    }
    // Unlinked now, the close is accepted.
    close();
    QCoreApplication::quit();
}

void ScorellaMainWin::notifyQV() {
    const QString joined = m_pScene->notifyQV().join(QString());
    // Each report is an undo step in Quavoro: the page it holds already would be a step
    // that changes nothing (an edit's end reaches several handlers, and a page built
    // from its list must not come back as one). A list still waiting stays due.
    if (joined == m_csDelivered)
        return;
    qDebug() << "notifyQV " << joined;
    // This report is the newer state: a list still waiting is stale.
    m_csPendingList.clear();
    m_bListPending = false;
    if (m_cSocket.state() == QLocalSocket::ConnectedState) {
        writeToQV(joined);
        m_csDelivered = placedPage();
    }
    emit qvNotified();
}

void ScorellaMainWin::onQVData() {
    if (!m_cReader.append(m_cSocket.readAll()))
        qWarning() << "message from QV too long, dropped";
    QString text;
    bool valid = false;
    while (m_cReader.next(&text, &valid)) {
        if (!valid) {
            qDebug() << "message from QV is not UTF-8, ignored";
            continue;
        }
        if (!text.startsWith(QLatin1String(kQuavoroToPadPrefix))) {
            qDebug() << "message from QV without its prefix, ignored";
            continue;
        }
        const QString body = text.mid(12);
        if (body == QLatin1String("state:activate")) {
            show();
            raise();
            activateWindow();
        } else if (body == QLatin1String("state:nothingtoundo")) {
            QMessageBox::warning(this, QStringLiteral("Undo"), QStringLiteral("Nothing to undo"),
                                 QMessageBox::Ok);
        } else if (body == QLatin1String("state:nothingtoredo")) {
            QMessageBox::warning(this, QStringLiteral("Redo"), QStringLiteral("Nothing to redo"),
                                 QMessageBox::Ok);
        } else {
            m_csPendingList = body;
            m_bListPending = true;
            applyPendingList();
        }
    }
}

void ScorellaMainWin::applyPendingList() {
    if (!m_bListPending)
        return;
    if (rebuildMustWait()) {
        QTimer::singleShot(50, this, &ScorellaMainWin::applyPendingList);
        return;
    }
    const QString body = m_csPendingList;
    m_csPendingList.clear();
    m_bListPending = false;
    qvMsg(body);
}

void ScorellaMainWin::qvMsg(const QString& msg) {
    // Clearing leaves one page, which scrolls the view to the top: where it stood is
    // taken first, to come back to once the pages are built.
    ScorellaView* view = ui->graphicsView;
    const int shown = std::clamp(currentPage(), 1, std::max(1, m_nPageCount));
    const int scrolled = view->verticalScrollBar()->value();
    const QVector<QStringList> before = m_pScene->placedLinesByPage();
    m_pScene->clearScene();
    // Nothing on a cleared page follows the pointer: no symbol needs the search for one.
    m_pScene->m_bRebuilding = true;
    for (const QString& part : PadSplitList(msg)) {
        if (part.isEmpty() || part == QLatin1String("\n"))
            continue;
        m_pScene->constructItem(part, false, 0);
    }
    m_pScene->m_bRebuilding = false;
    m_csDelivered = placedPage();
    // The view stays where it was, or shows the page the list changed when that is
    // another one (an undo of an edit made there).
    const int page = ScorellaPageAfterRebuild(before, m_pScene->placedLinesByPage(), shown);
    if (page == shown)
        view->verticalScrollBar()->setValue(scrolled);
    else
        OnSetCurPage(page);
    // The list may have brought pages: the indicator counts them now, not at the
    // next scroll.
    onViewScroll(view->curScenePos());
}

void ScorellaMainWin::OnToolBar1ButtonQuavoro() {
    writeToQV(QStringLiteral("command:raise"));
}

void ScorellaMainWin::OnToolBar1ButtonUndo() {
    writeToQV(QStringLiteral("command:undo"));
}

void ScorellaMainWin::OnToolBar1ButtonRedo() {
    writeToQV(QStringLiteral("command:redo"));
}
