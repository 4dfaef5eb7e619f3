/*
 * Polls every 10 ms from a timer started at construction, so it acts only while an event loop
 * runs, for example inside a modal's exec(). Each poll closes the active popup and records its
 * object name and action texts. Otherwise it dismisses the active modal: a message box through its
 * escape or default button, or a dialog by reject, recording the box text or the dialog title.
 */
#pragma once
// Closes whatever a command opens modally (message boxes, dialogs, popup menus),
// recording what it saw, so window tests run without a person.

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class ModalCloser : public QObject {
public:
    ModalCloser() {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(10);
    }
    // Filled in the order seen; tests read and clear these lists directly.
    QStringList boxTexts, dialogTitles, popupNames;
    QList<QStringList> popupItems;

private:
    void poll() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popupNames << popup->objectName();
            QStringList items;
            for (QAction* a : popup->actions())
                items << a->text();
            popupItems << items;
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // A queued click leaves the widget modal until the loop delivers it, so this property
        // stops a later poll from recording or closing it twice.
        if (!modal || modal->property("modalCloserSeen").toBool())
            return;
        modal->setProperty("modalCloserSeen", true);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxTexts << box->text();
            // The static_cast gives both branches of the conditional one type.
            QAbstractButton* b = box->escapeButton()
                                     ? box->escapeButton()
                                     : static_cast<QAbstractButton*>(box->defaultButton());
            if (b)
                QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialogTitles << dialog->windowTitle();
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    }
    QTimer m_timer;
};
