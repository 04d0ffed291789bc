// The vigil-sim program under a crowd of hostile clients from several loopback addresses: password
// guessing, slow request heads, bare relay connections and installer code guessing. Each attack
// runs on real time for a few seconds against the real program; what the honest clients got is
// logged, so that a run shows the figures.

#include "codec.h"
#include "tst_sim_account_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace vigil;
using namespace simtest;

namespace {

const QString kZero = QStringLiteral("0000000000000000");
const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

QHostAddress loopback(int last) {
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

// The program on loopback with a copy of the seeded data. Its log goes nowhere: a crowd makes it
// chatty, and a pipe nobody reads would stop it.
struct Program {
    QTemporaryDir data;
    QProcess process;
    quint16 relay = 0;
    quint16 api = 0;

    bool start(const SeededData& seed) {
        if (!data.isValid() || !seed.copyTo(data.path())) return false;
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(qEnvironmentVariable("VIGIL_BIN_DIR") + QStringLiteral("/vigil-sim"),
                      {"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data",
                       data.path(), "--learn-delay", "never"});
        if (!process.waitForStarted()) return false;
        if (!QTest::qWaitFor(
                [&] { return process.canReadLine() || process.state() != QProcess::Running; },
                60000))
            return false;
        const auto m = QRegularExpression(
                           "^ready relay=127\\.0\\.0\\.1:(\\d+) api=http://127\\.0\\.0\\.1:(\\d+) ")
                           .match(QString::fromUtf8(process.readLine()));
        relay = quint16(m.captured(1).toUInt());
        api = quint16(m.captured(2).toUInt());
        return m.hasMatch();
    }
    // Stops it as a service manager would; true when it was still running and ended cleanly.
    bool stop() {
        if (process.state() != QProcess::Running) return false;
        ::kill(pid_t(process.processId()), SIGTERM);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    ~Program() {
        if (process.state() == QProcess::Running) stop();
    }
};

// Sockets from several addresses that come back as soon as they are closed, as an attacker's do.
// Each says greeting when it connects; drip() sends more to every connected one.
class Crowd : public QObject {
public:
    Crowd(quint16 port, const QList<QHostAddress>& from, int perAddress, QByteArray greeting = {})
        : m_port(port), m_from(from), m_perAddress(perAddress), m_greeting(std::move(greeting)) {}
    ~Crowd() override { stop(); }

    void start() {
        for (const QHostAddress& a : std::as_const(m_from))
            for (int i = 0; i < m_perAddress; ++i)
                open(a);
    }
    void stop() {
        m_stopping = true;
        const QList<QTcpSocket*> all = m_sockets;
        m_sockets.clear();
        for (QTcpSocket* s : all) {
            s->disconnect(this);
            s->abort();
            delete s;
        }
    }
    void drip(const QByteArray& bytes) {
        for (QTcpSocket* s : std::as_const(m_sockets))
            if (s->state() == QAbstractSocket::ConnectedState) s->write(bytes);
    }
    int connectedNow() const {
        int n = 0;
        for (const QTcpSocket* s : m_sockets)
            n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    }
    int opened() const { return m_opened; }

private:
    void open(const QHostAddress& from) {
        auto* s = new QTcpSocket(this);
        m_sockets.append(s);
        ++m_opened;
        connect(s, &QTcpSocket::connected, this, [this, s] {
            if (!m_greeting.isEmpty()) s->write(m_greeting);
        });
        auto again = [this, s, from] {
            if (!m_sockets.removeOne(s)) return;
            s->disconnect(this);
            s->deleteLater();
            if (!m_stopping)
                QTimer::singleShot(0, this, [this, from] {
                    if (!m_stopping) open(from);
                });
        };
        connect(s, &QTcpSocket::disconnected, this, again);
        connect(s, &QTcpSocket::errorOccurred, this, again);
        s->bind(from);
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    QList<QHostAddress> m_from;
    int m_perAddress;
    QByteArray m_greeting;
    QList<QTcpSocket*> m_sockets;
    int m_opened = 0;
    bool m_stopping = false;
};

// What a password guesser heard.
struct Tally {
    int judged = 0;  // "password is wrong": a hash was spent on the guess
    int refused = 0; // 429
    int busy = 0;    // 503
    int other = 0;
    int retryAfter = 0; // of the last 429
};

// One guesser's stream of sign-ins with wrong passwords on a kept connection, one at a time,
// reopened when the service closes it.
class Guesser : public QObject {
public:
    Guesser(quint16 port, const QHostAddress& from, const QString& email, Tally& tally)
        : m_port(port), m_from(from), m_email(email), m_tally(tally) {}
    ~Guesser() override { stop(); }

    void start() { open(); }
    void stop() {
        m_stopping = true;
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            delete m_socket;
            m_socket = nullptr;
        }
    }

private:
    void open() {
        m_got.clear();
        m_socket = new QTcpSocket(this);
        QTcpSocket* s = m_socket;
        connect(s, &QTcpSocket::connected, this, [this] { next(); });
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            m_got += s->readAll();
            while (takeAnswer())
                next();
        });
        auto again = [this, s] {
            if (m_socket != s) return;
            s->disconnect(this);
            s->deleteLater();
            m_socket = nullptr;
            if (!m_stopping)
                QTimer::singleShot(0, this, [this] {
                    if (!m_stopping && !m_socket) open();
                });
        };
        connect(s, &QTcpSocket::disconnected, this, again);
        connect(s, &QTcpSocket::errorOccurred, this, again);
        s->bind(m_from);
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }
    void next() {
        if (!m_socket || m_stopping) return;
        const QByteArray json =
            QJsonDocument(QJsonObject{{"email", m_email},
                                      {"password", QStringLiteral("guess-%1").arg(++m_guess)},
                                      {"apnsId", ""},
                                      {"gcmId", ""}})
                .toJson(QJsonDocument::Compact);
        m_socket->write("POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                        "Content-Length: " +
                        QByteArray::number(json.size()) + "\r\n\r\n" + json);
    }
    // Counts the first whole answer in m_got and drops it; false when none is whole yet.
    bool takeAnswer() {
        const qsizetype end = m_got.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const auto m = QRegularExpression(QStringLiteral("content-length: *(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption)
                           .match(QString::fromLatin1(m_got.left(end)));
        const qsizetype total = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
        if (m_got.size() < total) return false;
        const QJsonObject body =
            QJsonDocument::fromJson(m_got.mid(end + 4, total - end - 4)).object();
        const int code = body.value(QStringLiteral("code")).toInt(-1);
        if (code == 1)
            ++m_tally.judged;
        else if (code == 429) {
            ++m_tally.refused;
            m_tally.retryAfter = body.value(QStringLiteral("retryAfter")).toInt();
        } else if (code == 503)
            ++m_tally.busy;
        else
            ++m_tally.other;
        m_got.remove(0, total);
        return true;
    }

    quint16 m_port;
    QHostAddress m_from;
    QString m_email;
    Tally& m_tally;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_got;
    int m_guess = 0;
    bool m_stopping = false;
};

// A relay client from one address: frames out, decoded frames in.
struct RelayClient {
    QTcpSocket socket;
    QByteArray got;

    RelayClient(quint16 port, const QHostAddress& from) {
        socket.bind(from);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { got += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QString& text) { socket.write(codec::encodeFunc(text, 0x44).toLatin1()); }
    // The code and data of every frame received so far.
    QStringList frames() const {
        QStringList out;
        for (const QByteArray& line : got.split('\n')) {
            const QString l = QString::fromLatin1(line).trimmed();
            const qsizetype yy = l.indexOf(QLatin1String("YY"));
            if (yy < 0 || !l.endsWith(QLatin1String("ZZ"))) continue;
            // Two identities, then the code and data, then the two bytes every frame ends with.
            const QString m = codec::decodeFunc(l.mid(yy + 2, l.size() - yy - 4));
            out << m.mid(32, m.size() - 36);
        }
        return out;
    }
    // Sends a frame and waits for the next one that comes back.
    QString ask(const QString& text, int timeoutMs = 5000) {
        const qsizetype before = frames().size();
        send(text);
        if (!QTest::qWaitFor([&] { return frames().size() > before; }, timeoutMs)) return {};
        return frames().at(before);
    }
    // Logs in as identity and asks the relay for its time: true once the answer came.
    bool logIn(const QString& identity, int timeoutMs = 5000) {
        if (socket.state() != QAbstractSocket::ConnectedState &&
            !QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                             timeoutMs))
            return false;
        send(identity + kZero + "770100");
        return ask(identity + kBroadcast + "800100", timeoutMs).startsWith(QLatin1String("0008"));
    }
};

QString identityOf(quint16 api, const QHostAddress& from, const QString& email,
                   const QString& password) {
    return rawPost(api, from, "/login", {{"email", email}, {"password", password}})
        .json()
        .value(QStringLiteral("myID"))
        .toString();
}

} // namespace

class TstSimCrowd : public QObject {
    Q_OBJECT
    SeededData m_seed;

private Q_SLOTS:
    void initTestCase() {
        // A crowd needs more sockets than a login shell's usual 1024, here and in the program.
        rlimit files{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
        files.rlim_cur = qMin<rlim_t>(files.rlim_max, 8192);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &files) == 0);
        QVERIFY2(files.rlim_cur >= 4096, "too few file descriptors for a crowd");
        QVERIFY(m_seed.make());
    }

    // Twenty streams of wrong passwords for one account from five addresses: at most 100 of
    // them are judged in 20 s, then strangers are told to wait; the owner's own app still gets
    // in, from its usual address and, by its push token, from a new one.
    void passwordGuessing() {
        Program sim;
        QVERIFY(sim.start(m_seed));
        const QString email = QStringLiteral("member@vigil.test");
        const QString token = QStringLiteral("owner-desktop-token-5d1c0a7e9b3f4286");
        const QJsonObject owner{
            {"email", email}, {"password", "member1234"}, {"apnsId", ""}, {"gcmId", token}};
        QCOMPARE(rawPost(sim.api, loopback(2), "/login", owner).code(), 200);

        Tally tally;
        std::vector<std::unique_ptr<Guesser>> guessers;
        for (int a = 10; a < 15; ++a)
            for (int i = 0; i < 4; ++i)
                guessers.push_back(std::make_unique<Guesser>(sim.api, loopback(a), email, tally));
        QElapsedTimer attack;
        attack.start();
        for (auto& g : guessers)
            g->start();
        // The owner signs in once the guessers are told to wait. How soon that is depends on how
        // fast this machine hashes: 80 hashes, four at a time.
        const bool told = QTest::qWaitFor([&] { return tally.refused > 0; }, 40000);

        const Reply usual = rawPost(sim.api, loopback(2), "/login", owner);
        const Reply marked = rawPost(sim.api, loopback(3), "/login", owner);
        QJsonObject bare = owner;
        bare.insert("gcmId", "");
        const Reply stranger = rawPost(sim.api, loopback(4), "/login", bare);
        for (auto& g : guessers)
            g->stop();
        qInfo("in %lld ms: %d judged, %d refused (retry after %d s), %d busy, %d other; owner "
              "%d from its address, %d from a new one with its token; right password from a "
              "stranger %d",
              attack.elapsed(), tally.judged, tally.refused, tally.retryAfter, tally.busy,
              tally.other, usual.code(), marked.code(), stranger.code());

        // At most 100 in any 20 s: a machine that hashes slowly spreads the attack over more
        // windows (and the waits that follow each one only lower the figure).
        const int windows = int(attack.elapsed() / 20000) + 1;
        QVERIFY2(tally.judged <= 100 * windows,
                 qPrintable(QStringLiteral("%1 in %2 windows").arg(tally.judged).arg(windows)));
        QVERIFY(told);
        QVERIFY(tally.retryAfter > 0);
        QCOMPARE(usual.code(), 200);
        QCOMPARE(marked.code(), 200);
        QCOMPARE(stranger.code(), 429);
        QVERIFY(stranger.json().value("retryAfter").toInt() > 0);
        QFile outbox(sim.data.path() + "/outbox.txt");
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("Subject: Vigil: many wrong passwords"));
        QVERIFY(sim.stop());
    }

