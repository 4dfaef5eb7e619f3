#pragma once
// Answers modal message boxes while a test runs, recording what they said.

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class BoxCloser : public QObject {
public:
    // answer: the button to press; NoButton presses the box's default/escape button.
    explicit BoxCloser(QMessageBox::StandardButton answer = QMessageBox::NoButton)
        : m_answer(answer) {
        connect(&m_timer, &QTimer::timeout, this, &BoxCloser::poll);
        m_timer.start(10);
    }
    QStringList texts;
    QStringList titles;
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("boxCloserSeen").toBool())
            return;
        box->setProperty("boxCloserSeen", true);
        texts << box->text();
        titles << box->windowTitle();
        QAbstractButton* b = m_answer != QMessageBox::NoButton ? box->button(m_answer) : nullptr;
        if (!b)
            b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                     : box->buttons().value(0);
        if (b)
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        else
            box->reject();
    }
    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
};
