#pragma once

// A loopback server that lies: for each connection it reads the request head, then plays a
// script of its own (what to write, in what pieces, how often). It stops by itself: every
// script has an end, and the server closes with the test.
#include <QCryptographicHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace vigil::test {

struct HostileScript {
    // What goes out once the request head is in; key is the Sec-WebSocket-Key of the request
    // ("" for plain HTTP), path its target.
    std::function<QByteArray(const QByteArray& key, const QByteArray& path)> first;
    // Written again every repeatMs (0: never), times times.
    QByteArray repeat = {};
    int repeatMs = 0;
    int times = 0;
};

class HostileServer : public QObject {
public:
    using Chooser = std::function<HostileScript(const QByteArray& path)>;

    explicit HostileServer(Chooser chooser, QObject* parent = nullptr)
        : QObject(parent), m_chooser(std::move(chooser)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // The accept value a genuine WebSocket server answers to key.
    static QByteArray acceptFor(const QByteArray& key) {
        return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                        QCryptographicHash::Sha1)
            .toBase64();
    }
    static QByteArray handshake(const QByteArray& key) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
               "Upgrade\r\nSec-WebSocket-Accept: " +
               acceptFor(key) + "\r\n\r\n";
    }
    // One unmasked server frame.
    static QByteArray frame(int opcode, const QByteArray& payload, bool fin = true) {
        QByteArray out(1, char((fin ? 0x80 : 0) | opcode));
        const qsizetype n = payload.size();
        if (n < 126) {
            out.append(char(n));
        } else {
            out.append(char(126));
            out.append(char(n >> 8));
            out.append(char(n & 0xFF));
        }
        return out + payload;
    }

    int connections = 0;
    // Writes of the scripts so far, over all connections: a trickle is seen to go on.
    int pieces = 0;

private:
    void onRead(QTcpSocket* s) {
        QByteArray& head = m_heads[s];
        if (head.endsWith("\r\n\r\n")) {
            s->readAll(); // the script is under way; what the client says is ignored
            return;
        }
        head += s->read(16 * 1024 - head.size());
        if (!head.contains("\r\n\r\n")) return;
        const QByteArray path = head.split(' ').value(1);
        QByteArray key;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        head = head.left(head.indexOf("\r\n\r\n") + 4);
        const HostileScript script = m_chooser(path);
        if (script.first) {
            s->write(script.first(key, path));
            ++pieces;
        }
        if (script.repeatMs > 0 && script.times > 0) {
            auto* timer = new QTimer(s);
            auto left = std::make_shared<int>(script.times);
            QObject::connect(timer, &QTimer::timeout, s,
                             [this, s, timer, left, bytes = script.repeat] {
                                 // Only while the client reads: a peer that stops reading is not
                                 // fed on.
                                 if (s->bytesToWrite() < 1024 * 1024) {
                                     s->write(bytes);
                                     ++pieces;
                                 }
                                 if (--*left <= 0) timer->stop();
                             });
            timer->start(script.repeatMs);
        }
    }

    QTcpServer m_server;
    Chooser m_chooser;
    QHash<QTcpSocket*, QByteArray> m_heads;
};

} // namespace vigil::test
