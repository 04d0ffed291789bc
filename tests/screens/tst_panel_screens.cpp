/*
 * Checks the main menu, the event list and the desktop push from three sides: screen objects fed
 * with frames by a relay or straight through the dispatcher, whole apps signed in to the
 * simulator, and views touched and drawn through UiRig. Two clocks matter. App time, moved by
 * advance() and appUntil(), decides timeouts, blinks and retries, while sockets and HTTP need real
 * time, given by waitForMessages() or qWaitFor(). A test therefore moves the app clock to the
 * moment something is due, then waits for it to arrive. Screens are registered and the user signed
 * in before a page is opened.
 */
#include <QTest>

#include "../cloud/TestHttpServer.h"
#include "AccountService.h"
#include "DesktopPush.h"
#include "MenuRig.h"
#include "PanelEmulator.h"
#include "PushChannel.h"
#include "SimDatabase.h"
#include "SimFixture.h"
#include "Simulator.h"
#include "TestRelay.h"
#include "UiRig.h"
#include "eventList.h"
#include "mainMenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// The plugin is linked in statically, and without this reference the linker could drop it, leaving
// the QML module unknown at run time.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using vigil::test::TestApp;
using vigil::test::TestRelay;
using vigil::test::UiRig;

namespace {

// Both identities are 16 characters long, so the code in a frame starts at index 32, which
// areaSwitches() relies on when it cuts the snapshot with mid(32, 14).
const QString kMe = QStringLiteral("1234567890ABCDE1");
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

// A frame text from the panel to this user.
QString fromPanel(const QString& codeAndData, const QString& me = kMe) {
    // Sender first, then receiver: what the app sends begins with kMe + kHome, what the panel
    // sends is the other way round. After them, 310101 reads as code 31, length 01 and one data
    // byte 01, the disarmed state.
    return kHome + me + codeAndData;
}

// The panel tests wait at most 2.5 s of app time by default.
bool appUntil(TestApp& t, const std::function<bool()>& cond, qint64 maxAppMs = 2500) {
    return vigil::test::until(t, cond, maxAppMs);
}

using vigil::test::MenuOnRelay;
using vigil::test::setSignedIn;

using vigil::test::signIn;

// Null when another screen is current, and callers use the result unchecked, so ask for it only
// while the menu is shown. After leaving and coming back the pointer has to be fetched again.
mainMenu* menuOf(TestApp& t) {
    return qobject_cast<mainMenu*>(t->screens().current());
}
eventList* eventsOf(TestApp& t) {
    return qobject_cast<eventList*>(t->screens().current());
}

using vigil::test::Sim;

// An app signed in to the simulator as `email`, on the main menu once its first questions are
// answered.
struct SignedInApp {
    TestApp t;
    SignedInApp(Sim& s) : t(s.sim.relayPort(), s.api(), s.web()) {
        t.build();
        registerScreens(t->screens());
        t.probes({page::device_menu, page::code_check, page::sign_login});
    }
    // False as soon as the sign-in fails, otherwise true once the menu is at rest. Both conditions
    // are needed: mainMenuWaiting is already 0 when the area question goes out, but the busy
    // indicator stays until its answer. The default limit of 2500 ms would leave little time after
    // 1600 ms, hence 4000.
    bool enter(const QString& email, const QString& password) {
        if (!signIn(t, email, password)) return false;
        t->goTo(page::mainMenu);
        // The areas answer ("6307") comes after the second question at 1600 ms.
        return appUntil(
            t, [&] { return t->state().mainMenuWaiting == 0 && !t->busy().isVisible(); }, 4000);
    }
    mainMenu* menu() { return menuOf(t); }
};

} // namespace

