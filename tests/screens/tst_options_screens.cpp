/*
 * Drives the options screens and the push repeat screen through their own objects and compares
 * rows, labels, alerts and the exact messages that leave the app. Panel switches travel as hex
 * messages over the relay, while the push settings go as JSON to an account service: one with
 * prepared answers, the simulator, or one that holds its answers until told. Delays and time
 * limits run on the test's clock through advance(), so they are checked to the millisecond, while
 * until(), arrives() and quiet() deal with the traffic itself. Opening a screen starts its reads,
 * so a prepared answer to the first read has to be set before that.
 */
#include <QTest>

#include "InstallerRig.h"
#include "PlayedService.h"
#include "SimFixture.h"
#include "setting_page_3.h"

#include <memory>

#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is only pulled into the program when something refers to it;
// without this line the module's types would not be found at run time.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// The options screen of a signed-in master against a relay and an account service the test plays.
struct OptionsRig : PlayedService, InstallerRig {
    // Bases are built in the order listed, so the played service already exists when api() is
    // evaluated for the app's rig. Only /checklogin has an answer from the start; a test adds
    // further paths to answers, and a path left out gets no reply, which the tests of missing
    // answers rely on.
    explicit OptionsRig(int onlyRead = 0, const QString& customerType = QStringLiteral("T01"))
        : PlayedService({{"/checklogin", R"({"code":200})"}}),
          InstallerRig({.onlyRead = onlyRead, .customerType = customerType, .api = api()}) {}
    void open(const QString& screen = QStringLiteral("setting_page_3")) { t->goTo(screen); }
    // Looks the current screen up at each call, so after a change of screen row(), ids() and ons()
    // speak of the new one. The alarm follow-up is an OptionsScreen too and is read through the
    // same helpers.
    OptionsScreen* options() const { return screen<OptionsScreen>(); }
    OptionRow* row(const QString& id) const { return options()->row(id); }
    QStringList ids() const {
        QStringList out;
        for (OptionRow* r : options()->optionRows())
            out << r->id();
        return out;
    }
    // One word per row, in the order of ids(). unknown() is asked first because on() returns a
    // value even for a row that nothing was reported for.
    QStringList ons() const {
        QStringList out;
        for (OptionRow* r : options()->optionRows())
            out << (r->unknown() ? "?" : r->on() ? "on" : "off");
        return out;
    }
};

// The push repeat screen of the demo master, signed in to the simulator, with write access.
struct PushOnSim {
    // Members are destroyed in reverse order, so the app goes before the simulator it is connected
    // to.
    Sim s;
    std::unique_ptr<TestApp> t;
    // Stops with false at the first step that fails. Write access is put straight into the app's
    // state after signing in, instead of going through the installer code, and the screen counts
    // as open only once its settings were read.
    bool open() {
        if (!s.start()) return false;
        t = std::make_unique<TestApp>(s.relay(), s.api(), s.web());
        t->build();
        registerScreens((*t)->screens());
        if (!signIn(*t, "demo@vigil.test", "demo1234")) return false;
        (*t)->state()._myOnlyRead = 0;
        (*t)->state().codeTime_sss = 60;
        (*t)->goTo("setting_page_3_timePick_push");
        return settled([&] { return screen()->loaded(); });
    }
    setting_page_3_timePick_push* screen() const {
        return qobject_cast<setting_page_3_timePick_push*>((*t)->screens().current());
    }
    // What the service holds, asked through the app's own client.
    QJsonObject held() {
        // ask() turns the callback into a returned text. A text that is not a JSON object gives an
        // empty object here, whose numbers read as 0 and so fail a comparison with the expected 3
        // and 5.
        return QJsonDocument::fromJson(ask(*t,
                                           [&](CloudApi::Callback cb) {
                                               (*t)->cloud().getPushNotificationConfig(
                                                   std::move(cb));
                                           })
                                           .toUtf8())
            .object();
    }
};

