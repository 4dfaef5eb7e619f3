#pragma once
// Answers the program's modal message boxes from a timer, recording their texts, so
// window tests run without a person. Answers are taken in order; when none is left
// the box gets its default (escape) button. Each box is recorded with the widget it
// belongs to, so a test can tell whose box it was without answering it itself (a second
// poller would race this one for the box).

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QObject* parent = nullptr) : QObject(parent) {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }
    void queue(QMessageBox::StandardButton answer) { m_answers << answer; }
    QStringList titles, texts;
    QList<const QWidget*> owners;
    void clear() {
        titles.clear();
        texts.clear();
        owners.clear();
    }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        titles << box->windowTitle();
        texts << box->text();
        owners << box->parentWidget();
        QAbstractButton* button = nullptr;
        if (!m_answers.isEmpty())
            button = box->button(m_answers.takeFirst());
        if (!button)
            button = box->escapeButton() ? box->escapeButton()
                                         : static_cast<QAbstractButton*>(box->defaultButton());
        if (button)
            button->click();
        else
            box->done(0);
    }
    QTimer m_timer;
    QList<QMessageBox::StandardButton> m_answers;
};
