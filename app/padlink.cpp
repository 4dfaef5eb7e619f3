// The notation-pad link, Quavoro's side: starting the pad, the per-instance server, and
// the messages in both directions.
#include "app/quavoro3dlg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
bool connected(const QLocalSocket* socket) {
    return socket && socket->state() == QLocalSocket::ConnectedState;
}
} // namespace

QString CQuavoro3Dlg::padServerPath() const {
    return PadServerPath(QCoreApplication::applicationPid());
}

void CQuavoro3Dlg::SendToPad(const QString& message) {
    if (connected(m_pScSocket))
        m_pScSocket->write(PadFrame(message));
}

void CQuavoro3Dlg::SendPadList() {
    if (!connected(m_pScSocket))
        return;
    const QString message = PadListMessage(m_slScData);
    qDebug() << message;
    m_pScSocket->write(PadFrame(message));
}

void CQuavoro3Dlg::on_scorellaButton_clicked() {
    qDebug() << "on_scorellaButton_clicked";
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/ScorellaQt");
    if (m_pScProcess && m_pScProcess->state() != QProcess::NotRunning) {
        SendToPad(QLatin1String(kQuavoroToPadPrefix) + QStringLiteral("state:activate"));
        return;
    }
    if (m_pScProcess)
        m_pScProcess->deleteLater(); // not running: its finished() has been handled
    m_pScProcess = new QProcess;
    connect(m_pScProcess, &QProcess::finished, this, &CQuavoro3Dlg::onScFinished);
    if (!m_pScServer) {
        m_pScServer = new QLocalServer;
        m_pScServer->setMaxPendingConnections(1);
        // Only this user may connect: the pad's pages are the user's work.
        m_pScServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_pScServer, &QLocalServer::newConnection, this, &CQuavoro3Dlg::onSCConnection);
        // The address holds this process's id, so a file there is a leftover.
        const QString path = padServerPath();
        if (QFile::exists(path))
            QLocalServer::removeServer(path);
        if (!m_pScServer->listen(path)) {
            qDebug() << "Cannot listen qv server";
            qDebug() << m_pScServer->errorString();
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUAVORO_PAD_SOCKET"), m_pScServer->fullServerName());
    m_pScProcess->setProcessEnvironment(env);
    // The pad's output goes straight to ours; collected, it would grow all session.
    m_pScProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    m_pScProcess->start(program, QStringList(), QIODevice::ReadWrite);
}

void CQuavoro3Dlg::onSCConnection() {
    qDebug() << "onSCConnection";
    QLocalSocket* socket = m_pScServer ? m_pScServer->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    if (m_pScSocket) {
        m_pScSocket->disconnect(this);
        m_pScSocket->deleteLater();
    }
    m_pScSocket = socket;
    m_cScReader.clear();
    connect(m_pScSocket, &QLocalSocket::readyRead, this, &CQuavoro3Dlg::handleScRead);
    if (!m_slScData.isEmpty())
        SendPadList();
}

void CQuavoro3Dlg::handleScRead() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        socket = m_pScSocket;
    if (!socket || socket != m_pScSocket)
        return;
    if (!m_cScReader.append(socket->readAll()))
        qWarning() << "pad message too long, dropped";
    QString text;
    bool valid = false;
    while (m_cScReader.next(&text, &valid)) {
        if (!valid) {
            qDebug() << "handleScRead() refused a message that is not UTF-8";
            continue;
        }
        qDebug() << "handleScRead() " << text;
        if (!text.startsWith(QLatin1String(kPadToQuavoroPrefix)))
            continue;
        const QString body = text.mid(12);
        if (body == QLatin1String("command:undo")) {
            scUndo();
        } else if (body == QLatin1String("command:redo")) {
            scRedo();
        } else if (body == QLatin1String("command:raise")) {
            raise();
        } else {
            m_slScData = PadGroupReport(body);
            qDebug() << m_slScData;
            SetProjectSaved(false, SaveForUndoProject);
        }
        if (socket != m_pScSocket)
            return; // the link went while a command ran
    }
}

void CQuavoro3Dlg::scUndo() {
    // A done undo sends the restored lines itself (as for the window's own undo).
    on_undoButton_clicked(true);
}

void CQuavoro3Dlg::scRedo() {
    on_redoButton_clicked(true);
}

void CQuavoro3Dlg::onScFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    qDebug() << "scorella finished " << exitCode << exitStatus;
    if (m_pScSocket) {
        m_pScSocket->disconnect(this);
        m_pScSocket->deleteLater();
        m_pScSocket = nullptr;
    }
    m_cScReader.clear();
    // The lines stay: they are the user's notes, and the next pad receives them.
    if (m_pScProcess) {
        m_pScProcess->deleteLater();
        m_pScProcess = nullptr;
    }
}
