// Sign out, "last heard from the panel" and the event history's filter and export, each with
// the simulator in-process and the app's manual clock.
#include <QTest>

#include "../cloud/TestHttpServer.h"
#include "AccountService.h"
#include "EventCsv.h"
#include "MenuRig.h"
#include "ScreenRegistry.h"
#include "SimFixture.h"
#include "TestRelay.h"
#include "device_menu.h"
#include "eventList.h"
#include "mainMenu.h"

#include <QSignalSpy>

using namespace vigil;
using namespace vigil::test;

namespace {

// Two rigs put the app against different peers. ExtrasApp joins it to the simulator, which answers
// by itself as relay and service, while MenuApp joins it to a bare test relay on which the test
// speaks for the panel and so decides what is heard and when. Timers in the app follow the manual
// clock, so a test steps it to one millisecond before a limit and then over it; answers from the
// network come in real time and are awaited. The usual path is to build the app, register its
// screens, sign in or set the ids, go to a screen, act on it, and then compare its state with the
// alerts, the scheduler or the server's side.
struct ExtrasApp {
    TestApp t;
    explicit ExtrasApp(Sim& s) : t(s.relay(), s.api(), s.web()) {
        t.build();
        registerScreens(t->screens());
        t.probes({"sign_login"});
    }
    App* operator->() { return t.app.get(); }
    // Null when the current screen is of another type, so a pointer from here also tells whether
    // the expected screen was reached.
    template <typename T> T* screen() { return qobject_cast<T*>(t->screens().current()); }
    QString page() const { return t->screens().currentName(); }
    // Empty when no alert is open, so comparing this with a wording proves both that an alert is
    // up and what it says.
    QString alertText() const { return t->alerts().isOpen() ? t->alerts().text() : QString(); }
    bool until(const std::function<bool()>& cond, qint64 ms = 3000) {
        return vigil::test::until(t, cond, ms);
    }
    // Signed in as the demo master, on the event list with the simulator's five notes loaded;
    // null when it did not get there.
    eventList* demoEvents() {
        if (!signIn(t, "demo@vigil.test", "demo1234")) return nullptr;
        t->goTo("eventList");
        auto* list = screen<eventList>();
        // The pointer is tested before settled runs, since the condition dereferences it. Five
        // rows mean that the first page has arrived in full, so callers can rely on row1 to row5.
        return list && settled([&] { return list->rowItems().size() == 5; }) ? list : nullptr;
    }
};

// Asks the service whether the session still stands and waits for the answer. Text that is not
// JSON, or has no code, gives 0, which can be mistaken for neither 200 nor 401.
int serviceCode(ExtrasApp& e) {
    const QString answer = ask(
        e.t, [&](CloudApi::Callback cb) { e->cloud().checkLogin(std::move(cb), e.t.app.get()); });
    return QJsonDocument::fromJson(answer.toUtf8()).object().value("code").toInt();
}

const QString kMe = QStringLiteral("1234567890ABCDE1");
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

// A panel message is the sender's 16 characters, the addressee's 16, then code and data, so in
// fromPanel("31010101") the code starts at index 32. Swapping the two ids would make the message
// come from the app's own user.
QString fromPanel(const QString& codeAndData) {
    return kHome + kMe + codeAndData;
}

// The main menu of a signed-in master, on our own relay.
struct MenuApp : MenuOnRelay {
    bool open() {
        return MenuOnRelay::open(kMe, kHome,
                                 {"sign_login", "device_menu", "eventList", "code_check"});
    }
    LastHeardLine* line() { return menu()->lastHeard(); }
    // The first state question, answered.
    bool answered() {
        // By 800 ms of app time the state question is due; it is the second message the relay
        // sees. Answering before it was asked would test another order of events.
        t.advance(800);
        if (!relay.waitForMessages(2)) return false;
        relay.sendMessage(fromPanel("31010101"));
        // Both effects are awaited: the arm state taken over and the time of hearing stored.
        // Callers dereference lastHeard(kHome) right after this, which needs the second one.
        return until(t, [&] { return t->state()._myArm == 1 && t->contact().lastHeard(kHome); });
    }
    // Counts the wake-ups scheduled under the line's tag. One is right while the time is being
    // counted, none before the first answer or after the menu is left; two would mean that an old
    // one was not cancelled.
    int pending() { return t->scheduler().pendingCount(LastHeardLine::kTag); }
};

} // namespace

