// The real programs: `vigil-sim` on free ports and `vigil --drive` pointed at it, signing in
// from a first start, as a newcomer following the README would.
#include <QTest>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString binary(const QString& name) {
    return qEnvironmentVariable("VIGIL_BIN_DIR", QDir::currentPath() + "/../bin") + "/" + name;
}

// One line in, one JSON line out.
class Driver {
public:
    explicit Driver(QProcess& p) : m_p(p) {}
    QJsonObject send(const QJsonObject& command, int ms = 30000) {
        m_p.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QDeadlineTimer deadline(ms);
        while (!m_p.canReadLine() && !deadline.hasExpired() && m_p.state() == QProcess::Running)
            m_p.waitForReadyRead(100);
        if (!m_p.canReadLine()) return {{"ok", false}, {"error", "no answer"}};
        return QJsonDocument::fromJson(m_p.readLine()).object();
    }
    bool ok(const QJsonObject& command, int ms = 30000) {
        const QJsonObject answer = send(command, ms);
        if (!answer.value("ok").toBool())
            qWarning().noquote() << "command"
                                 << QJsonDocument(command).toJson(QJsonDocument::Compact) << "->"
                                 << QJsonDocument(answer).toJson(QJsonDocument::Compact);
        return answer.value("ok").toBool();
    }

private:
    QProcess& m_p;
};

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
}

} // namespace

class TestAccountEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void driveTheAppAgainstTheSimulator() {
        QTemporaryDir simData, appData;
        QProcess sim;
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(binary("vigil-sim"), {"--relay-port", "0", "--api-port", "0", "--web-port", "0",
                                        "--data", simData.path()});
        QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
        QDeadlineTimer ready(60000);
        while (!sim.canReadLine() && !ready.hasExpired() && sim.state() == QProcess::Running)
            sim.waitForReadyRead(200);
        const QString line = QString::fromUtf8(sim.readLine()).trimmed();
        const auto m = QRegularExpression("^ready relay=(\\S+) api=(\\S+) web=(\\S+)$").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line + sim.readAllStandardError().right(2000)));

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        app.setProcessEnvironment(env);
        app.start(binary("vigil"), {"--drive", "--relay", m.captured(1), "--api", m.captured(2),
                                    "--web", m.captured(3), "--data", appData.path()});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        Driver drive(app);

        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "firstLanguage"}, {"ms", 30000}}, 60000));
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "lang1"}}));
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "ok"}}));
        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "sign_login"}}));
        QVERIFY(drive.ok({{"cmd", "type"}, {"id", "email"}, {"text", "demo@vigil.test"}}));
        const QJsonObject typed =
            drive.send({{"cmd", "type"}, {"id", "password"}, {"text", "demo1234"}});
        QVERIFY(typed.value("ok").toBool());
        QVERIFY(!typed.value("text").toString().contains("demo")); // masked
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "signIn"}}));
        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "mainMenu"}, {"ms", 30000}}, 60000));
        const QJsonObject state = drive.send({{"cmd", "state"}}).value("state").toObject();
        QCOMPARE(state.value("_myStatus").toString(), QString("master"));
        QCOMPARE(state.value("_myDeviceName").toString(), QString("Home"));
        QVERIFY(!QJsonDocument(state).toJson().contains("demo1234"));
        const QString out = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) + "/e2e";
        QDir().mkpath(out);
        QVERIFY(drive.ok({{"cmd", "screenshot"}, {"path", out + "/after_sign_in.png"}}));
        // Nothing of the password in the record file either.
        QFile record(appData.path() + "/rmaxd38b");
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray saved = record.readAll();
        QVERIFY(saved.contains("demo@vigil.test"));
        QVERIFY(!saved.contains("demo1234"));

        drive.send({{"cmd", "quit"}});
        QVERIFY(app.waitForFinished(20000));
        stop(sim);
    }
};

QTEST_GUILESS_MAIN(TestAccountEndToEnd)
#include "tst_account_e2e.moc"
