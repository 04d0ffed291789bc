#include <QTest>

#include "MySocket.h"
#include "TestRelay.h"

using namespace vigil;
using vigil::test::TestRelay;

class TestMySocket : public QObject {
    Q_OBJECT

    struct Rig {
        ManualClock clock;
        Scheduler scheduler{clock};
        MySocket soc{scheduler};
        TestRelay relay;
        QStringList got;
        int atOnce = 0; // lines reported as handed on at once
        void open() {
            QObject::connect(&soc, &MySocket::handedOnAtOnce, [this] { ++atOnce; });
            soc.connect(QStringLiteral("127.0.0.1"), relay.port(),
                        [this](const QString& a, const QString& b) {
                            got << (b.isEmpty() ? a : a + "|" + b);
                        });
            QVERIFY(relay.waitForConnections(relay.connections + 1));
        }
        // One displayed frame, after letting the socket deliver what has arrived.
        void frame() {
            QCoreApplication::processEvents();
            clock.advance(17);
        }
        void waitForData() {
            QVERIFY(QTest::qWaitFor([&] { return scheduler.pendingCount(MySocket::kPollTag) > 0; },
                                    5000));
        }
    };

private Q_SLOTS:
    // The first line after a quiet frame goes on at once, from the event loop and without the
    // clock moving; the lines behind it get one frame each; once the link was quiet for a frame,
    // the next line goes on at once again.
    void firstLineAtOnceThenOnePerFrame() {
        Rig r;
        r.open();
        r.clock.advance(5); // mid-frame: the next frame ends at 16 ms
        r.relay.sendLine("first\r\n\nsecond\nthird");
        QTRY_COMPARE_WITH_TIMEOUT((QCoreApplication::processEvents(), r.got.size()), 1, 5000);
        QCOMPARE(r.got, QStringList{"first"});
        QCOMPARE(r.clock.nowMs(), 5);
        QCOMPARE(r.atOnce, 1);
        r.waitForData();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        r.clock.advance(11); // the end of the frame "first" went out in: it had its line
        QCOMPARE(r.got, QStringList{"first"});
        r.frame();
        QCOMPARE(r.got, (QStringList{"first", "second"}));
        r.frame();
        // "third" has its line end only now (sendLine adds it), carriage return dropped, empty line
        // skipped.
        QTRY_COMPARE_WITH_TIMEOUT((r.frame(), r.got.size()), 3, 5000);
        QCOMPARE(r.got.last(), QString("third"));
        QCOMPARE(r.atOnce, 1); // the frame poll's lines are not

        // Quiet for a frame: the next line needs no frame to pass.
        r.frame();
        r.frame();
        const qint64 quietAt = r.clock.nowMs();
        r.relay.sendLine("fourth");
        QTRY_COMPARE_WITH_TIMEOUT((QCoreApplication::processEvents(), r.got.size()), 4, 5000);
        QCOMPARE(r.got.last(), QString("fourth"));
        QCOMPARE(r.clock.nowMs(), quietAt);
        QCOMPARE(r.atOnce, 2);
    }

    // A line that arrives in the frame in which a line went out waits for the next frame, even
    // when the link has nothing else queued.
    void lineInTheSameFrameWaits() {
        Rig r;
        r.open();
        r.clock.advance(20); // the frame ending at 33 ms
        r.relay.sendLine("one");
        QTRY_COMPARE_WITH_TIMEOUT((QCoreApplication::processEvents(), r.got.size()), 1, 5000);
        r.relay.sendLine("two");
        r.waitForData();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        r.clock.advance(13); // 33 ms: still the frame of "one"
        QCOMPARE(r.got, QStringList{"one"});
        r.clock.advance(17); // 50 ms
        QCOMPARE(r.got, (QStringList{"one", "two"}));
        r.frame();
        QCOMPARE(r.scheduler.pendingCount(MySocket::kPollTag), 0);
    }

