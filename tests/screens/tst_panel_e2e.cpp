// The real programs end to end: `vigil --drive` against `vigil-sim`, signed in as the demo master,
// arming and disarming the demo panel, with pictures of the main menu in each state.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString binary(const char* name) {
    return QDir(qEnvironmentVariable("VIGIL_BIN_DIR")).filePath(QString::fromLatin1(name));
}

// One line from a process's standard output, waiting at most ms.
QByteArray readLine(QProcess& p, int ms = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!p.canReadLine()) {
        if (timer.elapsed() > ms || p.state() == QProcess::NotRunning) return {};
        p.waitForReadyRead(100);
    }
    return p.readLine().trimmed();
}

class Driven {
public:
    QProcess app;
    QJsonObject run(const QJsonObject& command) {
        app.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        app.waitForBytesWritten(1000);
        return QJsonDocument::fromJson(readLine(app)).object();
    }
    QString text(const QString& id) {
        return run({{"cmd", "text"}, {"id", id}}).value("text").toString();
    }
    int arm() { return run({{"cmd", "state"}}).value("state").toObject().value("_myArm").toInt(); }
    // Asks again every 100 ms until cond holds (the app runs on its own clock).
    bool poll(const std::function<bool()>& cond, int ms = 15000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (cond()) return true;
            QTest::qWait(100);
        }
        return cond();
    }
    bool shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) +
                            QStringLiteral("/screens/e2e");
        QDir().mkpath(dir);
        return run({{"cmd", "screenshot"}, {"path", dir + "/" + name + ".png"}})
            .value("ok")
            .toBool();
    }
};

} // namespace

class TestPanelEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoArmsAndDisarms() {
        QTemporaryDir simData, appData;
        QProcess sim;
        sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim.start(binary("vigil-sim"), {"--data", simData.path(), "--relay-port", "0", "--api-port",
                                        "0", "--web-port", "0"});
        QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
        const QString ready = QString::fromUtf8(readLine(sim, 60000));
        QVERIFY2(ready.startsWith("ready "), qPrintable(ready));
        QHash<QString, QString> at;
        for (const QString& part : ready.mid(6).split(' '))
            at.insert(part.section('=', 0, 0), part.section('=', 1));

        Driven d;
        d.app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        d.app.setProcessEnvironment(env);
        d.app.start(binary("vigil"), {"--drive", "--relay", at["relay"], "--api", at["api"],
                                      "--web", at["web"], "--data", appData.path()});
        QVERIFY2(d.app.waitForStarted(10000), qPrintable(d.app.errorString()));

        QVERIFY(d.run({{"cmd", "wait"}, {"page", "firstLanguage"}, {"ms", 15000}})
                    .value("ok")
                    .toBool());
        QVERIFY(d.run({{"cmd", "tap"}, {"id", "ok"}}).value("ok").toBool());
        QVERIFY(
            d.run({{"cmd", "wait"}, {"page", "sign_login"}, {"ms", 10000}}).value("ok").toBool());
        d.run({{"cmd", "type"}, {"id", "email"}, {"text", "demo@vigil.test"}});
        d.run({{"cmd", "type"}, {"id", "password"}, {"text", "demo1234"}});
        QVERIFY(d.run({{"cmd", "tap"}, {"id", "signIn"}}).value("ok").toBool());
        QVERIFY(d.run({{"cmd", "wait"}, {"page", "mainMenu"}, {"ms", 15000}}).value("ok").toBool());

        QVERIFY(d.poll([&] { return d.text("status") == "Disarmed" && d.arm() == 1; }));
        QTest::qWait(2500); // the opening questions and the busy indicator are over
        QVERIFY(d.shoot("mainMenu_disarmed"));

        QVERIFY(d.run({{"cmd", "tap"}, {"id", "arm"}}).value("ok").toBool());
        QVERIFY(d.poll([&] { return d.arm() == 3; }));
        QCOMPARE(d.text("status"), QString("Armed"));
        QTest::qWait(3500); // three blinks
        QVERIFY(d.shoot("mainMenu_armed"));

        QVERIFY(d.run({{"cmd", "tap"}, {"id", "disarm"}}).value("ok").toBool());
        QVERIFY(d.poll([&] { return d.arm() == 1; }));
        QCOMPARE(d.text("status"), QString("Disarmed"));
        QTest::qWait(3500);
        QVERIFY(d.shoot("mainMenu_disarmed_again"));

        QVERIFY(d.run({{"cmd", "tap"}, {"id", "tabEvents"}}).value("ok").toBool());
        QVERIFY(
            d.run({{"cmd", "wait"}, {"page", "eventList"}, {"ms", 10000}}).value("ok").toBool());
        // The seeded five and the two commands just given.
        QVERIFY(d.poll([&] {
            return d.run({{"cmd", "text"}, {"id", "row7"}}).value("ok").toBool();
        }));
        QTest::qWait(1200); // the busy indicator's one turn
        QVERIFY(d.shoot("eventList"));
        QVERIFY(d.run({{"cmd", "tap"}, {"id", "back"}}).value("ok").toBool());
        QVERIFY(d.run({{"cmd", "wait"}, {"page", "mainMenu"}, {"ms", 10000}}).value("ok").toBool());

        d.run({{"cmd", "quit"}});
        QVERIFY(d.app.waitForFinished(20000));
        sim.terminate();
        QVERIFY(sim.waitForFinished(20000));
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_MAIN(TestPanelEndToEnd)
#include "tst_panel_e2e.moc"
