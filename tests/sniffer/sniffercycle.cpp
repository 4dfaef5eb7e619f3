// Starts capture through the sniffer window, lets the event loop run briefly and quits:
// exit code 0 only when every capture thread was stopped and joined on the way out.
#include <QApplication>
#include <QTimer>

#include "sniffer/quavorosnifferwindow.h"
#include "sniffer/videosniffer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* w = new QuavoroSnifferWindow(nullptr);
    w->show();
    const bool capturing = !g_videoSniffers.empty() && g_videoSniffers.front()->isCapturing();
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    const bool stopped = g_videoSniffers.empty();
    delete w;
    return rc == 0 && capturing && stopped ? 0 : 3;
}
