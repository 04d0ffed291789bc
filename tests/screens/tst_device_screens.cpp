/*
 * Runs the real device screens inside a test app and checks what they show, store, send and lead
 * to. A test first chooses its surroundings: nothing to talk to, a simulator with seeded accounts
 * and panels, or an HTTP server or relay whose answers the test scripts itself. It then takes on a
 * role, either by writing the app state with setBound or by a real signIn, goes to a screen and
 * calls the methods behind its buttons. Delays are stepped through on the fixture's clock, while
 * network answers are awaited with until or settled. Faults and probes have to be set before the
 * step they should affect, and a sign-in on the simulator has to come before its HTTP faults.
 */
#include <QTest>

#include "../cloud/TestHttpServer.h"
#include "QrPictures.h"
#include "ScreenRegistry.h"
#include "SimFixture.h"
#include "TestRelay.h"
#include "codeChange.h"
#include "device_menu.h"
#include "device_page_1.h"
#include "device_page_1_3.h"
#include "device_page_2.h"
#include "device_page_3.h"
#include "device_page_5.h"
#include "device_page_6.h"
#include "device_page_7.h"
#include "password_check.h"

#include <QBuffer>
#include <QJsonArray>
#include <QRegularExpression>

using namespace vigil;
using namespace vigil::test;

namespace {

// An identity on the relay has 16 characters and the last one is the slot. This one ends in 1, the
// master's slot, so its owner shows up in row 1 of the member list.
const QString kMe = QStringLiteral("1234567890ABCDE1");
// The seeded panel that already has a master, so a new account that tries to bind it is refused.
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
// A seeded panel that is still free, so a new account can become its master. Its stored name is
// "Office".
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

// An app with the real device screens; the screens around them are probes.
struct DeviceApp {
    TestApp t;
    // Port 1 of the local host stands for "nobody there": a test that passes no relay or service
    // must not depend on any answer. The explicit keyword keeps a bare port number from turning
    // into an app.
    explicit DeviceApp(quint16 relay = 1, QUrl api = QUrl(QStringLiteral("http://127.0.0.1:1")),
                       QUrl web = QUrl(QStringLiteral("http://127.0.0.1:1")))
        : t(relay, std::move(api), std::move(web)) {
        // The real screens are registered once the app is built, then the neighbours become
        // probes. Tests call probes again later with names of device screens, which puts a probe
        // in place of a screen registered here.
        t.build();
        registerScreens(t->screens());
        t.probes({page::sign_login, page::mainMenu});
    }
    explicit DeviceApp(Sim& s) : DeviceApp(s.relay(), s.api(), s.web()) {}
    App* operator->() { return t.app.get(); }
    // Gives null when the current screen is of another type, so a wrong page shows up as a null
    // pointer. Fetch it after go() and fetch it anew after every change of page.
    template <typename T> T* screen() { return qobject_cast<T*>(t->screens().current()); }
    QString page() const { return t->screens().currentName(); }
    Alerts& alerts() { return t->alerts(); }
    // Empty when no alert is open, so comparing with an empty string is a check that nothing was
    // shown.
    QString alertText() const { return t->alerts().isOpen() ? t->alerts().text() : QString(); }
    QString text(TextKey key) const { return t->text(key); }
    void go(const QString& page) { t->goTo(page); }
    bool until(const std::function<bool()>& cond, qint64 ms = 3000) {
        // The qualified name is needed: a plain until would find this member again instead of the
        // free function. The whole fixture is handed over, not just the condition.
        return vigil::test::until(t, cond, ms);
    }
};

// Writes the role straight into the state without telling any service. A test on the simulator
// that uses this instead of signIn therefore has an app that believes it is bound while the
// service knows no session. The panel is filled in even for the status "nothing", so screens have
// to judge the role by _myStatus and not by the device identity.
void setBound(TestApp& t, const QString& status, const QString& family = "PN7214") {
    AppState& s = t->state();
    s._myID = kMe;
    s._myDeviceID = kHome;
    s._myDeviceName = QStringLiteral("Home");
    s._myDeviceType = family;
    s._myStatus = status;
    s._myPW = QStringLiteral("secret1");
}

// Fetches the text that a master's QR code carries: the panel's 16 characters, a colon and 32 hex
// digits. ask waits for the callback and hands its text back, so the caller can use it like a
// plain function. The app must be signed in as a master first.
QString invitationOf(DeviceApp& master) {
    return ask(master.t, [&](CloudApi::Callback cb) {
        master->cloud().getQrCode(std::move(cb), master.t.app.get());
    });
}

// Keeps the order of the rows, so one comparison covers slot numbers, addresses and free places
// together.
QStringList textsOf(const QList<MemberRow*>& rows) {
    QStringList out;
    for (const MemberRow* r : rows)
        out << r->text();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot with the suffix _data fills a table first, and
// the slot of the same name then runs once for each row and reads it with QFETCH. Every test
// builds its own app, so none relies on the one before it.
class TestDeviceScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests, and if it fails Qt runs none of them. Tests change passwords and
    // bindings, yet later ones sign in with the seeded values again, so each Sim has to start from
    // the seed and not from what the last test left.
    void initTestCase() { QVERIFY(seed()); }

    // ------------------------------------------------------------ device menu

    void menuRowsByRole_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("bound");
        QTest::newRow("nothing") << "nothing" << QStringList{"row2", "row6"} << false;
        QTest::newRow("member") << "member" << QStringList{"row1", "row3", "row4", "row5", "row7"}
                                << true;
        QTest::newRow("master") << "master"
                                << QStringList{"row1", "row2", "row3", "row4", "row5", "row7"}
                                << true;
        // An unknown role gets no rows but still counts as bound: bound is false just for
        // "nothing", while rows need a role that the menu knows.
        QTest::newRow("unknown role") << "guest" << QStringList{} << true;
    }
    void menuRowsByRole() {
        QFETCH(QString, status);
        QFETCH(QStringList, rows);
        QFETCH(bool, bound);
        TestRelay relay;
        DeviceApp d(relay.port());
        setBound(d.t, status);
        // The busy sign is started on purpose, so that the check below proves that entering the
        // menu takes it down.
        d->busy()._spin_spin_spin(5);
        d.go(page::device_menu);
        auto* menu = d.screen<device_menu>();
        QVERIFY(menu);
        QCOMPARE(menu->rowIds(), rows);
        QCOMPARE(menu->bound(), bound);
        QCOMPARE(d->state().loginInInIn, 1);
        QCOMPARE(d->state()._nowPage, page::device_menu);
        QVERIFY(!d->busy().isVisible());
        // The link is reopened and logged in.
        QVERIFY(relay.waitForConnections(1));
        // The result is not checked here: if no message came, value(0) gives an empty string and
        // the next comparison fails with both texts printed.
        d.until([&] { return !relay.messages.isEmpty(); });
        // The login carries kZero in the place where frames to a panel carry the panel's identity.
        QCOMPARE(relay.messages.value(0), kMe + Dispatcher::kZero + "770100");

        // Reads the rows through the list property, the same way QML gets at them, so the count
        // and at functions are tested too.
        QQmlListProperty<RowItem> list = menu->rows();
        for (int i = 0; i < list.count(&list); ++i) {
            RowItem* row = list.at(&list, i);
            // Row 2 opens the same screen for a master and for a user without a panel. Just the
            // text tells the two apart.
            if (row->id() == "row2")
                QCOMPARE(row->text(), status == "master" ? d.text("device_menu_join"_tk)
                                                         : d.text("device_menu_list_2"_tk));
            // Row 4 shows the name of the panel and must not react to a touch. A missing row
            // passes this loop unnoticed, which is why the row ids are compared as a whole above.
            if (row->id() == "row4") {
                QCOMPARE(row->text(), d.text("device_menu_list_4"_tk) + " Home");
                QVERIFY(!row->touchable());
            }
        }
    }

