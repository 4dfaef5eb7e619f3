#pragma once
// Shared pieces of the song and project open tests: generated WAV songs, the main
// window started as the program starts it, file helpers and dialog answerers.

#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "mainwindow/boxanswerer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

namespace songtest {

inline QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A 16-bit song: channel c holds a tone of 440 * (c + 1) Hz.
inline bool WriteSong(const QString& path, double seconds, int channels = 2, int rate = 8000,
                      int major = SF_FORMAT_WAV) {
    std::vector<std::vector<float>> chans;
    for (int c = 0; c < channels; ++c)
        chans.push_back(testaudio::Tone(440.0 * (c + 1), seconds, rate, 0.5));
    return testaudio::WriteWav(path.toStdString(), rate, channels, testaudio::Interleave(chans),
                               SF_FORMAT_PCM_16, major);
}

inline QString Text(QObject* item) {
    return item ? item->property("text").toString() : QString();
}

// Constructs nothing: waits until the start-up that the constructor queued is done.
inline void WaitForStartUp(CQuavoro3Dlg& w, BoxAnswerer& boxes) {
    QTRY_VERIFY(w.isVisible());
    // Start-up's own boxes (tools not found here) are not the tests'.
    boxes.titles.clear();
    boxes.texts.clear();
}

inline QString ProjectFolder() {
    return GetDefaultFilePath(QStringLiteral("Project"));
}
inline QString TempFolder() {
    return GetDefaultFilePath(QStringLiteral("Temp"));
}
inline QString AudioFolder() {
    return GetDefaultFilePath(QStringLiteral("Audio"));
}

// The files of the Temp folder (undo sets, reserved open files).
inline QStringList TempFiles() {
    return QDir(TempFolder()).entryList(QDir::Files, QDir::Name);
}

// The converter of this machine, made the program's converter; empty when there is none.
inline QString UseSystemConverter() {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (!ffmpeg.isEmpty())
        g_csFFMpegExe = ffmpeg;
    return ffmpeg;
}

// Runs handler on the next visible modal file dialog (polled every 20 ms); the dialog
// is rejected afterwards unless the handler accepted it.
class FileDialogHandler : public QObject {
public:
    explicit FileDialogHandler(std::function<void(QFileDialog*)> handler)
        : m_handler(std::move(handler)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            m_timer.stop();
            ++seen;
            m_handler(d);
            // A handler that failed half way must not leave the test waiting on the dialog.
            if (d->isVisible() && !d->property("songtestAccepting").toBool())
                d->reject();
        });
        m_timer.start(20);
    }
    int seen = 0;

private:
    std::function<void(QFileDialog*)> m_handler;
    QTimer m_timer;
};

// Accepts the next file dialog with a typed name.
inline void AcceptWith(QFileDialog* d, const QString& name) {
    d->setProperty("songtestAccepting", true);
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    d->selectFile(name);
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
}

// The main of a window test: a private TMPDIR below the test's own HOME.
#define SONGTEST_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv) {                                                              \
        const QByteArray tmp = qgetenv("HOME") + "/tmp";                                           \
        QDir().mkpath(QString::fromLocal8Bit(tmp));                                                \
        qputenv("TMPDIR", tmp);                                                                    \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

} // namespace songtest
