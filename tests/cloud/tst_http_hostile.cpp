// The HTTP transport against servers that lie: every exchange ends, by its cap or by its
// deadline, whatever the peer sends, and a stuck server holds up no other.
#include "HostileServer.h"
#include "HttpTransport.h"
#include "TestHttpServer.h"

#include <QTest>

using namespace vigil;
using vigil::test::HostileScript;
using vigil::test::HostileServer;

Q_DECLARE_METATYPE(HostileScript)

namespace {
struct Outcome {
    bool answered = false;
    bool failed = false;
    HttpResponse response;
    QString why;
    bool over() const { return answered || failed; }
};

void get(HttpTransport& t, Outcome& out, const QString& url) {
    t.request(
        "GET", QUrl(url), {}, {}, [&out](HttpResponse r) { out.answered = true, out.response = r; },
        [&out](const QString& why) { out.failed = true, out.why = why; });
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
        HttpTransport t;
        // Short in the test; the caps must act long before it.
        t.setTimeoutMs(why == "time limit" ? 300 : 20000);
        Outcome out;
        get(t, out, server.base() + "/login");
        QTRY_VERIFY_WITH_TIMEOUT(out.over(), 20000);
        QVERIFY(out.failed);
        QVERIFY2(out.why.contains(why), qPrintable(out.why));
        QCOMPARE(t.pendingCount(), 0);
    }

    // A compressed body is handed on as it came: nothing is inflated, so no bomb goes off.
    void compressedBodiesAreNotInflated() {
        const QByteArray zipped = qCompress(QByteArray(10 << 20, 'a')).mid(4);
        HostileServer server([&](const QByteArray&) {
            return once("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                        QByteArray::number(zipped.size()) + "\r\n\r\n" + zipped);
        });
        HttpTransport t;
        Outcome out;
        get(t, out, server.base() + "/appVer.php");
        QTRY_VERIFY(out.over());
        QVERIFY2(out.answered, qPrintable(out.why));
        QCOMPARE(out.response.body, zipped);
    }

    // An https address whose server speaks no TLS (or speaks junk) fails; it never hangs.
    void tlsWithoutTlsFails() {
        HostileServer server([](const QByteArray&) { return HostileScript{}; });
        HostileServer junk([](const QByteArray&) { return once(QByteArray(5000, 'x')); });
        for (HostileServer* s : {&server, &junk}) {
            HttpTransport t;
            t.setTimeoutMs(2000);
            Outcome out;
            get(t, out, QStringLiteral("https://127.0.0.1:%1/login").arg(s->port()));
            QTRY_VERIFY_WITH_TIMEOUT(out.over(), 10000);
            QVERIFY(out.failed);
            QCOMPARE(t.pendingCount(), 0);
        }
    }

    // Stuck exchanges with one server take nothing from the exchanges with another, however
    // many there are.
    void aStuckServerBlocksNoOther() {
        HostileServer stuck(
            [](const QByteArray&) { return trickle("HTTP/1.1 200 OK\r\n", "X-Slow: a\r\n"); });
        TestHttpServer genuine;
        HttpTransport t;
        Outcome stuckOut[8];
        for (Outcome& o : stuckOut)
            get(t, o, stuck.base() + "/appVer.php");
        QTRY_COMPARE(stuck.connections, 8);
        Outcome login;
        get(t, login, genuine.base() + "/login");
        QTRY_VERIFY(login.over());
        QVERIFY2(login.answered, qPrintable(login.why));
        QCOMPARE(login.response.body, QByteArray("ok"));
        for (const Outcome& o : stuckOut)
            QVERIFY(!o.over());
        QCOMPARE(t.pendingCount(), 8);
    }
};

QTEST_GUILESS_MAIN(TestHttpHostile)
#include "tst_http_hostile.moc"
