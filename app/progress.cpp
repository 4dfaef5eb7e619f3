// Progress reports to the scene's label, and the first half of dropping a file.
#include "app/quavoro3dlg.h"

#include "app/messageevent.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include <cstring>

void CQuavoro3Dlg::sendPercentageEvent(int nPercent) {
    QCoreApplication::postEvent(this, new MessageEvent(QEvent::Type(PercentageEventType),
                                                       reinterpret_cast<const char*>(&nPercent),
                                                       int(sizeof nPercent)));
}

void CQuavoro3Dlg::sendExportProgressEvent(const char* pszText) {
    if (!pszText)
        pszText = "";
    MessageEvent event(QEvent::Type(ExportProgressEventType), pszText,
                       int(std::strlen(pszText)) + 1);
    QCoreApplication::sendEvent(this, &event);
    // Repaint and let queued reports through, but no click or key: a long operation
    // on this thread must not be re-entered by the user.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CQuavoro3Dlg::sendExportProgressEvent(const QString& text) {
    sendExportProgressEvent(text.toUtf8().constData());
}

bool CQuavoro3Dlg::event(QEvent* e) {
    const int type = int(e->type());
    if (type == PercentageEventType || type == ExportProgressEventType) {
        const auto* m = dynamic_cast<const MessageEvent*>(e);
        if (m && processingPersentText) {
            if (type == PercentageEventType && m->m_nSize >= int(sizeof(int))) {
                int percent = 0;
                std::memcpy(&percent, m->m_pData, sizeof percent);
                processingPersentText->setProperty(
                    "text", QStringLiteral("Processing... %1%").arg(percent));
            } else if (type == ExportProgressEventType && m->m_nSize >= 1) {
                // The text ends at its NUL, or at the payload's end when it has none.
                const char* data = m->m_pData;
                const int length = int(strnlen(data, size_t(m->m_nSize)));
                processingPersentText->setProperty("text", QString::fromUtf8(data, length));
            }
        }
    }
    return QMainWindow::event(e);
}

void CQuavoro3Dlg::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData() && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}
