// The desktop push channel against servers that lie: every bound it breaks closes the channel,
// which comes back after the usual growing pause; a flood shows one alert.
#include "Alerts.h"
#include "DesktopPush.h"
#include "HostileServer.h"
#include "Scheduler.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vigil;
using vigil::test::HostileScript;
using vigil::test::HostileServer;

Q_DECLARE_METATYPE(HostileScript)

namespace {
QByteArray times(const QByteArray& piece, int n) {
    QByteArray out;
    out.reserve(piece.size() * n);
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}
HostileScript afterHandshake(QByteArray bytes) {
    return {[bytes](const QByteArray& key, const QByteArray&) {
        return HostileServer::handshake(key) + bytes;
    }};
}
const QByteArray kAlarm = R"({"alert":"#Alarm! Zone 1 Front door"})";

struct Rig {
    QTemporaryDir dir;
    ManualClock clock;
    Scheduler scheduler{clock};
    Alerts alerts;
    int notes = 0;
    DesktopPushService push;

    explicit Rig(const QString& base) : push(QUrl(base), dir.path()) {
        push.attach(scheduler);
        push.onNotification([this](const QString& text) {
            ++notes;
            alerts.show(QStringLiteral("Message"), text, {});
        });
    }
};
} // namespace

class TestPushChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void breachClosesAndComesBack_data() {
        QTest::addColumn<HostileScript>("script");
        QTest::addColumn<QString>("why");
        QTest::newRow("endless handshake head")
            << HostileScript{[](const QByteArray&, const QByteArray&) {
                   return "HTTP/1.1 101 Switching Protocols\r\n" +
                          times("X-Pad: " + QByteArray(2000, 'a') + "\r\n", 2000);
               }}
            << "head larger";
        QTest::newRow("not an upgrade") << HostileScript{[](const QByteArray&, const QByteArray&) {
            return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        }} << "did not switch";
        QTest::newRow("wrong accept") << HostileScript{[](const QByteArray&, const QByteArray&) {
            return QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: bm9wZQ==\r\n\r\n");
        }} << "not a WebSocket answer";
        QTest::newRow("a frame of 4 GiB")
            << afterHandshake(QByteArray::fromHex("817f0000000100000000") + QByteArray(60000, 'a'))
            << "frame larger";
        QTest::newRow("endless fragments")
            << afterHandshake(HostileServer::frame(1, "a", false) +
                              times(HostileServer::frame(0, "a", false), 100000))
            << "fragments";
        QTest::newRow("a message over its cap in parts")
            << afterHandshake(HostileServer::frame(1, QByteArray(10000, 'a'), false) +
                              HostileServer::frame(0, QByteArray(10000, 'a'), true))
            << "message larger";
        QTest::newRow("masked frame")
            << afterHandshake(QByteArray::fromHex("8182") + "abcd" + "xy") << "masked";
        QTest::newRow("flood of alarms")
            << afterHandshake(times(HostileServer::frame(1, kAlarm), 100000)) << "messages in";
        QTest::newRow("flood of pings")
            << afterHandshake(times(HostileServer::frame(9, "p"), 100000)) << "messages in";
        QTest::newRow("flood of alarms, a few at a time")
            << HostileScript{[](const QByteArray& key, const QByteArray&) {
                                 return HostileServer::handshake(key);
                             },
                             times(HostileServer::frame(1, kAlarm), 5), 5, 100}
            << "messages in";
    }
    void breachClosesAndComesBack() {
        QFETCH(HostileScript, script);
        QFETCH(QString, why);
        HostileServer server([&](const QByteArray&) { return script; });
        Rig r(server.base());
        r.push.registerForNotifications();
        QTRY_VERIFY_WITH_TIMEOUT(!r.push.lastBreach().isEmpty(), 20000);
        QVERIFY2(r.push.lastBreach().contains(why), qPrintable(r.push.lastBreach()));
        QVERIFY(!r.push.isConnected());
        // A flood is cut short and shows as one alert, not thousands.
        QVERIFY(r.notes <= DesktopPushService::kMaxFramesPerWindow);
        QVERIFY(r.alerts.waiting() <= 1);

        // Back after the first pause; breaking the bounds again, the pause keeps growing even
        // though the connection itself was made.
        QCOMPARE(r.push.openings(), 1);
        r.clock.advance(DesktopPushService::kFirstRetryMs);
        QCOMPARE(r.push.openings(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(r.push.retryMs(), 4 * DesktopPushService::kFirstRetryMs, 20000);
        QVERIFY(r.alerts.waiting() <= 1);
    }

    // The alert queue: an alert already waiting word for word is not queued again, and past its
    // bound only alerts that something waits on are kept.
    void alertQueueIsBounded() {
        Alerts alerts;
        for (int i = 0; i < 1000; ++i)
            alerts.show("Message", "#Alarm", {});
        QCOMPARE(alerts.waiting(), 1);
        for (int i = 0; i < 1000; ++i)
            alerts.show("Message", QString("#Alarm %1").arg(i), {});
        QCOMPARE(alerts.waiting(), Alerts::kMaxWaiting);
        int answered = 0;
        alerts.show("Message", "#Alarm", {}, [&](int) { ++answered; });
        QCOMPARE(alerts.waiting(), Alerts::kMaxWaiting + 1);
        while (alerts.isOpen())
            QVERIFY(alerts.answer(0));
        QCOMPARE(answered, 1);
        // Once answered, the same text shows again.
        alerts.show("Message", "#Alarm", {});
        QCOMPARE(alerts.text(), QString("#Alarm"));
    }

    // A server that takes the connection and never answers the handshake.
    void handshakeHasADeadline() {
        HostileServer server([](const QByteArray&) { return HostileScript{}; });
        Rig r(server.base());
        r.push.registerForNotifications();
        QTRY_COMPARE(server.connections, 1);
        r.clock.advance(DesktopPushService::kHandshakeMs - 1);
        QVERIFY(r.push.lastBreach().isEmpty());
        r.clock.advance(1);
        QCOMPARE(r.push.lastBreach(), QString("no handshake in time"));
        r.clock.advance(DesktopPushService::kFirstRetryMs);
        QCOMPARE(r.push.openings(), 2);
        QTRY_COMPARE(server.connections, 2);
    }

    // A channel that behaves: its alerts arrive, pings are no flood at a sane pace, and a close
    // by the peer brings it back after the first pause again.
    void wellBehavedChannel() {
        HostileServer server([](const QByteArray&) {
            return afterHandshake(HostileServer::frame(9, "p") + HostileServer::frame(1, kAlarm) +
                                  HostileServer::frame(1, R"({"alert":"Armed"})", false) +
                                  HostileServer::frame(0, "") +
                                  HostileServer::frame(8, "\x03\xe8"));
        });
        Rig r(server.base());
        r.push.registerForNotifications();
        QTRY_COMPARE(r.notes, 2);
        QTRY_VERIFY(r.push.openings() == 1 && !r.push.isConnected());
        QCOMPARE(r.alerts.text(), QString("#Alarm! Zone 1 Front door"));
        QVERIFY(r.push.lastBreach().isEmpty());
        QCOMPARE(r.push.retryMs(), 2 * DesktopPushService::kFirstRetryMs);
    }
};

QTEST_GUILESS_MAIN(TestPushChannel)
#include "tst_push_channel.moc"
