// The account screens' behaviour, headless on a manual clock, against the simulator's account
// service on loopback.
#include <QPointer>
#include <QTest>

#include "../sim/tst_sim_account_client.h"
#include "AccountForms.h"
#include "ScreenRegistry.h"
#include "TestApp.h"
#include "forget.h"
#include "newPW_forget.h"
#include "sign_login.h"
#include "sign_register.h"
#include "userChange.h"

#include <QRegularExpression>

using namespace vigil;
using vigil::test::TestApp;

namespace {

// Milliseconds of real time, used only as the limit of QTest waits. The app's own timeouts run on
// the manual clock and move only when a test advances it.
constexpr int kNet = 20000; // loopback answers under ASan, password hashing included

// Points at the static made in initTestCase and owns nothing. Rig::start() dereferences it, so it
// must be set before the first Rig starts.
simtest::SeededData* g_seed = nullptr;

// One simulated service and one app talking to it, made fresh by the test that needs them. t is
// declared after service, so the app is destroyed first, while the service it is connected to
// still exists. Until start() has returned true t is null, and the helpers below dereference it
// without a check.
struct Rig {
    simtest::Fixture service;
    std::unique_ptr<TestApp> t;

    // Starts the service, then the app; arrange runs on the record before the app loads it.
    bool start(std::function<void(TestApp&)> arrange = {}) {
        // The service has to be up first, because its relay port and its two URLs are passed to
        // the app's constructor just below.
        if (!service.start(*g_seed)) return false;
        t = std::make_unique<TestApp>(service.sim.relayPort(), QUrl(service.api()),
                                      QUrl(service.web()));
        t->build();
        registerScreens((*t)->screens());
        t->probes({page::mainMenu, page::device_menu});
        (*t)->record().myLanguage = 1;
        // Runs after the language is set to 1, so a test may replace that value too, and before
        // saveRecord(), so what it writes is in the stored record when start() runs. A stored
        // language other than 0 is what lets a desktop start open sign_login directly; startUp has
        // the rows for both cases.
        if (arrange) arrange(*t);
        (*t)->saveRecord();
        (*t)->start();
        return true;
    }
    App& app() { return **t; }
    QString page() const { return (*t)->screens().currentName(); }
    // Gives null when the current screen is of another type. The pointer is good only while that
    // screen is current: after a page change it must be fetched again, as recoveryWithACode does
    // with forget.
    template <typename S> S* screen() { return qobject_cast<S*>((*t)->screens().current()); }
    Alerts& alerts() { return app().alerts(); }
    QString text(TextKey key) { return app().text(key); }
    // Turns the event loop in real time so that sockets can work, but leaves the manual clock
    // alone. A wait here therefore cannot set off the app's five-second limit. An alert left open
    // from before satisfies it at once, so answer the old one first.
    bool waitForAlert() {
        return QTest::qWaitFor([this] { return alerts().isOpen(); }, kNet);
    }
    // Returns at once if the page is already shown, so it proves a move only when the test starts
    // from another page.
    bool waitForPage(const QString& name) {
        return QTest::qWaitFor([&] { return page() == name; }, kNet);
    }
    // Fills in the sign-in screen and submits it. False means that another screen is current; true
    // means only that the form was submitted, even if the screen then refuses the address. The
    // result has to be awaited with waitForPage() or waitForAlert(). The save box is set both
    // ways, so a box ticked by an earlier sign-in does not carry over.
    bool signIn(const QString& email, const QString& password, bool save = false) {
        auto* s = screen<sign_login>();
        if (!s) return false;
        s->setEmail(email);
        s->setPassword(password);
        s->savePW()->setState(save);
        s->signIn();
        return true;
    }
    // Compares the whole recipient and keeps the outbox order, so last() is the newest mail if the
    // outbox appends.
    QList<sim::OutboxMail> mailsTo(const QString& who) const {
        QList<sim::OutboxMail> found;
        for (const auto& m : service.sim.outbox())
            if (m.recipient == who) found << m;
        return found;
    }
    // The raw bytes on disk, not the record in memory. A file that cannot be opened gives an empty
    // array, which would pass any "does not contain" check, so signInByRole first checks that it
    // is not empty.
    QByteArray recordFile() const {
        QFile f(app().record().path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // For the const helpers such as recordFile(). The constness of the Rig does not reach through
    // the unique_ptr, so the App returned is still modifiable.
    App& app() const { return **t; }
};

// Collects every log line while it lives.
struct LogCatcher {
    // Qt takes a plain function as message handler, so the lambda can capture nothing and finds
    // its list through this static. That allows one catcher at a time: a second would take over
    // the pointer and clear it as it goes.
    static inline QStringList* lines = nullptr;
    QStringList caught;
    QtMessageHandler previous;
    LogCatcher() {
        // Set before the handler is installed, so the first message already has a list to go to.
        lines = &caught;
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
                // The line is kept and not passed on to the previous handler, so it does not
                // appear in the test's output. A test that wants it seen must print it, as
                // signInByRole does when its check fails.
                if (lines) lines->append(m);
            });
    }
    ~LogCatcher() {
        // The old handler comes back before the pointer is cleared and the list goes away with the
        // object.
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};

} // namespace

// The tests share only the seed data. A test builds its own Rig, or a bare TestApp in startUp, so
// no record, page or clock is carried from one to the next. Two times are in play: network answers
// are awaited in real time, while the app's limits are reached by advancing the manual clock.
class TestAccount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The static outlives this function and lasts to the end of the program, which keeps g_seed
    // valid for the tests. If making the data fails, Qt Test runs none of the test functions, so
    // none sees a null g_seed.
    void initTestCase() {
        static simtest::SeededData seed;
        QVERIFY(seed.make());
        g_seed = &seed;
    }

