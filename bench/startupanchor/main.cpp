// The start-up anchor: the least a Qt Quick desktop program does before its first
// pixels. A widget window showing a trivial scene in a QQuickWidget, as large as the
// main window's scene.
#include <QApplication>
#include <QQuickWidget>
#include <QUrl>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/minimal.qml")));
    view.resize(950, 550);
    view.show();
    return app.exec();
}
