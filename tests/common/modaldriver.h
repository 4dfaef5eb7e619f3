#pragma once
// Acts once on the next shown top-level widget of type T (a modal or window-modal
// dialog), from a timer, so a test can drive a dialog while the code under test
// waits in its exec().

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class T> class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(T*)> act) : m_act(std::move(act)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }
    bool done() const { return m_bDone; }
    T* seen() const { return m_pSeen; }

private:
    void poll() {
        const QList<QWidget*> tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            T* d = qobject_cast<T*>(w);
            if (!d || !d->isVisible())
                continue;
            m_timer.stop();
            m_bDone = true;
            m_pSeen = d;
            m_act(d);
            return;
        }
    }
    std::function<void(T*)> m_act;
    QTimer m_timer;
    bool m_bDone = false;
    QPointer<T> m_pSeen;
};