// An account service that holds its answers to changes until the test gives them.
struct HeldService {
    TestHttpServer service;
    QByteArray config = R"({"pushNotificationTimes":3,"pushNotificationInterval":5})";
    // In order of arrival, which is the index give() takes. Entries stay after they were answered,
    // so the size is the number of changes received so far, not of those still open.
    std::vector<std::unique_ptr<QHttpServerResponder>> held;
    HeldService() {
        // The handler captures this, so the object must stay where it was built. Only
        // /updateDevice is held back; sign-in and the read of the settings are answered at once,
        // otherwise the screen would never become loaded.
        service.setHandler([this](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                                  const QHttpServerRequest& request) {
            if (seen.path == "/updateDevice")
                held.push_back(std::make_unique<QHttpServerResponder>(
                    TestHttpServer::makeResponder(request, socket)));
            else
                TestHttpServer::answer(request, socket, 200,
                                       seen.path == "/checklogin" ? R"({"code":200})" : config);
        });
    }
    // Answers one held change, once. at() throws if that request has not arrived, so a test first
    // waits for held to reach the size it needs. The length is that of the body in bytes, by which
    // the client knows that the answer is complete.
    void give(size_t i, const QByteArray& body) {
        held.at(i)->writeStatusLine();
        held.at(i)->writeHeader("Content-Length", QByteArray::number(body.size()));
        held.at(i)->writeBody(body);
    }
    // Taken from the server's log of requests, so a change shows up here as soon as it arrived,
    // answered or not.
    QList<QJsonObject> changes() const {
        QList<QJsonObject> out;
        for (const auto& r : service.requests)
            if (r.path == "/updateDevice") out << QJsonDocument::fromJson(r.body).object();
        return out;
    }
};

// A slider as a finger moves it: touch-down, a move, release.
void slide(setting_page_3_timePick_push* push, int slider, int percent) {
    // Slider 0 is the count and slider 1 the interval. The move changes only what the screen
    // shows; the release is what sends the values.
    push->sliderBegan(slider);
    push->sliderMoved(slider, percent);
    push->sliderEnded(slider);
}

// Compared with whole request bodies, so a change that carried only the slider moved, or any
// further key, would fail.
QJsonObject times(int count, int interval) {
    return {{"pushNotificationTimes", count}, {"pushNotificationInterval", interval}};
}

} // namespace

