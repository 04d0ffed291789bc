#pragma once

// A second client of a running relay, logged in as an app user: it asks the panel directly, so
// that a test learns what the panel holds without trusting the app under test.
#include "codec.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

namespace vigil::test {

class RelayPeer {
public:
    // "HOST:PORT" as vigil-sim's ready line gives it.
    bool open(const QString& address, const QString& myID, const QString& deviceID) {
        m_me = myID;
        m_panel = deviceID;
        const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
        m_socket.connectToHost(address.left(colon), address.mid(colon + 1).toUShort());
        if (!m_socket.waitForConnected(5000)) return false;
        send(QStringLiteral("0000000000000000"), QStringLiteral("770100"));
        return true;
    }
    void send(const QString& to, const QString& codeAndData) {
        m_socket.write(codec::encodeFunc(m_me + to + codeAndData, 0x21).toLatin1() + '\n');
        m_socket.flush();
    }
    // Asks the panel and waits for its answer whose code starts with `answerCode`; the answer's
    // code and data, or "" when none came within ms.
    QString ask(const QString& codeAndData, const QString& answerCode, int ms = 5000) {
        return exchange(codeAndData, answerCode, ms, false);
    }
    // As ask(), but a line of the relay's own that is no frame ("msg:success 0": the panel
    // cannot be reached) ends the wait too, and is what comes back.
    QString askOrRefused(const QString& codeAndData, const QString& answerCode, int ms = 5000) {
        return exchange(codeAndData, answerCode, ms, true);
    }

private:
    QString exchange(const QString& codeAndData, const QString& answerCode, int ms,
                     bool relayLines) {
        // What the panel told everyone before (the app's own questions) is not the answer.
        do
            m_socket.readAll();
        while (m_socket.waitForReadyRead(150));
        send(m_panel, codeAndData);
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            while (m_socket.canReadLine()) {
                const QString line = QString::fromLatin1(m_socket.readLine()).trimmed();
                const qsizetype yy = line.indexOf(QLatin1String("YY"));
                if (yy < 0 && relayLines && !line.isEmpty()) return line;
                if (yy < 0 || !line.endsWith(QLatin1String("ZZ"))) continue;
                const QString m = codec::decodeFunc(line.mid(yy + 2, line.size() - yy - 4));
                if (m.size() < 40 || m.left(16) != m_panel) continue;
                const QString body = m.mid(32, m.size() - 36);
                if (body.startsWith(answerCode)) return body;
            }
            m_socket.waitForReadyRead(50);
        }
        return {};
    }

    QTcpSocket m_socket;
    QString m_me, m_panel;
};

} // namespace vigil::test