// The class keeps no state of its own, so a test builds what it needs and leaves nothing for the
// next one. A slot ending in _data fills the table for the slot of the same name, which QtTest
// then runs once per row.
class TestPanelScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(vigil::test::seed()); }

    // ------------------------------------------------------------ main menu, local

    void creationAsksStateThenAreas() {
        MenuOnRelay rig;
        QVERIFY(rig.open(kMe, kHome));
        TestRelay& relay = rig.relay;
        TestApp& t = rig.t;
        AppState& s = t->state();
        QCOMPARE(s._nowPage, page::mainMenu);
        QCOMPARE(s.loginInInIn, 1);
        // A new installation gets its default snapshots with this user's identity.
        QCOMPARE(t->record().mySave_page_mM, Dispatcher::kZero + kMe + "6307FF030303030303");
        QVERIFY(t->busy().isVisible());
        // The state question is due at 800 ms. At 799 only the link login has reached the relay,
        // and the single millisecond after that sends B100, so a question asked too early or too
        // late fails here.
        t.advance(799);
        QVERIFY(relay.waitForMessages(1)); // the link login
        QCOMPARE(relay.messages.size(), 1);
        t.advance(1);
        QVERIFY(relay.waitForMessages(2));
        QCOMPARE(relay.messages.last(), kMe + kHome + "B100");
        QCOMPARE(s.mainMenuWaiting, 1);
        // The state answer ends no wait while the area question is still to go.
        relay.sendMessage(fromPanel("31010101"));
        QVERIFY(appUntil(t, [&] { return s._myArm == 1 && menuOf(t)->highlight() == "disarm"; }));
        QVERIFY(t->busy().isVisible());
        // appUntil() has used up an unknown part of the time, so the rest is worked out from the
        // clock: at 1000 ms this advances by 600 and lands exactly on the area question at 1600
        // ms.
        t.advance(1600 - t.clock.nowMs());
        QVERIFY(relay.waitForMessages(3));
        QCOMPARE(relay.messages.last(), kMe + kHome + "E301FF");
        // The count drops when the last question is sent, not when it is answered; the busy
        // indicator is what still waits for the area answer.
        QCOMPARE(s.mainMenuWaiting, 0);
        relay.sendMessage(fromPanel("6307FF03000303030303"));
        QVERIFY(appUntil(t, [&] { return !t->busy().isVisible(); }));
        // After 6307FF comes one pair of digits per area, 03 for on and 00 for off, so 03 00 03 03
        // gives these four texts.
        QCOMPARE(menuOf(t)->areaStates(), QStringList({"On", "Off", "On", "On"}));
        QVERIFY(t->record().mySave_page_mM.startsWith(fromPanel("6307FF03000303030303")));
    }

    void stateReportsBlink_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("armBefore");
        QTest::addColumn<int>("arm");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("cycles");
        QTest::addColumn<int>("cycleMs");
        // Code, length, state, then an optional blink count in hex: 310101 has length 01 and no
        // count, so nothing blinks, while 31020304 means state 3 with four blinks of 1000 ms.
        QTest::newRow("disarmed, one data byte") << "310101" << 3 << 1 << "disarm"
                                                 << "Disarmed" << 0 << 1000;
        QTest::newRow("armed, four blinks") << "31020304" << 1 << 3 << "arm"
                                            << "Armed" << 4 << 1000;
        QTest::newRow("home from the keypad") << "51020203" << 1 << 2 << "home"
                                              << "Home mode" << 3 << 1000;
        // Panic blinks in steps of 300 ms for as many seconds as the count says, rounded up: 2 s /
        // 0.3 s = 6.67 gives 7 cycles, and 0A is 10 s, 33.3, which gives 34.
        QTest::newRow("panic, 2 in steps of 0.3") << "31020902" << 1 << 9 << "panic"
                                                  << "Panic alarm" << 7 << 300;
        QTest::newRow("panic, ten") << "5102090A" << 1 << 9 << "panic"
                                    << "Panic alarm" << 34 << 300;
        QTest::newRow("count not hex") << "310203ZZ" << 1 << 3 << "arm"
                                       << "Armed" << 0 << 1000;
        // Neither an event nor an unknown state byte may touch the state, so arm is the same as
        // armBefore in these two rows.
        QTest::newRow("an event, no state") << "500100" << 2 << 2 << "disarm"
                                            << "Disarmed" << 0 << 1000;
        QTest::newRow("unknown state byte") << "51020507" << 3 << 3 << "disarm"
                                            << "Disarmed" << 0 << 1000;
    }
    void stateReportsBlink() {
        QFETCH(QString, report);
        QFETCH(int, armBefore);
        QFETCH(int, arm);
        QFETCH(QString, highlight);
        QFETCH(QString, status);
        QFETCH(int, cycles);
        QFETCH(int, cycleMs);
        TestApp t;
        t.build();
        registerScreens(t->screens());
        setSignedIn(t, kMe, kHome);
        t->goTo(page::mainMenu);
        t.advance(3000); // the opening questions and their timeout
        mainMenu* m = menuOf(t);
        // This report gives the menu a known drawing, disarm. _myArm is then overwritten without a
        // redraw, so a row whose report changes nothing must still show disarm next to its own
        // armBefore.
        t->dispatcher().setValueFunc(fromPanel("310101"));
        t->state()._myArm = armBefore;
        // Made after the first report, so the spy counts just the cycles of the report under test.
        QSignalSpy started(m, &mainMenu::blinkCycleStarted);
        // The report as the receive handler hands it on (a count that is not hex is not a frame,
        // so that one comes in as the state hook's own arguments).
        if (report.endsWith("ZZ"))
            t->hooks().call(hook::setValueFunc_mM, {"3", "ZZ"});
        else
            t->dispatcher().setValueFunc(fromPanel(report));
        QCOMPARE(t->state()._myArm, arm);
        QCOMPARE(m->highlight(), highlight);
        QCOMPARE(m->statusText(), status);
        QVERIFY(!m->statusRed());
        QCOMPARE(m->panicDark(), arm == 9 && !highlight.isEmpty());
        if (cycles > 0) {
            QCOMPARE(m->blinkMs(), cycleMs);
            // The first cycle starts with the report itself, so the last of n cycles starts after
            // n - 1 periods. With four of 1000 ms, three have started at 2999 ms and the fourth by
            // 3001 ms; the highlight is faded then and back half a cycle later.
            t.advance(qint64(cycles - 1) * cycleMs - 1);
            QCOMPARE(started.size(), cycles - 1);
            t.advance(2);
            QCOMPARE(started.size(), cycles);
            QVERIFY(m->highlightFaded());
            t.advance(cycleMs / 2);
            QVERIFY(!m->highlightFaded());
        }
        // One full cycle more, which also covers the rows with no blinks: no further cycle may
        // start, and the highlight must end up shown, not faded.
        t.advance(cycleMs);
        QCOMPARE(started.size(), cycles);
        QVERIFY(!m->isBlinking());
        QVERIFY(!m->highlightFaded());
    }

    void newReportCancelsTheBlink() {
        TestApp t;
        t.build();
        registerScreens(t->screens());
        setSignedIn(t, kMe, kHome);
        t->goTo(page::mainMenu);
        t.advance(3000);
        mainMenu* m = menuOf(t);
        QSignalSpy started(m, &mainMenu::blinkCycleStarted);
        t->dispatcher().setValueFunc(fromPanel("3102090A"));
        // A panic count of 0A means 34 cycles of 300 ms, about 10 s. After 1 s most are still to
        // come, so had they gone on, the 5 s below would count far more than the one start the new
        // report asks for.
        t.advance(1000);
        started.clear();
        t->dispatcher().setValueFunc(fromPanel("31020101"));
        QCOMPARE(m->highlight(), QString("disarm"));
        QVERIFY(!m->panicDark());
        t.advance(5000);
        QCOMPARE(started.size(), 1);
        // Leaving the screen ends any blinking.
        t->dispatcher().setValueFunc(fromPanel("3102030A"));
        t.probes({page::eventList});
        t->goTo(page::eventList);
        // Checked on the scheduler rather than on the menu, which is no longer the current screen:
        // a timer left behind would fire for a screen that has been left.
        QCOMPARE(t->scheduler().pendingCount(mainMenu::kBlinkTag), 0);
    }

    // The link drops while the panel is armed elsewhere: the menu reopens it by itself, asks
    // again, and draws the first answer, with no tap.
    void recoversByItselfAfterTheLinkDrops() {
        MenuOnRelay rig;
        QVERIFY(rig.open(kMe, kHome));
        TestRelay& relay = rig.relay;
        TestApp& t = rig.t;
        t.advance(1700);
        relay.sendMessage(fromPanel("31020101"));
        mainMenu* m = menuOf(t);
        QVERIFY(appUntil(t, [&] { return m->shownState() == 1; }));
        t.advance(3000);
        // B100 was already sent at the opening, so only messages from this index on can show that
        // the menu asked again.
        const int asked = relay.messages.size();
        relay.dropAll();
        t.advance(1100); // the first pause is 1 s
        QVERIFY(relay.waitForConnections(2));
        QVERIFY(
            appUntil(t, [&] { return relay.messages.mid(asked).contains(kMe + kHome + "B100"); }));
        relay.sendMessage(fromPanel("31020300"));
        QVERIFY(appUntil(t, [&] { return m->shownState() == 3; }));
        QCOMPARE(m->statusText(), QString("Armed"));
        QVERIFY(!m->statusRed());
    }

    void silentPanel() {
        MenuOnRelay rig;
        QVERIFY(rig.open(kMe, kHome));
        TestRelay& relay = rig.relay;
        TestApp& t = rig.t;
        mainMenu* m = menuOf(t);
        // Nothing answers the opening questions: the link is reopened at 3 s, the line turns red.
        t.advance(2999);
        QVERIFY(!m->statusRed());
        t.advance(1);
        QVERIFY(relay.waitForConnections(2));
        QVERIFY(m->statusRed());
        QCOMPARE(m->statusText(), QString("The panel cannot be reached."));
        // 99 is the shown state for a panel that does not answer; the states reported by the panel
        // in these tests are 1, 2, 3 and 9.
        QCOMPARE(m->shownState(), 99);

        // A state report clears it; then a command that gets no answer.
        relay.sendMessage(fromPanel("31020101"));
        QVERIFY(appUntil(t, [&] { return !m->statusRed(); }));
        // Serves as an index into messages and frames alike. From here on the relay receives, in
        // this order: the command at before, the new link's login at + 1, the same command again
        // at + 2, B100 at + 3, E301FF at + 4 and the login of the last reopened link at + 5.
        const int before = relay.frames.size();
        m->arm();
        QVERIFY(relay.waitForMessages(before + 1));
        const QString sent = relay.frames.last();
        QCOMPARE(relay.messages.last(), kMe + kHome + "310103");
        // The command's two limits count from here: at 3000 ms the link is reopened and the
        // command repeated, at 5000 ms it is given up with the red line.
        const qint64 t0 = t.clock.nowMs();
        t.advance(2999);
        QCOMPARE(relay.connections, 2);
        t.advance(1);
        // Reopened, logged in, and the very same frame once more.
        QVERIFY(relay.waitForConnections(3));
        QVERIFY(relay.waitForMessages(before + 3));
        QCOMPARE(relay.messages[before + 1], kMe + Dispatcher::kZero + "770100");
        QCOMPARE(relay.frames[before + 2], sent);
        QVERIFY(!m->statusRed());
        QVERIFY(t->busy().isVisible());
        // The reopened link brings the question of the state and the areas again, quietly.
        t.advance(t0 + 4600 - t.clock.nowMs());
        QVERIFY(relay.waitForMessages(before + 5));
        QCOMPARE(relay.messages[before + 3], kMe + kHome + "B100");
        QCOMPARE(relay.messages[before + 4], kMe + kHome + "E301FF");
        t.advance(t0 + 5000 - t.clock.nowMs());
        QVERIFY(m->statusRed());
        QVERIFY(!t->busy().isVisible());
        // One link from the opening, one after the unanswered questions, one for the repeated
        // command and one after giving up.
        QCOMPARE(relay.connections, 4);
        QVERIFY(relay.waitForMessages(before + 6));
        QVERIFY(vigil::test::quiet(*t));
        QCOMPARE(relay.frames.size(), before + 6); // and the login of the reopened link
        // A panel that stays away is asked again at most every 5 s, on the same link.
        const int asked = relay.frames.size();
        t.advance(10000);
        QVERIFY(relay.waitForMessages(asked + 2));
        QVERIFY(vigil::test::quiet(*t));
        QCOMPARE(relay.connections, 4);
        // Ten seconds hold at most two rounds at that pace, and a round is two questions, state
        // and areas, so four frames is the upper limit.
        QVERIFY(relay.frames.size() - asked <= 4);
    }

    void answerEndsBothDelays() {
        MenuOnRelay rig;
        QVERIFY(rig.open(kMe, kHome));
        TestRelay& relay = rig.relay;
        TestApp& t = rig.t;
        t.advance(3000);
        mainMenu* m = menuOf(t);
        m->home();
        relay.sendMessage(fromPanel("31020203"));
        QVERIFY(appUntil(t, [&] { return m->highlight() == "home"; }));
        const int connections = relay.connections;
        // Long enough to pass both the repeat at 3 s and the giving up at 5 s. A delay that the
        // answer left running would reopen the link or turn the line red.
        t.advance(6000);
        QCOMPARE(relay.connections, connections);
        QVERIFY(!m->statusRed());
    }

    void tabs_data() {
        QTest::addColumn<int>("arm");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("page"); // "" = stays, with please_disarm
        QTest::newRow("home, installer") << 2 << "installer"
                                         << "";
        QTest::newRow("armed, device") << 3 << "device"
                                       << "";
        QTest::newRow("panic, installer") << 9 << "installer"
                                          << "";
        QTest::newRow("disarmed, device") << 1 << "device" << page::device_menu;
        QTest::newRow("disarmed, installer") << 1 << "installer" << page::code_check;
        // 99 does not hold the user back: of the states tried, only 2, 3 and 9 call for disarming
        // first, so a panel that cannot be reached still leaves both pages open.
        QTest::newRow("unreachable, device") << 99 << "device" << page::device_menu;
        QTest::newRow("unreachable, installer") << 99 << "installer" << page::code_check;
    }
    void tabs() {
        QFETCH(int, arm);
        QFETCH(QString, tab);
        // This local hides the namespace of the same name for ordinary use, yet page::mainMenu
        // below still works, as a name before :: is looked up among namespaces and types only.
        QFETCH(QString, page);
        MenuOnRelay rig; // the relay answers nothing: the last known state decides
        QVERIFY(rig.open(kMe, kHome, {page::device_menu, page::code_check}));
        TestRelay& relay = rig.relay;
        TestApp& t = rig.t;
        t.advance(3000);
        // Set after the opening questions have run out, so that their timeout cannot replace the
        // row's state.
        t->state()._myArm = arm;
        mainMenu* m = menuOf(t);
        const int before = relay.messages.size();
        tab == "device" ? m->tabDevice() : m->tabInstaller();
        QVERIFY(relay.waitForMessages(before + 1));
        QCOMPARE(relay.messages.last(), kMe + kHome + "B100");
        QCOMPARE(t->state().mainMenuWaiting, 1);
        QVERIFY(t->busy().isVisible());
        // The tab gives the panel 800 ms to answer. Until then neither the page nor an alert may
        // appear; at 800 ms the choice falls on _myArm as it stands.
        t.advance(799);
        QCOMPARE(t->screens().currentName(), page::mainMenu);
        QVERIFY(!t->alerts().isOpen());
        t.advance(1);
        QCOMPARE(t->state().mainMenuWaiting, 0);
        if (page.isEmpty()) {
            QCOMPARE(t->screens().currentName(), page::mainMenu);
            QVERIFY(t->alerts().isOpen());
            QCOMPARE(t->alerts().text(), QString("Please disarm the panel first."));
            QVERIFY(!t->busy().isVisible());
        } else {
            QCOMPARE(t->screens().currentName(), page);
            QVERIFY(!t->alerts().isOpen());
        }
    }

    void leavingDuringTheWaitFreesTheBusyIndicator() {
        TestApp t;
        t.build();
        registerScreens(t->screens());
        t.probes({page::eventList});
        setSignedIn(t, kMe, kHome);
        t->goTo(page::mainMenu);
        t.advance(900); // B100 has gone out; the area question is still to come
        QCOMPARE(t->state().mainMenuWaiting, 1);
        menuOf(t)->tabEvents();
        QCOMPARE(t->state().mainMenuWaiting, 0);
        // Brings the clock to 3100 ms, past the area question at 1600 and the timeout at 3000.
        // Neither may change the count again or bring the busy indicator back for a menu that has
        // been left.
        t.advance(2200);
        QCOMPARE(t->state().mainMenuWaiting, 0);
        QVERIFY(!t->busy().isVisible());
    }

    void areasOnlyOnFullPanels() {
        TestApp t;
        t.build();
        registerScreens(t->screens());
        setSignedIn(t, kMe, kHome, "RL940");
        t->goTo(page::mainMenu);
        t.advance(3000);
        mainMenu* m = menuOf(t);
        QVERIFY(!m->hasAreas());
        // The report still goes into the record although this panel type has no areas; only the
        // switching is left out.
        t->dispatcher().setValueFunc(fromPanel("6307FF00000000000303"));
        const QStringList before = m->areaStates();
        QCOMPARE(t->record().mySave_page_mM, fromPanel("6307FF00000000000303"));
        // Home mode is set so that the state cannot be what stops the switch: on a panel with
        // areas, another state makes toggleArea() open an alert, as areaSwitches() shows.
        t->state()._myArm = 2;
        m->toggleArea(1);
        QCOMPARE(m->areaStates(), before);
        QVERIFY(!t->busy().isVisible()); // nothing asked
    }

    // ------------------------------------------------------------ main menu, with the simulator

    void controlsAgainstThePanel_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("arm");
        QTest::addColumn<QString>("highlight");
        QTest::newRow("arm") << "arm" << 3 << "arm";
        QTest::newRow("home") << "home" << 2 << "home";
        QTest::newRow("panic") << "panic" << 9 << "panic";
        QTest::newRow("disarm") << "disarm" << 1 << "disarm";
    }
    void controlsAgainstThePanel() {
        QFETCH(QString, control);
        QFETCH(int, arm);
        QFETCH(QString, highlight);
        Sim s;
        QVERIFY(s.start());
        // Two apps on one panel, so that the test also shows a report reaching the user who did
        // not give the command.
        SignedInApp master(s);
        SignedInApp member(s);
        QVERIFY(master.enter("demo@vigil.test", "demo1234"));
        QVERIFY(member.enter("member@vigil.test", "member1234"));
        // Disarming needs a panel that is armed, or the state would be 1 from the start and the
        // waits below would prove nothing. For the other controls the condition that follows is
        // true at once.
        if (control == "disarm") s.sim.relay()->armFromKeypad(kHome, 3);
        QVERIFY(appUntil(master.t,
                         [&] { return master.t->state()._myArm != 1 || control != "disarm"; }));
        mainMenu* m = master.menu();
        // The row's text is the method's name. A name that cannot be invoked does nothing, which
        // the busy check on the next line would show, since enter() ended with the indicator
        // hidden.
        QMetaObject::invokeMethod(m, control.toLatin1().constData());
        QVERIFY(master.t->busy().isVisible());
        QVERIFY(appUntil(master.t, [&] { return master.t->state()._myArm == arm; }));
        QCOMPARE(m->highlight(), highlight);
        QVERIFY(!master.t->busy().isVisible());
        QVERIFY(m->isBlinking());
        QCOMPARE(s.sim.relay()->panel(kHome)->state(), arm);
        // A member sees the master's command.
        QVERIFY(appUntil(member.t, [&] { return member.t->state()._myArm == arm; }));
        QCOMPARE(member.menu()->highlight(), highlight);
        // No resend, no red line afterwards.
        const int frames = master.t->Soc().connectionCount();
        master.t.advance(6000);
        QCOMPARE(master.t->Soc().connectionCount(), frames);
        QVERIFY(!m->statusRed());
    }

    void unreachablePanel() {
        Sim s;
        QVERIFY(s.start());
        SignedInApp app(s);
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        sim::SimFaults faults;
        faults.unreachable = true;
        // Set only now, as enter() itself needs a panel that answers its opening questions.
        s.sim.setFaults(faults);
        app.menu()->arm();
        QVERIFY(appUntil(app.t, [&] { return app.t->state()._myArm == 99; }));
        QVERIFY(app.menu()->statusRed());
        QCOMPARE(app.menu()->statusText(), QString("The panel cannot be reached."));
        // _myArm itself has become 99, while the highlight keeps the last button: being
        // unreachable is no report of a new state.
        QCOMPARE(app.menu()->highlight(), QString("disarm")); // unchanged
        QCOMPARE(app.menu()->shownState(), 99);
    }

    void areaSwitches() {
        Sim s;
        QVERIFY(s.start());
        SignedInApp app(s);
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        mainMenu* m = app.menu();
        QVERIFY(m->hasAreas());
        QCOMPARE(m->areaLabels(), QStringList({"Zone 1", "Zone 2", "Zone 3", "Zone 4"}));

        // Outside the home state nothing is sent.
        m->toggleArea(2);
        QVERIFY(app.t->alerts().isOpen());
        QCOMPARE(app.t->alerts().text(),
                 QString("Zones can only be switched while the panel is in Home mode."));
        // The alert must be closed here, because the next step waits for isOpen() to become true
        // again.
        QVERIFY(app.t->alerts().answer(0));
        QVERIFY(!app.t->busy().isVisible());

        // The app believes the panel is at home, the panel is not: it refuses.
        app.t->state()._myArm = 2;
        // The area shows Pending at once and keeps it until the panel decides. The refusal puts
        // the old text back and opens the same alert as the app's own check.
        m->toggleArea(2);
        QCOMPARE(m->areaStates(), QStringList({"On", "Pending", "On", "On"}));
        QVERIFY(appUntil(app.t, [&] { return app.t->alerts().isOpen(); }));
        QCOMPARE(app.t->alerts().text(),
                 QString("Zones can only be switched while the panel is in Home mode."));
        QCOMPARE(m->areaStates(), QStringList({"On", "On", "On", "On"}));
        QVERIFY(app.t->alerts().answer(0));

        // At home it takes the change, and the snapshot follows the panel.
        s.sim.relay()->armFromKeypad(kHome, 2);
        QVERIFY(appUntil(app.t, [&] { return app.t->state()._myArm == 2; }));
        m->toggleArea(3);
        // Areas count from 1, so area 3 is the third pair after 6307FF: 03 03 00 03. The snapshot
        // is waited for first, since it changes with the panel's answer and not with the touch.
        QVERIFY(appUntil(
            app.t, [&] { return app.t->record().mySave_page_mM.mid(32, 14) == "6307FF03030003"; }));
        QCOMPARE(m->areaStates(), QStringList({"On", "On", "Off", "On"}));
        QVERIFY(!app.t->alerts().isOpen());

        // An unanswered change goes back to the snapshot.
        sim::SimFaults faults;
        // Far longer than the 3000 ms the app waits, so no answer comes in time. Area 3 has to
        // stay Off afterwards: the texts return to the last snapshot, not to a default.
        faults.delayMs = 60000;
        s.sim.setFaults(faults);
        m->toggleArea(1);
        QCOMPARE(m->areaStates(), QStringList({"Pending", "On", "Off", "On"}));
        app.t.advance(3000);
        QCOMPARE(m->areaStates(), QStringList({"On", "On", "Off", "On"}));
        QCOMPARE(app.t->alerts().text(), app.t->text("response_time_out"_tk));
    }

    void installerTabWithThePanelArmed() {
        Sim s;
        QVERIFY(s.start());
        SignedInApp app(s);
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        // Armed at the keypad while the app last saw the panel disarmed: the answer to the
        // tab's question decides.
        s.sim.relay()->armFromKeypad(kHome, 3);
        // The keypad report has to arrive before _myArm is put back to 1. Coming later, it would
        // set 3 by itself, and the test would no longer show that the tab's question does it.
        QVERIFY(appUntil(app.t, [&] { return app.t->state()._myArm == 3; }));
        app.t->state()._myArm = 1;
        app.menu()->tabInstaller();
        QVERIFY(appUntil(
            app.t, [&] { return app.t->alerts().isOpen(); }, 1000));
        QCOMPARE(app.t->alerts().text(), QString("Please disarm the panel first."));
        QCOMPARE(app.t->screens().currentName(), page::mainMenu);
        QCOMPARE(app.t->state()._myArm, 3);
    }

    void unreadLine() {
        Sim s;
        QVERIFY(s.start());
        SignedInApp app(s);
        // Home's seeded history has two unread notes.
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        QVERIFY(appUntil(app.t, [&] { return app.menu()->unread(); }));
        // Reading them all on the event list, then coming back, shows none.
        app.menu()->tabEvents();
        // The rows have to be there before going back, since back() does nothing while the first
        // page is unanswered.
        QVERIFY(appUntil(app.t, [&] { return eventsOf(app.t)->rowItems().size() == 5; }));
        eventsOf(app.t)->back();
        QCOMPARE(app.t->screens().currentName(), QString("mainMenu"));
        QVERIFY(appUntil(app.t, [&] { return !app.t->busy().isVisible(); }));
        QVERIFY(!app.menu()->unread());
        QVERIFY(!app.menu()->statusRed());
        // A new event: the panel's notice makes the menu ask again.
        s.sim.relay()->triggerSensor(kHome, 2);
        QVERIFY(appUntil(app.t, [&] { return app.menu()->unread(); }));
    }

    // Until the panel answers on a visit, the menu shows no state the panel did not report: at
    // first that it is asking, later the last reported state marked as not yet confirmed.
    void menuNeverShowsAnUnreportedState() {
        Sim s;
        QVERIFY(s.start());
        QVERIFY(s.sim.relay()->armFromKeypad(kHome, 3)); // armed before the app looks
        SignedInApp app(s);
        // signIn() and goTo() are used in place of enter(), which would return only after the
        // panel's answer and so skip the moment this test is about.
        QVERIFY(signIn(app.t, "demo@vigil.test", "demo1234"));
        app.t->goTo("mainMenu");
        mainMenu* m = app.menu();
        // 0 means that no report has come yet; it is neither a state of the panel nor the 99 of a
        // panel that does not answer.
        QCOMPARE(m->shownState(), 0);
        QCOMPARE(m->statusText(), app.t->text("mainMenu_status_checking"_tk));
        QVERIFY(m->highlight().isEmpty());
        QVERIFY(!m->stateConfirmed());
        QVERIFY(appUntil(app.t, [&] { return m->stateConfirmed(); }));
        QCOMPARE(m->shownState(), 3);
        QCOMPARE(m->statusText(), app.t->text("mainMenu_status_1"_tk));

        // Back from the event list: armed, as last reported, until the panel says so again.
        m->tabEvents();
        QVERIFY(appUntil(app.t, [&] { return eventsOf(app.t)->backEnabled(); }));
        eventsOf(app.t)->back();
        // Looked up again because the menu was left. The last reported state outlasts the visit,
        // so the menu can show it at once, but the confirmation does not and has to be earned
        // anew.
        m = app.menu();
        QVERIFY(!m->stateConfirmed());
        QCOMPARE(m->shownState(), 3);
        QCOMPARE(m->highlight(), QString("arm"));
        // The text is put together from two entries, the state and the mark, and falls back to the
        // state alone with the answer.
        QCOMPARE(m->statusText(), app.t->text("mainMenu_status_1"_tk) + " " +
                                      app.t->text("mainMenu_status_unconfirmed"_tk));
        QVERIFY(appUntil(app.t, [&] { return m->stateConfirmed(); }));
        QCOMPARE(m->statusText(), app.t->text("mainMenu_status_1"_tk));
    }

    // ------------------------------------------------------------ event list

    void eventListPages() {
        Sim s;
        QVERIFY(s.start());
        // Home has five seeded notes; 40 more make 45: pages of 20, 20 and 5.
        for (int i = 1; i <= 40; ++i)
            s.sim.account()->panelEvent(kHome, QStringLiteral("Event %1").arg(i));
        SignedInApp app(s);
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        app.menu()->tabEvents();
        QCOMPARE(app.t->screens().currentName(), page::eventList);
        QCOMPARE(app.t->state()._nowPage, page::eventList);
        eventList* e = eventsOf(app.t);
        // While the first page is unanswered, back() is ignored: the call is made and the page
        // must stay the same.
        QVERIFY(!e->backEnabled());
        e->back();
        QCOMPARE(app.t->screens().currentName(), page::eventList);
        QVERIFY(app.t->busy().isVisible());
        // The limit of 900 ms lies below the 1000 ms of the busy turn, so it is the answer that
        // brings the rows and enables back, not the end of the turn.
        QVERIFY(appUntil(
            app.t, [&] { return e->rowItems().size() == 20; }, 900));
        QVERIFY(e->backEnabled());
        const RowItem* first = e->rowItems().first();
        // A message is split after its date and time: 2026-12-23 09:00:00 is 19 characters, and
        // the rest goes to detail().
        QCOMPARE(first->text().size(), 19);
        QCOMPARE(first->detail(), QString("Event 40")); // newest first
        QVERIFY(!first->marked());
        // Two drags while the page is unanswered ask once.
        e->dragPastEnd();
        e->dragPastEnd();
        QVERIFY(appUntil(
            app.t, [&] { return !e->isAsking(); }, 900));
        // 20 rows from the first page and 20 from the one that the two drags asked for together; a
        // second request would have brought more.
        QCOMPARE(e->rowItems().size(), 40);
        e->dragPastEnd();
        QVERIFY(appUntil(
            app.t, [&] { return e->lastPage(); }, 900));
        QCOMPARE(e->rowItems().size(), 45);
        QCOMPARE(e->rowItems().last()->id(), QString("row45"));
        // The three oldest seeded notes were read already.
        QVERIFY(e->rowItems().last()->marked());
        // Indexes 0 to 39 are the new events and 40 to 44 the seeded ones. Index 41 is the second
        // of the two unread notes, the last row before the three read ones.
        QVERIFY(!e->rowItems()[41]->marked());
        // The counter has moved past the last page to 4, but lastPage() keeps a drag from asking,
        // so it stays there.
        QCOMPARE(e->nextPage(), 4);
        e->dragPastEnd();
        QVERIFY(!e->isAsking());
        QCOMPARE(e->nextPage(), 4);
        // Index 0 must be Event 40 and index 39 Event 1: a page joined twice, skipped or put in
        // the wrong order breaks the sequence.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(e->rowItems()[i]->detail(), QStringLiteral("Event %1").arg(40 - i));
        e->back();
        QCOMPARE(app.t->screens().currentName(), page::mainMenu);
    }

    void eventListAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows"); // "text|detail|read"
        QTest::addColumn<bool>("last");
        QTest::addColumn<int>("nextPage");
        // The second message has nothing after its date and time, so its detail is empty; the
        // third has no read field and counts as unread. Its markup is kept as text.
        QTest::newRow("last page of three")
            << QByteArray(R"({"isLastPage":true,"data":[)"
                          R"({"message":"2026-12-23 09:00:00 Armed by a@b.c","read":true},)"
                          R"({"message":"2026-12-23 09:01:00","read":false},)"
                          R"({"message":"2026-12-23 09:02:00 <b>Zone 2</b>"}]})")
            << QStringList({"2026-12-23 09:00:00|Armed by a@b.c|1", "2026-12-23 09:01:00||0",
                            "2026-12-23 09:02:00|<b>Zone 2</b>|0"})
            << true << 2;
        // Shorter than the 19 characters of a date and time: all of it becomes the row's text and
        // the detail stays empty.
        QTest::newRow("short message")
            << QByteArray(R"({"isLastPage":false,"data":[{"message":"12345"}]})")
            << QStringList({"12345||0"}) << false << 2;
        // An answer that cannot be used adds no rows, does not count as the last page and leaves
        // nextPage at 1, so the next drag asks for the same page once more.
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << QStringList() << false << 1;
        QTest::newRow("no data") << QByteArray(R"({"code":401,"msg":"not login"})") << QStringList()
                                 << false << 1;
    }
    void eventListAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(bool, last);
        QFETCH(int, nextPage);
        TestHttpServer http;
        http.setHandler([&](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                            const QHttpServerRequest& request) {
            if (seen.path == "/pushnote")
                TestHttpServer::answer(request, socket, 200, body);
            else
                TestHttpServer::answer(request, socket, 200, "{}");
        });
        // Both HTTP addresses lead to the same test server, so the handler tells requests apart by
        // their path alone.
        TestApp t(1, QUrl(http.base()), QUrl(http.base()));
        t.build();
        registerScreens(t->screens());
        setSignedIn(t, kMe, kHome);
        t->goTo(page::eventList);
        eventList* e = eventsOf(t);
        // Real time is waited for, as the answer comes over HTTP. The app clock is not advanced
        // meanwhile, so back cannot be enabled by the end of the busy turn.
        QVERIFY(QTest::qWaitFor([&] { return e->backEnabled(); }, 5000));
        QStringList got;
        for (const RowItem* r : e->rowItems())
            got << QStringLiteral("%1|%2|%3").arg(r->text(), r->detail()).arg(int(r->marked()));
        QCOMPARE(got, rows);
        QCOMPARE(e->lastPage(), last);
        QCOMPARE(e->nextPage(), nextPage);
        // The next drag asks for the next page, or for nothing after the last one.
        const auto asked = [&] {
            int n = 0;
            for (const auto& r : http.requests)
                n += r.path == "/pushnote";
            return n;
        };
        QCOMPARE(asked(), 1);
        // A lost sign-in is checked at once.
        const auto checked = [&] {
            for (const auto& r : http.requests)
                if (r.path == "/checklogin") return true;
            return false;
        };
        // The check of the sign-in follows the answer in a request of its own, so it is waited
        // for; for the other bodies there must be none.
        if (body.contains("401"))
            QTRY_VERIFY(checked());
        else
            QVERIFY(!checked());
        e->dragPastEnd();
        if (last) {
            QVERIFY(vigil::test::quiet(*t));
            QCOMPARE(asked(), 1);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return asked() == 2; }, 5000));
            QCOMPARE(http.requests.last().query.queryItemValue("page"), QString::number(nextPage));
        }
    }

    void eventListWithoutAnswer() {
        Sim s;
        QVERIFY(s.start());
        SignedInApp app(s);
        QVERIFY(app.enter("demo@vigil.test", "demo1234"));
        sim::SimFaults faults;
        faults.httpSlowMs = 700; // real time: the answer comes after the screen was left
        s.sim.setFaults(faults);
        app.menu()->tabEvents();
        eventList* e = eventsOf(app.t);
        // Moving the app clock by 999 ms takes hardly any real time, so the answer, slowed by 700
        // real ms, is still out when the busy turn ends at 1000.
        app.t.advance(999);
        QVERIFY(!e->backEnabled());
        e->dragPastEnd(); // still waiting: nothing more is asked
        app.t.advance(1);
        // The busy turn is over without an answer: the user can leave, and the list still says
        // that it waits.
        QVERIFY(e->backEnabled());
        QVERIFY(!app.t->busy().isVisible());
        QVERIFY(e->waiting());
        // A QPointer turns null when its object is deleted. That lets the test allow both outcomes
        // below: the screen is gone, or it still exists and the late answer put no rows in it.
        QPointer<eventList> left(e);
        e->back();
        QCOMPARE(app.t->screens().currentName(), QString("mainMenu"));
        QVERIFY(vigil::test::quiet(*app.t)); // the late answer has come
        app.t.advance(400);
        QVERIFY(!left || left->rowItems().isEmpty());
        QCOMPARE(app.t->state()._nowPage, page::mainMenu);
    }

    // ------------------------------------------------------------ desktop push

    void pushMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("alert");
        QTest::newRow("alert") << R"({"alert":"#Alarm! Zone 1 Front door"})"
                               << "#Alarm! Zone 1 Front door";
        QTest::newRow("markup stays text") << R"({"alert":"<img src=x>"})"
                                           << "<img src=x>";
        // An empty result means that the message holds no alert to show, whether it is not JSON or
        // lacks the field.
        QTest::newRow("not JSON") << "#Alarm!"
                                  << "";
        QTest::newRow("no alert") << R"({"text":"#x"})"
                                  << "";
        // The expected text is built from kMaxAlertText, so the row follows the constant as long
        // as that stays below the 5000 letters sent.
        QTest::newRow("capped") << QStringLiteral(R"({"alert":"%1"})").arg(QString(5000, 'a'))
                                << QString(DesktopPushService::kMaxAlertText, 'a');
    }
    void pushMessages() {
        QFETCH(QString, message);
        QFETCH(QString, alert);
        QCOMPARE(DesktopPushService::alertOf(message), alert);
    }

    void pushTokenIsMadeOnce() {
        QTemporaryDir dir;
        const QString token = DesktopPushService::loadOrMakeToken(dir.path());
        QCOMPARE(token.size(), 32);
        QCOMPARE(DesktopPushService::loadOrMakeToken(dir.path()), token);
        QFile f(dir.filePath(DesktopPushService::kFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // WriteOnly empties the file first, so just this text is left in it. It is not a token of
        // the expected form, and the next call has to make a new one rather than hand it on.
        f.write("../../etc/passwd\n");
        f.close();
        const QString fresh = DesktopPushService::loadOrMakeToken(dir.path());
        QVERIFY(fresh != token && fresh.size() == 32);
    }

    void eventArrivesAsPush() {
        Sim s;
        QVERIFY(s.start());
        // Supplies the settings, clock, platform and credentials; the app under test is built by
        // hand below so that it gets the real push service. Being declared earlier, parts and push
        // outlive it.
        TestApp parts(s.sim.relayPort(), s.api(), s.web());
        DesktopPushService push(s.api(), parts.dir.path());
        App app(parts.settings, parts.clock, parts.platform, parts.credentials, push);
        push.attach(app.scheduler());
        registerScreens(app.screens());
        // The name is captured by value because the screen is made later, when the loop variable
        // no longer exists.
        for (const QString& n :
             {page::sign_login, page::firstLanguage, page::device_menu, page::code_check})
            app.screens().registerScreen(
                n, [n](App& a) { return new vigil::test::ProbeScreen(a, n, nullptr); });
        app.start();
        // The token is made at start, kept in the record as the APNS token and sent at sign-in.
        QCOMPARE(app.state()._pushGOT, 1);
        QCOMPARE(app.state()._myAPNS, push.token());
        QCOMPARE(app.record().myAPNS, push.token());
        QVERIFY(app.state()._myGCM.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return push.isConnected(); }, 5000));
        QTRY_COMPARE(s.sim.push()->channelCount(), 1);

        QJsonObject answer;
        // Signs in without the sign-in screen: the state fields are filled by hand from the answer
        // before manageTime() and goTo() are called.
        app.cloud().login(
            "demo@vigil.test", "demo1234", app.state()._myAPNS, "",
            [&](const ServiceAnswer& a) { answer = a.object(); }, &app);
        QTRY_VERIFY(!answer.isEmpty());
        QCOMPARE(answer.value("code").toInt(), 200);
        app.state()._myID = answer.value("myID").toString();
        app.state()._myDeviceID = kHome;
        app.state()._myDeviceType = "PN7214";
        app.manageTime();
        app.goTo(page::mainMenu);
        auto* m = qobject_cast<mainMenu*>(app.screens().current());
        QVERIFY(m);
        QTRY_VERIFY(m->unread()); // two seeded unread notes

        // Armed at the keypad, then a door opens: an alarm, pushed to the running app.
        QSignalSpy delivered(s.sim.push(), &sim::PushChannel::delivered);
        s.sim.relay()->armFromKeypad(kHome, 3);
        QTRY_COMPARE(delivered.size(), 1); // "Armed at the keypad": no alert
        // The spy sits on the simulator's side, so the message may still be on its way to the app.
        // Only after things have settled does a missing alert mean anything.
        QVERIFY(vigil::test::quiet(app));
        QVERIFY(!app.alerts().isOpen());
        s.sim.relay()->triggerSensor(kHome, 1);
        QTRY_VERIFY(app.alerts().isOpen());
        QCOMPARE(app.alerts().text(), QString("#Alarm! Zone 1 Front door"));

        // The channel comes back by itself after the service goes away, with growing pauses.
        const int openings = push.openings();
        s.sim.stop();
        QTRY_VERIFY(!push.isConnected());
        // The first pause is over and one attempt follows, which fails because the service is
        // stopped.
        parts.clock.advance(DesktopPushService::kFirstRetryMs);
        QCOMPARE(push.openings(), openings + 1);
        // The pause doubles after a failure. Now the one of 2 * kFirstRetryMs is running and
        // retryMs() already holds the next, four times the first; the second opening is therefore
        // due after 2, not 4, and is checked one millisecond early and then on time.
        QTRY_COMPARE(push.retryMs(), 4 * DesktopPushService::kFirstRetryMs);
        parts.clock.advance(2 * DesktopPushService::kFirstRetryMs - 1);
        QCOMPARE(push.openings(), openings + 1);
        parts.clock.advance(1);
        QCOMPARE(push.openings(), openings + 2);
    }

    void pushChannelRefusesStrangers() {
        Sim s;
        QVERIFY(s.start());
        const QString base = QStringLiteral("ws://127.0.0.1:%1").arg(s.sim.apiPort());
        // A malformed token, no token at all, and a token on another path: each opening must end
        // in a disconnect.
        for (const QString& path : {QStringLiteral("/push?token=../x"), QStringLiteral("/push"),
                                    QStringLiteral("/other?token=0123456789abcdef")}) {
            QWebSocket ws;
            QSignalSpy closed(&ws, &QWebSocket::disconnected);
            ws.open(QUrl(base + path));
            QVERIFY2(closed.wait(5000), qPrintable(path));
        }
        QCOMPARE(s.sim.push()->channelCount(), 0);
        // The account service goes on answering.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, s.sim.apiPort());
        QVERIFY(probe.waitForConnected(5000));
        probe.write("GET /pushnote/unread HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got;
        // The reply may come in pieces, so each try adds what has arrived to got. 401 is the
        // normal answer to a request without a sign-in, which shows that the service still works.
        QTRY_VERIFY((got += probe.readAll()).contains("401"));
    }

    // ------------------------------------------------------------ the views

    void touchesReachTheScreen() {
        TestRelay relay;
        UiRig ui(relay.port());
        ui.t.probes({page::eventList});
        QVERIFY(ui.open());
        setSignedIn(ui.t, kMe, kHome);
        ui.t->manageTime();
        QVERIFY(relay.waitForConnections(1));
        ui.t->goTo(page::mainMenu);
        // Past the opening questions and their timeout, so the busy indicator is over before the
        // first tap.
        ui.t.advance(3000);
        QVERIFY(!ui.t->busy().isVisible());
        const QStringList items = {"arm", "home", "panic", "disarm"};
        // The last two digits are the state asked for, and mid(4) takes them into the panel's
        // answer: 320109 is answered with 31020900, state 9 and no blinks. The order matters too,
        // as disarm comes last and leaves the status Disarmed.
        const QStringList sent = {"310103", "310102", "320109", "310101"};
        for (int i = 0; i < items.size(); ++i) {
            const int before = relay.messages.size();
            QVERIFY(ui.tap(items[i]));
            QVERIFY(relay.waitForMessages(before + 1));
            QCOMPARE(relay.messages.last(), kMe + kHome + sent[i]);
            // The panel answers at once, which ends the busy indicator.
            relay.sendMessage(fromPanel("3102" + sent[i].mid(4) + "00"));
            QVERIFY(appUntil(ui.t, [&] { return !ui.t->busy().isVisible(); }));
        }
        QCOMPARE(ui.text("status"), QString("Disarmed"));
        QCOMPARE(ui.text("unread"), QString("No unread events"));
        // Areas can be switched only in home mode, so a home report comes first, then one with all
        // areas on. That makes the tap on area3 a request to switch it off: code 63, length 02,
        // area 03, value 00.
        ui.t->dispatcher().setValueFunc(fromPanel("31020200"));
        ui.t->dispatcher().setValueFunc(fromPanel("6307FF03030303030303"));
        const int before = relay.messages.size();
        QVERIFY(ui.tap("area3"));
        QVERIFY(relay.waitForMessages(before + 1));
        QCOMPARE(relay.messages.last(), kMe + kHome + "63020300");
        relay.sendMessage(fromPanel("6307FF03030003030303"));
        QVERIFY(appUntil(ui.t, [&] { return !ui.t->busy().isVisible(); }));
        QVERIFY(ui.tap("tabEvents"));
        QVERIFY(relay.waitForMessages(before + 2));
        // Leaving for the event list sends this one message to the panel; the list itself comes
        // over HTTP.
        QCOMPARE(relay.messages.last(), kMe + kHome + "AC01AD");
        QCOMPARE(ui.page(), page::eventList);
    }

    void mainMenuLooksRight_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("report"); // "" = nothing answers
        QTest::addColumn<QString>("name");
        const QList<std::pair<QString, QString>> states = {{"310101", "disarmed"},
                                                           {"310103", "armed"},
                                                           {"310102", "home"},
                                                           {"310109", "panic"},
                                                           {"", "unreachable"}};
        for (int l = 1; l <= 6; ++l)
            for (const auto& [report, name] : states)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(l).arg(name)))
                    << l << report << name;
    }
    void mainMenuLooksRight() {
        QFETCH(int, language);
        QFETCH(QString, report);
        QFETCH(QString, name);
        TestHttpServer http;
        http.setHandler([](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                           const QHttpServerRequest& request) {
            // A count of 2 makes the menu report unread events, which the test waits for before it
            // draws.
            TestHttpServer::answer(request, socket, 200,
                                   seen.path == "/pushnote/unread" ? R"({"code":200,"count":2})"
                                                                   : "{}");
        });
        UiRig ui(1, QUrl(http.base()), QUrl(http.base()));
        QVERIFY(ui.open());
        ui.t->setLanguage(language);
        setSignedIn(ui.t, kMe, kHome);
        ui.t->goTo(page::mainMenu);
        // Nothing answers for 3 s, so the menu ends up in its unreachable state. The row without a
        // report is left like that; for the others the reports that follow clear the red line.
        ui.t.advance(3000);
        mainMenu* m = menuOf(ui.t);
        QVERIFY(QTest::qWaitFor([&] { return m->unread(); }, 5000));
        // A panel that reports shows its areas; one that never answered shows none as read.
        if (!report.isEmpty()) {
            ui.t->dispatcher().setValueFunc(fromPanel(report));
            ui.t->dispatcher().setValueFunc(fromPanel("6307FF03000303030303"));
        }
        QCOMPARE(m->statusRed(), report.isEmpty());
        const QString on = ui.t->text("mainMenu_area_on"_tk);
        // Four texts in either case. QStringList(4, text) repeats one text four times, since an
        // area that was never reported must not read as on or off.
        QCOMPARE(m->areaTexts(),
                 report.isEmpty() ? QStringList(4, ui.t->text("not_read_yet"_tk))
                                  : QStringList({on, ui.t->text("mainMenu_area_off"_tk), on, on}));
        QVERIFY(!ui.shoot("mainMenu_" + name).isEmpty());
        const QStringList problems = ui.layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void eventListLooksRight_data() {
        QTest::addColumn<int>("language");
        for (int l = 1; l <= 6; ++l)
            QTest::newRow(qPrintable(QString::number(l))) << l;
    }
    void eventListLooksRight() {
        QFETCH(int, language);
        TestHttpServer http;
        http.setHandler([](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                           const QHttpServerRequest& request) {
            // Includes a text too long for its row, a text with markup, and both read and unread
            // notes.
            const QByteArray page =
                R"({"isLastPage":true,"data":[)"
                R"({"message":"2026-12-23 09:12:40 #Alarm! Zone 1 Front door","read":false},)"
                R"({"message":"2026-12-23 09:12:02 Armed at the keypad","read":false},)"
                R"({"message":"2026-12-23 08:40:19 Disarmed by member@vigil.test","read":true},)"
                R"({"message":"2026-12-23 08:02:51 Zone 2 Hallway motion, a very long event text that has to shrink to fit its row","read":true},)"
                R"({"message":"2026-12-22 22:10:05 <b>Home armed</b> by demo@vigil.test","read":true}]})";
            TestHttpServer::answer(request, socket, 200, seen.path == "/pushnote" ? page : "{}");
        });
        UiRig ui(1, QUrl(http.base()), QUrl(http.base()));
        ui.t.probes({page::mainMenu});
        QVERIFY(ui.open());
        ui.t->setLanguage(language);
        setSignedIn(ui.t, kMe, kHome);
        ui.t->goTo(page::eventList);
        QVERIFY(QTest::qWaitFor([&] { return eventsOf(ui.t)->rowItems().size() == 5; }, 5000));
        // Ends the busy turn, so the indicator is neither in the picture nor in the way of the tap
        // on back.
        ui.t.advance(1000);
        // A row answers with the texts it shows, the server's markup as plain text.
        QVERIFY(ui.text("row5").contains("<b>Home armed</b> by demo@vigil.test"));
        QVERIFY(!ui.shoot("eventList").isEmpty());
        const QStringList problems = ui.layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(ui.tap("back"));
        QCOMPARE(ui.page(), page::mainMenu);
    }

    void eventListSaysWhenEmpty_data() {
        QTest::addColumn<int>("language");
        for (int l : {1, 5, 6})
            QTest::newRow(qPrintable(QString::number(l))) << l;
    }
    void eventListSaysWhenEmpty() {
        QFETCH(int, language);
        TestHttpServer http;
        http.setHandler([](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                           const QHttpServerRequest& request) {
            TestHttpServer::answer(request, socket, 200,
                                   seen.path == "/pushnote" ? R"({"isLastPage":true,"data":[]})"
                                                            : "{}");
        });
        UiRig ui(1, QUrl(http.base()), QUrl(http.base()));
        ui.t.probes({"mainMenu"});
        QVERIFY(ui.open());
        ui.t->setLanguage(language);
        setSignedIn(ui.t, kMe, kHome);
        ui.t->goTo("eventList");
        eventList* e = eventsOf(ui.t);
        // An empty list and an unanswered one both have no rows; isEmpty() must tell them apart,
        // or the user would read that there are no events while the question is still out.
        QVERIFY(!e->isEmpty()); // not before the service has answered
        QVERIFY(appUntil(ui.t, [&] { return e->isEmpty(); }));
        ui.t.advance(1000);
        QCOMPARE(ui.text("empty"), ui.t->text("eventList_empty"_tk));
        QVERIFY(!ui.shoot("eventList_empty").isEmpty());
        const QStringList problems = ui.layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void draggingPastTheEndAsksForMore() {
        TestHttpServer http;
        http.setHandler([](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                           const QHttpServerRequest& request) {
            const QString page = seen.query.queryItemValue("page");
            // Page 2 is the last. One call fills in both arguments and %2 occurs twice, so page 1
            // gives 09:00:01 page 1, and a row tells which page it came from.
            const QByteArray body =
                QStringLiteral(
                    R"({"isLastPage":%1,"data":[{"message":"2026-12-23 09:00:0%2 page %2"}]})")
                    .arg(page == "2" ? "true" : "false", page)
                    .toUtf8();
            TestHttpServer::answer(request, socket, 200, seen.path == "/pushnote" ? body : "{}");
        });
        UiRig ui(1, QUrl(http.base()), QUrl(http.base()));
        QVERIFY(ui.open());
        setSignedIn(ui.t, kMe, kHome);
        ui.t->goTo(page::eventList);
        eventList* e = eventsOf(ui.t);
        QVERIFY(QTest::qWaitFor([&] { return e->rowItems().size() == 1; }, 5000));
        ui.t.advance(1000); // the busy turn
        ui.settle();
        // 20 steps of 20 pixels with 16 ms between them take the pointer from y 500 up to y 100,
        // as a finger would move. The settling afterwards lets the list come to rest before
        // anything is counted.
        const auto drag = [&] {
            QPoint p(195, 500);
            QTest::mousePress(ui.window, Qt::LeftButton, {}, p);
            for (int i = 0; i < 20; ++i) {
                p.ry() -= 20;
                QTest::mouseMove(ui.window, p, 16);
            }
            QTest::mouseRelease(ui.window, Qt::LeftButton, {}, p, 16);
            ui.settle(800);
        };
        drag();
        QVERIFY(QTest::qWaitFor([&] { return e->rowItems().size() == 2; }, 5000));
        QCOMPARE(e->rowItems().last()->detail(), QString("page 2"));
        QVERIFY(e->lastPage());
        // Ends the second page's busy turn, so that the drag below is held back by lastPage()
        // alone and not by the indicator.
        ui.t.advance(1000);
        drag();
        QCOMPARE(e->rowItems().size(), 2);
        int asked = 0;
        for (const auto& r : http.requests)
            asked += r.path == "/pushnote";
        // Page 1 at the opening and page 2 from the first drag. The second drag came after the
        // last page and sent nothing.
        QCOMPARE(asked, 2);
    }
};

QTEST_MAIN(TestPanelScreens)
#include "tst_panel_screens.moc"