// The class holds no state: a test that needs the app builds its own rig, so the tests can run
// alone or in any order.
class TestOptionsScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The order counts as well as the set. The T types have opt81 after opt01 and opt80 after
    // opt02, which the S types lack; S02 and T05 are S01 and T01 without opt04 and opt05.
    void rowsByCustomerType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("S01") << "S01" << QStringList{"opt01", "opt03", "opt82", "opt02",
                                                     "opt83", "opt04", "opt05", "push"};
        QTest::newRow("S02") << "S02"
                             << QStringList{"opt01", "opt03", "opt82", "opt02", "opt83", "push"};
        QTest::newRow("T01") << "T01" << QStringList{"opt01", "opt81", "opt03", "opt82", "opt02",
                                                     "opt80", "opt83", "opt04", "opt05", "push"};
        QTest::newRow("T05") << "T05" << QStringList{"opt01", "opt81", "opt03", "opt82",
                                                     "opt02", "opt80", "opt83", "push"};
        // An unlisted type gets no rows at all, not even push, yet the read after 800 ms is still
        // expected of it.
        QTest::newRow("other") << "X01" << QStringList{};
    }
    void rowsByCustomerType() {
        QFETCH(QString, type);
        QFETCH(QStringList, ids);
        OptionsRig r(0, type);
        r.open();
        QCOMPARE(r.ids(), ids);
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_3"));
        // The options are asked for after 800 ms, whatever the rows.
        r.t.advance(799);
        // One millisecond short of the delay nothing may have been sent; the next millisecond
        // brings exactly one message.
        QCOMPARE(r.sent(), QStringList());
        r.t.advance(1);
        QCOMPARE(r.next(), QStringList{toPanel("B001FF")});
    }

    // After FF come the values, two digits per position, 01 for on and 02 for off. opt01 to opt05
    // take positions 1 to 5, and opt80 to opt83 take positions 6 to 9. In the first case position
    // 7 is 01 and position 8 is 02, so opt81 is on and opt82 is off, although they stand second
    // and fourth on the screen.
    void answersByPosition_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("ons");
        // Positions 1-9: speaker buzzer alarm remoteOut remoteType anti help chime windowDoor.
        // "?": not reported (the service's push row is never answered here).
        QTest::newRow("T01, 300A")
            << "T01"
            << "300A"
               "FF"
               "010201010202010201"
            << QStringList{"on", "on", "on", "off", "off", "off", "on", "on", "off", "?"};
        // The same answer as for T01: the positions do not move up when rows are missing, so opt82
        // still reads position 8 and opt83 position 9.
        QTest::newRow("S01 has no anti and help")
            << "S01"
            << "300A"
               "FF"
               "010201010202010201"
            << QStringList{"on", "on", "off", "off", "on", "on", "off", "?"};
        // The longer answer has twelve values, of which this screen shows rows for the first nine
        // at most. Position 2 is AA, neither on nor off, so opt02 stays unknown as it was before
        // the answer.
        QTest::newRow("300D, values other than 01 and 02 change nothing")
            << "T05"
            << "300D"
               "FF"
               "02AA01010102020202"
               "010101"
            << QStringList{"off", "off", "on", "off", "?", "off", "off", "?"};
    }
    void answersByPosition() {
        QFETCH(QString, type);
        QFETCH(QString, answer);
        QFETCH(QStringList, ons);
        OptionsRig r(0, type);
        r.open();
        // Comes before the screen's own read at 800 ms: an answer is taken whenever it arrives,
        // asked for or not.
        r.fromPanel(answer);
        QVERIFY(r.until([&] { return r.ons() == ons; }));
        // The answer is also kept as text in the record, with the two address parts in front.
        QVERIFY(r.t->record().mySave_page_3.startsWith(kHome + kMe + answer));
    }

    void switchesWrite() {
        OptionsRig r;
        r.open();
        // Nothing reported yet: a switch has nothing to turn from, and nothing is sent.
        QVERIFY(r.row("opt01")->unknown());
        r.row("opt01")->toggle(false);
        QVERIFY(r.row("opt01")->unknown());
        r.fromPanel("300AFF010101010102020201");
        QVERIFY(r.until([&] { return !r.row("opt01")->unknown(); }));
        // Lets the screen's delayed read go out and takes it off the list, so that the next()
        // calls below see only the writes.
        r.t.advance(800);
        r.next(); // B001FF
        // The write names the option and the new value: 30020102 is option 01 set to 02, off. The
        // row is pending and the busy indicator stays until an answer comes, here one with 02 in
        // position 1.
        r.row("opt01")->toggle(false);
        QVERIFY(r.row("opt01")->pending());
        QCOMPARE(r.next(), QStringList{toPanel("30020102")});
        QVERIFY(r.t->busy().isVisible());
        r.fromPanel("300AFF020101010102020201");
        QVERIFY(r.until([&] { return !r.t->busy().isVisible(); }));
        QVERIFY(!r.row("opt01")->on());

        // Alarm off: written, and the screen stays.
        r.row("opt03")->toggle(false);
        QCOMPARE(r.next(), QStringList{toPanel("30020302")});
        r.fromPanel("300AFF020102010102020201");
        QVERIFY(r.until([&] { return !r.t->busy().isVisible(); }));
        QVERIFY(!r.row("opt03")->on());
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_3"));

        // Alarm on, refused by the panel: the answer shows it off, and the screen stays.
        r.row("opt03")->toggle(true);
        QCOMPARE(r.next(), QStringList{toPanel("30020301")});
        // Position 3 is still 02 although 01 was written. The row follows what the panel reports
        // and not what was asked for, and the follow-up screen opens only when the report says on.
        r.fromPanel("300AFF020102010102020201");
        QVERIFY(r.until([&] { return !r.t->busy().isVisible(); }));
        QVERIFY(!r.row("opt03")->on());
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_3"));

        // Alarm on, taken: its three options follow, and they take the rest of the answer.
        r.row("opt03")->toggle(true);
        QCOMPARE(r.next(), QStringList{toPanel("30020301")});
        // Position 3 is 01 now, which opens the follow-up. The last three values, 02 01 02, are
        // positions 10 to 12 and fill opt06, opt07 and opt08 as off, on, off without another read.
        r.fromPanel("300DFF020101010102020201"
                    "020102");
        QVERIFY(r.until(
            [&] { return r.t->screens().currentName() == "setting_page_3_timePick_alarm"; }));
        // The follow-up has its own screen name but keeps the page name of the options screen in
        // the state.
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_3"));
        QCOMPARE(r.ids(), QStringList({"opt06", "opt07", "opt08"}));
        QCOMPARE(r.ons(), QStringList({"off", "on", "off"}));
    }

    void switchWithoutAnswerGoesBack() {
        OptionsRig r;
        r.open();
        r.t.advance(800);
        r.next(); // B001FF
        r.fromPanel("300AFF010101010102020201");
        QVERIFY(r.until([&] { return !r.row("opt02")->unknown(); }));
        // Taken before the switch is turned, so the 3000 ms are counted from the touch. The
        // advance below subtracts whatever the test's clock has moved in the meantime.
        const qint64 at = r.t.clock.nowMs();
        r.row("opt02")->toggle(false);
        QCOMPARE(r.next(), QStringList{toPanel("30020202")});
        // Noted before the timeout, because the app is expected to connect to the relay anew when
        // the panel stays silent, besides raising the alert and putting the row back to on.
        const int connections = r.relay.connections;
        r.t.advance(at + 2999 - r.t.clock.nowMs());
        QVERIFY(!r.t->alerts().isOpen());
        r.t.advance(1);
        QCOMPARE(r.t->alerts().text(), r.t->text("response_time_out"_tk));
        QVERIFY(r.row("opt02")->on());
        QVERIFY(r.relay.waitForConnections(connections + 1));
    }

    void alarmFollowUp() {
        OptionsRig r;
        r.open("setting_page_3_timePick_alarm");
        QCOMPARE(r.ons(), QStringList({"?", "?", "?"}));
        // Well past the 800 ms after which the options screen itself would have sent its read.
        r.t.advance(2000);
        QCOMPARE(r.sent(), QStringList()); // no read of its own
        r.fromPanel("300DFF010101010102020201"
                    "010101");
        QVERIFY(r.until([&] { return r.ons() == QStringList({"on", "on", "on"}); }));
        // The rows of the follow-up write like the others: option 07, value 02.
        r.row("opt07")->toggle(false);
        QCOMPARE(r.next(), QStringList{toPanel("30020702")});
        // The short answer carries no positions 10-12: it confirms nothing, and the switch
        // shows again what the panel last reported.
        r.fromPanel("300AFF010101010102020201");
        QVERIFY(r.until([&] { return !r.t->busy().isVisible(); }));
        QCOMPARE(r.ons(), QStringList({"on", "on", "on"}));
        QVERIFY(!r.row("opt07")->pending());
        // Leads to the options screen even though this test opened the follow-up directly and
        // never came from there.
        r.options()->back();
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_3"));
    }

    void readOnlyCovers() {
        OptionsRig r(1);
        r.open();
        QVERIFY(r.row("opt01")->covered());
        r.row("opt01")->cover();
        QCOMPARE(r.t->alerts().text(), r.t->text("read_only"_tk));
        r.t->alerts().answer(0);
        // Under read-only access a touch lands on the row's cover. For opt03 and push, the two
        // rows with a screen behind them, it opens that screen without an alert, so the settings
        // can still be looked at; for opt01 and opt06 it only raises the alert.
        r.row("opt03")->cover();
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_3_timePick_alarm"));
        QVERIFY(!r.t->alerts().isOpen());
        r.row("opt06")->cover();
        QCOMPARE(r.t->alerts().text(), r.t->text("read_only"_tk));
        // The alert is answered before going on, so that the later check for no open alert speaks
        // of the push row alone.
        r.t->alerts().answer(0);
        r.options()->back();
        // The row is looked up again, since back() has brought up the options screen anew.
        r.row("push")->cover();
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_3_timePick_push"));
        QVERIFY(!r.t->alerts().isOpen());
        // Nothing reached the panel (each options screen was left before its read).
        r.t.advance(2000);
        QCOMPARE(r.sent(), QStringList());
    }

    // ------------------------------------------------------------ push repeat

    void pushRowFollowsTheService_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("on");
        // Of these answers only a JSON false turns the row off. The number 1 and a body that is
        // not JSON leave on() at true.
        QTest::newRow("on") << QByteArray(R"({"isPushNotificationRepeat":true})") << true;
        QTest::newRow("off") << QByteArray(R"({"isPushNotificationRepeat":false})") << false;
        QTest::newRow("not a boolean") << QByteArray(R"({"isPushNotificationRepeat":1})") << true;
        QTest::newRow("not JSON") << QByteArray("<html>") << true;
    }
    void pushRowFollowsTheService() {
        QFETCH(QByteArray, config);
        QFETCH(bool, on);
        OptionsRig r;
        r.answers["/getPushNotificationConfig"] = config;
        r.open();
        QVERIFY(r.arrives([&] { return r.requestsTo("/getPushNotificationConfig") == 1; }));
        // The request having reached the service does not mean its answer was handled, so the row
        // is read only after the traffic has settled.
        QVERIFY(r.quiet());
        QCOMPARE(r.row("push")->on(), on);
    }

    void pushSwitch_data() {
        // on is the value the switch is turned to. An empty answer means the service never
        // replies, and an empty alert means none may be shown.
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("alert");
        QTest::newRow("on opens the repeat screen")
            << true << QByteArray(R"({"code":200,"msg":"update successfully"})")
            << "setting_page_3_timePick_push"
            << "";
        QTest::newRow("an answer that is not JSON is no confirmation")
            << true << QByteArray("ok") << "setting_page_3"
            << "The change could not be saved. Please try again.";
        QTest::newRow("off stays") << false << QByteArray(R"({"code":200})") << "setting_page_3"
                                   << "";
        QTest::newRow("an error is shown and undone")
            << true << QByteArray(R"({"code":400,"msg":"nothing to update."})") << "setting_page_3"
            << "nothing to update.";
        QTest::newRow("no answer in time is undone")
            << false << QByteArray() << "setting_page_3"
            << "The change could not be saved. Please try again.";
    }
    void pushSwitch() {
        QFETCH(bool, on);
        QFETCH(QByteArray, answer);
        QFETCH(QString, page);
        QFETCH(QString, alert);
        OptionsRig r;
        // The service starts out with the opposite of what will be chosen, so the toggle is a real
        // change: for on the body is {"isPushNotificationRepeat":false}.
        r.answers["/getPushNotificationConfig"] =
            QByteArray(R"({"isPushNotificationRepeat":)") + (on ? "false}" : "true}");
        if (!answer.isEmpty()) r.answers["/updateDevice"] = answer;
        r.open();
        OptionRow* push = r.row("push");
        // A row that is still unknown has nothing to turn from, so the read has to be in before
        // the toggle.
        QVERIFY(r.arrives([&] { return !push->unknown() && push->on() != on; }));
        push->toggle(on);
        QVERIFY(push->pending());
        QCOMPARE(push->stateText(), r.t->text("change_pending"_tk));
        QVERIFY(r.arrives([&] { return r.requestsTo("/updateDevice") == 1; }));
        QCOMPARE(r.lastBody("/updateDevice"), QJsonObject({{"isPushNotificationRepeat", on}}));
        // With no answer prepared only the exchange's time limit can end the change, so the clock
        // is moved by the whole limit, after the request has gone out.
        if (answer.isEmpty()) {
            QVERIFY(r.quiet());
            r.t.advance(HttpTransport::kDefaultTimeoutMs);
        }
        QVERIFY(r.arrives([&] { return r.t->screens().currentName() == page; }));
        // Where the page should stay as it is, the wait above is met at once. The page is
        // therefore compared again after the traffic has settled, which catches a screen that
        // opens late.
        QVERIFY(r.quiet());
        QCOMPARE(r.t->screens().currentName(), page);
        QCOMPARE(r.t->alerts().text(), alert);
        // Wherever an alert is expected the change was not taken, so the row must show its earlier
        // value again.
        if (!alert.isEmpty()) QCOMPARE(push->on(), !on);
        QVERIFY(!push->pending());
        QCOMPARE(push->stateText(), QString());
        // The panel hears nothing of it (the screen's own read of the options at most).
        for (const QString& m : r.sent())
            QCOMPARE(m, toPanel("B001FF"));
    }

    // The count is kept within 1 to 10 and the interval within 3 to 10. The count's slider stands
    // at ten times the count, the interval's at 14 for each minute above 3: 5 minutes give (5 - 3)
    // * 14 = 28, and 10 minutes give 98, not 100.
    void pushScreenTakesTheService_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("countPercent");
        QTest::addColumn<int>("intervalPercent");
        QTest::newRow("3 times, 5 minutes")
            << QByteArray(R"({"pushNotificationTimes":3,"pushNotificationInterval":5})") << true
            << 3 << 5 << 30 << 28;
        QTest::newRow("25 times is 10")
            << QByteArray(R"({"pushNotificationTimes":25,"pushNotificationInterval":10})") << true
            << 10 << 10 << 100 << 98;
        QTest::newRow("0 times is 1, 2 minutes is 3")
            << QByteArray(R"({"pushNotificationTimes":0,"pushNotificationInterval":2})") << true
            << 1 << 3 << 10 << 0;
        QTest::newRow("a negative count is 1")
            << QByteArray(R"({"pushNotificationTimes":-4,"pushNotificationInterval":99})") << true
            << 1 << 10 << 10 << 98;
        // The count is a string and the interval is missing, so the screen keeps its starting
        // values. Those do not follow the slider arithmetic: a count of 10 stands at 66 here, not
        // at 100.
        QTest::newRow("without the numbers nothing is taken")
            << QByteArray(R"({"pushNotificationTimes":"3"})") << false << 10 << 3 << 66 << 66;
    }
    void pushScreenTakesTheService() {
        QFETCH(QByteArray, config);
        QFETCH(bool, loaded);
        QFETCH(int, count);
        QFETCH(int, interval);
        QFETCH(int, countPercent);
        QFETCH(int, intervalPercent);
        OptionsRig r;
        r.answers["/getPushNotificationConfig"] = config;
        r.answers["/updateDevice"] = R"({"code":200})";
        r.open("setting_page_3_timePick_push");
        auto* push = r.screen<setting_page_3_timePick_push>();
        // The page name in the state differs from the name the screen is opened by.
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_3_push"));
        // Until the settings are read the label carries no number, so the starting value of 10 is
        // not shown as if the service had reported it.
        QCOMPARE(push->countLabel(), r.t->text("setting_menu_list_3_new_5_many"_tk));
        QVERIFY(r.arrives([&] { return r.requestsTo("/getPushNotificationConfig") == 1; }));
        QVERIFY(r.quiet());
        QCOMPARE(push->loaded(), loaded);
        QCOMPARE(push->count(), count);
        QCOMPARE(push->interval(), interval);
        QCOMPARE(push->countPercent(), countPercent);
        QCOMPARE(push->intervalPercent(), intervalPercent);
        if (loaded) {
            QCOMPARE(push->countLabel(), r.t->text("setting_menu_list_3_new_5_many"_tk) + ": " +
                                             QString::number(count));
            QCOMPARE(push->intervalLabel(), r.t->text("setting_menu_list_3_new_5_time"_tk) + ": " +
                                                QString::number(interval) + " " +
                                                r.t->text("setting_menu_list_3_min"_tk));
        }
        // Moving a slider writes both values only once the settings were read.
        push->sliderBegan(0);
        push->sliderMoved(0, 70);
        push->sliderEnded(0);
        QVERIFY(r.quiet());
        // Without a read no change may go out, since it would overwrite the service's interval
        // with a starting value. Once loaded, the body carries both values, the untouched one as
        // limited by the screen: in the case of 2 minutes it sends 3.
        QCOMPARE(r.requestsTo("/updateDevice"), loaded ? 1 : 0);
        if (loaded)
            QCOMPARE(r.lastBody("/updateDevice"),
                     QJsonObject(
                         {{"pushNotificationTimes", 7}, {"pushNotificationInterval", interval}}));
    }

    // The values are at the edges of the steps. The count is a tenth of the percentage, rounded
    // down and at least 1: 19 gives 1 and 66 gives 6. The interval is 3 plus one for every full 14
    // percent: 13 gives 3, 14 gives 4, 97 gives 3 + 6 = 9 and 98 gives 10.
    void pushSliders_data() {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("value");
        QTest::newRow("count 0 %") << 0 << 0 << 1;
        QTest::newRow("count 19 %") << 0 << 19 << 1;
        QTest::newRow("count 66 %") << 0 << 66 << 6;
        QTest::newRow("count 100 %") << 0 << 100 << 10;
        QTest::newRow("interval 13 %") << 1 << 13 << 3;
        QTest::newRow("interval 14 %") << 1 << 14 << 4;
        QTest::newRow("interval 97 %") << 1 << 97 << 9;
        QTest::newRow("interval 98 %") << 1 << 98 << 10;
    }
    void pushSliders() {
        QFETCH(int, slider);
        QFETCH(int, percent);
        QFETCH(int, value);
        QCOMPARE(slider == 0 ? setting_page_3_timePick_push::countAt(percent)
                             : setting_page_3_timePick_push::intervalAt(percent),
                 value);
    }

    void pushSlidersUnderReadOnlyAccessAndErrors() {
        OptionsRig r(1);
        r.answers["/getPushNotificationConfig"] =
            R"({"pushNotificationTimes":4,"pushNotificationInterval":6})";
        r.answers["/updateDevice"] = R"({"code":403,"msg":"not yours."})";
        r.open("setting_page_3_timePick_push");
        auto* push = r.screen<setting_page_3_timePick_push>();
        QVERIFY(r.arrives([&] { return push->loaded(); }));
        // The alert comes at touch-down, before the slider has moved.
        push->sliderBegan(1);
        QCOMPARE(r.t->alerts().text(), r.t->text("read_only"_tk));
        r.t->alerts().answer(0);
        // The rest of the refused gesture still arrives and must change nothing, even though its
        // alert has been answered.
        push->sliderMoved(1, 100);
        push->sliderEnded(1);
        QCOMPARE(push->interval(), 6);

        // Changed on the open screen: the next touch-down goes by the access held at that moment,
        // with no need to open the screen again.
        r.t->state()._myOnlyRead = 0;
        push->sliderBegan(1);
        push->sliderMoved(1, 100);
        QCOMPARE(push->interval(), 10);
        push->sliderEnded(1);
        QVERIFY(r.arrives([&] { return r.t->alerts().isOpen(); }));
        QCOMPARE(r.t->alerts().text(), QString("not yours."));
        QCOMPARE(push->interval(), 6); // back to what the service holds
        // The slider goes back together with the value: (6 - 3) * 14 = 42.
        QCOMPARE(push->intervalPercent(), 42);
    }

    // A change of the repeat screen that the service does not take: the labels and sliders go
    // back to what the service confirmed, and an alert says so.
    void pushRepeatChangeNotTaken_data() {
        QTest::addColumn<QString>("faults");    // the simulator's; "": a service the test plays
        QTest::addColumn<QByteArray>("answer"); // the played service's; "": it never answers
        QTest::addColumn<QString>("alert");     // "": service_change_failed
        QTest::newRow("service down") << "http-down" << QByteArray() << "";
        QTest::newRow("service answers HTML") << "http-nonjson" << QByteArray() << "";
        QTest::newRow("a refusal in words")
            << "" << QByteArray(R"({"code":403,"msg":"not yours."})") << "not yours.";
        QTest::newRow("a refusal without words") << "" << QByteArray(R"({"code":500})") << "";
        QTest::newRow("JSON, not an object") << "" << QByteArray("[200]") << "";
        QTest::newRow("no answer in time") << "" << QByteArray() << "";
    }
    void pushRepeatChangeNotTaken() {
        QFETCH(QString, faults);
        QFETCH(QByteArray, answer);
        QFETCH(QString, alert);
        // The demo panel's service holds 3 times, 5 minutes; so does the played one.
        PushOnSim sim;
        std::unique_ptr<OptionsRig> played;
        // Points into sim or played, whichever the case uses. Both live until the end of the test,
        // so the checks below are the same for either service.
        TestApp* t = nullptr;
        setting_page_3_timePick_push* push = nullptr;
        if (!faults.isEmpty()) {
            QVERIFY(sim.open());
            t = sim.t.get();
            push = sim.screen();
            const auto set = sim::SimFaults::parse(faults);
            QVERIFY(set);
            // Set only after the screen has read its settings; with the fault in place earlier
            // there would be no confirmed values to go back to.
            sim.s.sim.setFaults(*set);
        } else {
            played = std::make_unique<OptionsRig>(0);
            played->answers["/getPushNotificationConfig"] =
                R"({"pushNotificationTimes":3,"pushNotificationInterval":5})";
            if (!answer.isEmpty()) played->answers["/updateDevice"] = answer;
            played->open("setting_page_3_timePick_push");
            t = &played->t;
            push = played->screen<setting_page_3_timePick_push>();
            QVERIFY(played->arrives([&] { return push->loaded(); }));
        }
        // Has to wait until the app is chosen, because the text comes from that app's own language
        // table.
        if (alert.isEmpty()) alert = (*t)->text("service_change_failed"_tk);
        const QString countLabel = push->countLabel(), intervalLabel = push->intervalLabel();
        QCOMPARE(countLabel, (*t)->text("setting_menu_list_3_new_5_many"_tk) + ": 3");
        QCOMPARE(push->stateText(), QString());

        // The second release comes while the first change is still unanswered, so it has to wait.
        // When the first is not taken both are dropped, and the count and the interval both return
        // to 3 and 5.
        slide(push, 0, 80);
        slide(push, 1, 98);
        // On its way: shown as the finger left it, and as not yet the service's.
        QCOMPARE(push->count(), 8);
        QVERIFY(push->sending());
        QCOMPARE(push->stateText(), (*t)->text("change_pending"_tk));
        if (faults.isEmpty() && answer.isEmpty()) {
            // The exchange's own time limit ends it, not a moment before.
            QVERIFY(quiet(**t));
            t->advance(HttpTransport::kDefaultTimeoutMs - 100);
            QVERIFY(push->sending());
            QVERIFY(!(*t)->alerts().isOpen());
            t->advance(100);
        }
        QVERIFY(until(*t, [&] { return (*t)->alerts().isOpen(); }));
        QCOMPARE((*t)->alerts().text(), alert);
        QVERIFY(!push->sending());
        QCOMPARE(push->stateText(), QString());
        QCOMPARE(push->count(), 3);
        QCOMPARE(push->interval(), 5);
        QCOMPARE(push->countPercent(), 30);
        QCOMPARE(push->intervalPercent(), 28);
        QCOMPARE(push->countLabel(), countLabel);
        QCOMPARE(push->intervalLabel(), intervalLabel);
        // With the fault lifted the simulator is asked directly, which shows that the refused
        // change left nothing behind on the service either.
        if (!faults.isEmpty()) {
            sim.s.sim.setFaults({});
            const QJsonObject held = sim.held();
            QCOMPARE(held.value("pushNotificationTimes").toInt(), 3);
            QCOMPARE(held.value("pushNotificationInterval").toInt(), 5);
        }
    }

    // Releases while a change is on its way wait for its answer; only the latest of them goes
    // out then, and only if the service took the one before.
    void pushRepeatReleasesOneAtATime_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("first taken") << QByteArray(R"({"code":200})");
        QTest::newRow("first refused") << QByteArray(R"({"code":400,"msg":"no."})");
    }
    void pushRepeatReleasesOneAtATime() {
        QFETCH(QByteArray, first);
        // Goes by the digits in the prepared body, so any further case needs 200 in its answer
        // exactly when the change is meant to be taken.
        const bool taken = first.contains("200");
        // Declared before the rig, so it outlives the app that is connected to it. The plain
        // InstallerRig is used because OptionsRig would bring a service that answers by itself.
        HeldService service;
        InstallerRig r({.onlyRead = 0, .api = QUrl(service.service.base())});
        r.t->goTo("setting_page_3_timePick_push");
        auto* push = r.screen<setting_page_3_timePick_push>();
        QVERIFY(r.arrives([&] { return push->loaded(); }));

        slide(push, 0, 70);
        QVERIFY(r.arrives([&] { return service.held.size() == 1; }));
        // 56 percent is 3 + 56 / 14 = 7 minutes, and 90 percent is 9 times. The screen shows both
        // at once, while the service has still seen only the first change, 7 times and 5 minutes.
        slide(push, 1, 56);
        slide(push, 0, 90);
        QVERIFY(r.quiet());
        QCOMPARE(service.changes(), QList<QJsonObject>{times(7, 5)});
        QCOMPARE(push->count(), 9);
        QCOMPARE(push->interval(), 7);
        QVERIFY(push->sending());

        // If the first is taken, both waiting releases go out as one change with the latest
        // values, 9 and 7; there is none with 7 and 7. If it is refused nothing follows, and the
        // screen returns to 3 and 5 from the first read.
        service.give(0, first);
        if (taken) {
            QVERIFY(r.arrives([&] { return service.held.size() == 2; }));
            QCOMPARE(service.changes(), (QList<QJsonObject>{times(7, 5), times(9, 7)}));
            QVERIFY(push->sending());
            service.give(1, R"({"code":200})");
            QVERIFY(r.arrives([&] { return !push->sending(); }));
            QVERIFY(!r.t->alerts().isOpen());
        } else {
            QVERIFY(r.arrives([&] { return r.t->alerts().isOpen(); }));
            QCOMPARE(r.alert(), QString("no."));
        }
        QVERIFY(r.quiet());
        QCOMPARE(service.held.size(), taken ? 2u : 1u);
        QCOMPARE(push->count(), taken ? 9 : 3);
        QCOMPARE(push->interval(), taken ? 7 : 5);
        QCOMPARE(push->countPercent(), taken ? 90 : 30);
        QCOMPARE(push->intervalPercent(), taken ? 56 : 28);
        QCOMPARE(push->stateText(), QString());
    }

    // A read of the service's settings that brought nothing is asked once more, kReadAgainMs
    // later, and no more; until it comes the values look not read yet.
    void pushReadAskedOnceMore_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("secondAnswers");
        QTest::newRow("push row, read the second time") << "setting_page_3" << true;
        QTest::newRow("push row, nothing twice") << "setting_page_3" << false;
        QTest::newRow("repeat screen, read the second time")
            << "setting_page_3_timePick_push" << true;
        QTest::newRow("repeat screen, nothing twice") << "setting_page_3_timePick_push" << false;
    }
    void pushReadAskedOnceMore() {
        QFETCH(QString, screen);
        QFETCH(bool, secondAnswers);
        OptionsRig r(0);
        r.answers["/getPushNotificationConfig"] = "<html>503</html>";
        r.open(screen);
        // screen() gives null when the current screen is of another type, which tells the repeat
        // screen from the options screen with its push row.
        const auto state = [&] {
            if (auto* push = r.screen<setting_page_3_timePick_push>()) return push->stateText();
            return r.row("push")->stateText();
        };
        const QString notRead = r.t->text("not_read_yet"_tk);
        QVERIFY(r.arrives([&] { return r.requestsTo("/getPushNotificationConfig") == 1; }));
        QVERIFY(r.quiet());
        QCOMPARE(state(), notRead);
        // Replaced before the second read is due. The body has the keys for both screens, so
        // either case finds its values in it.
        if (secondAnswers)
            r.answers["/getPushNotificationConfig"] =
                R"({"isPushNotificationRepeat":false,"pushNotificationTimes":4,)"
                R"("pushNotificationInterval":6})";
        r.t.advance(setting_page_3_timePick_push::kReadAgainMs - 1);
        QVERIFY(r.quiet());
        QCOMPARE(r.requestsTo("/getPushNotificationConfig"), 1);
        r.t.advance(1);
        QVERIFY(r.arrives([&] { return r.requestsTo("/getPushNotificationConfig") == 2; }));
        QVERIFY(r.quiet());
        QCOMPARE(state(), secondAnswers ? QString() : notRead);
        // Ten more intervals without a third request show that the second read is the last,
        // whether it brought something or not.
        r.t.advance(10 * setting_page_3_timePick_push::kReadAgainMs);
        QVERIFY(r.quiet());
        QCOMPARE(r.requestsTo("/getPushNotificationConfig"), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it; without that the test would not link.
QTEST_MAIN(TestOptionsScreens)
#include "tst_options_screens.moc"
