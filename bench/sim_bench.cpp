// vigil-sim measured from outside, as the app sees it: arm -> state round trips over one relay
// connection, idle and while 50 clients sign in with wrong passwords, and the relay's throughput
// with many connections at once.
// Usage: sim_bench PATH-TO-vigil-sim [round-trips] [connections]
#include "codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

using namespace vigil;

namespace {
// Starts the simulator as a child process, reads its ports from the first line it prints and signs
// in over HTTP for the two ids that address later messages. Three measurements follow in order:
// idle round trips, the same trips under login load, and a burst of state questions. Everything
// here shares one thread, and sockets hand over their data only while an event loop runs, so each
// wait in main is a local loop that a callback or timer quits. The first relay connection stays
// open to the end and is therefore counted in the burst as well.
const QString kZero = QStringLiteral("0000000000000000");

QString frameOf(const QString& text) {
    return codec::encodeFunc(text, 0x44);
}

// One app-like relay connection: sends frames, collects decoded messages.
struct Client {
    QTcpSocket socket;
    QByteArray buffer;
    int received = 0;
    QString lastCode;
    // Optional hook, called for each decoded message from inside read(). Whatever it captures by
    // reference must outlive it, so roundTrips clears it before returning.
    std::function<void(const QString&)> onMessage;

    // Returns true once the connection is up and the login frame is written; it does not wait for
    // the relay to handle the login. The readyRead handler captures this, so the object must stay
    // at one address, which is why main keeps its many clients behind unique_ptr.
    bool open(quint16 port, const QString& me) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000)) return false;
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read(); });
        send(me + kZero + QStringLiteral("770100"));
        return true;
    }
    void send(const QString& text) { socket.write(frameOf(text).toLatin1()); }
    // TCP may split or join frames, so bytes gather in buffer and only whole lines are taken out;
    // an unfinished line waits for the next call.
    void read() {
        buffer += socket.readAll();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromLatin1(buffer.left(end)).trimmed();
            buffer.remove(0, end + 1);
            const qsizetype yy = line.indexOf(QLatin1String("YY"));
            if (yy < 0) continue;
            // Drops the two characters of the marker and the last two of the line: for "YYabcdZZ",
            // yy is 0 and the size 8, so mid(2, 4) passes "abcd" to the decoder.
            const QString m = codec::decodeFunc(line.mid(yy + 2, line.size() - yy - 4));
            ++received;
            lastCode = m.mid(32, 4);
            if (onMessage) onMessage(m);
        }
    }
};

// Blocks in a local event loop until the reply finishes. It returns the user's id and writes the
// device's id through the pointer; if the answer is not a JSON object, both come out empty.
QString signIn(const QString& api, const QString& email, const QString& password, QString* device) {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(api + QStringLiteral("/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = nam.post(
        request,
        QJsonDocument(
            QJsonObject{{"email", email}, {"password", password}, {"apnsId", ""}, {"gcmId", ""}})
            .toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    *device = o.value("deviceID").toString();
    return o.value("myID").toString();
}

// A client that signs in with a wrong password over and over on one kept connection.
struct WrongPasswords {
    QTcpSocket socket;
    QByteArray buffer;
    int wrong = 0; // answered "password is wrong"
    int busy = 0;  // answered 503
    int other = 0;
    // Built once in open() and resent unchanged, so the load costs little on the thread that also
    // times the round trips.
    QByteArray request;

    bool open(quint16 port, const QString& email) {
        const QByteArray json = QJsonDocument(QJsonObject{{"email", email}, {"password", "not-it"}})
                                    .toJson(QJsonDocument::Compact);
        request = "POST /login HTTP/1.1\r\nHost: bench\r\nContent-Type: application/json\r\n"
                  "Content-Length: " +
                  QByteArray::number(json.size()) + "\r\n\r\n" + json;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000)) return false;
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read(); });
        socket.write(request);
        return true;
    }
    // Takes complete HTTP answers out of the buffer, counts each by kind and sends the next
    // request. As a request goes out only after a full answer, each connection has at most one
    // pending.
    void read() {
        buffer += socket.readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            // Lower-cased because header names may come in any case; the status line is therefore
            // compared in lower case too.
            const QByteArray head = buffer.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype eol = head.indexOf("\r\n", at);
            // 15 is the length of "content-length:". When it is the last header no line break
            // follows it in head, so eol is -1 and mid takes the rest. Without the header the body
            // counts as empty.
            const int length =
                at < 0 ? 0 : head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toInt();
            // The 4 is the blank line's "\r\n\r\n": with end at 120 and a length of 27, nothing is
            // consumed until 151 bytes are there.
            if (buffer.size() < end + 4 + length) return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            if (head.startsWith("http/1.1 503"))
                ++busy;
            else if (body.contains("password is wrong"))
                ++wrong;
            else
                ++other;
            socket.write(request);
        }
    }
};

