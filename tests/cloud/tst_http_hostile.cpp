// The HTTP transport against servers that lie: every exchange ends, by its cap or by its
// deadline, whatever the peer sends, and a stuck server holds up no other. The deadline is on a
// manual clock; the peers are real loopback servers.
#include "HostileServer.h"
#include "HttpTransport.h"
#include "TestHttpServer.h"
#include "TransportRig.h"

#include <QTcpServer>
#include <QTest>

using namespace vigil;
using vigil::test::HostileScript;
using vigil::test::HostileServer;

Q_DECLARE_METATYPE(HostileScript)

namespace {
using Rig = vigil::test::TransportRig;
using vigil::test::Outcome;

void get(HttpTransport& t, Outcome& out, const QString& url) {
    vigil::test::run(t, out, "GET", QUrl(url));
}

HostileScript once(QByteArray bytes) {
    return {[bytes](const QByteArray&, const QByteArray&) { return bytes; }};
}
HostileScript trickle(QByteArray first, QByteArray piece) {
    return {[first](const QByteArray&, const QByteArray&) { return first; }, piece, 10, 3000};
}
} // namespace

class TestHttpHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyExchangeEnds_data() {
        QTest::addColumn<HostileScript>("script");
        QTest::addColumn<QString>("why");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        QTest::newRow("endless head")
            << once(ok + QByteArray("X-Pad: " + QByteArray(2000, 'a') + "\r\n").repeated(2000))
            << "head larger";
        QTest::newRow("endless head line")
            << once(ok + "X: " + QByteArray(4 << 20, 'a')) << "head larger";
        QTest::newRow("head that trickles") << trickle(ok, "X-Slow: a\r\n") << "time limit";
        QTest::newRow("body that trickles")
            << trickle(ok + "Content-Length: 100000\r\n\r\n", "a") << "time limit";
        QTest::newRow("declared 50 MB")
            << once(ok + "Content-Length: 52428800\r\n\r\n") << "larger than";
        QTest::newRow("50 MB until the close")
            << once(ok + "\r\n" + QByteArray(4 << 20, 'a')) << "larger than";
        QTest::newRow("endless chunks")
            << once(ok + "Transfer-Encoding: chunked\r\n\r\n" +
                    QByteArray("1000\r\n" + QByteArray(4096, 'a') + "\r\n").repeated(1000))
            << "larger than";
        QTest::newRow("nothing at all") << HostileScript{} << "time limit";
        QTest::newRow("not HTTP") << once("SSH-2.0-OpenSSH_9\r\n" + QByteArray(100000, 'x'))
                                  << "not an HTTP answer";
    }
    void everyExchangeEnds() {
        QFETCH(HostileScript, script);
        QFETCH(QString, why);
        HostileServer server([&](const QByteArray&) { return script; });
        Rig r;
        Outcome out;
        get(r.t, out, server.base() + "/login");
        if (why != "time limit") {
            // The caps act with the app's time standing still.
            QTRY_VERIFY_WITH_TIMEOUT(out.over(), 20000);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return server.connections == 1; }));
            // The app's time moves in steps while the peer goes on trickling: the deadline counts
            // from the start of the exchange, not from the last byte that came.
            const int step = r.t.timeoutMs() / 4;
            for (int i = 0; i < 3; ++i) {
                const int sent = server.pieces;
                r.clock.advance(step);
                if (script.repeatMs > 0)
                    QVERIFY(QTest::qWaitFor([&] { return server.pieces >= sent + 3; }));
                QVERIFY(!out.over());
            }
            r.clock.advance(r.t.timeoutMs() - 3 * step - 1);
            QVERIFY(!out.over());
            r.clock.advance(1);
            QVERIFY(out.over());
        }
        QVERIFY(out.failed);
        QVERIFY2(out.why.contains(why), qPrintable(out.why));
        QCOMPARE(r.t.pendingCount(), 0);
        QCOMPARE(r.deadlines(), 0);
    }

    // A compressed body is handed on as it came: nothing is inflated, so no bomb goes off.
    void compressedBodiesAreNotInflated() {
        const QByteArray zipped = qCompress(QByteArray(10 << 20, 'a')).mid(4);
        HostileServer server([&](const QByteArray&) {
            return once("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                        QByteArray::number(zipped.size()) + "\r\n\r\n" + zipped);
        });
        Rig r;
        Outcome out;
        get(r.t, out, server.base() + "/appVer.php");
        QTRY_VERIFY(out.over());
        QVERIFY2(out.answered, qPrintable(out.why));
        QCOMPARE(out.response.body, zipped);
    }

    // An https address whose server speaks no TLS fails: by its deadline when the server says
    // nothing, at once when it speaks junk. It never hangs.
    void tlsWithoutTlsFails_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent server") << true;
        QTest::newRow("junk") << false;
    }
    void tlsWithoutTlsFails() {
        QFETCH(bool, silent);
        // Speaks first, without waiting for a request: a TLS client hello has no HTTP head.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                s->setParent(&server);
                ++connections;
                if (!silent) s->write(QByteArray(5000, 'x'));
            }
        });
        Rig r;
        Outcome out;
        get(r.t, out, QStringLiteral("https://127.0.0.1:%1/login").arg(server.serverPort()));
        if (silent) {
            QVERIFY(QTest::qWaitFor([&] { return connections == 1; }));
            r.clock.advance(r.t.timeoutMs() - 1);
            QVERIFY(!out.over());
            r.clock.advance(1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(out.over(), 10000);
        }
        QVERIFY(out.failed);
        QCOMPARE(out.why.contains("time limit"), silent);
        QCOMPARE(r.t.pendingCount(), 0);
        QCOMPARE(r.deadlines(), 0);
    }

    // Stuck exchanges with one server take nothing from the exchanges with another, however
    // many there are.
    void aStuckServerBlocksNoOther() {
        HostileServer stuck(
            [](const QByteArray&) { return trickle("HTTP/1.1 200 OK\r\n", "X-Slow: a\r\n"); });
        TestHttpServer genuine;
        Rig r;
        Outcome stuckOut[8];
        for (Outcome& o : stuckOut)
            get(r.t, o, stuck.base() + "/appVer.php");
        QTRY_COMPARE(stuck.connections, 8);
        Outcome login;
        get(r.t, login, genuine.base() + "/login");
        QTRY_VERIFY(login.over());
        QVERIFY2(login.answered, qPrintable(login.why));
        QCOMPARE(login.response.body, QByteArray("ok"));
        for (const Outcome& o : stuckOut)
            QVERIFY(!o.over());
        QCOMPARE(r.t.pendingCount(), 8);
        // Each stuck exchange has its own deadline; the one that ended took only its own.
        QCOMPARE(r.deadlines(), 8);
        r.clock.advance(r.t.timeoutMs());
        for (const Outcome& o : stuckOut)
            QVERIFY2(o.failed && o.why.contains("time limit"), qPrintable(o.why));
        QCOMPARE(r.t.pendingCount(), 0);
        QCOMPARE(r.deadlines(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpHostile)
#include "tst_http_hostile.moc"
