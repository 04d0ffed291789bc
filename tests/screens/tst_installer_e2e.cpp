// The real programs end to end: `vigil --drive` against `vigil-sim` through the installer code,
// the settings menu of each family and four settings screens; what the panel then holds is asked
// of the simulator over the relay, not of the app.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"
#include "RelayPeer.h"
#include "SettingMenuRows.h"

using namespace vigil::test;

namespace {

struct Session : Programs {
    bool start(const QString& who, const QStringList& simArgs = {}) {
        return Programs::start(who, "screens/installer_e2e", simArgs);
    }
    // Signed in, on the main menu, its opening questions over.
    bool enter(const QString& email, const QString& password) {
        return d->signIn(email, password) && d->waitFor("mainMenu") && d->settledDown();
    }
    bool alertIs(const QString& text) {
        return d->eventually([&] { return d->alert().value("text").toString() == text; }) &&
               d->ok({{"cmd", "answer"}, {"button", 0}});
    }
    // The ids of the menu's rows for a family, as the one list of them says.
    static QStringList rowsOf(const QString& family) {
        QStringList ids;
        for (const vigil::settingmenu::Row* r : vigil::settingmenu::rowsOf(family))
            ids << vigil::settingmenu::idOf(*r);
        return ids;
    }
    QStringList menuRows() {
        QStringList all;
        for (const vigil::settingmenu::Row& r : vigil::settingmenu::kRows)
            all << vigil::settingmenu::idOf(r);
        QStringList rows;
        for (const QString& id : d->visibleItems())
            if (all.contains(id)) rows << id;
        return rows;
    }
    bool openInstaller() { return d->tap("tabInstaller") && d->waitFor("code_check"); }
    bool giveCode(const QString& code) { return d->type("code", code) && d->tap("ok"); }
};

} // namespace

class TestInstallerEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masterChangesSettings() {
        Session s;
        QVERIFY(s.start("demo"));
        Driver& d = *s.d;
        QVERIFY(s.enter("demo@vigil.test", "demo1234"));
        QVERIFY(s.openInstaller());
        QVERIFY(d.shoot("code_check"));
        QVERIFY(s.giveCode("9999"));
        QVERIFY(s.alertIs("The code or password is not correct."));
        QVERIFY(s.giveCode("1234"));
        QVERIFY(d.waitFor("setting_menu"));
        QCOMPARE(s.menuRows(), Session::rowsOf("PN7214"));
        const int first = d.itemText("countdown").toInt();
        QVERIFY(first > 50 && first <= 60);
        QVERIFY(d.eventually([&] { return d.itemText("countdown").toInt() < first; }, 5000));
        QVERIFY(d.shoot("setting_menu"));

        const QJsonObject state = d.state();
        RelayPeer panel;
        QVERIFY(panel.open(s.at->relay, state.value("_myID").toString(),
                           state.value("_myDeviceID").toString()));

