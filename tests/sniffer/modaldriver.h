#pragma once
// Drives the modal dialogs of a sniffed download while a test's click runs the flow:
// the save dialog gets a typed name and a file type, message boxes are recorded and
// answered, and the download dialog can be handed to the test once its transfer runs.

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "sniffer/youtubedownloaddlg.h"

class ModalDriver : public QObject {
public:
    ModalDriver() {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    // Save dialog: typed name (empty = cancel) and the type to choose.
    QString saveName;
    QString saveFilter = QStringLiteral("WAV File (*.wav )");
    QStringList saveDirectories; // folder each save dialog opened in
    QStringList saveFilters;     // the file types the last save dialog offered
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QStringList boxTexts;
    // Called once per download dialog, each poll until it returns true. A transfer that
    // ends at once may close its dialog before a poll sees it.
    std::function<bool(CYouTubeDownloadDlg*)> onDownload;
    // Called with each message box before it is answered.
    std::function<void(QMessageBox*)> onBox;

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("driverSeen").toBool())
            return;
        if (auto* d = qobject_cast<QFileDialog*>(w)) {
            d->setProperty("driverSeen", true);
            saveDirectories << d->directory().absolutePath();
            saveFilters = d->nameFilters();
            if (saveName.isEmpty()) {
                QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
                return;
            }
            d->selectNameFilter(saveFilter);
            if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(saveName);
            d->selectFile(saveName);
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->setProperty("driverSeen", true);
            boxTexts << box->text();
            if (onBox)
                onBox(box);
            QAbstractButton* b = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
            if (!b)
                b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        } else if (auto* dl = qobject_cast<CYouTubeDownloadDlg*>(w)) {
            if (!onDownload || onDownload(dl))
                dl->setProperty("driverSeen", true);
        }
    }
    QTimer m_timer;
};