// Nearest rank on a sorted copy, so the caller's order stays. For 1000 values and p = 0.99 the
// index is int(0.99 * 999 + 0.5) = 989; an empty list gives 0.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sim_bench PATH-TO-vigil-sim [round-trips] [connections]\n");
        return 2;
    }
    const int trips = argc > 2 ? atoi(argv[2]) : 1000;
    const int connections = argc > 3 ? atoi(argv[3]) : 100;

    // Declared before the process so that it is destroyed after it: on an early return QProcess's
    // destructor kills the child before its data directory is removed.
    QTemporaryDir dir;
    QProcess sim;
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.setStandardErrorFile(QProcess::nullDevice());
    // Port 0 leaves the choice of port to the system, so runs cannot collide; the real ports come
    // from the ready line.
    sim.start(QString::fromLocal8Bit(argv[1]),
              {"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data", dir.path()});
    if (!sim.waitForReadyRead(30000)) {
        std::fprintf(stderr, "vigil-sim did not start\n");
        return 1;
    }
    const QString ready = QString::fromLatin1(sim.readLine()).trimmed();
    // Value of one name=value pair, up to the next space: from "relay=host:7001 api=..."
    // field("relay") gives "host:7001", and the section after the last colon is the port.
    const auto field = [&](const QString& name) {
        const qsizetype at = ready.indexOf(name + QLatin1Char('='));
        return ready.mid(at + name.size() + 1).section(QLatin1Char(' '), 0, 0);
    };
    const quint16 relayPort = quint16(field("relay").section(':', -1).toUInt());
    QString device;
    const QString me = signIn(field("api"), "demo@vigil.test", "demo1234", &device);

    // Round trips: arm and disarm in turn, each waiting for the panel's state report.
    Client client;
    if (!client.open(relayPort, me)) return 1;
    QElapsedTimer clock;
    auto roundTrips = [&](int n) {
        std::vector<double> ms;
        for (int i = 0; i < n; ++i) {
            // Alternating the two commands means that none repeats the one before it.
            const QString command =
                i % 2 == 0 ? QStringLiteral("310103") : QStringLiteral("310101");
            QEventLoop loop;
            client.onMessage = [&](const QString& m) {
                // The code stands at offset 32, behind two ids of 16 characters each. Other
                // messages leave the loop waiting.
                if (m.mid(32, 4) == QLatin1String("3101") || m.mid(32, 4) == QLatin1String("3102"))
                    loop.quit();
            };
            // Keeps a lost answer from hanging the run; it then enters the list as a sample of
            // about 5000 ms.
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            clock.start();
            client.send(me + device + command);
            loop.exec();
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        // The handler refers to the last iteration's loop, which no longer exists.
        client.onMessage = {};
        return ms;
    };
    std::vector<double> ms = roundTrips(trips);
    std::printf("arm -> state round trip over %d commands, idle: median %.2f ms, p99 %.2f ms\n",
                trips, percentile(ms, 0.5), percentile(ms, 0.99));

    // The same while 50 clients sign in with wrong passwords as fast as they are answered.
    {
        const quint16 apiPort = quint16(field("api").section(':', -1).toUInt());
        std::vector<std::unique_ptr<WrongPasswords>> attackers;
        for (int i = 0; i < 50; ++i) {
            attackers.push_back(std::make_unique<WrongPasswords>());
            if (!attackers.back()->open(apiPort, i % 2 ? "demo@vigil.test" : "member@vigil.test"))
                return 1;
        }
        QEventLoop warm; // let the sign-ins get going
        QTimer::singleShot(500, &warm, &QEventLoop::quit);
        warm.exec();
        QElapsedTimer span;
        span.start();
        auto counted = [&] {
            int wrong = 0, busy = 0, other = 0;
            for (auto& a : attackers) {
                wrong += a->wrong;
                busy += a->busy;
                other += a->other;
            }
            return std::array<int, 3>{wrong, busy, other};
        };
        // Counters are compared before and after, so answers from the warm-up stay out of the
        // rates.
        const auto before = counted();
        ms = roundTrips(trips);
        const auto after = counted();
        const double seconds = double(span.nsecsElapsed()) / 1e9;
        std::printf(
            "arm -> state round trip over %d commands, 50 clients signing in with wrong passwords: "
            "median %.2f ms, p99 %.2f ms (meanwhile %.0f wrong-password answers/s, %.0f busy "
            "answers/s, %d other)\n",
            trips, percentile(ms, 0.5), percentile(ms, 0.99), (after[0] - before[0]) / seconds,
            (after[1] - before[1]) / seconds, after[2] - before[2]);
        // Ends the load at once, so that it does not run on into the throughput measurement.
        for (auto& a : attackers)
            a->socket.abort();
    }

    // Throughput: many connections of one user ask for the state at once; every answer reaches
    // every connection bound to the panel.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<Client>());
        if (!clients.back()->open(relayPort, me)) return 1;
    }
    // Every login has reached the relay once each connection has heard an answer of its own.
    for (auto& c : clients)
        c->send(me + device + QStringLiteral("B100"));
    {
        // Runs until every client has heard as many messages as there are connections, or 30 s
        // have passed, so that warm-up answers do not leak into the count below.
        QEventLoop warm;
        QTimer check;
        QElapsedTimer limit;
        limit.start();
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (std::all_of(clients.begin(), clients.end(),
                            [&](auto& c) { return c->received >= connections; }) ||
                limit.elapsed() > 30000)
                warm.quit();
        });
        check.start(5);
        warm.exec();
    }
    const int perClient = 10;
    // With 100 connections: 100 * 10 questions, each heard by 101 clients, makes 101000 frames.
    long expected = long(connections) * perClient * (connections + 1); // +1: the first client
    clock.start();
    for (int r = 0; r < perClient; ++r)
        for (auto& c : clients)
            c->send(me + device + QStringLiteral("B100"));
    auto total = [&] {
        long n = client.received;
        for (auto& c : clients)
            n += c->received;
        return n;
    };
    // Taken after the sends, yet it misses nothing: no event loop has run since, so no client has
    // read an answer.
    const long before = total();
    QEventLoop loop;
    QTimer poll;
    // Polls every 5 ms and gives up after 60 s; the printout then shows fewer frames delivered
    // than expected.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (total() - before >= expected || clock.elapsed() > 60000) loop.quit();
    });
    poll.start(5);
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const long delivered = total() - before;
    std::printf("%d connections, %d state questions: %.0f questions/s answered, %.0f frames/s "
                "delivered (%ld of %ld)\n",
                connections, connections * perClient, connections * perClient / seconds,
                delivered / seconds, delivered, expected);
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