    void emailCheck_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("shortest") << "a@b.cd" << true;
        QTest::newRow("words around it") << "mail me at a@b.cd please" << true;
        QTest::newRow("one letter after the dot") << "a@b.c" << false;
        QTest::newRow("underscore right before the at") << "ab_@b.cd" << false;
        QTest::newRow("underscore further left") << "a_b@b.cd" << true;
        QTest::newRow("no at") << "ab.cd" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sub-domains") << "x.y+z@mail.example.org" << true;
        QTest::newRow("dot right after the at") << "a@.cd" << false;
        // The first dot is followed by one letter and another dot, so it does not count; the
        // second is followed by "de". A check that stopped at the first dot would refuse this
        // address.
        QTest::newRow("a later dot is the one") << "a@b.c.de" << true;
        QTest::newRow("a space in the host") << "a@b c.de" << false;
        QTest::newRow("a later at is the one") << "@ a@@b@c.de" << true;
        QTest::newRow("a letter outside ASCII before the at") << "\u00e9@b.cd" << false;
        QTest::newRow("a letter outside ASCII after the dot") << "a@b.c\u00e9" << false;
    }
    void emailCheck() {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(account::emailLooksValid(text), passes);
    }

    // Each demo role ends on the right screen with the right shared state.
    void signInByRole_data() {
        // The last four columns are the page where the sign-in ends and the expected _myStatus,
        // _myDeviceType and _myCustomerType.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("customer");
        QTest::newRow("master of a PN7214") << "demo@vigil.test"
                                            << "demo1234" << page::mainMenu << "master"
                                            << "PN7214"
                                            << "T01";
        QTest::newRow("member") << "member@vigil.test"
                                << "member1234" << page::mainMenu << "member"
                                << "PN7214"
                                << "T01";
        QTest::newRow("master of an RL940") << "cabin@vigil.test"
                                            << "cabin1234" << page::mainMenu << "master"
                                            << "RL940"
                                            << "S01";
        QTest::newRow("master of an S1") << "shed@vigil.test"
                                         << "shed1234" << page::mainMenu << "master"
                                         << "S1"
                                         << "S102";
        // No panel: the customer type stays what it was.
        QTest::newRow("nobody's panel") << "new@vigil.test"
                                        << "new12345" << page::device_menu << "nothing"
                                        << "PN7214"
                                        << "kept";
    }
    // Goes through one whole successful sign-in with saving on: the overlay, the shared state, the
    // relay link, and last where the password may be found.
    void signInByRole() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, next);
        QFETCH(QString, status);
        QFETCH(QString, family);
        QFETCH(QString, customer);
        Rig rig;
        QVERIFY(rig.start());
        QCOMPARE(rig.page(), page::sign_login);
        QCOMPARE(rig.app().state()._nowPage, page::sign_login);
        // Arrives from the service some time after the start, hence a wait in place of a plain
        // comparison.
        QTRY_COMPARE_WITH_TIMEOUT(rig.app().state()._serverVer, QString("v1.06"), kNet);
        // A marker set before the sign-in. Roles with a panel must overwrite it, and the row
        // without one must leave it standing.
        rig.app().state()._myCustomerType = "kept";
        // Made before the sign-in so that the log of the whole exchange is searched for the
        // password at the end.
        LogCatcher log;
        QVERIFY(rig.signIn(email, password, true));
        // No event loop has run since signIn(), so the overlay must be up as soon as the call
        // returns.
        QVERIFY(rig.app().busy().isVisible());
        QVERIFY(rig.waitForPage(next));
        QVERIFY(!rig.alerts().isOpen());
        const AppState& s = rig.app().state();
        QCOMPARE(s._myStatus, status);
        QCOMPARE(s._myDeviceType, family);
        QCOMPARE(s._myCustomerType, customer);
        QCOMPARE(s._myPW, password);
        QVERIFY2(QRegularExpression("^[0-9A-F]{16}$").match(s._myID).hasMatch(),
                 qPrintable(s._myID));
        // Checks both directions: no device ID for the status "nothing", and one for "master" and
        // "member".
        QCOMPARE(s._myDeviceID.isEmpty(), status == "nothing");
        QVERIFY(!rig.app().busy().isVisible());
        QCOMPARE(rig.app().record().myEmail, email);
        // The link was opened again and logged in as this user: the relay's ping is answered.
        QSignalSpy pinged(rig.service.sim.relay(), &sim::RelayServer::pingAnswered);
        // The app's side of the link goes by the manual clock, so time has to be moved for it
        // before the relay pings.
        rig.t->advance(300);
        rig.service.sim.relay()->pingAll();
        // Sockets need real time and the app needs clock time, so each poll of the wait also
        // advances the app by 17 ms. Waiting without that step would leave the app's timers
        // standing still.
        QVERIFY(QTest::qWaitFor(
            [&] {
                rig.t->advance(17);
                return !pinged.isEmpty();
            },
            kNet));
        QCOMPARE(pinged.first().first().toString().left(15), s._myID.left(15));
        // The password is in the credential store only: not in the file, the state or the log.
        QCOMPARE(rig.app().record().myPassword, password);
        // Guards the next check, which an unreadable or empty file would pass without proving
        // anything.
        QVERIFY(!rig.recordFile().isEmpty());
        QVERIFY(!rig.recordFile().contains(password.toUtf8()));
        QVERIFY(!QJsonDocument(s.toJson()).toJson().contains(password.toUtf8()));
        QVERIFY2(!log.caught.join('\n').contains(password), qPrintable(log.caught.join('\n')));
    }

    void signInRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::newRow("wrong password") << "demo@vigil.test"
                                        << "wrong"
                                        << "serverCode_1";
        QTest::newRow("unknown address") << "nobody@vigil.test"
                                         << "demo1234"
                                         << "serverCode_2";
        QTest::newRow("not an address: nothing sent") << "demo@vigil"
                                                      << "demo1234"
                                                      << "email_format_wrong";
    }
    void signInRefused() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, key);
        Rig rig;
        QVERIFY(rig.start());
        // Taken before a sign-in that asks for saving. A refused one must leave the stored file
        // the same byte for byte, which the comparison below checks.
        const QByteArray before = rig.recordFile();
        QVERIFY(rig.signIn(email, password, true));
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.alerts().text(), rig.app().text(key));
        QCOMPARE(rig.alerts().title(), rig.text("message"_tk));
        QCOMPARE(rig.page(), page::sign_login);
        QVERIFY(rig.app().state()._myID.isEmpty());
        QVERIFY(!rig.app().busy().isVisible());
        QCOMPARE(rig.recordFile(), before);
        QVERIFY(rig.app().record().myUser.isEmpty());
    }

    // Past the service's count of wrong passwords, even the right one waits, and the screen says
    // for how long instead of a wrong-password alert or the service's own words.
    void signInTooManyAttempts() {
        Rig rig;
        QVERIFY(rig.start());
        // Starts from the service's present limits and changes two of them, so the others stay in
        // force. With 2 wrong passwords allowed, the two "wrong" rounds still get serverCode_1,
        // and the third round is turned away although its password is right.
        sim::AccountLimits limits = rig.service.sim.account()->accountLimits();
        limits.wrongPasswordsFromStrangers = 2;
        limits.busyDelayMs = 0;
        rig.service.sim.account()->setAccountLimits(limits);
        for (const char* password : {"wrong", "wrong", "demo1234"}) {
            QVERIFY(rig.signIn("demo@vigil.test", password));
            QVERIFY(rig.waitForAlert());
            const QString shown = rig.alerts().text();
            // Closed before the next round, because waitForAlert() would otherwise return at once
            // with the old alert. The text is read first for the same reason.
            QVERIFY(rig.alerts().answer(0));
            if (QByteArray(password) == "wrong") {
                QCOMPARE(shown, rig.text("serverCode_1"_tk));
                continue;
            }
            QCOMPARE(shown, rig.text("sign_login_tooMany"_tk).arg(20));
        }
        QCOMPARE(rig.page(), page::sign_login);
        QVERIFY(rig.app().state()._myID.isEmpty());
        QVERIFY(!rig.app().busy().isVisible());
    }

    void serviceDownTimesOutAtFiveSeconds() {
        Rig rig;
        QVERIFY(rig.start());
        sim::SimFaults faults;
        faults.httpDown = true;
        rig.service.sim.setFaults(faults);
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(vigil::test::quiet(rig.app())); // the exchange failed: nothing is called back
        // The limit is exact. At 4999 ms the overlay is still up with no alert; one more
        // millisecond makes 5000 and brings both the alert and the end of the overlay.
        rig.t->clock.advance(4999);
        QVERIFY(!rig.alerts().isOpen());
        QVERIFY(rig.app().busy().isVisible());
        rig.t->clock.advance(1);
        QVERIFY(rig.alerts().isOpen());
        QCOMPARE(rig.alerts().text(), rig.text("server_time_out"_tk));
        QVERIFY(!rig.app().busy().isVisible()); // five turns, ended by itself
        QCOMPARE(rig.page(), page::sign_login);
        QVERIFY(rig.app().state()._myID.isEmpty());
    }

    // A panel's frame is no answer of the account service: the sign-in wait goes on to its end.
    void panelFrameDoesNotEndTheWait() {
        Rig rig;
        QVERIFY(rig.start());
        sim::SimFaults faults;
        faults.httpDown = true;
        rig.service.sim.setFaults(faults);
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234"));
        rig.t->clock.advance(2000);
        // Handed straight to the dispatcher, with no network in between, while the sign-in is
        // still waiting. The frame must neither end the wait nor start it afresh: 2000 ms before
        // it and 3000 ms after it still add up to the 5000 ms limit.
        rig.app().dispatcher().setValueFunc(QString(32, '0') + "310101");
        QVERIFY(rig.app().busy().isVisible());
        rig.t->clock.advance(3000);
        QVERIFY(rig.alerts().isOpen());
        QCOMPARE(rig.alerts().text(), rig.text("server_time_out"_tk));
        QCOMPARE(rig.page(), page::sign_login);
    }

    void lateSuccessStillSignsIn() {
        Rig rig;
        QVERIFY(rig.start());
        sim::SimFaults faults;
        // The service's answer is held back while the clock below jumps five seconds in one step,
        // so the timeout alert comes before the answer.
        faults.httpSlowMs = 500;
        rig.service.sim.setFaults(faults);
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234"));
        rig.t->clock.advance(5000);
        QCOMPARE(rig.alerts().text(), rig.text("server_time_out"_tk));
        // The user gives up and leaves: the sign-in screen is released, its answer is not.
        QPointer<QObject> left(rig.app().screens().current());
        QVERIFY(rig.alerts().answer(0));
        rig.app().goTo("forget");
        rig.t->clock.advance(1000);
        // The QPointer turns null when the sign-in screen is deleted. The answer must still lead
        // to the main menu, so its handling cannot depend on that screen being alive.
        QTRY_VERIFY(!left);
        QVERIFY(rig.waitForPage("mainMenu"));
        QCOMPARE(rig.app().state()._myStatus, QString("master"));
    }

    void nonJsonAnswerShownPlainAndShort() {
        Rig rig;
        QVERIFY(rig.start());
        sim::SimFaults faults;
        faults.httpNonJson = true;
        rig.service.sim.setFaults(faults);
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(rig.waitForAlert());
        const QString shown = rig.alerts().text();
        QVERIFY2(shown.contains("<"), qPrintable(shown)); // the page itself, not a made-up text
        // A cut answer is one character longer than kAnswerShown, so the limit to test against is
        // kAnswerShown + 1.
        QVERIFY(shown.size() <= account::kAnswerShown + 1);
        QVERIFY(!shown.contains('\n'));
        QCOMPARE(rig.page(), page::sign_login);
        // The raw page is cut and folded, never parsed.
        const QString page = "<html>\n  <body>" + QString(5000, 'x') + "</body></html>";
        // The 5000 letters take the text well past the limit, so here the length is exactly
        // kAnswerShown + 1. The line break and two spaces between the tags fold into one space,
        // which the next check shows.
        QCOMPARE(account::answerText(page).size(), account::kAnswerShown + 1);
        QVERIFY(account::answerText(page).startsWith("<html> <body>xx"));
    }

    // The saved password and the saved accounts after each kind of sign-in.
    void savedAccounts() {
        Rig rig;
        QVERIFY(rig.start([](TestApp& t) {
            t->record().myUser = {{"other@vigil.test", "o1"}, {"demo@vigil.test", "old"}};
        }));
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234", true));
        QVERIFY(rig.waitForPage(page::mainMenu));
        Record& r = rig.app().record();
        // A known address is updated where it stands: "old" becomes "demo1234", the order stays
        // and no second entry appears.
        QCOMPARE(r.myUser, (QList<SavedAccount>{{"other@vigil.test", "o1"},
                                                {"demo@vigil.test", "demo1234"}}));
        QCOMPARE(r.myPassword, QString("demo1234"));

        // Back to sign-in: filled in, box ticked; now without saving.
        rig.app().goTo(page::sign_login);
        // Fetched after the page change. Its fields come from the record, which the sign-in above
        // has just saved.
        auto* s = rig.screen<sign_login>();
        QCOMPARE(s->email(), QString("demo@vigil.test"));
        QCOMPARE(s->password(), QString("demo1234"));
        QVERIFY(s->savePW()->checked());
        QVERIFY(s->accountsShown());
        // The box came up ticked, so one tap clears it and the next sign-in goes without saving.
        s->savePW()->tap();
        s->signIn();
        QVERIFY(rig.waitForPage(page::mainMenu));
        // Signing in without saving drops the current password but leaves the list alone: both
        // entries are still there, and the one for this address keeps the password saved earlier.
        QVERIFY(r.myPassword.isEmpty());
        QCOMPARE(r.myUser.size(), 2);
        QCOMPARE(r.myUser[1].PW, QString("demo1234"));

        // A new account is appended, once.
        rig.app().goTo(page::sign_login);
        // The first round appends the address and the second must find it, giving 3 entries and
        // not 4. Each round ends by going back to sign_login, because signIn() needs that screen
        // and the wait for the main menu must start from elsewhere.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(rig.signIn("cabin@vigil.test", "cabin1234", true));
            QVERIFY(rig.waitForPage(page::mainMenu));
            rig.app().goTo(page::sign_login);
        }
        QCOMPARE(r.myUser.size(), 3);
        QCOMPARE(r.myUser[2], (SavedAccount{"cabin@vigil.test", "cabin1234"}));
        // Stored for the next start, passwords in the credential store.
        QVERIFY(rig.t->credentials.entries().values().contains("cabin1234"));
        QVERIFY(!rig.recordFile().contains("cabin1234"));
    }

    void passwordCutWhileTyping() {
        Rig rig;
        QVERIFY(rig.start());
        auto* s = rig.screen<sign_login>();
        // 25 letters go in and the first 20 stay, so the result ends at "t".
        s->setPassword(QString("abcdefghijklmnopqrstuvwxy"));
        QCOMPARE(s->password(), QString("abcdefghijklmnopqrst"));
    }

    void accountsButtonNeedsTwoAccounts_data() {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << false;
        QTest::newRow("two") << 2 << true;
    }
    void accountsButtonNeedsTwoAccounts() {
        QFETCH(int, accounts);
        QFETCH(bool, shown);
        Rig rig;
        QVERIFY(rig.start([accounts](TestApp& t) {
            for (int i = 0; i < accounts; ++i)
                t->record().myUser.append({QString("u%1@vigil.test").arg(i), "pw"});
        }));
        auto* s = rig.screen<sign_login>();
        QCOMPARE(s->accountsShown(), shown);
        // Called even where the button is hidden. With fewer than two accounts the call itself
        // must do nothing, not just the button be missing.
        s->openAccounts();
        QCOMPARE(rig.page(), QString(shown ? "userChange" : "sign_login"));
    }

    void userChangeChoosesAndRemoves() {
        Rig rig;
        QVERIFY(rig.start([](TestApp& t) {
            t->record().myUser = {
                {"a@vigil.test", "pa"}, {"b@vigil.test", ""}, {"c@vigil.test", "pc"}};
            t->record().myEmail = "c@vigil.test";
            t->record().myPassword = "pc";
        }));
        rig.screen<sign_login>()->openAccounts();
        auto* u = rig.screen<userChange>();
        QVERIFY(u);
        // _nowPage still names the sign-in screen although userChange is the current one, so the
        // two are not interchangeable.
        QCOMPARE(rig.app().state()._nowPage, page::sign_login);
        QStringList texts;
        for (RowItem* row : u->rowItems())
            texts << row->text();
        QCOMPARE(texts, (QStringList{"1. a@vigil.test", "2. b@vigil.test", "3. c@vigil.test"}));

        // "no" changes nothing; removing another account leaves the current one alone.
        u->rowItems()[0]->remove();
        QCOMPARE(rig.alerts().text(), rig.text("r_u_sure"_tk));
        QCOMPARE(rig.alerts().buttons(), (QStringList{rig.text("yes"_tk), rig.text("no"_tk)}));
        // The buttons are "yes" and "no" in that order, so 1 declines and 0 confirms.
        rig.alerts().answer(1);
        QCOMPARE(rig.app().record().myUser.size(), 3);
        u->rowItems()[0]->remove();
        rig.alerts().answer(0);
        QCOMPARE(rig.app().record().myUser.size(), 2);
        QCOMPARE(u->rowItems().size(), 2);
        QCOMPARE(u->rowItems()[0]->text(), QString("1. b@vigil.test"));
        QCOMPARE(rig.app().record().myEmail, QString("c@vigil.test"));
        // Removing the current one clears the sign-in fields.
        u->rowItems()[1]->remove();
        rig.alerts().answer(0);
        QVERIFY(rig.app().record().myEmail.isEmpty());
        QVERIFY(rig.app().record().myPassword.isEmpty());
        QVERIFY(!rig.recordFile().contains("c@vigil.test"));

        // Choosing a row fills in sign-in; an account without a password leaves the box clear.
        u->rowItems()[0]->activate();
        QCOMPARE(rig.page(), page::sign_login);
        QCOMPARE(rig.screen<sign_login>()->email(), QString("b@vigil.test"));
        QVERIFY(!rig.screen<sign_login>()->savePW()->checked());
    }

    void registrationThenConfirmationThenSignIn() {
        Rig rig;
        QVERIFY(rig.start());
        // The language chosen here goes out with the registration; the account's locale is checked
        // against it further down.
        rig.app().setLanguage(6);
        rig.screen<sign_login>()->openRegister();
        auto* r = rig.screen<sign_register>();
        QVERIFY(r);
        QCOMPARE(rig.app().state()._nowPage, page::sign_login);

        // Checks made before anything is sent.
        r->setEmail("fresh@vigil");
        r->registered();
        QCOMPARE(rig.alerts().text(), rig.text("email_format_wrong"_tk));
        rig.alerts().answer(0);
        r->setEmail("fresh@vigil.test");
        r->setPassword("secret12");
        r->setPassword2("secret13");
        r->registered();
        QCOMPARE(rig.alerts().text(), rig.text("confirm_password_wrong"_tk));
        rig.alerts().answer(0);
        // Both refusals came from the screen's own checks, so no request is out and the waiting
        // state was never left on.
        QVERIFY(!r->waiting());

        r->setPassword2("secret12");
        r->registered();
        QVERIFY(r->waiting());
        QVERIFY(rig.waitForAlert());
        QVERIFY(!r->waiting());
        QCOMPARE(rig.alerts().text(), rig.text("serverCode_register_200"_tk));
        rig.alerts().answer(0);
        QCOMPARE(rig.service.sim.database().accountByEmail("fresh@vigil.test")->locale,
                 QString("zh-TW"));

        // Not confirmed yet: the service refuses with its own message.
        r->login();
        // login() has led back to the sign-in screen, which signIn() needs. The password is right,
        // so the refusal can only be about the missing confirmation.
        QVERIFY(rig.signIn("fresh@vigil.test", "secret12"));
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.page(), page::sign_login);
        rig.alerts().answer(0);

        const auto mails = rig.mailsTo("fresh@vigil.test");
        QCOMPARE(mails.size(), 1);
        // The confirmation link is picked out of the mail's text as a whole, token included, and
        // the password is posted to it the way a browser form would.
        const auto link =
            QRegularExpression("http://\\S+/confirm\\?token=\\S+").match(mails[0].body);
        QVERIFY2(link.hasMatch(), qPrintable(mails[0].body));
        simtest::Client browser("");
        QCOMPARE(browser.post(link.captured(0), {{"password", "secret12"}}).status, 200);

        QVERIFY(rig.signIn("fresh@vigil.test", "secret12"));
        // A new account has no panel yet, so it ends on device_menu with the status "nothing",
        // like the last row of signInByRole.
        QVERIFY(rig.waitForPage(page::device_menu));
        QCOMPARE(rig.app().state()._myStatus, QString("nothing"));
    }

    void registrationAnswers_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected"); // a key, or "msg" for the service's own text
        QTest::newRow("confirmed already") << "demo@vigil.test"
                                           << "demo1234"
                                           << "serverCode_register_304";
        // Two empty fields pass the screen's checks and go out; the service judges them.
        QTest::newRow("empty passwords are sent") << "empty@vigil.test"
                                                  << ""
                                                  << "msg";
    }
    void registrationAnswers() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        Rig rig;
        QVERIFY(rig.start());
        rig.app().goTo(page::sign_register);
        auto* r = rig.screen<sign_register>();
        r->setEmail(email);
        r->setPassword(password);
        r->setPassword2(password);
        r->registered();
        // Shows that the form was sent. For the row with empty passwords this means the screen let
        // them through, since two empty fields are equal.
        QVERIFY(r->waiting());
        QVERIFY(rig.waitForAlert());
        // The service's own wording is not fixed here, so only its form is checked: some text that
        // does not start with a bracket.
        if (expected == "msg")
            QVERIFY(!rig.alerts().text().isEmpty() && !rig.alerts().text().startsWith('['));
        else
            QCOMPARE(rig.alerts().text(), rig.app().text(expected));
        QCOMPARE(rig.page(), page::sign_register);
    }

    void registrationOverlayEndsWhenTheNetworkFails() {
        Rig rig;
        QVERIFY(rig.start());
        sim::SimFaults faults;
        faults.httpDown = true;
        rig.service.sim.setFaults(faults);
        rig.app().goTo(page::sign_register);
        auto* r = rig.screen<sign_register>();
        r->setEmail("late@vigil.test");
        r->setPassword("secret12");
        r->setPassword2("secret12");
        r->registered();
        // Lets the failed request finish in real time first, so that what follows is brought about
        // by the clock alone: still waiting at 4999 ms, ended at 5000.
        QVERIFY(vigil::test::quiet(rig.app()));
        rig.t->clock.advance(4999);
        QVERIFY(r->waiting());
        rig.t->clock.advance(1);
        QVERIFY(!r->waiting());
        QCOMPARE(rig.alerts().text(), rig.text("server_time_out"_tk));
    }

    void recoveryWithACode() {
        Rig rig;
        // The password was saved at an earlier sign-in.
        QVERIFY(rig.start([](TestApp& t) {
            // The old password is stored in two places, as the current one and in the account
            // list. Both must hold the new one after the recovery.
            Record& r = t->record();
            r.myEmail = "demo@vigil.test";
            r.myPassword = "demo1234";
            r.myUser = {{"demo@vigil.test", "demo1234"}};
        }));
        rig.screen<sign_login>()->openForget();
        auto* f = rig.screen<forget>();
        QVERIFY(f);
        // Stays empty although myEmail is set. This field is filled from myForgetEmail, which is
        // written only once a code has been sent.
        QVERIFY(f->email().isEmpty());

        // An address the service does not know: 304, nothing kept.
        f->setEmail("nobody@vigil.test");
        f->getCode();
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.alerts().text(), rig.text("serverCode_forget_304"_tk));
        rig.alerts().answer(0);
        QVERIFY(rig.app().record().myForgetEmail.isEmpty());

        f->setEmail("demo@vigil");
        f->getCode();
        QCOMPARE(rig.alerts().text(), rig.text("email_format_wrong"_tk));
        rig.alerts().answer(0);
        f->submit(); // the same address at submit: a different alert
        QCOMPARE(rig.alerts().text(), rig.text("no_enter"_tk));
        rig.alerts().answer(0);

        // A second tap while the first request is out sends no second mail.
        const qsizetype mailed = rig.mailsTo("demo@vigil.test").size();
        f->setEmail("demo@vigil.test");
        f->getCode();
        QVERIFY(f->waiting());
        // Made while waiting() is true, so it must be ignored. The mail count below would rise by
        // 2 if it were not.
        f->getCode();
        QVERIFY(rig.waitForAlert());
        QVERIFY(!f->waiting());
        QCOMPARE(rig.alerts().text(), rig.text("serverCode_forget_200"_tk));
        rig.alerts().answer(0);
        QCOMPARE(rig.app().record().myForgetEmail, QString("demo@vigil.test"));
        // Waits until nothing is under way, so that a second mail, if one had been asked for,
        // would be in the outbox before the count.
        QVERIFY(vigil::test::quiet(rig.app()));
        const auto mails = rig.mailsTo("demo@vigil.test");
        QCOMPARE(mails.size(), mailed + 1);
        const QString code =
            QRegularExpression("code is (\\d{6})").match(mails.last().body).captured(1);
        // Without a match the captured text is empty, so a change in the mail's wording fails here
        // and not at a later step.
        QCOMPARE(code.size(), 6);

        // The service's two refusals, told apart by their exact words.
        f->setCode("");
        f->submit();
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.alerts().text(), rig.text("no_enter"_tk));
        rig.alerts().answer(0);
        // Picks a code that is surely wrong: 000000, unless that happens to be the real one.
        f->setCode(code == "000000" ? "111111" : "000000");
        f->submit();
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.alerts().text(), rig.text("verification_wrong"_tk));
        rig.alerts().answer(0);

        // Coming back shows the address the code went to.
        f->back();
        rig.screen<sign_login>()->openForget();
        // Going back left the earlier forget screen, so the old pointer must not be used; this is
        // the new screen.
        f = rig.screen<forget>();
        QCOMPARE(f->email(), QString("demo@vigil.test"));
        f->setCode(code);
        f->submit();
        QVERIFY(rig.waitForPage(page::newPW_forget));

        auto* n = rig.screen<newPW_forget>();
        n->setPassword("abcd");
        n->setPassword2("abce");
        n->ok();
        QCOMPARE(rig.alerts().text(), rig.text("confirm_password_wrong"_tk));
        rig.alerts().answer(0);
        n->setPassword("abc");
        n->setPassword2("abc");
        n->ok();
        QCOMPARE(rig.alerts().text(), rig.text("password_too_short"_tk));
        rig.alerts().answer(0);
        // Held to what sign-in keeps: 20 characters.
        const QString typed = "abcdefghij0123456789XYZWV";
        // The text has 25 characters, so both fields keep the first 20, up to the last digit, and
        // "XYZWV" is dropped.
        n->setPassword(typed);
        n->setPassword2(typed);
        QCOMPARE(n->password(), typed.left(20));
        n->ok();
        QVERIFY(n->waiting());
        QVERIFY(rig.waitForPage("sign_login"));
        QVERIFY(!rig.alerts().isOpen());
        // A word of success, and the saved password is the new one.
        QCOMPARE(rig.screen<sign_login>()->note(), rig.text("done_password"_tk));
        // The new password must reach the current password, the account's entry in the list and
        // the sign-in field. If one were missed, the next sign-in would offer the old password.
        QCOMPARE(rig.app().record().myPassword, typed.left(20));
        QCOMPARE(rig.app().record().myUser.first().PW, typed.left(20));
        QCOMPARE(rig.screen<sign_login>()->password(), typed.left(20));

        // The service itself must have changed the password: the old one is now refused as wrong.
        QVERIFY(rig.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(rig.waitForAlert());
        QCOMPARE(rig.alerts().text(), rig.text("serverCode_1"_tk));
        rig.alerts().answer(0);
        QVERIFY(rig.signIn("demo@vigil.test", typed)); // typed in full, cut as the field does
        QVERIFY(rig.waitForPage("mainMenu"));
    }

    // What the start shows, by platform, stored language and push token.
    void startUp_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("storedToken");
        QTest::addColumn<QString>("tokenDuringTitle");
        QTest::addColumn<QString>("next");
        QTest::newRow("desktop, first start") << "Mac OS X" << 0 << ""
                                              << "" << page::firstLanguage;
        QTest::newRow("desktop, language chosen") << "Mac OS X" << 3 << ""
                                                  << "" << page::sign_login;
        QTest::newRow("phone, first start, no token") << "iPhone OS" << 0 << ""
                                                      << "" << page::firstLanguage;
        // Language 0 as in the row above; the stored token alone makes the difference. The next
        // row shows that a token arriving only in this run does not skip the choice.
        QTest::newRow("phone, stored token skips the language") << "iPhone OS" << 0 << "tok-old"
                                                                << "" << page::sign_login;
        QTest::newRow("phone, token in this run, first start") << "Android" << 0 << ""
                                                               << "tok-new" << page::firstLanguage;
        QTest::newRow("phone, token in this run, language chosen") << "Android" << 2 << "tok-old"
                                                                   << "tok-new" << page::sign_login;
    }
    void startUp() {
        QFETCH(QString, platform);
        QFETCH(int, language);
        QFETCH(QString, storedToken);
        QFETCH(QString, tokenDuringTitle);
        QFETCH(QString, next);
        TestApp t;
        // Set before build(), so the app is made for this platform from the beginning.
        t.platform.platformName = platform;
        t.build();
        registerScreens(t->screens());
        t->record().myLanguage = language;
        // A token belongs to one platform's field: myGCM for Android, myAPNS for the others. The
        // other field is emptied.
        t->record().myGCM = platform == "Android" ? storedToken : QString();
        t->record().myAPNS = platform == "Android" ? QString() : storedToken;
        t->saveRecord();
        t->start();
        // Only phones pass through the title: theTitle_turnBack for 500 ms, then theTitle for 3000
        // ms, so the next page comes 3500 ms after the start. The desktop skips the block and must
        // be on its page right away.
        if (platform != "Mac OS X") {
            QCOMPARE(t->screens().currentName(), page::theTitle_turnBack);
            QVERIFY(t->state()._nowPage.isEmpty());
            t.clock.advance(499);
            QCOMPARE(t->screens().currentName(), page::theTitle_turnBack);
            t.clock.advance(1);
            QCOMPARE(t->screens().currentName(), page::theTitle);
            QCOMPARE(t->screens().transition(), Transition::CrossFade);
            QCOMPARE(t->state()._nowPage, page::theTitle);
            // Sent while the title is showing, so the token is there when the next page is chosen
            // at the end of the 3000 ms.
            if (!tokenDuringTitle.isEmpty()) t.push.sendToken(tokenDuringTitle);
            t.clock.advance(2999);
            QCOMPARE(t->screens().currentName(), page::theTitle);
            t.clock.advance(1);
            QCOMPARE(t->screens().currentName(), next);
            QCOMPARE(t->screens().transition(), Transition::None); // the title simply gives way
        }
        QCOMPARE(t->screens().currentName(), next);
        if (next == page::firstLanguage) QCOMPARE(t->record().myLanguage, 1); // stored at once
        if (!storedToken.isEmpty() && tokenDuringTitle.isEmpty()) {
            QCOMPARE(t->state()._pushGOT, 1);
            // One of the two is empty, so joining them gives the token whatever the platform, and
            // the check would fail if both were filled.
            QCOMPARE(t->state()._myAPNS + t->state()._myGCM, storedToken);
            QCOMPARE(t->state()._l, 1); // English on this path
        }
        if (!tokenDuringTitle.isEmpty())
            QCOMPARE(t->state()._myAPNS + t->state()._myGCM, tokenDuringTitle);
    }
};

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
