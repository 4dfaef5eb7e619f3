// Keys typed while the scene view has the focus belong to the window: the scene's
// items take no keyboard input, and the window's key handling (Space, arrows, H, ...)
// must see every key, wherever the focus is.
#include "app/quavoro3dlg.h"

#include "app/quavoro3dlg_form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWidget>

namespace {
class SceneKeyForwarder : public QObject {
public:
    SceneKeyForwarder(QObject* scene, QWidget* window) : QObject(scene), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        QCoreApplication::sendEvent(m_window, e);
        // Handled: the window was the last to see it, so it must not come up there
        // again through the scene's parents.
        e->accept();
        return true;
    }

private:
    QWidget* m_window;
};
} // namespace

void CQuavoro3Dlg::ForwardSceneKeys() {
    if (ui && ui->m_formView)
        ui->m_formView->installEventFilter(new SceneKeyForwarder(ui->m_formView, this));
}
