// The real app against servers that lie, one attack a row: while it lasts the app answers the
// drive door promptly, its peak memory stays near its idle figure, the attack ends in a plain
// alert or a reconnection, and the app quits promptly with the attack still under way.
#include "HostileServer.h"
#include "Programs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

using namespace vigil::test;

Q_DECLARE_METATYPE(HostileScript)

namespace {
// The server runs in a thread of its own: the driver blocks this one while it waits for answers.
class ServerThread : public QThread {
public:
    explicit ServerThread(HostileServer::Chooser chooser) : m_chooser(std::move(chooser)) {
        start();
        m_ready.acquire();
    }
    ~ServerThread() override {
        quit();
        wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int connections() const { return m_connections.loadAcquire(); }

protected:
    void run() override {
        HostileServer server([this](const QByteArray& path) {
            m_connections.fetchAndAddRelease(1);
            return m_chooser(path);
        });
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    HostileServer::Chooser m_chooser;
    QSemaphore m_ready;
    quint16 m_port = 0;
    QAtomicInt m_connections;
};

// Resident and peak resident memory of a process, in KiB.
qint64 memoryOf(qint64 pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    return -1;
}
// Whether the process has loaded a TLS library (or Qt's TLS plugins).
bool loadedTls(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray maps = f.readAll();
    return maps.contains("libssl") || maps.contains("libcrypto") || maps.contains("tlsbackend");
}
// Starts counting the peak afresh.
bool resetPeak(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

QByteArray repeated(const QByteArray& piece, int n) {
    return piece.repeated(n);
}

HostileScript pushAttack(QByteArray afterHandshake, QByteArray again = {}, int everyMs = 0) {
    return {[afterHandshake](const QByteArray& key, const QByteArray&) {
                return HostileServer::handshake(key) + afterHandshake;
            },
            again, everyMs, 2000};
}
const QByteArray kPad = "X-Pad: " + QByteArray(1000, 'a') + "\r\n";
const QByteArray kAlarm = R"({"alert":"#Alarm! Zone 1 Front door"})";
} // namespace

class TestHostileEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appHoldsAgainstALyingServer_data() {
        QTest::addColumn<HostileScript>("push");  // what the push channel gets
        QTest::addColumn<HostileScript>("login"); // what /login and /appVer.php get
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("genuineService"); // the simulator's account service and relay
        // "reconnects", the start of an alert's text, or the page reached
        QTest::addColumn<QString>("expect");
        const HostileScript none;
        const HostileScript endlessHead{
            [](const QByteArray&, const QByteArray&) { return QByteArray("HTTP/1.1 200 OK\r\n"); },
            repeated(kPad, 64), 5, 2000};
        const HostileScript trickle{
            [](const QByteArray&, const QByteArray&) { return QByteArray("HTTP/1.1 200 OK\r\n"); },
            "X-Slow: a\r\n", 50, 2000};
        QTest::newRow("push: endless handshake head")
            << HostileScript{[](const QByteArray&, const QByteArray&) {
                                 return QByteArray("HTTP/1.1 101 Switching Protocols\r\n");
                             },
                             repeated(kPad, 64), 5, 2000}
            << none << false << false << "reconnects";
        QTest::newRow("push: a frame of 4 GiB")
            << pushAttack(QByteArray::fromHex("817f0000000100000000"), QByteArray(64 << 10, 'a'), 5)
            << none << false << false << "reconnects";
        QTest::newRow("push: endless fragments")
            << pushAttack(HostileServer::frame(1, "a", false),
                          repeated(HostileServer::frame(0, "a", false), 4096), 5)
            << none << false << false << "reconnects";
        QTest::newRow("push: flood of alarms")
            << pushAttack({}, repeated(HostileServer::frame(1, kAlarm), 200), 5) << none << false
            << false << "#Alarm! Zone 1 Front door";
        QTest::newRow("sign-in: endless answer head")
            << none << endlessHead << true << false << "The server did not answer";
        // Still under way when the app quits.
        QTest::newRow("sign-in: answer head that trickles")
            << none << trickle << true << false << "The server did not answer";
        QTest::newRow("web server: endless answer head, genuine account service")
            << none << endlessHead << true << true << "mainMenu";
    }
    void appHoldsAgainstALyingServer() {
        QFETCH(HostileScript, push);
        QFETCH(HostileScript, login);
        QFETCH(bool, signIn);
        QFETCH(bool, genuineService);
        QFETCH(QString, expect);
        ServerThread server(
            [=](const QByteArray& path) { return path.startsWith("/push") ? push : login; });
        QTemporaryDir data;
        QProcess app;
        // Freed memory that the sanitizer holds back would read as growth, and its leak scan at
        // exit as slow quitting (the app inherits this; the other end-to-end tests scan leaks).
        static const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + ":quarantine_size_mb=4:detect_leaks=0");
        QTemporaryDir simData;
        QProcess sim;
        SimAddresses at{"127.0.0.1:1", server.base(), server.base()};
        if (genuineService) {
            QString why;
            const auto started = startSim(sim, simData.path(), &why);
            QVERIFY2(started, qPrintable(why));
            at.relay = started->relay;
            at.api = started->api;
        }
        QVERIFY(startApp(app, at, data.path()));
        Driver drive(app, "hostile");
        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "firstLanguage"}, {"ms", 30000}}, 60000));
        // The push channel opens with the first frame, which a loaded machine draws late: wait
        // for it rather than for a time.
        QVERIFY(drive.ok({{"cmd", "frame"}}, 60000));
        QTest::qWait(500); // idle: the push channel opened
        const qint64 pid = app.processId();
        const qint64 idle = memoryOf(pid, "VmRSS:");
        QVERIFY(idle > 0);
        QVERIFY(resetPeak(pid));
        // Plain addresses only: the push channel and HTTP load no TLS.
        QVERIFY(!loadedTls(pid));

        if (signIn) {
            QVERIFY(drive.tap("ok"));
            QVERIFY(drive.waitFor("sign_login"));
            QVERIFY(drive.type("email", "demo@vigil.test"));
            QVERIFY(drive.type("password", "demo1234"));
            QVERIFY(drive.tap("signIn"));
        }
        // The attack runs; the app keeps answering.
        qint64 worstMs = 0;
        QElapsedTimer attack;
        attack.start();
        while (attack.elapsed() < 4000) {
            QElapsedTimer one;
            one.start();
            const QJsonObject page = drive.send({{"cmd", "page"}}, 10000);
            QVERIFY(page.value("ok").toBool());
            worstMs = std::max(worstMs, one.elapsed());
            QTest::qWait(50);
        }
        const qint64 peak = memoryOf(pid, "VmHWM:");
        qInfo("idle %lld KiB, peak %lld KiB (+%lld KiB), slowest page answer %lld ms", idle, peak,
              peak - idle, worstMs);
        QVERIFY2(peak - idle <= 20 * 1024, "peak memory more than 20 MiB over idle");
        // A generous bound: the figure above is what counts, this only catches a stalled app.
        QVERIFY2(worstMs < 1000, "the app stopped answering");

        if (expect == "reconnects") {
            // The pause before the next attempt runs on the app's clock: a loaded machine may
            // take longer than the attack's four seconds to come round to it.
            QVERIFY2(drive.eventually([&] { return server.connections() >= 2; }, 30000),
                     "no second connection");
        } else if (expect == "mainMenu") {
            QVERIFY(drive.waitFor(expect));
            QVERIFY(server.connections() >= 1); // the web server was asked, and stuck
        } else if (signIn) {
            QVERIFY(drive.eventually([&] { return !drive.alert().isEmpty(); }));
            QVERIFY2(drive.alert().value("text").toString().startsWith(expect),
                     qPrintable(drive.alert().value("text").toString()));
        } else {
            const QJsonObject alert = drive.alert();
            QCOMPARE(alert.value("text").toString(), expect);
            // One alert for the flood: answered, nothing of the same kind waits behind it.
            QVERIFY(drive.ok({{"cmd", "answer"}, {"button", 0}}));
            const QJsonObject next = drive.alert();
            QVERIFY(next.isEmpty() || next.value("text").toString() != expect ||
                    server.connections() >= 2);
        }

        QElapsedTimer quitting;
        quitting.start();
        drive.send({{"cmd", "quit"}}, 5000);
        QVERIFY(app.waitForFinished(10000));
        qInfo("quit took %lld ms", quitting.elapsed());
        QVERIFY2(quitting.elapsed() < 2000, "quitting took more than 2 s");
        stopProcess(sim);
    }
};

QTEST_GUILESS_MAIN(TestHostileEndToEnd)
#include "tst_hostile_e2e.moc"
