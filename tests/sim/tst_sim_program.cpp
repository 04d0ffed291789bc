// The vigil-sim program itself: command line, ready line, serving, and a clean stop on SIGTERM.

#include "tst_sim_account_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <csignal>

using namespace simtest;

class TstSimProgram : public QObject {
    Q_OBJECT

    QString program() const {
        return qEnvironmentVariable("VIGIL_BIN_DIR") + QStringLiteral("/vigil-sim");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFile::exists(program()), qPrintable(program())); }

    void servesAndStopsCleanly() {
        QTemporaryDir data;
        QProcess sim;
        sim.start(program(), {"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data",
                              data.path()});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine() || sim.state() != QProcess::Running, 60000);
        const QString line = QString::fromUtf8(sim.readLine()).trimmed();
        const auto m = QRegularExpression(
                           "^ready relay=127\\.0\\.0\\.1:(\\d+) api=(http://127\\.0\\.0\\.1:\\d+) "
                           "web=(http://127\\.0\\.0\\.1:\\d+)$")
                           .match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QVERIFY(m.captured(1).toInt() > 0);

        Client api(m.captured(2));
        const Reply r = api.login("demo@vigil.test", "demo1234");
        QCOMPARE(r.code(), 200);
        QCOMPARE(api.post("/updateSensorNickname", {{"num", 5}, {"nickname", "Stairs"}}).code(),
                 200);
        QCOMPARE(Client(m.captured(3)).get("/appVer.php").status, 200);

        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(30000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(sim.readAllStandardOutput().isEmpty()); // exactly one line on stdout
        QVERIFY(sim.readAllStandardError().contains("stopped"));

        // Nothing was lost.
        vigil::sim::SimDatabase db;
        QVERIFY(db.open(data.path()));
        QCOMPARE(db.nicknames("01A1B2C3D4E5F601").at(4), QStringLiteral("Stairs"));
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown fault") << QStringList{"--fault", "teleport"};
        QTest::newRow("port out of range") << QStringList{"--api-port", "70000"};
        QTest::newRow("port not a number") << QStringList{"--relay-port", "eight"};
        QTest::newRow("not an address") << QStringList{"--listen", "localhost:1"};
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
    }
    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        QProcess sim;
        sim.start(program(), arguments + QStringList{"--data", data.path()});
        QVERIFY(sim.waitForFinished(30000));
        QVERIFY(sim.exitCode() != 0);
        QVERIFY(sim.readAllStandardOutput().isEmpty());
        QVERIFY(!sim.readAllStandardError().isEmpty());
    }

    void help() {
        QProcess sim;
        sim.start(program(), {"--help"});
        QVERIFY(sim.waitForFinished(30000));
        QCOMPARE(sim.exitCode(), 0);
        const QByteArray out = sim.readAllStandardOutput();
        for (const char* option :
             {"--listen", "--relay-port", "--api-port", "--web-port", "--data", "--fault"})
            QVERIFY2(out.contains(option), option);
    }
};

QTEST_GUILESS_MAIN(TstSimProgram)
#include "tst_sim_program.moc"
