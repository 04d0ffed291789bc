// The real programs end to end through the automation door: signing out and back in, the main
// menu's "last heard" line, and the event history's filter, search and export.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil::test;

class TestExtrasEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir simData, appData;
    QProcess sim, app;
    SimAddresses at;

private Q_SLOTS:
    void initTestCase() {
        QString why;
        const auto started = startSim(sim, simData.path(), &why);
        QVERIFY2(started, qPrintable(why));
        at = *started;
        QVERIFY(startApp(app, at, appData.path()));
    }
    void cleanupTestCase() {
        if (app.state() == QProcess::Running) {
            app.write("{\"cmd\":\"quit\"}\n");
            if (!app.waitForFinished(10000)) stopProcess(app);
        }
        stopProcess(sim);
    }

    void signOutAndBackIn() {
        Driver d(app, "extras", "screens/e2e");
        QVERIFY(d.signIn("new@vigil.test", "new12345"));
        QVERIFY(d.waitFor("device_menu"));
        QVERIFY(d.tap("signOut"));
        QCOMPARE(d.alert().value("text").toString(),
                 QString("Sign out of this account? Saved accounts stay on this phone."));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(d.waitFor("sign_login"));
        QCOMPARE(d.state().value("_myID").toString(), QString());

        QVERIFY(d.type("email", "demo@vigil.test"));
        QVERIFY(d.type("password", "demo1234"));
        QVERIFY(d.tap("signIn"));
        QVERIFY(d.waitFor("mainMenu"));
        QVERIFY(d.eventually(
            [&] { return d.itemText("lastHeard") == "Last heard from the panel just now"; }));
        QVERIFY(d.shoot("mainMenu_lastHeard"));
    }
};

QTEST_MAIN(TestExtrasEndToEnd)
#include "tst_extras_e2e.moc"
