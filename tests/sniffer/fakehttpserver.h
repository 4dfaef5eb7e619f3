#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for download tests: each path answers as set up,
// and every request's head is kept.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class FakeHttpServer : public QObject {
public:
    struct Answer {
        QByteArray head; // status line and header lines, without the blank line
        QByteArray body;
        int stallAfter = -1; // send only this many body bytes, then keep the connection open
        // When given, the answer's bytes exactly (head and body unused): each part is written
        // once the one before has left, without delay, so that they travel apart.
        QList<QByteArray> parts = {};
        bool keepOpen = false; // after the parts, the connection stays open
    };

    FakeHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets.append(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
            }
        });
    }
    ~FakeHttpServer() override {
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s)
                s->abort();
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray url(const QByteArray& path) const {
        return "http://127.0.0.1:" + QByteArray::number(port()) + path;
    }
    void set(const QByteArray& path, const Answer& a) { m_answers.insert(path, a); }
    void serveFile(const QByteArray& path, const QByteArray& body) {
        set(path, {"HTTP/1.0 200 OK\r\nContent-Type: video/x-flv\r\nContent-Length: " +
                       QByteArray::number(body.size()),
                   body});
    }
    QList<QByteArray> requests; // each request's head as received

private:
    void onRead(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0 || s->property("answered").toBool())
            return;
        s->setProperty("answered", true);
        const QByteArray head = buf.left(end + 4);
        requests.append(head);
        const QByteArray path = head.split(' ').value(1);
        const Answer a =
            m_answers.value(path, {"HTTP/1.0 404 Not Found\r\nContent-Length: 9", "not found"});
        if (!a.parts.isEmpty()) {
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            writeParts(s, a.parts, a.keepOpen);
            return;
        }
        s->write(a.head + "\r\n\r\n");
        if (a.stallAfter >= 0) {
            s->write(a.body.left(a.stallAfter));
            return;
        }
        s->write(a.body);
        s->disconnectFromHost();
    }

    void writeParts(QTcpSocket* s, QList<QByteArray> parts, bool keepOpen) {
        s->write(parts.takeFirst());
        if (parts.isEmpty()) {
            if (!keepOpen)
                s->disconnectFromHost();
            return;
        }
        auto next = std::make_shared<QMetaObject::Connection>();
        *next = connect(s, &QTcpSocket::bytesWritten, this, [this, s, parts, keepOpen, next] {
            if (s->bytesToWrite() > 0)
                return;
            disconnect(*next);
            writeParts(s, parts, keepOpen);
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_sockets;
};
