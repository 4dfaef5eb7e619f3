#pragma once
// A SOCKS5 proxy on 127.0.0.1 for download tests: it asks for a user name and password,
// keeps them and the host a client names, and relays each connection to one local port,
// whatever host was named (so the name need not resolve: the proxy resolves it).

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class FakeSocksProxy : public QObject {
public:
    explicit FakeSocksProxy(quint16 targetPort) : m_targetPort(targetPort) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray credentials; // "user:password" as the last client gave them
    QByteArray host;        // "name:port" as the last client named them

private:
    struct Link {
        QByteArray buffer;
        int stage = 0; // greeting, credentials, request, connecting, relaying
        QPointer<QTcpSocket> up;
    };

    void serve(QTcpSocket* c) {
        auto link = std::make_shared<Link>();
        connect(c, &QTcpSocket::readyRead, this, [this, c, link] {
            link->buffer += c->readAll();
            advance(c, *link);
        });
    }

    void advance(QTcpSocket* c, Link& l) {
        QByteArray& b = l.buffer;
        const auto at = [&b](int i) { return int(quint8(b[i])); };
        for (;;) {
            switch (l.stage) {
            case 0: { // 05, the number of methods, the methods
                if (b.size() < 2 || b.size() < 2 + at(1))
                    return;
                const bool userPass = b.mid(2, at(1)).contains('\x02');
                b.remove(0, 2 + at(1));
                c->write(QByteArray("\x05") + (userPass ? '\x02' : '\xff'));
                if (!userPass) {
                    c->disconnectFromHost();
                    return;
                }
                l.stage = 1;
                break;
            }
            case 1: { // 01, the user's length and name, the password's length and text
                if (b.size() < 2 || b.size() < 3 + at(1) || b.size() < 3 + at(1) + at(2 + at(1)))
                    return;
                const int user = at(1), password = at(2 + user);
                credentials = b.mid(2, user) + ':' + b.mid(3 + user, password);
                b.remove(0, 3 + user + password);
                c->write(QByteArray("\x01\x00", 2));
                l.stage = 2;
                break;
            }
            case 2: { // 05 01 00 03, the name's length and the name, the port
                if (b.size() < 5 || b.size() < 7 + at(4))
                    return;
                if (b[3] != '\x03') {
                    c->disconnectFromHost();
                    return;
                }
                const int n = at(4);
                host = b.mid(5, n) + ':' + QByteArray::number(at(5 + n) * 256 + at(6 + n));
                b.remove(0, 7 + n);
                auto* up = new QTcpSocket(c);
                l.up = up;
                connect(up, &QTcpSocket::connected, c, [c] {
                    c->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
                    c->setProperty("relaying", true);
                    emit c->readyRead(); // bytes that came meanwhile
                });
                connect(up, &QTcpSocket::readyRead, c, [c, up] { c->write(up->readAll()); });
                connect(up, &QTcpSocket::disconnected, c, [c, up] {
                    c->write(up->readAll());
                    c->disconnectFromHost();
                });
                up->connectToHost(QHostAddress::LocalHost, m_targetPort);
                l.stage = 3;
                break;
            }
            case 3:
                if (!c->property("relaying").toBool())
                    return;
                l.stage = 4;
                break;
            default:
                if (l.up && !b.isEmpty())
                    l.up->write(b);
                b.clear();
                return;
            }
        }
    }

    quint16 m_targetPort;
    QTcpServer m_server;
};
