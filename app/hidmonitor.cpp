#include "app/hidmonitor.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>

HidMonitor::HidMonitor(QObject* parent, const QString& program, const QString& device)
    : QObject(parent) {
    const QString path =
        program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/pedalprobe")
                          : program;
    m_pProcess = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!device.isEmpty())
        env.insert(QStringLiteral("QUAVORO_PEDAL_DEVICE"), device);
    // The reader ends at once if this process is gone before it is up.
    env.insert(QStringLiteral("QUAVORO_PEDAL_PARENT"),
               QString::number(QCoreApplication::applicationPid()));
    m_pProcess->setProcessEnvironment(env);
    m_pProcess->setReadChannel(QProcess::StandardOutput);
    connect(m_pProcess, &QProcess::readyReadStandardOutput, this, &HidMonitor::handleHidRead);
    connect(m_pProcess, &QProcess::finished, this, [this] { readerEnded(); });
    connect(m_pProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            m_csStopReason =
                QStringLiteral("cannot start the reader: ") + m_pProcess->errorString();
            readerEnded();
        }
    });
    // The program path is passed whole, never split as a command line.
    m_pProcess->start(path, QStringList(), QIODevice::ReadWrite);
}

HidMonitor::~HidMonitor() {
    if (!m_pProcess)
        return;
    m_pProcess->disconnect(this);
    if (m_pProcess->state() != QProcess::NotRunning) {
        // The reader ends on its own when its input closes; kill it if it does not.
        m_pProcess->closeWriteChannel();
        if (!m_pProcess->waitForFinished(1000)) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(3000);
        }
    }
}

int HidMonitor::buttonForLine(const QByteArray& line) {
    if (line.isEmpty())
        return -1;
    const char c = line.at(0);
    if (c < '1' || c > '9')
        return -1;
    return (c - '0') / 2;
}

QList<int> HidMonitor::takeButtons(QByteArray& pending) {
    QList<int> buttons;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = pending.indexOf('\n', start);
        if (end < 0)
            break;
        const int button = buttonForLine(pending.mid(start, end - start));
        start = end + 1;
        if (button >= 0)
            buttons << button;
    }
    pending.remove(0, start);
    return buttons;
}

void HidMonitor::handleHidRead() {
    m_baPending += m_pProcess->readAllStandardOutput();
    // Every complete line, in order; a partial line waits for its end.
    for (int button : takeButtons(m_baPending))
        emit buttonPressed(button);
}

void HidMonitor::readerEnded() {
    if (m_bEndReported)
        return;
    m_bEndReported = true;
    if (m_csStopReason.isEmpty()) {
        const QByteArray err = m_pProcess->readAllStandardError().trimmed();
        const int lastLine = int(err.lastIndexOf('\n'));
        m_csStopReason = QString::fromUtf8(lastLine >= 0 ? err.mid(lastLine + 1) : err);
        if (m_csStopReason.isEmpty())
            m_csStopReason =
                QStringLiteral("the reader ended with status %1").arg(m_pProcess->exitCode());
    }
    // Once: without a pedal the program runs on as before.
    qDebug() << "foot pedal:" << m_csStopReason;
    emit readerStopped(m_csStopReason);
}
