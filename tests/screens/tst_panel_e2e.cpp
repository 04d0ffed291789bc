// The real programs end to end: `vigil --drive` against `vigil-sim`, signed in as the demo master,
// arming and disarming the demo panel, with pictures of the main menu in each state.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil::test;

class TestPanelEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demoArmsAndDisarms() {
        Programs p;
        QVERIFY(p.start("demo", "screens/e2e"));
        Driver& d = *p.d;
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));
        const auto arm = [&] { return d.state().value("_myArm").toInt(); };

        QVERIFY(d.eventually([&] { return d.itemText("status") == "Disarmed" && arm() == 1; }));
        QTest::qWait(2500); // the opening questions and the busy indicator are over
        QVERIFY(d.shoot("mainMenu_disarmed"));

        QVERIFY(d.tap("arm"));
        QVERIFY(d.eventually([&] { return arm() == 3; }));
        QCOMPARE(d.itemText("status"), QString("Armed"));
        QTest::qWait(3500); // three blinks
        QVERIFY(d.shoot("mainMenu_armed"));

        QVERIFY(d.tap("disarm"));
        QVERIFY(d.eventually([&] { return arm() == 1; }));
        QCOMPARE(d.itemText("status"), QString("Disarmed"));
        QTest::qWait(3500);
        QVERIFY(d.shoot("mainMenu_disarmed_again"));

        QVERIFY(d.tap("tabEvents"));
        QVERIFY(
            d.send({{"cmd", "wait"}, {"page", "eventList"}, {"ms", 10000}}).value("ok").toBool());
        // The seeded five and the two commands just given.
        QVERIFY(d.eventually([&] {
            return d.send({{"cmd", "text"}, {"id", "row7"}}).value("ok").toBool();
        }));
        QTest::qWait(1200); // the busy indicator's one turn
        QVERIFY(d.shoot("eventList"));
        QVERIFY(d.tap("back"));
        QVERIFY(
            d.send({{"cmd", "wait"}, {"page", "mainMenu"}, {"ms", 10000}}).value("ok").toBool());

        QVERIFY(d.quit());
        p.sim.terminate();
        QVERIFY(p.sim.waitForFinished(20000));
        QCOMPARE(p.sim.exitCode(), 0);
    }
};

QTEST_MAIN(TestPanelEndToEnd)
#include "tst_panel_e2e.moc"