// The class holds no data: a test that needs an app or a server makes its own as locals, so tests
// can run alone or in any order once seed() has succeeded.
class TestExtras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so none of them runs on missing
    // seed data.
    void initTestCase() { QVERIFY(seed()); }

    // ------------------------------------------------------------ sign out

    void signOutForEveryRole_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("no panel") << "new@vigil.test"
                                  << "new12345";
        QTest::newRow("member") << "member@vigil.test"
                                << "member1234";
        QTest::newRow("master") << "demo@vigil.test"
                                << "demo1234";
    }
    // Signs in, leaves a countdown running, declines the question once and then accepts it. The
    // checks look at both sides: what the app keeps and clears, and what the service answers for
    // the same session before and after.
    void signOutForEveryRole() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        Sim s;
        QVERIFY(s.start());
        ExtrasApp e(s);
        // The second account is not the one signed in. Comparing the whole list afterwards shows
        // that signing out removes neither the user's own saved entry nor anybody else's.
        const QList<SavedAccount> saved{{email, password}, {"other@vigil.test", "x1234567"}};
        e->record().myUser = saved;
        QVERIFY(signIn(e.t, email, password));
        // The 200 taken here gives the 401 after signing out its meaning; without it a session
        // that never worked would pass as well.
        QCOMPARE(serviceCode(e), 200);
        // An installer countdown left running.
        e->state()._myOnlyRead = 0;
        e->state().codeTime_sss = 60;
        QStringList labels;
        // Every label the countdown hands out is collected, so a longer list later on means that
        // it is still ticking.
        e->settingTimer([&](const QString& l) { labels << l; });
        e.t->goTo("device_menu");
        auto* menu = e.screen<device_menu>();
        QVERIFY(menu);
        // The link has to be open for all three roles, the one without a panel too, or the later
        // check that it is closed would prove nothing.
        QVERIFY(e->Soc().isOpen());

        // It asks first; "no" changes nothing.
        menu->signOut();
        QCOMPARE(e.alertText(), e->text("signOut_confirm"_tk));
        // The order of the buttons is what answer() counts by: 0 is yes and 1 is no.
        QCOMPARE(e->alerts().buttons(), (QStringList{e->text("yes"_tk), e->text("no"_tk)}));
        QVERIFY(e->alerts().answer(1));
        QCOMPARE(e.page(), QString("device_menu"));
        QVERIFY(!e->state()._myID.isEmpty());

        menu->signOut();
        QVERIFY(e->alerts().answer(0));
        QCOMPARE(e.page(), QString("sign_login"));
        QVERIFY(e->state()._myID.isEmpty());
        QVERIFY(e->state()._myPW.isEmpty());
        QCOMPARE(e->state().loginInInIn, 0);
        QVERIFY(!e->Soc().isOpen());
        QCOMPARE(e->record().myUser, saved);
        // The session is gone on this side: the service no longer knows who asks.
        QCOMPARE(serviceCode(e), 401);
        // The countdown does not bring the signed-out user back to the main menu.
        const int shown = labels.size();
        // 70 s outlasts a countdown that starts at 60, so both a further tick and whatever happens
        // at its end would show in the next lines.
        e.t.clock.advance(70'000);
        QCOMPARE(labels.size(), shown);
        QCOMPARE(e.page(), QString("sign_login"));
        QVERIFY(!e->alerts().isOpen());
    }

    // Watches the closing from the relay's end. That the app calls its own socket closed, as the
    // test above checks, does not show that the other side was told.
    void signOutClosesTheLink() {
        TestRelay relay;
        Sim s; // only for the service address; the link goes to our own relay
        QVERIFY(s.start());
        TestApp t(relay.port(), s.api(), s.web());
        t.build();
        registerScreens(t->screens());
        t.probes({"sign_login"});
        // The ids are set by hand in place of signing in, which is enough here because only the
        // link is looked at.
        t->state()._myID = "1234567890ABCDE1";
        t->state()._myDeviceID = "01A1B2C3D4E5F601";
        t->state()._myStatus = "nothing";
        t->goTo("device_menu");
        // The connection must have reached the relay before signing out, otherwise relay.last()
        // below would have no socket to give.
        QVERIFY(relay.waitForConnections(1));
        auto* menu = qobject_cast<device_menu*>(t->screens().current());
        menu->signOut();
        QVERIFY(t->alerts().answer(0));
        QTcpSocket* peer = relay.last();
        // The close has to travel through the socket first, so the state is awaited and not read
        // once.
        QVERIFY(settled([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(t->screens().currentName(), QString("sign_login"));
    }

    // ------------------------------------------------------------ last heard from the panel

    void lastHeardWakesOncePerMinute() {
        // Follows the line from "never" to "2 h" and counts its refreshes along the way. The text
        // alone would also be right if the line woke every second; the count shows that it wakes
        // just when the words change.
        MenuApp m;
        QVERIFY(m.open());
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_never"_tk));
        QCOMPARE(m.pending(), 0); // nothing heard, nothing to count
        QVERIFY(m.answered());
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_now"_tk));
        QVERIFY(!m.line()->unconfirmed());
        // The area answer is heard as well; after it the menu is idle.
        m.t.advance(1600 - m.t.clock.nowMs());
        // The area question is the third message and is due at 1600 ms of app time, to which the
        // clock was brought above whatever the earlier waiting had used up.
        QVERIFY(m.relay.waitForMessages(3));
        m.relay.sendMessage(fromPanel("6307FF03000303030303"));
        QVERIFY(until(m.t, [&] { return !m.t->busy().isVisible(); }));
        m.t.clock.advance(20'000); // the blink ends
        // Read after the area answer, because that answer moves the time of last hearing. Every
        // step from here on is measured from this value.
        const qint64 heard = *m.t->contact().lastHeard(kHome);
        const int before = m.line()->refreshes();

        // Stops at the last millisecond of "just now": 59,999 ms of silence is less than a minute,
        // and nothing may have been redrawn yet.
        m.t.clock.advance(heard + 59'999 - m.t.clock.nowMs());
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_now"_tk));
        QCOMPARE(m.line()->refreshes(), before);
        m.t.clock.advance(1);
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_min"_tk).arg(1));
        // Crossing the full minute costs exactly one refresh, and the wake-up for the next minute
        // is already set, as the pending count below shows.
        QCOMPARE(m.line()->refreshes(), before + 1);
        QCOMPARE(m.pending(), 1);
        m.t.clock.advance(60'000);
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_min"_tk).arg(2));
        QCOMPARE(m.line()->refreshes(), before + 2);
        // Up to the hour once a minute, then once an hour.
        m.t.clock.advance(heard + 3'600'000 - m.t.clock.nowMs());
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_hour"_tk).arg(1));
        // One refresh for each of minutes 1 to 60, the last of which changes the wording to one
        // hour. Two were counted above, so this single jump of the clock adds 58.
        QCOMPARE(m.line()->refreshes(), before + 60);
        m.t.clock.advance(3'599'999);
        // Within the second hour the words stay the same, so the next wake-up lies a whole hour
        // after the last and not a minute.
        QCOMPARE(m.line()->refreshes(), before + 60);
        m.t.clock.advance(1);
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_hour"_tk).arg(2));
        QCOMPARE(m.pending(), 1);

        // Leaving the menu leaves nothing behind.
        m.t->goTo("eventList");
        // The wake-up has to go with the screen; left behind, it would fire for a line that is no
        // longer shown.
        QCOMPARE(m.pending(), 0);
    }

    void lastHeardWords_data() {
        // The number is what setLanguage takes; the rows use 1 for English, 4 for French and 6 for
        // Chinese.
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("silence");
        QTest::addColumn<QString>("words");
        // A silence of -1 stands for a panel that has not been heard at all, as opposed to 0,
        // which would be heard this very moment.
        QTest::newRow("en never") << 1 << qint64(-1) << "No answer from the panel yet";
        QTest::newRow("en 59 s") << 1 << qint64(59'999) << "Last heard from the panel just now";
        // Parts of a minute are dropped, not rounded: 150,000 ms is two and a half minutes and
        // reads 2.
        QTest::newRow("en 2 min") << 1 << qint64(150'000) << "Last heard from the panel 2 min ago";
        // One millisecond short of the hour still counts in minutes: 3,599,999 / 60,000 is 59 and
        // a fraction.
        QTest::newRow("en 59 min")
            << 1 << qint64(3'599'999) << "Last heard from the panel 59 min ago";
        QTest::newRow("en 3 h") << 1 << qint64(3 * 3'600'000 + 5)
                                << "Last heard from the panel 3 h ago";
        QTest::newRow("fr 2 min") << 4 << qint64(120'000)
                                  << "Dernière réponse de la centrale il y a 2 min";
        QTest::newRow("zh 5 min") << 6 << qint64(300'000) << "主機 5 分鐘前回應";
    }
    // Calls the wording function directly with a given silence, so neither a relay nor a sign-in
    // is needed, only an app that has its language set beforehand.
    void lastHeardWords() {
        QFETCH(int, language);
        QFETCH(qint64, silence);
        QFETCH(QString, words);
        TestApp t;
        t.build();
        t->setLanguage(language);
        QCOMPARE(LastHeardLine::ago(*t, silence), words);
    }

    void unconfirmedAfterAQuestionsTime_data() {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("link closed") << "drop";
        QTest::newRow("panel unreachable") << "unreachable";
        QTest::newRow("question unanswered") << "arm";
    }
    // All three troubles take the same path: something raises the doubt, the line waits 3,000 ms
    // from that moment for an answer, and then says that the state is not confirmed. A doubt that
    // starts at 5,000 therefore shows at 8,000 and not at 7,999.
    void unconfirmedAfterAQuestionsTime() {
        QFETCH(QString, trouble);
        MenuApp m;
        QVERIFY(m.open());
        QVERIFY(m.answered());
        m.t.advance(1600 - m.t.clock.nowMs());
        m.relay.sendMessage(fromPanel("6307FF03000303030303"));
        QVERIFY(until(m.t, [&] { return !m.t->busy().isVisible(); }));
        // The number of connections before the trouble; the reconnection in the "drop" case is
        // recognised as one more than this.
        const int lost = m.relay.connections;
        if (trouble == "drop") m.relay.dropAll();
        if (trouble == "unreachable") m.relay.sendLine("msg:success 0");
        // Arming asks the panel a question that this test leaves unanswered, so here the silence
        // itself is the trouble while the link stays open.
        if (trouble == "arm") m.menu()->arm();
        QVERIFY(until(m.t, [&] { return m.t->contact().doubtSince().has_value(); }));
        // The deadline counts from the start of the doubt and not from when the test notices it,
        // since app time may have passed in between.
        const qint64 since = *m.t->contact().doubtSince();
        m.t.advance(since + 2'999 - m.t.clock.nowMs());
        QVERIFY(!m.line()->unconfirmed());
        m.t.advance(1);
        QVERIFY(m.line()->unconfirmed());
        QVERIFY(m.line()->text().startsWith(m.t->text("lastHeard_unconfirmed"_tk)));
        // The next answer from the panel confirms the state again.
        if (trouble == "drop") {
            // After a drop there is no connection to send on, so the app is made to connect again
            // before the panel's next answer goes out.
            m.t->manageTime();
            QVERIFY(m.relay.waitForConnections(lost + 1));
        }
        m.relay.sendMessage(fromPanel("31010301"));
        QVERIFY(until(m.t, [&] { return !m.line()->unconfirmed(); }));
        // The comparison is with the whole text, so the "unconfirmed" wording in front has to be
        // gone as well.
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_now"_tk));
    }

    // Sends the same code and data as a real answer but with other senders in front, so the
    // sender's id is the only thing that can keep the line at "never".
    void onlyTheBoundPanelCounts() {
        MenuApp m;
        QVERIFY(m.open());
        m.t.advance(800);
        QVERIFY(m.relay.waitForMessages(2));
        // Another panel, and the relay itself, are not the panel.
        m.relay.sendMessage("01FFFFFFFFFFFF99" + kMe + "31010101");
        m.relay.sendMessage(Dispatcher::kBroadcast + kMe + "31010101");
        // The arm state turning 1 shows that the app has worked on what was sent. Without this
        // wait, "not heard" could simply mean "not yet arrived".
        QVERIFY(until(m.t, [&] { return m.t->state()._myArm == 1; }));
        m.t.advance(200);
        QVERIFY(!m.t->contact().lastHeard(kHome));
        QCOMPARE(m.line()->text(), m.t->text("lastHeard_never"_tk));
    }

    // ------------------------------------------------------------ the event history

    void kindsOfNotes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // The kinds travel as int because the column is declared as int, and Qt Test insists that
        // the value streamed in has the type of its column.
        const int alarm = int(events::Kind::Alarm), arming = int(events::Kind::Arming),
                  other = int(events::Kind::Other);
        QTest::newRow("intrusion") << "#Alarm! Zone 3 Back door" << alarm;
        // Names a user just as the arming notes do, and is an alarm all the same.
        QTest::newRow("panic raised") << "#Panic! Raised by demo@vigil.test" << alarm;
        QTest::newRow("fire") << "#Fire! Zone 9" << alarm;
        QTest::newRow("armed") << "Armed by demo@vigil.test" << arming;
        QTest::newRow("home armed") << "Home armed by member@vigil.test" << arming;
        QTest::newRow("disarmed at the keypad") << "Disarmed at the keypad" << arming;
        QTest::newRow("de alarm") << "Feuer! Zone 2" << alarm;
        QTest::newRow("de disarmed") << "Unscharf durch demo@vigil.test" << arming;
        QTest::newRow("es armed") << "Armado por demo@vigil.test" << arming;
        QTest::newRow("fr disarmed") << "Désarmé par demo@vigil.test" << arming;
        QTest::newRow("it alarm") << "Allarme! Zona 3" << alarm;
        QTest::newRow("zh disarmed") << "解除設防 demo@vigil.test" << arming;
        QTest::newRow("zh alarm") << "火警！區域 9" << alarm;
        // Mentioning a zone does not make a note an alarm; what fits neither group falls to Other,
        // as the empty text below does.
        QTest::newRow("battery") << "Zone 4 battery low" << other;
        QTest::newRow("empty") << "" << other;
    }
    void kindsOfNotes() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(events::kindOf(text)), kind);
    }

    void csvFieldsAreSafe_data() {
        // Each expected field is wrapped in quotes, with quotes inside doubled. Where the text
        // begins with =, +, -, @, a tab or a carriage return, an apostrophe is put before it,
        // because spreadsheets may take such a start for a formula.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Armed by demo"
                               << "\"Armed by demo\"";
        QTest::newRow("quote and comma") << "say \"hi\", then"
                                         << "\"say \"\"hi\"\", then\"";
        // A line end within the text is kept as it is; the surrounding quotes are what stop a CSV
        // reader from starting a new record there.
        QTest::newRow("line end inside") << "a\nb"
                                         << "\"a\nb\"";
        // Both rules at once: the apostrophe goes inside the opening quote and the two quotes
        // around x are doubled.
        QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                                 << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("plus") << "+1"
                              << "\"'+1\"";
        QTest::newRow("minus") << "-2+3"
                               << "\"'-2+3\"";
        QTest::newRow("at") << "@SUM(A1)"
                            << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\t=1"
                             << "\"'\t=1\"";
        QTest::newRow("carriage return") << "\r=1"
                                         << "\"'\r=1\"";
        // Only the first character counts, so an equals sign further in gets no apostrophe.
        QTest::newRow("inner equals") << "a=b"
                                      << "\"a=b\"";
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void csvFieldsAreSafe() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(events::csvField(text), field);
    }

    void csvOfTheNotes() {
        const QByteArray out =
            events::csv({"2026-12-22 08:15:00 Armed by demo@vigil.test",
                         "2026-12-22 09:00:05 =cmd|x", "2026-12-22 10:00:00 火警！區域 9"});
        // The three bytes in front are the UTF-8 byte order mark, by which spreadsheets recognise
        // the encoding. Records end in CR LF, the last one included, and the apostrophe rule is at
        // work in the second note's text.
        QCOMPARE(out, QByteArray("\xEF\xBB\xBF\"date\",\"time\",\"text\"\r\n"
                                 "\"2026-12-22\",\"08:15:00\",\"Armed by demo@vigil.test\"\r\n"
                                 "\"2026-12-22\",\"09:00:05\",\"'=cmd|x\"\r\n") +
                          QString("\"2026-12-22\",\"10:00:00\",\"火警！區域 9\"\r\n").toUtf8());
    }

    void filterAndSearch_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // The demo panel's notes, newest first: disarmed, alarm, home armed, disarmed, armed.
        QTest::newRow("all") << "all"
                             << "" << QStringList{"row1", "row2", "row3", "row4", "row5"};
        QTest::newRow("alarms") << "alarms"
                                << "" << QStringList{"row2"};
        // Four arming notes and one alarm make up all five, which is why the "other" row below
        // expects nothing.
        QTest::newRow("arming") << "arming"
                                << "" << QStringList{"row1", "row3", "row4", "row5"};
        QTest::newRow("other") << "other"
                               << "" << QStringList{};
        // Finds the one note that names the member, in spite of the capitals. Its id stays row3:
        // ids follow the place among the notes loaded, not among those shown.
        QTest::newRow("search any case") << "all"
                                         << "MEMBER@" << QStringList{"row3"};
        // Both conditions must hold. The member's note is an arming note and the only alarm does
        // not name the member, so nothing is left.
        QTest::newRow("search and filter") << "alarms"
                                           << "member" << QStringList{};
        // A filter name that is not known acts like "all" and does not empty the list.
        QTest::newRow("unknown filter")
            << "bogus"
            << "" << QStringList{"row1", "row2", "row3", "row4", "row5"};
    }
    void filterAndSearch() {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        Sim s;
        QVERIFY(s.start());
        ExtrasApp e(s);
        eventList* list = e.demoEvents();
        QVERIFY(list);
        list->setFilter(filter);
        list->setSearch(search);
        QStringList ids;
        for (const RowItem* r : list->shownRows())
            ids << r->id();
        QCOMPARE(ids, shown);
        // Alarm notes stand out.
        for (const RowItem* r : list->rowItems())
            QCOMPARE(static_cast<const EventRow*>(r)->alarm(), r->id() == "row2");
        // What the view lists is what is shown; nothing shown of what was loaded says so.
        QCOMPARE(list->rows()->rowCount(), shown.size());
        // An empty result is "no match" and not "empty": isEmpty stays false below even where no
        // row is shown, because five notes were loaded.
        QCOMPARE(list->noMatch(), shown.isEmpty());
        QVERIFY(!list->waiting() && !list->loadFailed() && !list->isEmpty());
    }

    // ------------------------------------------------------------ event list states

    // What stands in place of the rows while the service is down, answers HTML or is slow, and
    // that the rows come without anybody asking once it answers again.
    void eventListStates_data() {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<bool>("fails"); // the page is said not to have come
        QTest::newRow("service down") << "http-down" << true;
        QTest::newRow("service answers HTML") << "http-nonjson" << true;
        QTest::newRow("service slow") << "http-slow=3000" << false;
    }
    // Walks the list through waiting, failed or slow, and recovered, and checks at each stop that
    // the other states are not claimed at the same time.
    void eventListStates() {
        QFETCH(QString, faults);
        QFETCH(bool, fails);
        Sim s;
        QVERIFY(s.start());
        ExtrasApp e(s);
        QVERIFY(signIn(e.t, "demo@vigil.test", "demo1234"));
        const auto set = sim::SimFaults::parse(faults);
        // A fault text that cannot be parsed ends the test here, before the value is dereferenced.
        // The faults are set after signing in, since the sign-in needs the same service.
        QVERIFY(set);
        s.sim.setFaults(*set);
        e.t->goTo("eventList");
        auto* list = e.screen<eventList>();
        // The list must say that it waits from the moment it is opened, before any answer can have
        // been handled.
        QVERIFY(list->waiting());
        if (fails) {
            QVERIFY(settled([&] { return list->loadFailed(); }));
            QVERIFY(!list->waiting());
            QVERIFY(list->backEnabled()); // the user is not held on a list that did not come
        } else {
            // Long after its busy turn, it still says it waits (the answer is held in real time).
            e.t.advance(2 * eventList::kTurnMs + 500);
            QVERIFY(list->waiting());
            QVERIFY(!list->loadFailed());
        }
        QVERIFY(list->rowItems().isEmpty());
        // Without a page nobody knows whether there are notes, so neither "no notes" nor "no
        // match" may be shown.
        QVERIFY(!list->isEmpty() && !list->noMatch());

        s.sim.setFaults({});
        // After a failure the next question hangs on a timer of the app, so the clock has to move.
        // In the slow case the first answer is still on its way and needs only real time, hence
        // the longer limit below.
        if (fails) e.t.advance(eventList::kRetryFirstMs);
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }, 10000));
        QVERIFY(!list->waiting() && !list->loadFailed() && !list->isEmpty() && !list->noMatch());
    }

    // A page that did not come is asked for again by itself, after pauses that double up to
    // kRetryMaxMs, and at once on the retry button or when the link opens again; a list that was
    // left asks for nothing more.
    void eventListAsksAgain() {
        TestRelay relay;
        TestHttpServer http;
        // Service and web address both lead to the one test server, so every HTTP request of the
        // app passes the handler below.
        TestApp t(relay.port(), QUrl(http.base()), QUrl(http.base()));
        QList<qint64> asked; // the app's time of each page question
        // The handler refers to this variable, so setting it takes effect from the next question
        // on.
        bool down = true;
        http.setHandler([&](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                            const QHttpServerRequest& request) {
            // Other requests are answered well and left uncounted; only the page questions fail
            // and appear in the list of times.
            if (seen.path != "/pushnote")
                return TestHttpServer::answer(request, socket, 200, R"({"code":200})");
            asked << t.clock.nowMs();
            TestHttpServer::answer(
                request, socket, down ? 502 : 200,
                down ? QByteArray("<html>502</html>")
                     : QByteArray(R"({"isLastPage":true,"data":[{"message":"x"}]})"));
        });
        t.build();
        registerScreens(t->screens());
        t.probes({"mainMenu"});
        t->state()._myID = kMe;
        t->state()._myDeviceID = kHome;
        t->manageTime();
        QVERIFY(relay.waitForConnections(1));
        t->goTo("eventList");
        auto* list = qobject_cast<eventList*>(t->screens().current());
        // Waits until the n-th question has failed and been dealt with. The count and isAsking are
        // needed as well, because loadFailed alone could speak of an earlier question.
        const auto failedAgain = [&](int n) {
            return settled(
                [&] { return asked.size() == n && list->loadFailed() && !list->isAsking(); });
        };
        QVERIFY(failedAgain(1));

        int n = 1;
        // The pause doubles from 2 s to 16 s; the next would be 32 s and is held at 30 s, and the
        // second 30,000 shows that it stays there.
        for (const int pause : {2000, 4000, 8000, 16000, 30000, 30000}) {
            t.advance(pause - 1);
            QVERIFY(quiet(*t));
            // One millisecond before the pause is over nothing may have been asked; n is still the
            // number of questions so far.
            QCOMPARE(asked.size(), n);
            t.advance(1);
            QVERIFY2(failedAgain(++n), qPrintable(QString::number(pause)));
            // n has just been raised, so asked[n - 2] is the question before the last: with n at
            // 2, the times compared are asked[1] and asked[0].
            QCOMPARE(asked.last() - asked[n - 2], pause);
        }
        // The user asks: at once, and the list says it waits until the answer.
        list->retry();
        QVERIFY(list->waiting());
        QVERIFY(failedAgain(++n));
        // Equal times mean that the button did not wait for the running pause of 30 s.
        QCOMPARE(asked.last(), asked[n - 2]);
        // The link opens again: the service is back, and the page comes.
        down = false;
        t->manageTime();
        QVERIFY(settled([&] { return list->rowItems().size() == 1; }));
        // n is not raised from here on. The page that came is question n + 1, and the single one
        // from the reopened list below is n + 2.
        QCOMPARE(asked.size(), n + 1);
        QVERIFY(!list->loadFailed());
        // The longest pause goes by without a question, so the success also ended the retry timer.
        t.advance(eventList::kRetryMaxMs);
        QVERIFY(quiet(*t));
        QCOMPARE(asked.size(), n + 1);

        // Left while it failed: nothing more is asked.
        list->back();
        down = true;
        t->goTo("eventList");
        list = qobject_cast<eventList*>(t->screens().current());
        QVERIFY(failedAgain(n + 2));
        t.advance(eventList::kTurnMs);
        list->back();
        // Both things that make a list ask by itself are tried after it was left: the timer,
        // through three of the longest pauses, and the link.
        t.advance(3 * eventList::kRetryMaxMs);
        t->manageTime();
        QVERIFY(quiet(*t));
        QCOMPARE(asked.size(), n + 2);
    }

    // A page that arrives is added after the rows shown: they stay the same items, so a view
    // keeps its place, and nothing tells it to start again.
    void eventListPagesAppend() {
        Sim s;
        QVERIFY(s.start());
        // 35 events on top of the demo panel's five notes make 40, which is two full pages of 20.
        for (int i = 1; i <= 35; ++i)
            s.sim.account()->panelEvent(kHome, QStringLiteral("Event %1").arg(i));
        ExtrasApp e(s);
        QVERIFY(signIn(e.t, "demo@vigil.test", "demo1234"));
        e.t->goTo("eventList");
        auto* list = e.screen<eventList>();
        EventRows* model = list->rows();
        QVERIFY(settled([&] { return model->rowCount() == 20; }));
        // Collects the row objects themselves, so comparing two results compares identity; rows
        // rebuilt with the same text would not be equal.
        const auto objects = [&] {
            QList<QObject*> out;
            for (int i = 0; i < model->rowCount(); ++i)
                out << model->data(model->index(i), EventRows::NoteRole).value<QObject*>();
            return out;
        };
        const QList<QObject*> before = objects();
        // The spies start after the first page is in, so they record what the second page does and
        // nothing from before.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        list->dragPastEnd();
        QVERIFY(settled([&] { return list->lastPage(); }));
        QCOMPARE(model->rowCount(), 40);
        QCOMPARE(objects().mid(0, 20), before);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row: 20 to 39, in one
        // insertion right after the old rows 0 to 19.
        QCOMPARE(inserted.first().value(1).toInt(), 20);
        QCOMPARE(inserted.first().value(2).toInt(), 39);
        // A filter does draw the list anew.
        list->setFilter("alarms");
        QCOMPARE(reset.size(), 1);
        // The added events are not alarms, so the demo panel's one alarm note is what remains of
        // the 40.
        QCOMPARE(model->rowCount(), 1);
    }

    void exportThroughTheSaver() {
        Sim s;
        QVERIFY(s.start());
        ExtrasApp e(s);
        eventList* list = e.demoEvents();
        QVERIFY(list);
        list->setFilter("alarms"); // the export takes every note loaded, not only those shown
        list->exportCsv();
        FileSaver& saver = e->saver();
        QVERIFY(saver.isOpen());
        // The date is fixed in the test, so this holds only while the name is made from the rig's
        // time and not from the day of the run.
        QCOMPARE(saver.suggestedName(), QString("vigil-events-20261223.csv"));

        QTemporaryDir dir;
        const QString target = dir.filePath("events.csv");
        QFile old(target);
        // The old content is a marker: an attempt that opened the target for writing before
        // failing would have emptied it.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // Places that cannot take the file leave the dialog open and the old file as it was.
        QVERIFY(!saver.saveTo(dir.path()));
        QVERIFY(saver.error().contains("folder"));
        // The kind of problem and its detail are given apart from the message, so a screen can
        // word them in the user's language.
        QCOMPARE(saver.problem(), int(FileSaver::IsFolder));
        QCOMPARE(saver.problemDetail(), dir.path());
        QVERIFY(!saver.saveTo(dir.filePath("missing/events.csv")));
        QCOMPARE(saver.problem(), int(FileSaver::NoFolder));
        // The detail names the folder that is missing, not the whole path that was asked for.
        QCOMPARE(saver.problemDetail(), dir.filePath("missing"));
        // A name of nothing but spaces counts as no name.
        QVERIFY(!saver.saveTo("  "));
        QCOMPARE(saver.problem(), int(FileSaver::NoName));
        QVERIFY(saver.isOpen());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();

        // The target may also come as a file URL; the message afterwards shows the plain path.
        QVERIFY(saver.saveTo(QUrl::fromLocalFile(target).toString()));
        QVERIFY(!saver.isOpen());
        QCOMPARE(e.alertText(), e->text("export_done"_tk).arg(target));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = old.readAll().split('\n');
        QCOMPARE(lines.size(), 7); // header, five notes, and the end of the last line
        QCOMPARE(lines.value(2).mid(24), QByteArray("\"#Alarm! Zone 3 Back door\"\r"));
    }

    void exportGivenUpOrLeft() {
        Sim s;
        QVERIFY(s.start());
        ExtrasApp e(s);
        QVERIFY(signIn(e.t, "demo@vigil.test", "demo1234"));
        e.t.probes({"mainMenu"});
        e.t->goTo("eventList");
        auto* list = e.screen<eventList>();
        // Nothing loaded yet: nothing to offer.
        list->exportCsv();
        // The first page has not been waited for, so there are no notes yet and a message appears
        // in place of the dialog.
        QCOMPARE(e.alertText(), e->text("export_nothing"_tk));
        // The message has to be closed, or the later checks that no alert is open would find this
        // one.
        QVERIFY(e->alerts().answer(0));
        QVERIFY(!e->saver().isOpen());
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }));
        list->exportCsv();
        // Giving up is silent: no file, and no alert that says so.
        e->saver().cancel();
        QVERIFY(!e->saver().isOpen());
        QVERIFY(!e->alerts().isOpen());
        // Leaving the list closes the dialog; nothing comes of it later.
        list->exportCsv();
        QVERIFY(e->saver().isOpen());
        e.t.clock.advance(1000);
        list->back();
        // Gives anything delayed by the leaving time to run before the dialog and the alerts are
        // checked.
        e.t.clock.advance(400);
        QVERIFY(!e->saver().isOpen());
        QVERIFY(!e->alerts().isOpen());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestExtras)
#include "tst_extras.moc"