    void menuLeadsOn_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("touch"); // row number, "back" or "unbind"
        QTest::addColumn<QString>("target");
        QTest::newRow("master codes") << "master"
                                      << "1" << page::device_page_1;
        QTest::newRow("member password") << "member"
                                         << "1" << page::device_page_1_3;
        QTest::newRow("master invites") << "master"
                                        << "2" << page::device_page_2;
        QTest::newRow("nothing joins") << "nothing"
                                       << "2" << page::device_page_2;
        QTest::newRow("members") << "member"
                                 << "3" << page::device_page_3;
        QTest::newRow("name only informs") << "master"
                                           << "4" << page::device_menu;
        QTest::newRow("information") << "master"
                                     << "5" << page::device_page_5;
        QTest::newRow("bind") << "nothing"
                              << "6" << page::device_page_6;
        // A row that the role does not show must stay without effect even when its number is
        // touched: row 6 belongs to users without a panel.
        QTest::newRow("no binding once bound") << "master"
                                               << "6" << page::device_menu;
        QTest::newRow("language") << "member"
                                  << "7" << page::device_page_7;
        QTest::newRow("back") << "master"
                              << "back" << page::mainMenu;
        // A user without a panel has no way out through back(), so the page stays the menu.
        QTest::newRow("no back without a panel") << "nothing"
                                                 << "back" << page::device_menu;
        QTest::newRow("unbind") << "member"
                                << "unbind" << page::password_check;
        QTest::newRow("no unbind without a panel") << "nothing"
                                                   << "unbind" << page::device_menu;
    }
    // Follows one touch from the real menu to its target. A target equal to the menu itself means
    // that the touch must change nothing.
    void menuLeadsOn() {
        QFETCH(QString, status);
        QFETCH(QString, touch);
        QFETCH(QString, target);
        DeviceApp d;
        // Probes stand in for all targets, so just the menu's own choice of page is tested and no
        // target screen starts requests of its own.
        d.t.probes({page::device_page_1, page::device_page_1_3, page::device_page_2,
                    page::device_page_3, page::device_page_5, page::device_page_6,
                    page::device_page_7, page::password_check});
        setBound(d.t, status);
        d.go(page::device_menu);
        auto* menu = d.screen<device_menu>();
        if (touch == "back")
            menu->back();
        else if (touch == "unbind")
            menu->unbind();
        else
            menu->touchRow(touch.toInt());
        QCOMPARE(d.page(), target);
        // The direction is checked after a real change of page only, because otherwise it would
        // still be the one from entering the menu. Going back slides right, going deeper slides
        // left.
        if (target != page::device_menu)
            QCOMPARE(d->screens().transition(),
                     touch == "back" ? Transition::SlideRight : Transition::SlideLeft);
    }

    // The state says master, but the service has no session for this app. The menu must find that
    // out by itself on entering, without any touch.
    void menuNoticesALostSignIn() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s); // never signed in on the service
        setBound(d.t, "master");
        d.go(page::device_menu);
        QVERIFY(settled([&] { return d.alerts().isOpen(); }));
        QCOMPARE(d.alertText(), d.text("serverCode_401"_tk));
        // The identity is gone while the alert is still open, not just once it has been answered.
        QVERIFY(d->state()._myID.isEmpty());
        QVERIFY(d.alerts().answer(0));
        QCOMPARE(d.page(), page::sign_login);
    }

    // ------------------------------------------------------------ binding as master

    void bindsByTypedIdentity() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        const QString myID = d->state()._myID;
        d.go(page::device_page_6);
        QCOMPARE(d->state()._nowPage, page::device_page_6);
        auto* page = d.screen<device_page_6>();
        page->ok(kOffice);
        // The overlay has to be up as soon as ok() returns, before any answer can arrive.
        QVERIFY(page->binding());
        // Taken before the clock moves, so that the check counts a step and does not depend on
        // where the icon started.
        const int turn = page->turn();
        d.t.clock.advance(1000);
        QCOMPARE(page->turn(), turn + 1); // the busy icon turns once a second
        QVERIFY(d.until([&] { return d.page() == page::device_menu; }));
        const AppState& st = d->state();
        QCOMPARE(st._myStatus, QString("master"));
        QCOMPARE(st._myDeviceID, kOffice);
        QCOMPARE(st._myDeviceName, QString("Office"));
        QCOMPARE(st._myDeviceType, QString("PN7214"));
        QCOMPARE(st._myCustomerType, QString("T01"));
        // A master keeps the relay identity from the sign-in. A member gets a new one, as the
        // joining test shows.
        QCOMPARE(st._myID, myID);
        // Six rows are the menu of a master: a member has five and a user without a panel has two.
        QCOMPARE(d.screen<device_menu>()->rowIds().size(), 6);
        QVERIFY(!d.alerts().isOpen());
    }

    // The screen checks the length alone. A text of 15 or 17 characters is refused on the spot
    // with a fixed text, while 16 characters of any kind are left to the service to judge.
    void bindRefusals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("alert"); // "" for the service's msg
        QTest::newRow("15 characters") << "01D1B2C3D4E5F60"
                                       << "Device格式不對";
        QTest::newRow("17 characters") << "01D1B2C3D4E5F6040"
                                       << "Device格式不對";
        QTest::newRow("16 of any kind go out") << "ZZZZZZZZZZZZZZZZ"
                                               << "";
        QTest::newRow("taken panel") << kHome << "";
    }
    // Whoever refuses, the outcome is the same: one "ok" button, the page stays and the account
    // remains without a panel.
    void bindRefusals() {
        QFETCH(QString, typed);
        QFETCH(QString, alert);
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        d.go(page::device_page_6);
        auto* page = d.screen<device_page_6>();
        page->ok(typed);
        // Only a text of 16 characters goes to the service.
        QCOMPARE(page->binding(), typed.size() == 16);
        // Waits for both, since an alert with the overlay still up would leave the screen blocked.
        // A local refusal meets both at once.
        QVERIFY(d.until([&] { return d.alerts().isOpen() && !page->binding(); }));
        if (!alert.isEmpty())
            QCOMPARE(d.alertText(), alert);
        else
            QVERIFY(!d.alertText().isEmpty());
        QCOMPARE(d.alerts().buttons(), QStringList{d.text("ok"_tk)});
        QVERIFY(d.alerts().answer(0));
        QCOMPARE(d.page(), page::device_page_6);
        QCOMPARE(d->state()._myStatus, QString("nothing"));
    }

    // A 401 in the answer to the binding itself differs from an ordinary refusal: the alert has a
    // "yes" button, and answering it leads to the sign-in page instead of leaving the user on the
    // form.
    void bindAnswerOfALostSession() {
        TestHttpServer server;
        // Just the binding request gets the 401. Other paths answer 200, so the alert cannot come
        // from some other request.
        server.setHandler([](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                             const QHttpServerRequest& request) {
            TestHttpServer::answer(request, socket, 200,
                                   seen.path == "/register/master"
                                       ? R"({"code":401,"msg":"please sign in again."})"
                                       : R"({"code":200})");
        });
        DeviceApp d(1, QUrl(server.base()));
        setBound(d.t, "nothing");
        d.go(page::device_page_6);
        d.screen<device_page_6>()->ok(kOffice);
        QVERIFY(settled([&] { return d.alerts().isOpen(); }));
        // The text is the service's own msg. The device menu shows its own translated text for the
        // same code.
        QCOMPARE(d.alertText(), QString("please sign in again."));
        QCOMPARE(d.alerts().buttons(), QStringList{d.text("yes"_tk)});
        QVERIFY(!d.screen<device_page_6>()->binding());
        QVERIFY(d.alerts().answer(0));
        QCOMPARE(d.page(), page::sign_login);
    }

    // A scanned code may be longer than an identity: of these 20 characters the first 16 are used
    // and "XYZW" is dropped. Typed text gets no such cut and is refused when it is too long.
    void bindsByScanWithTheFirst16() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        d.go(page::device_page_6);
        auto* page = d.screen<device_page_6>();
        QVERIFY(!d->scanner().isOpen()); // opens only when asked on this screen
        page->scan();
        QVERIFY(d->scanner().isOpen());
        QVERIFY(d->scanner().report(kOffice + "XYZW"));
        // The binding starts 500 ms after the scan. 499 ms must not be enough and one more must
        // be, which fixes the delay from both sides.
        d.t.clock.advance(499);
        QVERIFY(!page->binding());
        d.t.clock.advance(1);
        QVERIFY(page->binding());
        QVERIFY(d.until([&] { return d.page() == page::device_menu; }));
        QCOMPARE(d->state()._myDeviceID, kOffice);
    }

    // The screen gets no callback when the exchange fails, so its own timer is what ends the
    // overlay. Without it the user would be stuck behind the busy icon.
    void bindOverlayEndsWhenTheServiceIsSilent() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        d.go(page::device_page_6);
        sim::SimFaults faults;
        // Switched on after the sign-in, which needs the service, and before ok(), which must not
        // reach it.
        faults.httpDown = true;
        s.sim.setFaults(faults);
        auto* page = d.screen<device_page_6>();
        page->ok(kOffice);
        QVERIFY(page->binding());
        // A condition that stays false turns settled into a plain wait. It must leave the
        // fixture's clock alone, because the next lines count the time limit to the millisecond.
        settled([] { return false; }, 200); // the exchange fails: nothing is called back
        // One millisecond short of the limit the overlay still stands, and the next one ends it
        // with an alert.
        d.t.clock.advance(device_page_6::kBindTimeoutMs - 1);
        QVERIFY(page->binding());
        d.t.clock.advance(1);
        QVERIFY(!page->binding());
        QCOMPARE(d.alertText(), d.text("server_time_out"_tk));
    }

    // ------------------------------------------------------------ joining as member

    void joinsByScanningTheInvitation_data() {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::newRow("PN7214") << "demo@vigil.test"
                                << "demo1234"
                                << "PN7214"
                                << "Home";
        QTest::newRow("RL940") << "cabin@vigil.test"
                               << "cabin1234"
                               << "RL940"
                               << "Cabin";
        // The family stored on joining need not be the panel's own: members of this S1 panel are
        // treated as having a PN7214, so they get its menus.
        QTest::newRow("S1 joins as PN7214") << "shed@vigil.test"
                                            << "shed1234"
                                            << "PN7214"
                                            << "Shed";
    }
    // Two apps share one simulator. The first signs in as the master and fetches an invitation,
    // the second scans it with a new account and becomes a member.
    void joinsByScanningTheInvitation() {
        QFETCH(QString, master);
        QFETCH(QString, password);
        QFETCH(QString, family);
        QFETCH(QString, name);
        Sim s;
        QVERIFY(s.start());
        DeviceApp m(s);
        QVERIFY(signIn(m.t, master, password));
        const QString invitation = invitationOf(m);
        // An error text would come back as a string too, so the colon is checked first and the
        // text is printed if it is missing.
        QVERIFY2(invitation.contains(':'), qPrintable(invitation));

        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        const QString before = d->state()._myID;
        d.go(page::device_page_2);
        QCOMPARE(d->state()._nowPage, page::device_page_2);
        QVERIFY(!d.screen<device_page_2>()->master());
        // The scanner opens by itself after 500 ms, checked from both sides as 499 and then 1.
        d.t.clock.advance(499);
        QVERIFY(!d->scanner().isOpen());
        d.t.clock.advance(1); // a user without a panel gets the scanner by itself
        QVERIFY(d->scanner().isOpen());
        QVERIFY(d->scanner().report(invitation));
        QVERIFY(d.until([&] { return d.page() == page::device_menu; }));
        const AppState& st = d->state();
        QCOMPARE(st._myStatus, QString("member"));
        // The part before the colon is the panel's identity, 16 characters long.
        QCOMPARE(st._myDeviceID, invitation.left(16));
        QCOMPARE(st._myDeviceName, name);
        QCOMPARE(st._myDeviceType, family);
        // The last two characters of the customer type are the first two of the panel's identity.
        // A panel that begins with 01 gives a type such as "T01".
        QCOMPARE(st._myCustomerType.mid(st._myCustomerType.size() - 2), invitation.left(2));
        // A new identity on the relay: the member's slot digit, the same base.
        QVERIFY(st._myID != before);
        // The first 15 characters stay and the last becomes the slot. An identity ending in 1 that
        // gets slot 3 now ends in 3. Slots 2 to 6 are open to members, since slot 1 is the
        // master's.
        QCOMPARE(st._myID.left(15), before.left(15));
        QVERIFY(st._myID.at(15) >= QChar('2') && st._myID.at(15) <= QChar('6'));
        QCOMPARE(d->screens().transition(), Transition::SlideRight);
        QCOMPARE(d.screen<device_menu>()->rowIds(),
                 (QStringList{"row1", "row3", "row4", "row5", "row7"}));
    }

    // Covers the two ways in which joining comes to nothing: the scanner is closed without a code,
    // or the service turns the code down. Both leave the account without a panel.
    void joinRefusedOrAbandoned() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "new@vigil.test", "new12345"));
        d.go(page::device_page_2);
        auto* page = d.screen<device_page_2>();
        // Exactly the delay after which the scanner opens by itself, so there is something to
        // cancel.
        d.t.clock.advance(500);
        // Closed without a code: nothing happens.
        d->scanner().cancel();
        // Gives a late timer and a stray request time to show themselves before the absence of an
        // alert is checked.
        d.t.clock.advance(1000);
        settled([] { return false; }, 100);
        QVERIFY(!d.alerts().isOpen());
        // After a cancel the user has to ask for the scanner, and scan() must open it again.
        page->scan();
        QVERIFY(d->scanner().report("01A1B2C3D4E5F601:00000000000000000000000000000000"));
        QVERIFY(d.until([&] { return d.alerts().isOpen(); }));
        QVERIFY(!d.alertText().isEmpty());
        QCOMPARE(d.page(), page::device_page_2);
        QCOMPARE(d->state()._myStatus, QString("nothing"));
    }

    // The same page in the other role: a master gets a picture to show instead of a scanner.
    void masterShowsTheInvitation() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        d.go(page::device_page_2);
        auto* page = d.screen<device_page_2>();
        QVERIFY(page->master());
        // Twice the delay after which a user without a panel gets the scanner, so it would be open
        // by now.
        d.t.clock.advance(1000);
        QVERIFY(!d->scanner().isOpen());
        QVERIFY(settled([&] { return !page->qrPicture().isEmpty(); }));
        // The picture is a file on disk. Decoding it proves that it holds the invitation and not
        // just any image. If it cannot be read the text is empty, and the pattern below fails.
        const QString text = QrDecoder::decodeFile(page->qrPicture().toLocalFile()).value_or("");
        QVERIFY2(QRegularExpression("^01A1B2C3D4E5F601:[0-9A-F]{32}$").match(text).hasMatch(),
                 qPrintable(text));
        // Leaving takes the picture away with the screen.
        const QString picture = page->qrPicture().toLocalFile();
        d.go(page::device_menu);
        // The file may go a little later than the page, so its removal is awaited for up to a
        // second.
        QVERIFY(d.until([&] { return !QFile::exists(picture); }, 1000));
    }

    // The picture comes in three steps: the invitation text, the name of a picture made from it,
    // and the picture itself. Each row spoils the name or the picture, and the page must stay
    // empty without an alert.
    void invitationFailuresShowNothing_data() {
        QTest::addColumn<QByteArray>("pictureName");
        QTest::addColumn<QByteArray>("picture");
        // The name becomes part of a request path, so a name with ".." must not lead to a request
        // at all.
        QTest::newRow("path in the name") << QByteArray("../../evil") << QByteArray("x");
        QTest::newRow("not a picture") << QByteArray("abc123") << QByteArray("<html>hi</html>");
        // One byte above the limit, so the limit itself is what refuses it.
        QTest::newRow("too large")
            << QByteArray("abc123") << QByteArray(CloudApi::kMaxQrPictureBytes + 1, 'x');
        // An empty picture makes the handler below answer 404 instead of sending an empty body.
        QTest::newRow("no picture") << QByteArray("abc123") << QByteArray();
    }
    void invitationFailuresShowNothing() {
        QFETCH(QByteArray, pictureName);
        QFETCH(QByteArray, picture);
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                              const QHttpServerRequest& request) {
            if (seen.path == "/getqrcode")
                TestHttpServer::answer(request, socket, 200, "01A1B2C3D4E5F601:ABC");
            else if (seen.path.endsWith("qrcode.php"))
                TestHttpServer::answer(request, socket, 200, pictureName);
            else if (seen.path.startsWith("/qr/temp/") && !picture.isEmpty())
                TestHttpServer::answer(request, socket, 200, picture);
            else
                TestHttpServer::answer(request, socket, 404, "");
        });
        // One server plays both the service and the web host, told apart by the path.
        DeviceApp d(1, QUrl(server.base()), QUrl(server.base()));
        setBound(d.t, "master");
        d.go(page::device_page_2);
        auto* page = d.screen<device_page_2>();
        // Two requests come in every case, the text and the name. The third is left out for a bad
        // name, so waiting for three would fail there.
        QVERIFY(settled([&] { return server.requests.size() >= 2; }));
        // Time for the third request and its answer, so that a wrong picture or alert would be
        // visible by now.
        settled([] { return false; }, 300);
        QVERIFY(page->qrPicture().isEmpty());
        QVERIFY(!d.alerts().isOpen());
        for (const auto& r : server.requests)
            QVERIFY2(!r.path.contains(".."), qPrintable(r.path));
    }

    // Without a session the page goes to the sign-in at once and does not wait for the alert to be
    // answered, unlike the device menu. The alert shows the word itself, not a translated text.
    void invitationWithoutSignIn() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        setBound(d.t, "master");
        d.go(page::device_page_2);
        QVERIFY(settled([&] { return d.page() == page::sign_login; }));
        QCOMPARE(d.alertText(), QString("notLogin"));
    }

    // ------------------------------------------------------------ leaving the panel

    void leavingNeedsThePassword() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "member@vigil.test", "member1234"));
        d.go(page::device_menu);
        d.go(page::password_check);
        QCOMPARE(d->state()._nowPage, page::device_menu); // left as it was
        auto* page = d.screen<password_check>();
        page->ok("member12345");
        // Read straight after ok() with no waiting, so the password has to be compared on the spot
        // and not by the service.
        QCOMPARE(d.alertText(), d.text("code_error"_tk));
        QVERIFY(d.alerts().answer(0));
        page->ok("member1234");
        QCOMPARE(d.alertText(), d.text("r_u_sure"_tk));
        QCOMPARE(d.alerts().buttons(), (QStringList{d.text("yes"_tk), d.text("no"_tk)}));
        // Buttons are counted from 0 in the order of the list above, so 1 is "no".
        QVERIFY(d.alerts().answer(1));
        // A request sent in spite of the "no" would have removed the binding by the time the
        // database is read.
        settled([] { return false; }, 200);
        QCOMPARE(d.page(), page::password_check);
        const auto account = s.sim.database().accountByEmail("member@vigil.test");
        // Asked of the simulator and not of the app, whose state would not show a removal made by
        // mistake.
        QVERIFY(s.sim.database().bindingOfAccount(account->id));
        page->ok("member1234");
        QVERIFY(d.alerts().answer(0));
        QVERIFY(settled([&] { return d.page() == page::sign_login; }));
        QVERIFY(!s.sim.database().bindingOfAccount(account->id));
    }

    // ------------------------------------------------------------ codes menu

    void codesMenuByFamily_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("PN7214") << "PN7214" << QStringList{"row1", "row2", "row3"};
        QTest::newRow("RL940") << "RL940" << QStringList{"row1", "row3"};
        QTest::newRow("S1") << "S1" << QStringList{};
    }
    void codesMenuByFamily() {
        QFETCH(QString, family);
        QFETCH(QStringList, rows);
        DeviceApp d;
        setBound(d.t, "master", family);
        d.go(page::device_page_1);
        QCOMPARE(d->state()._nowPage, page::device_page_1);
        QCOMPARE(d.screen<device_page_1>()->rowIds(), rows);
    }

    // Codes may be changed when _myArm is 1 or 99. With 2, 3 or 9 each row answers with an alert
    // and the menu stays open.
    void codesMenuNeedsADisarmedPanel_data() {
        QTest::addColumn<int>("arm");
        QTest::addColumn<bool>("opens");
        QTest::newRow("disarmed") << 1 << true;
        QTest::newRow("unreachable") << 99 << true;
        QTest::newRow("home") << 2 << false;
        QTest::newRow("armed") << 3 << false;
        QTest::newRow("panic") << 9 << false;
    }
    void codesMenuNeedsADisarmedPanel() {
        QFETCH(int, arm);
        QFETCH(bool, opens);
        // A new app for each row, because a successful touch leaves the menu and an alert would
        // still be open for the next one.
        for (const int row : {1, 2, 3}) {
            DeviceApp d;
            d.t.probes({page::device_page_1_1, page::device_page_1_2, page::device_page_1_3});
            setBound(d.t, "master");
            d->state()._myArm = arm;
            d.go(page::device_page_1);
            d.screen<device_page_1>()->touchRow(row);
            QCOMPARE(d.page(),
                     opens ? QStringLiteral("device_page_1_%1").arg(row) : page::device_page_1);
            QCOMPARE(d.alertText(), opens ? QString() : d.text("please_disarm"_tk));
        }
    }

    // ------------------------------------------------------------ panel codes

    void codeFrames_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("sent");
        QTest::newRow("six digits, no F") << page::device_page_1_1 << "123456"
                                          << "654321"
                                          << "7006123456654321";
        QTest::newRow("one digit") << page::device_page_1_1 << "1"
                                   << "2"
                                   << "70061FFFFF2FFFFF";
        // An empty current code is allowed and goes out as FFFFFF, so it is the panel that judges
        // it. "0042" keeps its leading zeros because codes are handled as text.
        QTest::newRow("empty current") << page::device_page_1_1 << ""
                                       << "0042"
                                       << "7006FFFFFF0042FF";
        QTest::newRow("user code") << page::device_page_1_2 << "5678"
                                   << "8765"
                                   << "71065678FF8765FF";
    }
    void codeFrames() {
        QFETCH(QString, page);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, sent);
        TestRelay relay;
        DeviceApp d(relay.port());
        setBound(d.t, "master");
        // Opens the link before the page is used. Without a connection the code frame would have
        // nowhere to go.
        d->manageTime();
        QVERIFY(relay.waitForConnections(1));
        d.go(page);
        QCOMPARE(d->state()._nowPage, page);
        auto* screen = d.screen<codeChange>();
        screen->ok(current, fresh, fresh);
        QVERIFY(d->busy().isVisible());
        // The first message is the login and the second is the code frame, so last() below is the
        // frame under test.
        QVERIFY(relay.waitForMessages(2));
        QCOMPARE(relay.messages.last(), kMe + kHome + sent);
        // No frame within 3 s: the link is reopened and the user told; the screen stays.
        d.t.clock.advance(2999);
        QVERIFY(!d.alerts().isOpen());
        d.t.clock.advance(1);
        QCOMPARE(d.alertText(), d.text("response_time_out"_tk));
        QVERIFY(relay.waitForConnections(2));
        QCOMPARE(d.page(), page);
    }

    // These are refused in the app, before anything reaches the relay. The last column is the key
    // of a text, not the text itself.
    void codeChecks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("alert");
        QTest::newRow("confirmation differs") << "1234"
                                              << "1111"
                                              << "2222"
                                              << "confirm_password_wrong";
        // An empty new code is refused, although an empty current code may go out.
        QTest::newRow("both empty") << "1234"
                                    << ""
                                    << ""
                                    << "password_too_short_2";
        QTest::newRow("letters never go out") << "1234"
                                              << "12AB"
                                              << "12AB"
                                              << "password_too_short_2";
        // One alert text serves for an empty code, for letters and for more than six digits,
        // whatever its key says.
        QTest::newRow("seven digits") << "1234"
                                      << "1234567"
                                      << "1234567"
                                      << "password_too_short_2";
    }
    void codeChecks() {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, alert);
        TestRelay relay;
        DeviceApp d(relay.port());
        setBound(d.t, "master");
        d->manageTime();
        // The login has to be out first, so that the count of 1 at the end means that nothing
        // followed it.
        QVERIFY(relay.waitForMessages(1));
        d.go(page::device_page_1_1);
        d.screen<codeChange>()->ok(current, fresh, confirm);
        QCOMPARE(d.alertText(), d->text(alert));
        QVERIFY(!d->busy().isVisible());
        // A frame sent by mistake needs a moment to reach the relay.
        settled([] { return false; }, 100);
        QCOMPARE(relay.messages.size(), 1);
    }

    // keep() gives back what may stay in the field while the user types, so ok() normally sees a
    // text that has been cut already.
    void codeFieldsKeepDigitsOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("seven digits") << "1234567"
                                      << "123456";
        // Letters go first and the length is cut afterwards. "12a3B4" has six characters, but just
        // four digits are left.
        QTest::newRow("letters") << "12a3B4"
                                 << "1234";
        // Full-width digits count as digits in Unicode, so a test with QChar::isDigit would let
        // them through. Just 0 to 9 may stay, because the code goes into a frame as it is.
        QTest::newRow("full-width digits") << QString::fromUtf8("１２34") << "34";
    }
    void codeFieldsKeepDigitsOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        DeviceApp d;
        setBound(d.t, "master");
        d.go(page::device_page_1_2);
        QCOMPARE(d.screen<codeChange>()->keep(typed), kept);
        d.go(page::device_page_1_3); // the account password keeps 20 characters of any kind
        // 25 times x and an a are cut to the first 20 characters, so the a at the end is lost.
        QCOMPARE(d.screen<device_page_1_3>()->keep(QString(25, 'x') + "a"), QString(20, 'x'));
    }

    // Here the simulated panel answers. It starts with 1234 as the installer code and 5678 as the
    // user code, as the two successful rows show.
    void panelJudgesTheCodes_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("alert");
        QTest::newRow("installer changed") << page::device_page_1_1 << "1234"
                                           << "4321"
                                           << "change_code_successfully";
        QTest::newRow("user changed") << page::device_page_1_2 << "5678"
                                      << "8765"
                                      << "change_code_successfully";
        QTest::newRow("wrong current") << page::device_page_1_1 << "9999"
                                       << "4321"
                                       << "code_error";
        // The new installer code is the user code now in force, and the panel refuses it. The next
        // row tries the same the other way round. Each page has its own text for this.
        QTest::newRow("installer refused") << page::device_page_1_1 << "1234"
                                           << "5678"
                                           << "program_code_error";
        QTest::newRow("user refused") << page::device_page_1_2 << "5678"
                                      << "1234"
                                      << "user_code_error";
    }
    void panelJudgesTheCodes() {
        QFETCH(QString, page);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, alert);
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        d.t.probes({page::device_page_1});
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        // A plain wait whose result does not matter: the link must be logged in before a code is
        // sent over it.
        d.until([] { return false; }, 300); // the link login goes out
        d.go(page);
        d.screen<codeChange>()->ok(current, fresh, fresh);
        // Stays below the 3 seconds after which the app reports a missing answer, so that alert
        // cannot be mistaken for the panel's verdict.
        QVERIFY(d.until([&] { return d.alerts().isOpen(); }, 2900));
        QCOMPARE(d.alertText(), d->text(alert));
        QVERIFY(!d->busy().isVisible());
        QVERIFY(d.alerts().answer(0));
        // Only a success leaves the page when the alert is answered. After a refusal the user can
        // try again.
        QCOMPARE(d.page(), alert == "change_code_successfully" ? page::device_page_1 : page);
    }

    // ------------------------------------------------------------ account password

    void accountPassword_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("alert");
        QTest::newRow("wrong current first") << "nope"
                                             << "abcd"
                                             << "abce"
                                             << "password_wrong";
        QTest::newRow("confirmation differs") << "demo1234"
                                              << "abcd"
                                              << "abce"
                                              << "confirm_password_wrong";
        // Three characters are too few and four are enough, which pins the lower limit.
        QTest::newRow("three characters") << "demo1234"
                                          << "abc"
                                          << "abc"
                                          << "password_too_short";
        QTest::newRow("four characters") << "demo1234"
                                         << "abcd"
                                         << "abcd"
                                         << "change_pw_successfully";
    }
    void accountPassword() {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, alert);
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        d.go(page::device_page_1);
        d.go(page::device_page_1_3);
        QCOMPARE(d->state()._nowPage, page::device_page_1); // left as it was
        d.screen<device_page_1_3>()->ok(current, fresh, confirm);
        const bool sent = alert == "change_pw_successfully";
        // Just a valid change goes to the service and has to be awaited. The refusals are there as
        // soon as ok() returns.
        if (sent) QVERIFY(settled([&] { return d.alerts().isOpen(); }));
        QCOMPARE(d.alertText(), d->text(alert));
        // After a success the sign-in page is already there while the alert is still open.
        QCOMPARE(d.page(), sent ? page::sign_login : page::device_page_1_3);
        QCOMPARE(d->state()._myPW, QString("demo1234")); // the next sign-in sets it
        // A second app signs in from scratch to prove what the service has stored: the new
        // password after a success, the old one after a refusal.
        DeviceApp again(s);
        QCOMPARE(signIn(again.t, "demo@vigil.test", sent ? fresh : QString("demo1234")), true);
    }

    void accountPasswordAnswers() {
        Sim s;
        QVERIFY(s.start());
        {
            // Not signed in: the service says 401 and nothing shows.
            DeviceApp d(s);
            setBound(d.t, "member");
            // The local check compares the typed password with this one, so it has to match for
            // the request to go out at all.
            d->state()._myPW = "member1234";
            d.go(page::device_page_1_3);
            const int before = s.sim.database().outbox().size();
            Q_UNUSED(before);
            d.screen<device_page_1_3>()->ok("member1234", "abcd", "abcd");
            settled([] { return false; }, 500);
            QVERIFY(!d.alerts().isOpen());
            QCOMPARE(d.page(), page::device_page_1_3);
        }
        {
            DeviceApp d(s);
            QVERIFY(signIn(d.t, "member@vigil.test", "member1234"));
            d.go(page::device_page_1_3);
            sim::SimFaults faults;
            // Set after the sign-in, which needs proper answers. From here on the service replies
            // with something that is not JSON.
            faults.httpNonJson = true;
            s.sim.setFaults(faults);
            d.screen<device_page_1_3>()->ok("member1234", "abcd", "abcd");
            QVERIFY(settled([&] { return d.alerts().isOpen(); }));
            QVERIFY2(d.alertText().contains("<"), qPrintable(d.alertText())); // raw, as it came
            QCOMPARE(d.page(), page::device_page_1_3);
        }
    }

    // Two ways lead to this page: a member comes from the device menu and a master from the codes
    // menu. back() has to return each to the right one.
    void accountPasswordBackByRole_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("target");
        QTest::newRow("member") << "member" << page::device_menu;
        QTest::newRow("master") << "master" << page::device_page_1;
    }
    void accountPasswordBackByRole() {
        QFETCH(QString, status);
        QFETCH(QString, target);
        DeviceApp d;
        d.t.probes({page::device_menu, page::device_page_1});
        setBound(d.t, status);
        d.go(page::device_page_1_3);
        d.screen<device_page_1_3>()->back();
        QCOMPARE(d.page(), target);
        QCOMPARE(d->screens().transition(), Transition::SlideRight);
    }

    // ------------------------------------------------------------ members

    void membersBySlot_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<bool>>("removable");
        QTest::newRow("master") << "master" << QList<bool>{false, false, false, true, false, false};
        QTest::newRow("member") << "member" << QList<bool>(6, false);
    }
    void membersBySlot() {
        QFETCH(QString, status);
        QFETCH(QList<bool>, removable);
        Sim s;
        QVERIFY(s.start());
        // The seeded member moves to slot 4.
        sim::SimDatabase& db = s.sim.database();
        const auto member = db.accountByEmail("member@vigil.test");
        // The old slot has to be given up before a new one is taken, and both must happen before
        // the list is requested.
        QVERIFY(db.unbind(member->id, false));
        QVERIFY(db.bind(member->id, kHome, 4));
        DeviceApp d(s);
        QVERIFY(status == "master" ? signIn(d.t, "demo@vigil.test", "demo1234")
                                   : signIn(d.t, "member@vigil.test", "member1234"));
        d.go(page::device_page_3);
        QCOMPARE(d->state()._nowPage, page::device_page_3);
        auto* page = d.screen<device_page_3>();
        QVERIFY(page->rowList().isEmpty()); // until the list has arrived
        QVERIFY(settled([&] { return !page->rowList().isEmpty(); }));
        // The table has six rows however many members there are. A free slot keeps its number and
        // an empty text, so a member's row number is the slot.
        QCOMPARE(textsOf(page->rowList()), (QStringList{"1. demo@vigil.test", "2. ", "3. ",
                                                        "4. member@vigil.test", "5. ", "6. "}));
        QList<bool> crosses;
        for (const MemberRow* r : page->rowList())
            crosses << r->removable();
        QCOMPARE(crosses, removable);
    }

    // The service sends members in any order and may send entries that make no sense. The slot
    // comes from the last character of the identity, not from the position in the answer.
    void slotTableFromTheAnswer() {
        TestHttpServer server;
        server.setHandler(
            [](const TestHttpServer::Seen&, QTcpSocket* socket, const QHttpServerRequest& request) {
                // m@x ends in 1 and takes row 1. Slot 7 is out of range, "AAA3" is too short and A
                // is not a digit, so those three are dropped. Two entries claim slot 3: the first
                // keeps it and again@x is left out.
                const QJsonArray data{
                    QJsonObject{{"email", "m@x"}, {"userId", "AAAAAAAAAAAAAAA1"}},
                    QJsonObject{{"email", "seven@x"}, {"userId", "AAAAAAAAAAAAAAA7"}},
                    QJsonObject{{"email", "short@x"}, {"userId", "AAA3"}},
                    QJsonObject{{"email", "<b>three</b>@x"}, {"userId", "BBBBBBBBBBBBBBB3"}},
                    QJsonObject{{"email", "again@x"}, {"userId", "CCCCCCCCCCCCCCC3"}},
                    QJsonObject{{"email", "letter@x"}, {"userId", "CCCCCCCCCCCCCCCA"}}};
                TestHttpServer::answer(
                    request, socket, 200,
                    QJsonDocument(QJsonObject{{"code", 200}, {"data", data}}).toJson());
            });
        DeviceApp d(1, QUrl(server.base()));
        setBound(d.t, "master");
        d.go(page::device_page_3);
        auto* page = d.screen<device_page_3>();
        QVERIFY(settled([&] { return !page->rowList().isEmpty(); }));
        // The tags in the address come through as plain characters, neither removed nor changed.
        QCOMPARE(textsOf(page->rowList()),
                 (QStringList{"1. m@x", "2. ", "3. <b>three</b>@x", "4. ", "5. ", "6. "}));
    }

    // The page stays alive while the state names another one. An answer that arrives then must not
    // fill the list, so the page has to look at _nowPage and not at its own existence.
    void lateMemberListIsIgnored() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        d.go(page::device_page_3);
        auto* page = d.screen<device_page_3>();
        // Set before events are processed again, so the answer cannot have been handled yet.
        d->state()._nowPage = page::device_page_5; // as if another screen had taken over
        settled([] { return false; }, 500);
        QVERIFY(page->rowList().isEmpty());
    }

    // Removing is a press that marks a row, a release that asks and an answer that decides. The
    // test breaks the chain at each point and checks in the end that the binding is still there.
    void removalNeedsAConfirmedTouch() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        d.go(page::device_page_3);
        auto* page = d.screen<device_page_3>();
        QVERIFY(settled([&] { return !page->rowList().isEmpty(); }));
        // The master's own row and free rows cannot be marked.
        page->pressRemove(1);
        page->pressRemove(3);
        QCOMPARE(page->marked(), 0);
        // A drag after the touch began cancels it.
        page->pressRemove(2);
        QCOMPARE(page->marked(), 2);
        // Slots count from 1 and the list from 0, so slot 2 is at index 1.
        QVERIFY(page->rowList()[1]->marked());
        // Dragging means that the user is scrolling, so the release that follows must not ask
        // anything.
        page->listDragged();
        page->releaseRemove();
        QVERIFY(!d.alerts().isOpen());
        // "no" sends nothing and clears the mark.
        page->pressRemove(2);
        page->releaseRemove();
        QCOMPARE(d.alertText(), d.text("r_u_sure"_tk));
        QCOMPARE(d.alerts().buttons(), (QStringList{d.text("ok"_tk), d.text("no"_tk)}));
        // Index 1 is "no".
        QVERIFY(d.alerts().answer(1));
        QCOMPARE(page->marked(), 0);
        settled([] { return false; }, 300);
        const auto member = s.sim.database().accountByEmail("member@vigil.test");
        QVERIFY(s.sim.database().bindingOfAccount(member->id));
    }

    // Follows a removal across two apps: the master removes the member, and the member's app hears
    // of it over the relay and goes to the sign-in page without a touch.
    void removedMemberIsTold() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp member(s);
        QVERIFY(signIn(member.t, "member@vigil.test", "member1234"));
        member.go(page::device_menu);
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "demo@vigil.test", "demo1234"));
        d.go(page::device_page_3);
        auto* page = d.screen<device_page_3>();
        QVERIFY(settled([&] { return page->rowList().size() == 6; }));
        // Both links logged in before the notice goes.
        member.until([] { return false; }, 300);
        d.until([] { return false; }, 300);
        page->pressRemove(2);
        page->releaseRemove();
        QVERIFY(d.alerts().answer(0));
        // The list is loaded again without the member.
        QVERIFY(settled(
            [&] { return page->rowList().value(1) && page->rowList()[1]->text() == "2. "; }));
        QVERIFY(member.until([&] { return member.page() == page::sign_login; }));
        QCOMPARE(member.alertText(), member.text("unbind_by_master"_tk));
    }

    // A code other than 200 holds the notice back. An answer without a code, or one that is not
    // JSON, counts as done, so the member is told in those cases too.
    void noticeOnlyForARemovalThatHappened_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("told");
        QTest::newRow("done") << QByteArray(R"({"code":200,"msg":"ok","userId":"x"})") << true;
        QTest::newRow("no code") << QByteArray("{}") << true;
        QTest::newRow("not JSON") << QByteArray("OK") << true;
        QTest::newRow("refused") << QByteArray(R"({"code":404,"msg":"not a member"})") << false;
        QTest::newRow("not master") << QByteArray(R"({"code":403,"msg":"master only"})") << false;
    }
    void noticeOnlyForARemovalThatHappened() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, told);
        // 16 characters ending in 3, so this member is in row 3 of the list.
        const QString memberId = QStringLiteral("ABCDEF012345678") + "3";
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Seen& seen, QTcpSocket* socket,
                              const QHttpServerRequest& request) {
            if (seen.path == "/device/members") {
                const QJsonArray data{QJsonObject{{"email", "me@x"}, {"userId", kMe}},
                                      QJsonObject{{"email", "a b/c+d@x"}, {"userId", memberId}}};
                TestHttpServer::answer(
                    request, socket, 200,
                    QJsonDocument(QJsonObject{{"code", 200}, {"data", data}}).toJson());
            } else {
                TestHttpServer::answer(request, socket, 200, answer);
            }
        });
        TestRelay relay;
        DeviceApp d(relay.port(), QUrl(server.base()));
        setBound(d.t, "master");
        d->manageTime();
        // The login is message 1. A notice, if there is one, has to be message 2.
        QVERIFY(relay.waitForMessages(1));
        d.go(page::device_page_3);
        auto* page = d.screen<device_page_3>();
        QVERIFY(settled([&] { return !page->rowList().isEmpty(); }));
        page->pressRemove(3);
        page->releaseRemove();
        QVERIFY(d.alerts().answer(0));
        // The list is requested again after a refusal too, so three requests come for every row of
        // the table.
        QVERIFY(settled([&] { return server.requests.size() >= 3; })); // list, unbind, list
        QCOMPARE(server.requests[1].method, QByteArray("POST"));
        // The address is one part of the path, so its special characters have to be encoded. A
        // bare slash in "a b/c+d@x" would split the path and name another member.
        QCOMPARE(server.requests[1].path, QString("/unbind/a%20b%2Fc%2Bd%40x"));
        settled([] { return false; }, 200);
        if (told) {
            QVERIFY(relay.waitForMessages(2));
            // The notice goes to the member's identity, in the place where other frames name the
            // panel.
            QCOMPARE(relay.messages.last(), kMe + memberId + "5F02FFFF");
        } else {
            // Just the login went out, and the master gets to see why the removal failed.
            QCOMPARE(relay.messages.size(), 1);
            QVERIFY(!d.alertText().isEmpty());
        }
    }

    // ------------------------------------------------------------ device information

    void versionLines() {
        TestRelay relay;
        DeviceApp d(relay.port());
        setBound(d.t, "member");
        d->manageTime();
        QVERIFY(relay.waitForMessages(1));
        d.go(page::device_page_5);
        QCOMPARE(d->state()._nowPage, page::device_page_5);
        auto* page = d.screen<device_page_5>();
        QVERIFY(relay.waitForMessages(2));
        // The page asks for the versions on entering. Until the answer comes it shows "Loading..."
        // and leaves the two other lines empty.
        QCOMPARE(relay.messages.last(), kMe + kHome + "FC00");
        QVERIFY(d->busy().isVisible());
        QCOMPARE(page->current(), QString("Current Version : v1.05"));
        QCOMPARE(page->latest(), QString("Latest Version : "));
        QCOMPARE(page->device(), QString("Loading..."));
        QCOMPARE(page->firmware(), QString());
        QCOMPARE(page->hardware(), QString());
        // A frame from the panel names the sender first, so the identities are swapped. After 7C06
        // come three groups of four characters, and the first of each is ignored: F105 is firmware
        // v1.05, E203 is hardware v2.03 and D304 is device v3.04.
        relay.sendMessage(kHome + kMe + "7C06" + "F105E203D304");
        QVERIFY(d.until([&] { return page->device() != "Loading..."; }, 900));
        QVERIFY(!d->busy().isVisible());
        QCOMPARE(page->device(), QString("Device Version : v3.04"));
        QCOMPARE(page->firmware(), QString("Firm Ware : v1.05"));
        QCOMPARE(page->hardware(), QString("Hard Ware : v2.03"));
        // Later answers overwrite; no answer leaves it.
        relay.sendMessage(kHome + kMe + "7C06" + "A9B8C7D6E5F4");
        QVERIFY(d.until([&] { return page->device() != "Device Version : v3.04"; }));
        QCOMPARE(page->device(), QString("Device Version : v5.F4"));
        QCOMPARE(page->firmware(), QString("Firm Ware : v9.B8"));
    }

    void versionsFromThePanel() {
        Sim s;
        QVERIFY(s.start());
        DeviceApp d(s);
        QVERIFY(signIn(d.t, "member@vigil.test", "member1234"));
        // Has to be set before the page opens, since the line with the latest version is checked
        // right after that.
        d->state()._serverVer = "v1.06";
        d.until([] { return false; }, 300);
        d.go(page::device_page_5);
        auto* page = d.screen<device_page_5>();
        QCOMPARE(page->latest(), QString("Latest Version : v1.06"));
        QVERIFY(d.until([&] { return page->device() != "Loading..."; }, 900));
        // The simulator chooses the numbers, so just the form is checked: one hex digit, a point
        // and two more.
        QVERIFY(QRegularExpression("^Device Version : v[0-9A-F]\\.[0-9A-F]{2}$")
                    .match(page->device())
                    .hasMatch());
    }

    // The store depends on the name of the platform. A desktop has none, so the page offers no
    // button.
    void storeByPlatform_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("opened");
        QTest::newRow("iPhone") << "iPhone OS"
                                << "apple";
        QTest::newRow("Android") << "Android"
                                 << "google";
        QTest::newRow("desktop") << "Mac OS X"
                                 << "";
    }
    void storeByPlatform() {
        QFETCH(QString, platform);
        QFETCH(QString, opened);
        DeviceApp d;
        setBound(d.t, "member");
        d->state()._myPlatform = platform;
        d.go(page::device_page_5);
        auto* page = d.screen<device_page_5>();
        QCOMPARE(page->hasStore(), !opened.isEmpty());
        // Called even where there is no store, and must do nothing then. The fixture records the
        // address instead of opening a browser.
        page->store();
        if (opened.isEmpty()) {
            QVERIFY(d.t.platform.opened.isEmpty());
        } else {
            QCOMPARE(d.t.platform.opened.size(), 1);
            QVERIFY(d.t.platform.opened[0].host().contains(opened));
        }
    }

    // ------------------------------------------------------------ language

    void languageChoice() {
        DeviceApp d;
        setBound(d.t, "member");
        // Zero stands for no choice yet, so it must not tick a row.
        d->record().myLanguage = 0;
        d.go(page::device_page_7);
        auto* page = d.screen<device_page_7>();
        QCOMPARE(page->ticked(), 0); // nothing chosen yet: no tick
        page->choose(4);
        QCOMPARE(page->ticked(), 4);
        QCOMPARE(d->state()._l, 4);
        // A second RecordFile reads the file again, so this proves that the choice was saved and
        // not just kept in memory.
        QCOMPARE(RecordFile(d->record().path()).load()->value("myLanguage").toInt(), 4);
        // The open page changes its language at once, without being entered again.
        QCOMPARE(page->t("device_menu_title"), d->texts().text("device_menu_title"_tk, 4));
        page->back();
        QCOMPARE(d.page(), page::device_menu);
        auto* menu = d.screen<device_menu>();
        QQmlListProperty<RowItem> rows = menu->rows();
        // The menu is built after the choice and has to use the new language as well. Index 0 is
        // row 1.
        QCOMPARE(rows.at(&rows, 0)->text(), d->texts().text("device_menu_list_1"_tk, 4));
    }
};

// Supplies main() with an application object and runs the class. The class is declared in a source
// file, so its moc output has to be included here, after the declaration.
QTEST_MAIN(TestDeviceScreens)
#include "tst_device_screens.moc"