        // Panel language 4.
        QVERIFY(d.tap("page9") && d.waitFor("setting_page_9") && d.settledDown());
        QVERIFY(d.tap("lang4"));
        QVERIFY(d.eventually([&] { return d.item("lang4").value("checked").toBool(); }));
        QVERIFY(d.settledDown());
        QCOMPARE(panel.ask("F800", "7801"), QString("780104"));
        QVERIFY(d.shoot("setting_page_9"));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));

        // Smoke contact on.
        QVERIFY(d.tap("page7") && d.waitFor("setting_page_7") && d.settledDown());
        const bool smokeWasOn = d.item("input2").value("checked").toBool();
        if (smokeWasOn) {
            QVERIFY(d.tap("input2") && d.settledDown());
        }
        QVERIFY(d.tap("input2"));
        QVERIFY(d.eventually([&] { return d.item("input2").value("checked").toBool(); }));
        QVERIFY(d.settledDown());
        QCOMPARE(panel.ask("E801FF", "6806").mid(10, 2), QString("02")); // input 52
        QVERIFY(d.shoot("setting_page_7"));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));

        // Siren: single, ring time 15.
        QVERIFY(d.tap("page6") && d.waitFor("setting_page_6") && d.settledDown());
        QVERIFY(d.tap("single") && d.settledDown());
        QVERIFY(d.ok({{"cmd", "slide"}, {"id", "ringSlider"}, {"percent", 100}}));
        QVERIFY(d.settledDown());
        QVERIFY(d.eventually([&] { return d.itemText("ringTime").endsWith(": 15"); }));
        QCOMPARE(panel.ask("9800", "1801"), QString("180101"));
        QCOMPARE(panel.ask("9900", "1901"), QString("19010F"));
        QVERIFY(d.shoot("setting_page_6"));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));

        // Phone number 3.
        QVERIFY(d.tap("page4") && d.waitFor("setting_page_4") && d.settledDown());
        QVERIFY(d.tap("edit3"));
        QVERIFY(d.type("field", "*12#"));
        QVERIFY(d.shoot("setting_page_4_editor"));
        QVERIFY(d.tap("editorOk"));
        QVERIFY(d.eventually([&] { return d.itemText("number3") == "*12#"; }));
        QVERIFY(d.eventually(
            [&] { return panel.ask("9001FF", "1031", 1000).mid(38, 16) == "A12BFFFFFFFFFFFF"; },
            5000));
        QVERIFY(d.shoot("setting_page_4"));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));

        // Leaving the menu ends installer mode: the panel refuses the next write.
        QVERIFY(d.tap("back") && d.waitFor("mainMenu"));
        panel.send(state.value("_myDeviceID").toString(), "780102");
        QCOMPARE(panel.ask("F800", "7801"), QString("780104"));
        QVERIFY(d.quit());
    }

    void familiesAndMembers() {
        Session s;
        QVERIFY(s.start("family"));
        Driver& d = *s.d;
        QVERIFY(s.enter("cabin@vigil.test", "cabin1234"));
        QVERIFY(s.openInstaller() && s.giveCode("1234") && d.waitFor("setting_menu"));
        QCOMPARE(s.menuRows(), Session::rowsOf("RL940"));
        QVERIFY(d.shoot("setting_menu_cabin"));
    }

    // The code is accepted and the menu opens, yet it has no rows. Waiting for the menu first
    // matters, because an empty list would also match a screen that has not appeared.
    void shedHasNoSettings() {
        Session s;
        QVERIFY(s.start("shed"));
        Driver& d = *s.d;
        QVERIFY(s.enter("shed@vigil.test", "shed1234"));
        QVERIFY(s.openInstaller() && s.giveCode("1234") && d.waitFor("setting_menu"));
        QCOMPARE(s.menuRows(), QStringList());
    }

    void memberReadsOnly() {
        Session s;
        QVERIFY(s.start("member"));
        Driver& d = *s.d;
        QVERIFY(s.enter("member@vigil.test", "member1234"));
        QVERIFY(s.openInstaller());
        QVERIFY(s.giveCode("1234"));
        QVERIFY(s.alertIs("Only the master user can enter the installer code."));
        QVERIFY(d.tap("skipRead") && d.waitFor("setting_menu"));
        QCOMPARE(d.itemText("countdown"), QString());
        QVERIFY(d.tap("page9") && d.waitFor("setting_page_9") && d.settledDown());
        QVERIFY(d.tap("lang3"));
        QVERIFY(s.alertIs("The settings are read-only. Enter the installer code to change them."));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));
        QVERIFY(d.tap("page7") && d.waitFor("setting_page_7") && d.settledDown());
        QVERIFY(d.tap("input1"));
        QVERIFY(s.alertIs("The settings are read-only. Enter the installer code to change them."));
        QVERIFY(!d.item("input1").value("checked").toBool());
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));
        QVERIFY(d.tap("page6") && d.waitFor("setting_page_6") && d.settledDown());
        QVERIFY(!d.ok({{"cmd", "slide"}, {"id", "ringSlider"}, {"percent", 100}}) ||
                d.alert().value("text").toString() ==
                    "The settings are read-only. Enter the installer code to change them.");
        QVERIFY(s.alertIs("The settings are read-only. Enter the installer code to change them."));
        QVERIFY(d.tap("single"));
        QVERIFY(s.alertIs("The settings are read-only. Enter the installer code to change them."));
        QVERIFY(d.tap("back") && d.waitFor("setting_menu"));
        QVERIFY(d.tap("page4") && d.waitFor("setting_page_4") && d.settledDown());
        QVERIFY(d.tap("edit1"));
        QVERIFY(s.alertIs("The settings are read-only. Enter the installer code to change them."));
    }
};

QTEST_MAIN(TestInstallerEndToEnd)
#include "tst_installer_e2e.moc"
