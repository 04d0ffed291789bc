#pragma once

// A relay peer for link and shell tests: takes connections, collects the frames it receives and
// sends lines back.
#include "codec.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace vigil::test {

class TestRelay : public QObject {
public:
    QTcpServer server;
    QList<QTcpSocket*> clients;
    QStringList frames;   // every frame received, as sent
    QStringList messages; // the same, decoded, without the two trailing bytes
    int connections = 0;

    TestRelay() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                clients << s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpSocket* last() const { return clients.isEmpty() ? nullptr : clients.last(); }

    void read(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        qsizetype start;
        while ((start = buf.indexOf("YY")) >= 0) {
            const qsizetype end = buf.indexOf("ZZ", start + 2);
            if (end < 0) break;
            const QString frame = QString::fromLatin1(buf.mid(start, end + 2 - start));
            buf.remove(0, end + 2);
            frames << frame;
            const QString m = codec::decodeFunc(frame.mid(2, frame.size() - 4));
            messages << m.left(m.size() - 4);
        }
    }
    // Sends a line to the newest connection (a line end is added).
    void sendLine(const QByteArray& line) {
        if (QTcpSocket* s = last()) {
            s->write(line + '\n');
            s->flush();
        }
    }
    void sendMessage(const QString& message, int offset = 0x21) {
        sendLine(codec::encodeFunc(message, offset).toLatin1());
    }
    void dropAll() {
        for (QTcpSocket* s : clients)
            s->disconnectFromHost();
    }
    bool waitForMessages(int n, int ms = 5000) {
        return QTest::qWaitFor([&] { return messages.size() >= n; }, ms);
    }
    bool waitForConnections(int n, int ms = 5000) {
        return QTest::qWaitFor([&] { return connections >= n; }, ms);
    }

private:
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace vigil::test
