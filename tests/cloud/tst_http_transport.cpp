/*
 * Runs HttpTransport against a real loopback server in the same process, while its deadlines run
 * on a clock that moves only when a test advances it. Each server test installs a handler, starts
 * an exchange whose callbacks fill in a result, and lets the event loop turn until that result is
 * there. Most then check that neither a pending exchange nor a deadline is left behind. Because
 * network and time are separate, a deadline can be tested to the millisecond without waiting for
 * it.
 */
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "HttpTransport.h"
#include "TestHttpServer.h"
#include "TransportRig.h"

using namespace vigil;

namespace {
using Rig = vigil::test::TransportRig;
using vigil::test::Outcome;
using vigil::test::run;

// Port 0 lets the system choose a free port. Once the probe is closed nobody listens there, so a
// connection is refused as long as no other program takes the port in between. The number has to
// be read before close(), since a server that is not listening reports port 0.
QUrl closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
}
} // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Statuses, redirects included, come back as answers; nothing is followed behind our back.
    void everyStatusIsAnAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("302 with Location") << 302;
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void everyStatusIsAnAnswer() {
        QFETCH(int, status);
        TestHttpServer server;
        // Every row sends the Location header, not just the 302. Had the transport gone there, the
        // status and body would be those of "followed" and the server would count two requests.
        server.setHandler([&](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path == "/elsewhere") return TestHttpServer::answer(r, s, 200, "followed");
            TestHttpServer::answer(r, s, status, "body of " + QByteArray::number(status),
                                   {{"Location", "/elsewhere"}});
        });
        Rig r;
        Outcome out;
        run(r.t, out, "POST", QUrl(server.base() + "/p"), "{}");
        // Waiting for either end lets an unexpected failure show its reason at once instead of
        // running into the wait's timeout.
        QTRY_VERIFY(out.answered || out.failed);
        QVERIFY2(out.answered, qPrintable(out.why));
        QCOMPARE(out.response.status, status);
        QCOMPARE(out.response.body, "body of " + QByteArray::number(status));
        QCOMPARE(out.response.values("location"), QList<QByteArray>{"/elsewhere"});
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(r.t.pendingCount(), 0);
        QCOMPARE(r.deadlines(), 0);
    }

    // Repeated Set-Cookie headers stay apart and in order, and Qt's own jar never replays them.
    void cookiesAreHandedOnNeverKept() {
        TestHttpServer server;
        // The two cookie headers differ in letter case and have another header between them, so
        // values() must match names without regard to case and still keep the order of arrival.
        server.setHandler([](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(
                r, s, 200, "",
                {{"Set-Cookie", "a=1; Path=/"}, {"X-Other", "x"}, {"set-cookie", "b=2; HttpOnly"}});
        });
        Rig r;
        Outcome first, second;
        run(r.t, first, "GET", QUrl(server.base() + "/one"));
        QTRY_VERIFY(first.answered);
        QCOMPARE(first.response.values("SET-COOKIE"),
                 (QList<QByteArray>{"a=1; Path=/", "b=2; HttpOnly"}));
        QVERIFY(first.response.has("x-other"));
        // For request() an empty body is still an answer; downloadFile() treats it as a failure.
        QVERIFY(first.response.body.isEmpty());
        // Same transport, same host, and a cookie with Path=/: a jar that had kept it would send
        // it along with this request.
        run(r.t, second, "GET", QUrl(server.base() + "/two"));
        QTRY_VERIFY(second.answered);
        QVERIFY(!server.requests.at(1).has("Cookie"));
    }

    void bodyCap_data() {
        QTest::addColumn<bool>("declared");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The rows sit on both sides of the limit: a body of exactly cap bytes is accepted, cap +
        // 1 is not.
        const qint64 cap = HttpTransport::kMaxBodyBytes;
        QTest::newRow("declared, exactly the cap") << true << cap << true;
        QTest::newRow("declared, one byte over") << true << cap + 1 << false;
        QTest::newRow("until close, exactly the cap") << false << cap << true;
        QTest::newRow("until close, one byte over") << false << cap + 1 << false;
        QTest::newRow("until close, far over") << false << 8 * cap << false;
    }
    void bodyCap() {
        QFETCH(bool, declared);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        TestHttpServer server;
        server.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            const QByteArray body(size, 'x');
            // A declared length can be judged from the head; without one, the excess shows only by
            // counting the bytes that arrive.
            if (declared)
                TestHttpServer::answer(r, s, 200, body);
            else
                TestHttpServer::answerAndClose(r, s, body);
        });
        Rig r;
        Outcome out;
        run(r.t, out, "GET", QUrl(server.base() + "/big"));
        QTRY_VERIFY(out.answered || out.failed);
        QCOMPARE(out.answered, accepted);
        if (accepted) QCOMPARE(out.response.body.size(), size);
    }

    // No complete HTTP answer: the failure callback runs, the answer callback never does. A peer
    // that never answers is ended by the deadline, exactly when the app's time reaches it.
    void exchangesWithoutAnAnswerFail_data() {
        using Kind = HttpFailure::Kind;
        // "refused" and "file" are markers that the test turns into addresses away from its
        // server; values with a leading slash are paths on it.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("connection refused") << QString("refused") << int(Kind::Refused);
        QTest::newRow("not an HTTP address") << QString("file") << int(Kind::Refused);
        QTest::newRow("peer closes mid-body") << QString("/short") << int(Kind::Broken);
        QTest::newRow("peer never answers") << QString("/silent") << int(Kind::TimedOut);
    }
    void exchangesWithoutAnAnswerFail() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        TestHttpServer server;
        server.setHandler([](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path != "/short") return; // silent
            QHttpServerResponder resp = TestHttpServer::makeResponder(r, s);
            resp.writeStatusLine();
            // The head promises 100 bytes and 9 follow. disconnectFromHost() first sends what is
            // still buffered, so the client sees a valid head and a cut-off body.
            resp.writeHeader("Content-Length", "100");
            resp.writeBody("only part");
            s->disconnectFromHost();
        });
        QUrl url = path == "refused" ? closedPort()
                   : path == "file"  ? QUrl::fromLocalFile(QDir::currentPath())
                                     : QUrl(server.base() + path);
        Rig r;
        Outcome out;
        run(r.t, out, "GET", url);
        if (path == "/silent") {
            // The clock may move only once the request has arrived, so that the deadline ends an
            // exchange that is truly waiting for its answer.
            QTRY_COMPARE(server.requests.size(), 1);
            r.clock.advance(r.t.timeoutMs() - 1);
            QVERIFY(!out.failed && !out.answered);
            r.clock.advance(1);
            // No event loop runs between the advance and this check, so the failure has to be
            // reported from within advance() itself.
            QVERIFY2(out.why.contains("time limit"), qPrintable(out.why));
        } else {
            QTRY_VERIFY(out.failed || out.answered);
        }
        QVERIFY(out.failed);
        QVERIFY(!out.why.isEmpty());
        QCOMPARE(int(out.kind), kind);
        QCOMPARE(r.t.pendingCount(), 0);
        QCOMPARE(r.deadlines(), 0);
    }

    void downloadFile_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("picture") << 200 << 1000 << true;
        QTest::newRow("exactly the cap") << 200 << 4096 << true;
        QTest::newRow("over the cap") << 200 << 4097 << false;
        // The size is well under the cap, so it is the status alone that makes this download fail.
        QTest::newRow("error page") << 404 << 100 << false;
        QTest::newRow("empty") << 200 << 0 << false;
    }
    void downloadFile() {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(bool, ok);
        TestHttpServer server;
        const QByteArray picture(size, 'p');
        server.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, s, status, picture);
        });
        QTemporaryDir dir;
        const QString dest = dir.filePath("pic.png");
        {
            // The scope closes the file, and so flushes it, before the download may replace it.
            QFile old(dest);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old picture");
        }
        Rig r;
        // Empty means not called back yet, which a plain bool could not tell from a reported
        // failure.
        std::optional<bool> result;
        r.t.downloadFile("POST", QUrl(server.base() + "/pic.png"), dest, 4096,
                         [&](bool good) { result = good; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, ok);
        QCOMPARE(r.deadlines(), 0);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].method, "POST");
        QVERIFY(server.requests[0].body.isEmpty());
        // Success replaces the old file whole; failure leaves it as it was and no leftovers.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"pic.png"});
        QFile f(dest);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // With 4097 bytes against the cap of 4096, for example, the file must still read "old
        // picture".
        QCOMPARE(f.readAll(), ok ? picture : QByteArray("old picture"));
    }

    // Nothing is called back once the transport is gone, not even when the app's time passes
    // the deadlines it had.
    void destroyingAbandonsPendingExchanges() {
        TestHttpServer server;
        server.setHandler([](const auto&, QTcpSocket*, const QHttpServerRequest&) {});
        QTemporaryDir dir;
        int calls = 0;
        // Clock and scheduler are built here by hand because they must outlive the transport,
        // which is destroyed halfway through.
        ManualClock clock;
        Scheduler scheduler(clock);
        auto t = std::make_unique<HttpTransport>(scheduler);
        t->request(
            "GET", QUrl(server.base() + "/a"), {}, {}, [&](HttpResponse) { ++calls; },
            [&](const HttpFailure&) { ++calls; });
        t->downloadFile("POST", QUrl(server.base() + "/b.png"), dir.filePath("b.png"), 100,
                        [&](bool) { ++calls; });
        // Both requests must have reached the server, so that the transport is destroyed with two
        // exchanges truly under way, each with its own deadline.
        QTRY_COMPARE(server.requests.size(), 2);
        QCOMPARE(scheduler.pendingCount(HttpTransport::kDeadlineTag), 2);
        t.reset();
        QCOMPARE(scheduler.pendingCount(HttpTransport::kDeadlineTag), 0);
        clock.advance(HttpTransport::kDefaultTimeoutMs);
        // Gives callbacks that were queued rather than called directly their chance to run before
        // the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

// The guiless main creates a QCoreApplication, which gives the sockets their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_http_transport.moc"
