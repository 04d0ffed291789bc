// What one client may hold of the simulator: deadlines that bytes do not extend, caps per client
// address, and fair turns on the relay. Deadlines run on a manual clock and sweep() at once.

#include "PushChannel.h"
#include "WebServer.h"
#include "codec.h"
#include "tst_sim_account_client.h"

#include <QWebSocket>

using namespace vigil;
using namespace vigil::sim;
using namespace simtest;

namespace {
const QString kZero = QStringLiteral("0000000000000000");
const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");
const QHostAddress kA(QStringLiteral("127.0.0.2"));
const QHostAddress kB(QStringLiteral("127.0.0.3"));

// A raw TCP client from a given loopback address.
struct Raw {
    QTcpSocket socket;
    QByteArray got;
    Raw(quint16 port, const QHostAddress& from = {}) {
        if (!from.isNull()) socket.bind(from);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() {
        return socket.state() == QAbstractSocket::ConnectedState || socket.waitForConnected(5000);
    }
    bool closedByServer() {
        return QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    }
    void sendFrame(const QString& text) { socket.write(codec::encodeFunc(text, 0x44).toLatin1()); }
    // The decoded frames received so far.
    QStringList frames() const {
        QStringList out;
        for (const QByteArray& line : got.split('\n')) {
            const QString l = QString::fromLatin1(line).trimmed();
            const qsizetype yy = l.indexOf(QLatin1String("YY"));
            if (yy >= 0 && l.endsWith(QLatin1String("ZZ")))
                out << codec::decodeFunc(l.mid(yy + 2, l.size() - yy - 4));
        }
        return out;
    }
};

struct Limited : Fixture {
    qint64 clock = 1000;
    bool startWith(const SeededData& seed, const std::function<void(SimulatorOptions&)>& adjust) {
        if (!dir.isValid() || !seed.copyTo(dir.path())) return false;
        SimulatorOptions options;
        options.dataDir = dir.path();
        adjust(options);
        if (!sim.start(options)) return false;
        sim.database().setClock([this] { return now; });
        sim.setDeadlineClock([this] { return clock; });
        return true;
    }
    // Moves the deadline clock on and lets the servers look.
    void pass(qint64 ms) {
        clock += ms;
        sim.sweep();
    }
};
} // namespace

class TstSimLimits : public QObject {
    Q_OBJECT
    SeededData m_seed;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_seed.make()); }

    // A request must be in within its deadline however slowly its bytes come; a kept connection
    // with nothing under way goes after the idle time; neither is moved by bytes.
    void httpDeadlines() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.httpLimits.requestMs = 5000;
            o.httpLimits.idleMs = 20000;
        }));
        Raw slow(f.sim.apiPort());
        Raw kept(f.sim.apiPort());
        QVERIFY(slow.connected() && kept.connected());
        kept.socket.write("POST /checklogin HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return kept.got.contains("\"code\":401"); }, 10000));
        slow.socket.write("POST /login HTTP/1.1\r\nHost: x\r\n");
        QTRY_COMPARE(f.sim.account()->requestsUnderWay(), 1);
        for (int i = 0; i < 4; ++i) {
            f.pass(1000);
            const qint64 seen = f.sim.account()->readsSeen();
            slow.socket.write("X-Drip: y\r\n"); // bytes keep coming; the deadline stays
            QTRY_VERIFY(f.sim.account()->readsSeen() > seen);
        }
        f.pass(1001);
        QVERIFY(slow.closedByServer());
        QVERIFY(slow.got.startsWith("HTTP/1.1 408"));
        QCOMPARE(kept.socket.state(), QAbstractSocket::ConnectedState);
        f.pass(16000);
        QVERIFY(kept.closedByServer());
        QTRY_COMPARE(f.sim.account()->connectionCount(), 0);
    }

    // A head has a deadline of its own and one per line, besides the request's; once the head is
    // in, only the request's deadline is left for the body.
    void httpHeadDeadlines_data() {
        QTest::addColumn<qint64>("headMs");
        QTest::addColumn<qint64>("lineMs");
        QTest::addColumn<QByteArray>("drip"); // sent every second
        QTest::addColumn<int>("closedAfterS");
        QTest::newRow("a line a second, past the head's deadline")
            << 3000LL << 10000LL << QByteArray("X-Drip: y\r\n") << 4;
        QTest::newRow("a line in pieces, past the line's deadline")
            << 10000LL << 2000LL << QByteArray("X") << 3;
        QTest::newRow("a body in pieces: only the request's deadline")
            << 1000LL << 1000LL << QByteArray("{") << 9;
    }
    void httpHeadDeadlines() {
        QFETCH(qint64, headMs);
        QFETCH(qint64, lineMs);
        QFETCH(QByteArray, drip);
        QFETCH(int, closedAfterS);
        Limited f;
        QVERIFY(f.startWith(m_seed, [&](SimulatorOptions& o) {
            o.httpLimits.headMs = headMs;
            o.httpLimits.lineMs = lineMs;
            o.httpLimits.requestMs = 8500;
        }));
        Raw slow(f.sim.apiPort());
        QVERIFY(slow.connected());
        const bool body = drip.startsWith('{');
        slow.socket.write(body ? "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 99\r\n\r\n"
                               : "POST /login HTTP/1.1\r\n");
        QTRY_COMPARE(f.sim.account()->requestsUnderWay(), 1);
        for (int s = 1; s < closedAfterS; ++s) {
            const qint64 seen = f.sim.account()->readsSeen();
            slow.socket.write(drip);
            QTRY_VERIFY(f.sim.account()->readsSeen() > seen);
            f.pass(1000);
            QCOMPARE(slow.socket.state(), QAbstractSocket::ConnectedState);
        }
        f.pass(1000);
        QVERIFY(slow.closedByServer());
        QVERIFY(slow.got.startsWith("HTTP/1.1 408"));
    }

    // A full server makes room for a newcomer: the connection whose head has waited longest goes
    // (one that sent nothing waits since it opened or was last answered), from an address with
    // at least two places more than the newcomer's; otherwise the newcomer is refused.
    void httpMakesRoom() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.httpLimits.maxConnections = 4;
            o.httpLimits.maxPerAddress = 3;
        }));
        const QHostAddress kC(QStringLiteral("127.0.0.4")), kD(QStringLiteral("127.0.0.5"));
        const QByteArray request =
            "POST /checklogin HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
        Raw a1(f.sim.apiPort(), kA);
        QVERIFY(a1.connected());
        QTRY_COMPARE(f.sim.account()->connectionCount(), 1);
        f.pass(1000);
        Raw a2(f.sim.apiPort(), kA);
        QVERIFY(a2.connected());
        a2.socket.write("POST /login HTTP/1.1\r\n"); // a head that waits since now
        QTRY_COMPARE(f.sim.account()->requestsUnderWay(), 1);
        f.pass(1000);
        Raw a3(f.sim.apiPort(), kA);
        Raw b1(f.sim.apiPort(), kB);
        QVERIFY(a3.connected() && b1.connected());
        QTRY_COMPARE(f.sim.account()->connectionCount(), 4);
        f.pass(1000);
        a1.socket.write(request); // answered: it waits since now
        QVERIFY(QTest::qWaitFor([&] { return a1.got.contains("\"code\":401"); }, 10000));

        const Reply c = rawPost(f.sim.apiPort(), kC, "/checklogin", {});
        QCOMPARE(c.status, 401);
        QVERIFY(a2.closedByServer());
        QTRY_COMPARE(f.sim.account()->connectionCount(), 3); // c closed after its answer
        Raw c1(f.sim.apiPort(), kC);
        QVERIFY(c1.connected());
        QTRY_COMPARE(f.sim.account()->connectionCount(), 4);
        Raw a4(f.sim.apiPort(), kA); // A holds two, nobody holds four: no room for it
        QVERIFY(a4.closedByServer());
        const Reply d = rawPost(f.sim.apiPort(), kD, "/checklogin", {});
        QCOMPARE(d.status, 401);
        QVERIFY(a3.closedByServer()); // A's oldest now: a3 opened before a1 was answered
        for (Raw* kept : {&a1, &b1, &c1})
            QCOMPARE(kept->socket.state(), QAbstractSocket::ConnectedState);
    }

    // Caps per client address: one address cannot take the places of the others.
    void httpPerAddress() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) { o.httpLimits.maxPerAddress = 3; }));
        std::vector<std::unique_ptr<Raw>> hogs;
        for (int i = 0; i < 3; ++i) {
            hogs.push_back(std::make_unique<Raw>(f.sim.apiPort(), kA));
            QVERIFY(hogs.back()->connected());
        }
        QTRY_COMPARE(f.sim.account()->connectionCount(), 3);
        Raw refused(f.sim.apiPort(), kA);
        QVERIFY(refused.closedByServer());
        const Reply r = rawPost(f.sim.apiPort(), kB, "/checklogin", {});
        QCOMPARE(r.status, 401);
        QCOMPARE(f.sim.web()->limits().maxPerAddress, 3); // the web server has the same caps
    }

    // The relay: a connection logs in within its deadline or goes; not logged in, one address
    // holds only a few places.
    void relayLogin() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.relayLimits.loginMs = 5000;
            o.relayLimits.maxUnloggedPerAddress = 2;
        }));
        const QString demo = f.sim.database().identityOfEmail("demo@vigil.test");
        Raw user(f.sim.relayPort(), kA);
        Raw idle(f.sim.relayPort(), kA);
        QVERIFY(user.connected() && idle.connected());
        QTRY_COMPARE(f.sim.relay()->connectionCount(), 2);
        Raw third(f.sim.relayPort(), kA); // two are not logged in yet: refused
        QVERIFY(third.closedByServer());
        Raw other(f.sim.relayPort(), kB);
        QVERIFY(other.connected());

        user.sendFrame(demo + kZero + "770100");
        user.sendFrame(demo + kBroadcast + "800100");
        QVERIFY(QTest::qWaitFor([&] { return !user.frames().isEmpty(); }, 10000));
        f.pass(3000);
        idle.sendFrame(demo.left(15) + "9" + kBroadcast + "800100"); // frames are not a login
        f.pass(2001);
        QVERIFY(idle.closedByServer());
        QVERIFY(other.closedByServer());
        QCOMPARE(user.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.sim.relay()->connectionCount(), 1);
        Raw again(f.sim.relayPort(), kA); // the places are free again
        QVERIFY(again.connected());
        QTRY_COMPARE(f.sim.relay()->connectionCount(), 2);
    }

    // A full relay makes room for a newcomer by closing the oldest connection that has not logged
    // in, from an address with at least two such connections more than the newcomer's; a
    // logged-in user is never closed for it.
    void relayMakesRoom() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) { o.relayLimits.maxConnections = 4; }));
        const QHostAddress kC(QStringLiteral("127.0.0.4")), kD(QStringLiteral("127.0.0.5"));
        const QString demo = f.sim.database().identityOfEmail("demo@vigil.test");
        const QString cabin = f.sim.database().identityOfEmail("cabin@vigil.test");
        auto logIn = [](Raw& r, const QString& identity) {
            const qsizetype before = r.frames().size();
            r.sendFrame(identity + kZero + "770100");
            r.sendFrame(identity + kBroadcast + "800100");
            return QTest::qWaitFor([&] { return r.frames().size() > before; }, 10000);
        };
        Raw user(f.sim.relayPort(), kA);
        QVERIFY(user.connected());
        QVERIFY(logIn(user, demo));
        std::vector<std::unique_ptr<Raw>> bare;
        for (const QHostAddress& from : {kA, kA, kB}) {
            f.pass(1000);
            bare.push_back(std::make_unique<Raw>(f.sim.relayPort(), from));
            QVERIFY(bare.back()->connected());
            QTRY_COMPARE(f.sim.relay()->connectionCount(), int(bare.size()) + 1);
        }
        Raw newcomer(f.sim.relayPort(), kC);
        QVERIFY(newcomer.connected());
        QVERIFY(bare[0]->closedByServer());
        QVERIFY(logIn(newcomer, cabin));
        // Each address now holds one that has not logged in: nobody makes room any more.
        Raw refused(f.sim.relayPort(), kD);
        QVERIFY(refused.closedByServer());
        QCOMPARE(user.socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(bare[1]->socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(bare[2]->socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.sim.relay()->connectionCount(), 4);
    }

    // A connection that floods the relay gets its turn like everyone else: another client's
    // answer comes while most of the flood still waits.
    void relayFairTurns() {
        Limited f;
        QVERIFY(f.startWith(m_seed,
                            [](SimulatorOptions& o) { o.relayLimits.framesPerTurn = 1 << 30; }));
        const QString demo = f.sim.database().identityOfEmail("demo@vigil.test");
        const QString cabin = f.sim.database().identityOfEmail("cabin@vigil.test");
        Raw flood(f.sim.relayPort());
        Raw quiet(f.sim.relayPort());
        QVERIFY(flood.connected() && quiet.connected());
        quiet.sendFrame(cabin + kZero + "770100");
        quiet.sendFrame(cabin + kBroadcast + "800100");
        QVERIFY(QTest::qWaitFor([&] { return quiet.frames().size() == 1; }, 10000));

        int dropped = 0;
        connect(f.sim.relay(), &RelayServer::frameDropped, this, [&] { ++dropped; });
        constexpr int kFlood = 20000;
        QByteArray burst = codec::encodeFunc(demo + kZero + "770100", 0x44).toLatin1();
        const QByteArray junk =
            codec::encodeFunc(demo + "0123456789ABCDEF" + "4400", 0x44).toLatin1();
        for (int i = 0; i < kFlood; ++i)
            burst += junk;
        flood.socket.write(burst);
        QVERIFY(QTest::qWaitFor([&] { return dropped > 0; }, 10000));
        quiet.sendFrame(cabin + kBroadcast + "800100");
        QVERIFY(QTest::qWaitFor([&] { return quiet.frames().size() == 2; }, 10000));
        QVERIFY2(dropped < kFlood / 2, qPrintable(QString::number(dropped)));
        QVERIFY(QTest::qWaitFor([&] { return dropped == kFlood; }, 60000)); // and all of it, later
    }

    // Password hashes run beside the relay: a panel answer comes while a queue of sign-ins with
    // wrong passwords is still being hashed.
    void relayWhileHashing() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.accountLimits.hashThreads = 1;
            o.accountLimits.hashPerAddress = 32;
        }));
        QVERIFY(f.slowPasswordOf(QStringLiteral("demo@vigil.test"), QStringLiteral("demo1234")));
        const QString demo = f.sim.database().identityOfEmail("demo@vigil.test");
        Raw user(f.sim.relayPort());
        QVERIFY(user.connected());
        user.sendFrame(demo + kZero + "770100");
        user.sendFrame(demo + kBroadcast + "800100");
        QVERIFY(QTest::qWaitFor([&] { return user.frames().size() == 1; }, 10000));

        const QByteArray json = "{\"email\":\"demo@vigil.test\",\"password\":\"wrong\"}";
        QByteArray logins;
        for (int i = 0; i < 20; ++i)
            logins += "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                      QByteArray::number(json.size()) + "\r\n\r\n" + json;
        Raw signIns(f.sim.apiPort());
        QVERIFY(signIns.connected());
        signIns.socket.write(logins);
        // All twenty are in: hashing or answered.
        QTRY_COMPARE(f.sim.account()->hashesInFlight() + signIns.got.count("password is wrong"),
                     20);
        user.sendFrame(demo + kBroadcast + "800100");
        QVERIFY(QTest::qWaitFor([&] { return user.frames().size() == 2; }, 10000));
        QVERIFY(f.sim.account()->hashesInFlight() > 0);
        QVERIFY(
            QTest::qWaitFor([&] { return signIns.got.count("password is wrong") == 20; }, 60000));
    }

    // A handshake whose head comes in pieces is a channel like any other once it is open: the
    // request deadline of the HTTP side does not close it.
    void pushHandshakeInPieces() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) { o.httpLimits.requestMs = 5000; }));
        Raw pieces(f.sim.apiPort());
        QVERIFY(pieces.connected());
        pieces.socket.write("GET /push?token=pieces-token-1 HTTP/1.1\r\nHost: x\r\n");
        QTRY_COMPARE(f.sim.account()->requestsUnderWay(), 1);
        pieces.socket.write("Upgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return pieces.got.startsWith("HTTP/1.1 101"); }, 10000));
        QTRY_COMPARE(f.sim.push()->channelCount(), 1);
        f.pass(5001);
        f.pass(5001);
        // Still a WebSocket: a ping of ours (masked, no payload) comes back as a pong.
        pieces.got.clear();
        pieces.socket.write(QByteArray("\x89\x80\x00\x00\x00\x00", 6));
        QVERIFY(
            QTest::qWaitFor([&] { return pieces.got.contains(QByteArray("\x8a\x00", 2)); }, 10000));
        QVERIFY(!pieces.got.contains("408"));
        QCOMPARE(f.sim.push()->channelCount(), 1);
    }

    // A connection with too many requests under way is closed; refused hashes are answered
    // late, so that asking again at once gains nothing.
    void pipelinedSignIns() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.accountLimits.hashThreads = 1;
            o.accountLimits.hashPerAddress = 1;
            o.accountLimits.busyDelayMs = 60000;
        }));
        const QByteArray json = "{\"email\":\"demo@vigil.test\",\"password\":\"wrong\"}";
        const QByteArray login = "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                 QByteArray::number(json.size()) + "\r\n\r\n" + json;
        Raw few(f.sim.apiPort());
        QVERIFY(few.connected());
        few.socket.write(login + login);
        // The first is hashed and answered; the second waits for its busy answer.
        QVERIFY(QTest::qWaitFor([&] { return few.got.contains("password is wrong"); }, 20000));
        QCOMPARE(few.got.count("HTTP/1.1"), 1);
        QCOMPARE(few.socket.state(), QAbstractSocket::ConnectedState);

        Raw many(f.sim.apiPort());
        QVERIFY(many.connected());
        many.socket.write(login.repeated(HttpServerBase::kMaxAnswersWaiting + 8));
        QVERIFY(many.closedByServer());
    }

    // A channel that announces a huge message right behind its handshake is closed, not
    // buffered.
    void pushHugeFrame() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions&) {}));
        Raw huge(f.sim.apiPort());
        QVERIFY(huge.connected());
        QByteArray bytes = "GET /push?token=huge-token-1 HTTP/1.1\r\nHost: x\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n";
        // A masked text frame of 300 MB (64-bit length), then the first 2 MB of it.
        bytes += QByteArray("\x81\xff\x00\x00\x00\x00\x11\xe1\xa3\x00\x01\x02\x03\x04", 14);
        bytes += QByteArray(2 * 1024 * 1024, 'x');
        huge.socket.write(bytes);
        QVERIFY(huge.closedByServer());
        QTRY_COMPARE(f.sim.push()->channelCount(), 0);
        QTRY_COMPARE(f.sim.account()->connectionCount(), 0);
    }

    // Push channels: a token that no account signs in with goes after a while, a channel that
    // does not answer pings goes, and one address holds only a few.
    void pushChannels() {
        Limited f;
        QVERIFY(f.startWith(m_seed, [](SimulatorOptions& o) {
            o.pushLimits.unlinkedMs = 60000;
            o.pushLimits.pingMs = 10000;
            o.pushLimits.maxPerAddress = 3;
        }));
        const QString ws = QStringLiteral("ws://127.0.0.1:%1/push?token=").arg(f.sim.apiPort());
        QWebSocket linked, unlinked;
        linked.open(QUrl(ws + "linked-token-1"));
        unlinked.open(QUrl(ws + "nobody-token-1"));
        QTRY_COMPARE(f.sim.push()->channelCount(), 2);
        QCOMPARE(f.client()
                     ->post("/login", {{"email", "demo@vigil.test"},
                                       {"password", "demo1234"},
                                       {"gcmId", "linked-token-1"}})
                     .code(),
                 200);
        // A client that never answers a ping: a hand-made handshake and then silence.
        Raw silent(f.sim.apiPort());
        QVERIFY(silent.connected());
        silent.socket.write("GET /push?token=silent-token-1 HTTP/1.1\r\nHost: x\r\n"
                            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n");
        QTRY_COMPARE(f.sim.push()->channelCount(), 3);
        QWebSocket fourth;
        QSignalSpy fourthClosed(&fourth, &QWebSocket::disconnected);
        fourth.open(QUrl(ws + "fourth-token-1"));
        QVERIFY(fourthClosed.wait(10000));
        QCOMPARE(f.sim.push()->channelCount(), 3);

        // Two ping round trips of our own: then the server has read the answers to its ping.
        auto answered = [&] {
            for (QWebSocket* s : {&linked, &unlinked})
                for (int i = 0; i < 2; ++i) {
                    QSignalSpy pong(s, &QWebSocket::pong);
                    s->ping();
                    if (!pong.wait(10000)) return false;
                }
            return true;
        };
        f.pass(10000); // the first ping; the app's sockets answer it
        QVERIFY(answered());
        f.pass(10000); // the silent one did not answer
        QVERIFY(silent.closedByServer());
        QVERIFY(silent.got.startsWith("HTTP/1.1 101"));
        QTRY_COMPARE(f.sim.push()->channelCount(), 2);
        QVERIFY(answered());
        f.pass(41000);
        QTRY_COMPARE(unlinked.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(linked.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.sim.push()->channelCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TstSimLimits)
#include "tst_sim_limits.moc"