    // Lines are handed on from inside the socket's own signal: a callback may open a new
    // connection there (and so replace itself). A late answer on the old one is still handed on,
    // before the new one's lines; the old one closes after its grace, saying nothing.
    void callbackMayReplaceTheConnection() {
        Rig r;
        r.soc.connect(QStringLiteral("127.0.0.1"), r.relay.port(),
                      [&](const QString& line, const QString&) {
                          r.got << line;
                          r.relay.sendLine("stale");
                          r.soc.connect(QStringLiteral("127.0.0.1"), r.relay.port(),
                                        [&](const QString& a, const QString& b) {
                                            r.got << (b.isEmpty() ? a : a + "|" + b);
                                        });
                      });
        QVERIFY(r.relay.waitForConnections(1));
        QTcpSocket* first = r.relay.last();
        r.relay.sendLine("reopen");
        QVERIFY(r.relay.waitForConnections(2));
        QTRY_VERIFY_WITH_TIMEOUT((r.frame(), r.got.size() >= 2), 5000);
        r.relay.sendLine("fresh");
        QTRY_VERIFY_WITH_TIMEOUT((r.frame(), r.got.size() >= 3), 5000);
        for (int i = 0; i < 5; ++i)
            r.frame();
        QCOMPARE(r.got, (QStringList{"reopen", "stale", "fresh"}));
        QVERIFY(r.soc.isPolling());
        QCOMPARE(first->state(), QAbstractSocket::ConnectedState);
        r.clock.advance(MySocket::kRetireMs);
        QTRY_VERIFY_WITH_TIMEOUT(first->state() == QAbstractSocket::UnconnectedState, 5000);
        for (int i = 0; i < 5; ++i)
            r.frame();
        QCOMPARE(r.got.size(), 3); // the old one's close is not the link's
    }

    void idleLinkRegistersNoFramePoll() {
        Rig r;
        r.open();
        r.frame();
        QCOMPARE(r.scheduler.pendingCount(MySocket::kPollTag), 0);
        QCOMPARE(r.scheduler.nextDue(), -1);
    }

    void closedConnectionReportsOnceAndStopsPolling() {
        Rig r;
        r.open();
        r.relay.sendLine("last words");
        r.relay.last()->flush();
        r.relay.dropAll();
        QTRY_VERIFY_WITH_TIMEOUT((r.frame(), r.got.size() == 2), 5000);
        QCOMPARE(r.got, (QStringList{"last words", "status|closed"}));
        QVERIFY(!r.soc.isPolling());
        for (int i = 0; i < 10; ++i)
            r.frame();
        QCOMPARE(r.got.size(), 2);
        // A frame sent on the closed link is lost without notice: no report, no new connection,
        // and it is not kept for the next one.
        const int connections = r.relay.connections;
        r.soc.send("YY00ZZ");
        for (int i = 0; i < 10; ++i)
            r.frame();
        QCOMPARE(r.got.size(), 2);
        QVERIFY(!r.soc.isPolling());
        QCOMPARE(r.relay.connections, connections);
        r.open();
        r.soc.send("YYABZZ");
        QVERIFY(r.relay.waitForMessages(1));
        QCOMPARE(r.relay.frames, QStringList{"YYABZZ"});
    }

    void reconnectReplacesTheConnection() {
        Rig r;
        r.open();
        QTcpSocket* first = r.relay.last();
        r.open();
        r.clock.advance(MySocket::kRetireMs);
        QTRY_VERIFY_WITH_TIMEOUT(first->state() == QAbstractSocket::UnconnectedState, 5000);
        r.soc.send("YYABZZ");
        QTRY_COMPARE_WITH_TIMEOUT(r.relay.frames.size(), 1, 5000);
        QCOMPARE(r.soc.connectionCount(), 2);
    }

    void overlongLineIsDroppedAndTheLinkGoesOn() {
        Rig r;
        r.open();
        r.relay.sendLine(QByteArray(LineConnection::kMaxLine + 10, 'A') + "\nafter");
        QTRY_VERIFY_WITH_TIMEOUT((r.frame(), r.got.size() == 1), 5000);
        QCOMPARE(r.got, QStringList{"after"});
    }

    void failedConnectShowsAsClosed() {
        ManualClock clock;
        Scheduler scheduler(clock);
        MySocket soc(scheduler);
        QStringList got;
        QTcpServer unused;
        unused.listen(QHostAddress::LocalHost, 0);
        const quint16 port = unused.serverPort();
        unused.close();
        soc.connect("127.0.0.1", port, [&](const QString& a, const QString& b) { got << a + b; });
        QTRY_VERIFY_WITH_TIMEOUT(
            (QCoreApplication::processEvents(), clock.advance(17), !got.isEmpty()), 5000);
        QCOMPARE(got, QStringList{"statusclosed"});
    }
};

QTEST_GUILESS_MAIN(TestMySocket)
#include "tst_mysocket.moc"
