// The real programs end to end: the installer enrols, removes, renames and sets sensors on the
// PN7214 demo panel and on the RL940 cabin panel, and the simulator holds what the app did.
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil::test;

namespace {

// The nicknames the simulator's account service holds for a user's panel.
QStringList serviceNicknames(const QString& api, const QString& email, const QString& password) {
    // Logs in and then reads the list over a connection of its own, so the result shows what the
    // service holds and not what the app believes. An answer that is not a JSON array gives an
    // empty list.
    QNetworkAccessManager net;
    // Turns a request into a blocking call by running a local event loop until the reply has
    // finished. The reply is only marked for deletion, so it has to be read before another loop
    // runs: the cookie is taken from the login reply before the second wait starts, and the list
    // is read with no wait after it.
    auto wait = [](QNetworkReply* reply) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply;
    };
    QNetworkRequest login(QUrl(api + "/login"));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* in = wait(net.post(
        login, QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson()));
    QNetworkRequest list(QUrl(api + "/getSensorList"));
    // The list belongs to the session opened by the login, so that session's cookie has to go
    // along.
    list.setRawHeader("Cookie", in->rawHeader("Set-Cookie"));
    QNetworkReply* answer = wait(net.get(list));
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(answer->readAll()).array())
        names << v.toObject().value("nickname").toString();
    return names;
}

// Steps of the installer's work, built on a driver it only refers to, so the driver must outlive
// it. The steps return false instead of failing the test themselves, and the caller wraps them in
// QVERIFY.
struct Installer {
    Driver& d;
    QString actionOf(int slot) {
        // Slots count from 1 and the array from 0, so slot 37 is read at index 36.
        return d.state().value("_action_FF").toArray()[slot - 1].toString();
    }
    // An icon that is not on the current screen also gives false, so a false result alone does not
    // prove that the icon is there.
    bool learning(const QString& icon) {
        for (const QJsonValue& v : d.send({{"cmd", "items"}}).value("items").toArray())
            if (v["id"].toString() == icon) return v["checked"].toBool();
        return false;
    }
    // Touches once the busy indicator is gone.
    bool tap(const QString& id) {
        return d.eventually([&] {
            return !d.send({{"cmd", "items"}}).value("busy").toBool();
        }) && d.tap(id);
    }
    bool text(const QString& id, const QString& expected) {
        // QVERIFY would report only that the check was false, so the text actually on screen is
        // logged before returning.
        if (d.eventually([&] { return d.itemText(id) == expected; })) return true;
        qWarning().noquote() << id << "shows" << d.itemText(id) << "not" << expected;
        return false;
    }
    // The steps are chained with &&, so the first one that fails ends the walk and nothing is
    // touched on a wrong screen.
    bool enterSettings() {
        return d.waitFor("mainMenu") && d.eventually([&] {
            return !d.send({{"cmd", "items"}}).value("busy").toBool();
        }) && tap("tabInstaller") &&
               d.waitFor("code_check") && d.type("code", "1234") && tap("ok") &&
               d.waitFor("setting_menu");
    }
};

} // namespace

class TestZoneEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The PN7214 rows are labelled by zone and sensor, as in Z1S7, while the RL940 has one page,
    // ending in FF, with plain slot numbers.
    void installerSetsSensors_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("firstPage");
        QTest::addColumn<QString>("enrolIcon");
        QTest::addColumn<QString>("enrolSlot"); // the row label, then the type learnt
        QTest::addColumn<QString>("learnt");
        QTest::addColumn<int>("doorSlot");
        QTest::addColumn<QString>("doorRow");
        QTest::newRow("PN7214") << "demo@vigil.test"
                                << "demo1234"
                                << "setting_page_1_zone_1"
                                << "7"
                                << "Z1S7"
                                << "Gas Detector" << 1 << "1";
        QTest::newRow("RL940") << "cabin@vigil.test"
                               << "cabin1234"
                               << "setting_page_1_zone_FF"
                               << "38"
                               << "38"
                               << "Heat Detector" << 37 << "37";
    }
    void installerSetsSensors() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, firstPage);
        QFETCH(QString, enrolIcon);
        QFETCH(QString, enrolSlot);
        QFETCH(QString, learnt);
        QFETCH(int, doorSlot);
        QFETCH(QString, doorRow);
        const bool rl940 = firstPage.endsWith("FF");
        QTemporaryDir simData, appData;
        QProcess sim, app;
        QString why;
        // A door in zone 2 of the demo panel and in slot 37 of the cabin; the learnt sensor
        // transmits a second after.
        const auto at = startSim(sim, simData.path(), &why,
                                 {"--learn-delay", "1000", "--sensors", "01A1B2C3D4E5F601:10=23",
                                  "--sensors", "01B1B2C3D4E5F602:37=23"});
        QVERIFY2(at, qPrintable(why));
        QVERIFY(startApp(app, *at, appData.path()));
        Driver d(app, rl940 ? "cabin" : "demo", "screens/e2e");
        Installer in{d};
        QVERIFY(d.signIn(email, password));
        QVERIFY(in.enterSettings());

        // The sensor pages; the second visit shows the nicknames the first one loaded.
        QVERIFY(in.tap("page1"));
        QVERIFY(d.waitFor(firstPage));
        // The label is compared by its beginning because the nickname may not be drawn yet on this
        // first visit. The name must have reached the app's state before the page is left, since
        // the second visit expects to show it at once.
        QVERIFY(d.eventually([&] {
            return d.itemText("slot1").startsWith(rl940 ? "01  Door Sensor"
                                                        : "Z1S1  Door Sensor") &&
                   !d.state().value("_nick_FF").toArray()[0].toString().isEmpty();
        }));
        QVERIFY(in.tap("back"));
        QVERIFY(d.waitFor("setting_menu"));
        QVERIFY(in.tap("page1"));
        QVERIFY(d.waitFor(firstPage));
        QVERIFY(in.text("slot1",
                        rl940 ? "01  Door Sensor [Porch door]" : "Z1S1  Door Sensor [Front door]"));
        QVERIFY(d.shoot("zones_idle"));

        // Enrol: learn mode until the panel reports the slot filled.
        QVERIFY(in.tap("icon" + enrolIcon));
        QVERIFY(in.tap("yes"));
        // The one-second learn delay given to the simulator leaves time to see the icon checked
        // and to take the picture before the slot fills.
        QVERIFY(d.eventually([&] { return in.learning("icon" + enrolIcon); }));
        QVERIFY(d.shoot("zones_learn"));
        QVERIFY(in.text("slot" + enrolIcon, enrolSlot + "  " + learnt));
        QVERIFY(!in.learning("icon" + enrolIcon));
        // ... and remove it again.
        QVERIFY(in.tap("icon" + enrolIcon));
        QVERIFY(in.tap("yes"));
        QVERIFY(in.text("slot" + enrolIcon, enrolSlot));
        // Only the PN7214 has zone tabs. Its zones hold eight slots here, so the door given to the
        // simulator in slot 10 is row 2 of zone 2 (8 + 2).
        if (!rl940) {
            QVERIFY(in.tap("tab2"));
            QVERIFY(d.waitFor("setting_page_1_zone_2"));
            QVERIFY(in.text("slot2", "Z2S2  Door Sensor"));
            QVERIFY(in.tap("removeZone"));
            QVERIFY(in.tap("yes"));
            QVERIFY(in.text("slot2", "Z2S2"));
        }
        QVERIFY(in.tap("back"));
        QVERIFY(d.waitFor("setting_menu"));

        // Actions: rename, make the door instant, then disable it.
        QVERIFY(in.tap("page8"));
        QVERIFY(d.waitFor(rl940 ? "setting_page_8_zone_FF" : "setting_page_8_zone_1"));
        QVERIFY(
            in.text("slot2", rl940 ? "02  Motion Sensor [Lounge]" : "02  Motion Sensor [Hallway]"));
        QVERIFY(in.tap("nick2"));
        QVERIFY(d.type("field", "Stairs"));
        QVERIFY(in.tap("nickOk"));
        QVERIFY(in.text("slot2", "02  Motion Sensor [Stairs]"));
        // Index 1 is slot 2, the one just renamed, read from the service itself.
        QCOMPARE(serviceNicknames(at->api, email, password).value(1), QString("Stairs"));
        QVERIFY(in.text("slot" + doorRow, doorRow.rightJustified(2, '0') + "  Door Sensor" +
                                              (rl940 ? "" : " [Front door]")));
        QVERIFY(in.tap("instant" + doorRow));
        // The on/partial box changes the first digit of the action code and keeps the second. The
        // 02 must therefore have arrived before that box is touched, for the next code to be 12.
        QVERIFY(d.eventually([&] { return in.actionOf(doorSlot) == "02"; }));
        QVERIFY(in.tap("onPartial" + doorRow));
        QVERIFY(in.tap("yes"));
        // The panel's own report says what it holds.
        QVERIFY(d.eventually([&] { return in.actionOf(doorSlot) == "12"; }));
        QVERIFY(d.shoot("actions"));

        // The app ends before the simulator it talks to. The simulator then has 20 seconds to act
        // on the request to terminate, and an exit code of 0 is expected from it.
        QVERIFY(d.quit());
        sim.terminate();
        QVERIFY(sim.waitForFinished(20000));
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_MAIN(TestZoneEndToEnd)
#include "tst_zone_e2e.moc"
