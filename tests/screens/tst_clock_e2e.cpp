// The real programs end to end: `vigil --drive` against `vigil-sim`, the demo master with the
// installer code on the clock, options and voice screens; what the panel holds is read back from
// the simulator's own store, the push settings from its account service.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil::test;

namespace {

const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

// The panel's stored state in the simulator's database.
QJsonObject panelState(const QString& simData, const QString& panel) {
    QJsonObject state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "peek");
        db.setDatabaseName(simData + "/vigil-sim.sqlite");
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT state FROM panels WHERE id = ?"));
            q.addBindValue(panel);
            if (q.exec() && q.next())
                state = QJsonDocument::fromJson(q.value(0).toByteArray()).object();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return state;
}

// Asks the account service as the given user, the way any client would.
QJsonObject serviceAnswer(const QString& api, const QString& email, const QString& password,
                          const QString& path) {
    QNetworkAccessManager net;
    auto wait = [](QNetworkReply* r) {
        // A reply that never ends reads as empty; the checks after it then say what is missing.
        if (!QTest::qWaitFor([r] { return r->isFinished(); }, 10000))
            qWarning() << "no answer from" << r->url();
        r->deleteLater();
        return r;
    };
    QNetworkRequest login(QUrl(api + "/login"));
    login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* r = wait(net.post(
        login, QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson()));
    const QByteArray cookie = r->rawHeader("Set-Cookie").split(';').value(0);
    QNetworkRequest get(QUrl(api + path));
    get.setRawHeader("Cookie", cookie);
    return QJsonDocument::fromJson(wait(net.get(get))->readAll()).object();
}

} // namespace

class TestClockEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installerScreens() {
        Programs p;
        // The phone stands eight hours east of the relay (which keeps UTC).
        QVERIFY(p.start("demo", "screens/e2e", {},
                        [](QProcessEnvironment& env) { env.insert("TZ", "Asia/Taipei"); }));
        Driver& d = *p.d;
        QTemporaryDir cabinData;
        QProcess cabin;
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));
        QTest::qWait(2500); // the main menu's questions are over
        QVERIFY(d.tap("tabInstaller"));
        QVERIFY(d.waitFor("code_check"));
        QVERIFY(d.type("code", "1234"));
        QVERIFY(d.tap("ok"));
        QVERIFY(d.waitFor("setting_menu"));

        // ---- clock and delays
        QVERIFY(d.tap("page2"));
        QVERIFY(d.waitFor("setting_page_2"));
        // The panel's clock a second after opening, then its delays.
        QVERIFY(d.eventually([&] { return d.itemText("year") != "YYYY,"; }, 5000));
        QVERIFY(d.eventually([&] { return d.itemText("alarmValue") == "180s"; }, 5000));
        QCOMPARE(d.itemText("exitValue"), QString("30s"));
        QCOMPARE(d.itemText("entryValue"), QString("20s"));
        // A fresh panel has no zone ("FF"): there is no telling how far off its clock is.
        const auto drift = [&] { return d.itemText("drift").replace(QChar::Nbsp, ' '); };
        QVERIFY(!d.visibleItems().contains("drift"));
        QTest::qWait(1200);
        QVERIFY(d.shoot("setting_page_2"));

        QVERIFY(d.ok({{"cmd", "slide"}, {"id", "exitSlider"}, {"percent", 100}}));
        QVERIFY(d.eventually([&] {
            return panelState(p.simData.path(), kHome).value("delays").toArray().at(0).toInt() ==
                   255;
        }));
        QVERIFY(d.eventually([&] { return d.itemText("exitValue") == "255s"; }));

        // Phone time: the panel's wall clock becomes the phone's (eight hours ahead of UTC).
        const auto panelAhead = [&] {
            return qint64(panelState(p.simData.path(), kHome).value("clockOffsetMs").toDouble());
        };
        QVERIFY(d.tap("phoneTime"));
        QVERIFY(d.tap("send"));
        QVERIFY(d.eventually([&] { return std::abs(panelAhead() - 8 * 3600 * 1000) < 5000; }));
        QVERIFY(d.eventually([&] {
            return d.itemText("hour") ==
                   QDateTime::currentDateTimeUtc().addSecs(8 * 3600).toString("HH:");
        }));
        QVERIFY(!d.visibleItems().contains("drift")); // still no zone

        // Relay time with the phone's own zone, then with UTC-5.
        QVERIFY(d.tap("relayTime"));
        QVERIFY(d.tap("send"));
        QVERIFY(d.eventually(
            [&] { return panelState(p.simData.path(), kHome).value("zone").toString() == "08"; }));
        // The panel answers with its new clock and zone: Taipei's time, in Taipei's zone.
        QVERIFY(d.eventually([&] { return d.itemText("zone").startsWith("UTC+8"); }));
        QVERIFY(d.eventually([&] { return drift() == "Panel clock on time"; }));
        QVERIFY(d.tap("zone"));
        QVERIFY(d.waitFor("setting_page_2_utcSet"));
        QVERIFY(d.ok({{"cmd", "pick"}, {"id", "wheel1"}, {"text", "-5"}}));
        QVERIFY(d.shoot("setting_page_2_utcSet"));
        QVERIFY(d.tap("ok"));
        QVERIFY(d.waitFor("setting_page_2"));
        QVERIFY(d.tap("send"));
        QVERIFY(d.eventually([&] {
            const QJsonObject s = panelState(p.simData.path(), kHome);
            return s.value("zone").toString() == "85" && s.value("relayZone").toString() == "85";
        }));
        // The panel's new clock is the relay's at UTC-5, thirteen hours behind Taipei's, and
        // right for the zone it keeps.
        QVERIFY(d.eventually([&] {
            return d.itemText("hour") ==
                   QDateTime::currentDateTimeUtc().addSecs(-5 * 3600).toString("HH:");
        }));
        QCOMPARE(drift(), QString("Panel clock on time"));
        QVERIFY(d.shoot("setting_page_2_sent"));
        QVERIFY(d.tap("back"));
        QVERIFY(d.waitFor("setting_menu"));

        // ---- options
        QVERIFY(d.tap("page3"));
        QVERIFY(d.waitFor("setting_page_3"));
        QTest::qWait(1500); // the options read
        QStringList rows;
        for (const QString& id : d.visibleItems())
            if (id.startsWith("opt") || id == "push") rows << id;
        QCOMPARE(rows.size(), 10);
        QVERIFY(d.shoot("setting_page_3"));
        QVERIFY(d.tap("opt03")); // off
        QVERIFY(d.eventually([&] {
            return panelState(p.simData.path(), kHome).value("options").toObject().value("03") ==
                   "02";
        }));
        QTest::qWait(500);
        QVERIFY(d.tap("opt03")); // on: its three options follow
        QVERIFY(d.waitFor("setting_page_3_timePick_alarm"));
        QVERIFY(d.shoot("setting_page_3_timePick_alarm"));
        QVERIFY(d.tap("back"));
        QVERIFY(d.waitFor("setting_page_3"));
        QTest::qWait(1500);
        QVERIFY(d.tap("push"));
        QVERIFY(d.waitFor("setting_page_3_timePick_push"));
        QVERIFY(d.eventually([&] { return d.itemText("countLabel").endsWith(": 3"); }));
        QVERIFY(d.ok({{"cmd", "slide"}, {"id", "countSlider"}, {"percent", 70}}));
        QVERIFY(d.ok({{"cmd", "slide"}, {"id", "intervalSlider"}, {"percent", 56}}));
        QVERIFY(d.eventually([&] {
            const QJsonObject c = serviceAnswer(p.at->api, "demo@vigil.test", "demo1234",
                                                "/getPushNotificationConfig");
            return c.value("pushNotificationTimes").toInt() == 7 &&
                   c.value("pushNotificationInterval").toInt() == 7 &&
                   c.value("isPushNotificationRepeat").toBool();
        }));
        QVERIFY(d.shoot("setting_page_3_timePick_push"));
        QVERIFY(d.tap("back"));
        QVERIFY(d.waitFor("setting_page_3"));
        QVERIFY(d.tap("back"));
        QVERIFY(d.waitFor("setting_menu"));

        // ---- voice messages
        QVERIFY(d.tap("page5"));
        QVERIFY(d.waitFor("setting_page_5"));
        QTest::qWait(1200);
        QVERIFY(d.tap("message3"));
        QVERIFY(d.tap("record"));
        QVERIFY(d.eventually([&] { return d.visibleItems().contains("stop"); }, 5000));
        const int first = d.itemText("box2").toInt();
        QVERIFY(first > 0);
        QVERIFY(d.eventually([&] { return d.itemText("box2").toInt() < first; }, 3000));
        QVERIFY(d.shoot("setting_page_5_recording"));
        QVERIFY(d.tap("stop"));
        QVERIFY(d.eventually([&] { return d.visibleItems().contains("record"); }, 5000));
        QCOMPARE(d.itemText("box2"), QString("0"));
        QVERIFY(d.eventually([&] {
            return panelState(p.simData.path(), kHome).value("voices").toArray().at(2).toInt() > 0;
        }));
        QTest::qWait(1200);
        QVERIFY(d.tap("delete"));
        QCOMPARE(d.alert().value("text").toString(), QString("Message delete are you sure?"));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(d.eventually(
            [&] { return d.alert().value("text").toString() == "Delete Message OK"; }, 5000));
        QVERIFY(d.shoot("setting_page_5_deleted"));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(d.quit());

        // ---- the cabin's panel has fewer options
        QVERIFY(startApp(cabin, *p.at, cabinData.path()));
        Driver c(cabin, "cabin", "screens/e2e");
        QVERIFY(c.signIn("cabin@vigil.test", "cabin1234"));
        QVERIFY(c.waitFor("mainMenu"));
        QTest::qWait(2500);
        QVERIFY(c.tap("tabInstaller"));
        QVERIFY(c.waitFor("code_check"));
        QVERIFY(c.tap("skipRead"));
        QVERIFY(c.waitFor("setting_menu"));
        QVERIFY(c.tap("page3"));
        QVERIFY(c.waitFor("setting_page_3"));
        rows.clear();
        for (const QString& id : c.visibleItems())
            if (id.startsWith("opt") || id == "push") rows << id;
        QCOMPARE(rows.size(), 8);
        QVERIFY(c.quit());

        p.sim.terminate();
        QVERIFY(p.sim.waitForFinished(20000));
        QCOMPARE(p.sim.exitCode(), 0);
    }
};

QTEST_MAIN(TestClockEndToEnd)
#include "tst_clock_e2e.moc"