    // Five addresses keep 64 sockets each sending one header line a second, reopening each one
    // as soon as it closes: an honest client's requests are still answered.
    void slowHeads() {
        Program sim;
        QVERIFY(sim.start(m_seed));
        QList<QHostAddress> from;
        for (int a = 10; a < 15; ++a)
            from << loopback(a);
        Crowd crowd(sim.api, from, 64, "POST /login HTTP/1.1\r\nHost: x\r\n");
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] { crowd.drip("X-Drip: y\r\n"); });
        drip.start(1000);
        crowd.start();
        QVERIFY(QTest::qWaitFor([&] { return crowd.connectedNow() >= 256; }, 10000));
        QTest::qWait(1000);

        int answered = 0;
        QElapsedTimer spent;
        spent.start();
        // A loaded machine answers slowly, not never: each request may take up to 5 s.
        for (int i = 0; i < 50 && spent.elapsed() < 90000; ++i) {
            const QByteArray got = rawExchange(
                sim.api, "POST /checklogin HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 5000,
                loopback(100));
            answered += got.startsWith("HTTP/1.1 401") ? 1 : 0;
            QTest::qWait(50);
        }
        qInfo("%d of 50 honest requests answered in %lld ms; %d attacker sockets opened", answered,
              spent.elapsed(), crowd.opened());
        crowd.stop();
        QVERIFY2(answered >= 48, qPrintable(QString::number(answered)));
        QVERIFY(sim.stop());
    }

    // Nine addresses keep 128 bare relay connections each, reopening each one as soon as it
    // closes: an honest user still logs in and gets an answer.
    void bareRelayConnections() {
        Program sim;
        QVERIFY(sim.start(m_seed));
        const QString demo = identityOf(sim.api, loopback(2), "demo@vigil.test", "demo1234");
        QVERIFY(!demo.isEmpty());
        QList<QHostAddress> from;
        for (int a = 10; a < 19; ++a)
            from << loopback(a);
        Crowd crowd(sim.relay, from, 128);
        crowd.start();
        QVERIFY(QTest::qWaitFor([&] { return crowd.connectedNow() >= 1024; }, 10000));
        QTest::qWait(1000);

        int answered = 0;
        QElapsedTimer spent;
        spent.start();
        for (int i = 0; i < 50 && spent.elapsed() < 90000; ++i) {
            RelayClient user(sim.relay, loopback(100));
            answered += user.logIn(demo, 5000) ? 1 : 0;
            QTest::qWait(50);
        }
        qInfo("%d of 50 honest logins answered in %lld ms; %d attacker sockets opened", answered,
              spent.elapsed(), crowd.opened());
        crowd.stop();
        QVERIFY2(answered >= 48, qPrintable(QString::number(answered)));
        QVERIFY(sim.stop());
    }

    // A member guesses installer codes as fast as the panel answers: it is made to wait, and the
    // master gets in with the right code meanwhile.
    void installerGuessing() {
        Program sim;
        QVERIFY(sim.start(m_seed));
        const QString master = identityOf(sim.api, loopback(2), "demo@vigil.test", "demo1234");
        const QString member = identityOf(sim.api, loopback(3), "member@vigil.test", "member1234");
        QVERIFY(!master.isEmpty() && !member.isEmpty());
        RelayClient masterLink(sim.relay, loopback(2));
        RelayClient memberLink(sim.relay, loopback(3));
        QVERIFY(masterLink.logIn(master));
        QVERIFY(memberLink.logIn(member));

        int answered = 0;
        for (int guess = 0; guess < 30; ++guess)
            answered += memberLink.ask(member + kHome +
                                       QStringLiteral("F003%1FF").arg(guess, 4, 10, QChar('0'))) ==
                        QLatin1String("AC01AE");
        const QString guesserRight = memberLink.ask(member + kHome + "F0031234FF");
        const QString masterRight = masterLink.ask(master + kHome + "F0031234FF");
        qInfo("%d of 30 wrong codes answered; the guesser's right code: %s; the master's: %s",
              answered, qPrintable(guesserRight), qPrintable(masterRight));
        QCOMPARE(answered, 30);
        QCOMPARE(guesserRight, QStringLiteral("AC01AE")); // it waits
        QCOMPARE(masterRight, QStringLiteral("AC01AC"));
        QVERIFY(sim.stop());
    }
};

QTEST_GUILESS_MAIN(TstSimCrowd)
#include "tst_sim_crowd.moc"
