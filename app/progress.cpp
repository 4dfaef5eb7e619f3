// Progress reports to the scene's label (shown by the event handler, engine/), and the
// first half of dropping a file.
#include "app/quavoro3dlg.h"

#include "base/messageevent.h"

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

void CQuavoro3Dlg::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData() && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}
