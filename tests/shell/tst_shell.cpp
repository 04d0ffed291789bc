/*
 * Runs the app shell on a clock that the tests move by hand, and checks what the user would see,
 * what reaches the disk and what goes out to the network. A test first sets the platform and any
 * stored file, then calls build(), registers probe screens and, where start-up matters, calls
 * start(); each step uses what the one before has left. Timed steps are driven with
 * clock.advance(), so their edges can be checked to the millisecond. Tests that need a network use
 * a relay or an HTTP server on loopback and also wait in real time for its sockets.
 */
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "TestApp.h"
#include "TestRelay.h"

using namespace vigil;
using vigil::test::TestApp;

// Qt Test runs each private slot by itself, and one with a matching _data slot once per row. Every
// test function builds its own TestApp, so no record, screen or timer carries over from one row to
// the next.
class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- busy indicator
    void busyIndicatorTurns_data() {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("ggAt");     // ms; -1 none
        QTest::addColumn<int>("waiting");  // mainMenuWaiting while it runs
        QTest::addColumn<int>("hiddenAt"); // ms; -1 still showing at 10 s
        // Zero turns makes the test call the hook with no argument, so this row checks the
        // default: hidden after 1000 ms, the same as one turn.
        QTest::newRow("one turn by default") << 0 << -1 << 0 << 1000;
        QTest::newRow("five turns") << 5 << -1 << 0 << 5000;
        QTest::newRow("a frame ends it early") << 5 << 1500 << 0 << 1500;
        // With mainMenuWaiting at 1, neither the frame at 1500 ms nor the end of the second turn
        // at 2000 ms may hide the indicator. The loop then runs past 10 s and hidden keeps its -1.
        QTest::newRow("held open by the main menu") << 2 << 1500 << 1 << -1;
    }
    void busyIndicatorTurns() {
        QFETCH(int, turns);
        QFETCH(int, ggAt);
        QFETCH(int, waiting);
        QFETCH(int, hiddenAt);
        TestApp t;
        t.build();
        t.probes({"firstLanguage"});
        t->start(); // registers the hook the screens call
        t->state().mainMenuWaiting = waiting;
        QVERIFY(!t->busy().isVisible());
        // The indicator is started through the hook table, by name and with a text argument, so
        // the test also covers the registration made in start().
        QVERIFY(t->hooks().call("_spin_spin_spin",
                                turns == 0 ? QStringList() : QStringList{QString::number(turns)}));
        QVERIFY(t->busy().isVisible());
        int hidden = -1;
        // Each pass delivers the frame, then looks, then advances 100 ms. A frame at 1500 is
        // therefore seen as hidden at 1500. A one-second turn ends in the advance made at 900 and
        // is seen in the pass for 1000.
        for (int ms = 0; ms <= 10000 && hidden < 0; ms += 100) {
            if (ms == ggAt) t->busy().endless_spin("gg");
            if (!t->busy().isVisible()) hidden = ms;
            t.clock.advance(100);
        }
        QCOMPARE(hidden, hiddenAt);
    }

    // Once the single turn has run out, only the flag keeps the indicator up. The frame sent after
    // the flag is cleared must close it, or it would stay on the screen.
    void busyIndicatorHeldOpenClosesOnALaterFrame() {
        TestApp t;
        t.build();
        t->state().mainMenuWaiting = 1;
        t->busy()._spin_spin_spin(1);
        t.clock.advance(3000);
        QVERIFY(t->busy().isVisible());
        t->state().mainMenuWaiting = 0;
        t->busy().endless_spin("gg");
        QVERIFY(!t->busy().isVisible());
    }

    // ---- installer countdown
    void countdownShowsSixtyToZeroThenExpires() {
        TestApp t;
        t.build();
        t.probes({page::mainMenu, page::setting_page_2});
        t->screens().goTo(page::setting_page_2);
        QString label;
        t->settingTimer([&](const QString& s) { label = s; });
        // The callback must not be called even once here, since a first call would already have
        // filled the label.
        QVERIFY(label.isEmpty()); // read-only: nothing runs
        t->state()._myOnlyRead = 0;
        t->settingTimer([&](const QString& s) { label = s; });
        // The first value arrives during the call itself, before the clock moves. That puts "1" at
        // 59 s and "0" at 60 s.
        QCOMPARE(label, QString("60"));
        t.clock.advance(59000);
        QCOMPARE(label, QString("1"));
        t.clock.advance(1000);
        QCOMPARE(label, QString("0"));
        // Reaching zero is not yet the expiry. "0" stays up for one more second, and at 61 s the
        // app goes to the main menu and opens the alert.
        QVERIFY(!t->alerts().isOpen());
        t.clock.advance(1000);
        QCOMPARE(t->screens().currentName(), page::mainMenu);
        QCOMPARE(t->alerts().text(), t->text("code_time_out"));
        QCOMPARE(t->state()._myOnlyRead, 0);
    }

    // The count belongs to the app and not to the screen that shows it. A new call to
    // settingTimer() replaces the callback and goes on from the shared value.
    void countdownContinuesOnTheNextScreenAndResets() {
        TestApp t;
        t.build();
        t->state()._myOnlyRead = 0;
        QString first, second;
        t->settingTimer([&](const QString& s) { first = s; });
        t.clock.advance(10000);
        QCOMPARE(first, QString("50"));
        t->settingTimer([&](const QString& s) { second = s; });
        // Ten seconds took the count from 60 to 50. The second call shows the next value, 49, at
        // once instead of repeating 50 or starting again at 60.
        QCOMPARE(second, QString("49")); // shared count, new label
        t->setCodeTime(60);              // an answer in installer mode
        t.clock.advance(1000);
        // Setting the count does not touch the label. The next tick shows the new value before
        // counting down from it, so the label reads 60 and not 59. The first label stays at 50
        // because its callback has been replaced.
        QCOMPARE(second, QString("60"));
        QCOMPARE(first, QString("50"));
        t->settingTimer_cancel();
        t.clock.advance(5000);
        QCOMPARE(second, QString("60"));
    }

    void cancellingDiscardsTheCachedSettingScreens() {
        TestApp t;
        t.build();
        t->state()._myDeviceType = "PN7214";
        // The true argument registers these as screens that are kept after they are left, which is
        // what gives the cancel something to discard.
        t.probes({page::setting_page_2, "setting_page_1_zone_3", "setting_page_8_zone_2"}, true);
        t.probes({page::setting_menu});
        // The menu comes last so that none of the three kept screens is the current one when the
        // timer is cancelled.
        for (const QString& n : {page::setting_page_2, QStringLiteral("setting_page_1_zone_3"),
                                 QStringLiteral("setting_page_8_zone_2"), page::setting_menu})
            t->screens().goTo(n);
        QVERIFY(t->screens().isCached(page::setting_page_2));
        t->settingTimer_cancel();
        QVERIFY(!t->screens().isCached(page::setting_page_2));
        QVERIFY(!t->screens().isCached("setting_page_1_zone_3"));
        QVERIFY(!t->screens().isCached("setting_page_8_zone_2"));
    }

    // ---- screens
    void screenStepsAndDiscarding() {
        TestApp t;
        t.build();
        t.probes({"a", "b"});
        t.probes({"kept"}, true);
        QVERIFY(t->screens().goTo("a"));
        QVERIFY(t->screens().goTo("kept", Transition::SlideLeft));
        QVERIFY(t->screens().goTo("b", Transition::CrossFade));
        QVERIFY(t->screens().goTo("kept", Transition::SlideRight));
        // The log shows the order the screens rely on: the old one is hidden before the new one is
        // created and shown. "create kept" appears once although that screen is shown twice,
        // because it was cached in between.
        QCOMPARE(t.screenLog,
                 (QStringList{"create a", "show a", "hide a", "create kept", "show kept",
                              "hide kept", "create b", "show b", "hide b", "show kept"}));
        QCOMPARE(t->screens().transition(), Transition::SlideRight);
        // An unknown name is refused before anything changes, so the current screen stays as it
        // was.
        QVERIFY(!t->screens().goTo("missing"));
        QCOMPARE(t->screens().currentName(), QString("kept"));
    }

    // ---- start-up
    void firstStartWritesADefaultRecord_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("firstScreen");
        QTest::addColumn<int>("language");
        // An empty array in this table means that no file is written at all, not that an empty
        // file is.
        QTest::newRow("desktop, first start")
            << "Mac OS X" << QByteArray() << page::firstLanguage << 1;
        QTest::newRow("desktop, language chosen")
            << "Mac OS X" << QByteArray(R"({"myLanguage":4,"myUser":[]})") << page::sign_login << 4;
        QTest::newRow("phone") << "iPhone OS" << QByteArray() << page::theTitle_turnBack << 1;
        QTest::newRow("damaged record")
            << "Mac OS X" << QByteArray("{\"myLanguage\":3,") << page::firstLanguage << 1;
        // The text "6" must not be converted to the language number 6, and an object must not pass
        // for the account list. Both members fall back to their defaults.
        QTest::newRow("wrong types")
            << "Mac OS X" << QByteArray(R"({"myLanguage":"6","myUser":{"a":1}})")
            << page::firstLanguage << 1;
        QTest::newRow("deep nesting") << "Mac OS X" << QByteArray(200, '[') + QByteArray(200, ']')
                                      << page::firstLanguage << 1;
    }
    void firstStartWritesADefaultRecord() {
        QFETCH(QString, platform);
        QFETCH(QByteArray, stored);
        QFETCH(QString, firstScreen);
        QFETCH(int, language);
        TestApp t;
        // The platform name is set before build(), so the app has it from the start; it decides
        // between the phone's title screen and the desktop's first screen.
        t.platform.platformName = platform;
        if (!stored.isEmpty()) {
            // The file object ends with this block, which closes it and puts the bytes on disk
            // before the app looks for them.
            QFile f(t.dir.filePath("rmaxd38b"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        t.build();
        t.probes({page::firstLanguage, page::sign_login, page::theTitle_turnBack});
        t->start();
        QCOMPARE(t->screens().currentName(), firstScreen);
        QCOMPARE(t->state()._l, language);
        QCOMPARE(t->state()._myPlatform, platform);
        const auto written = RecordFile(t.dir.filePath("rmaxd38b")).load();
        // Even after a damaged file, start-up must leave a record that loads again, with myUser as
        // a list.
        QVERIFY(written);
        QVERIFY(written->value("myUser").isArray());
        QVERIFY(t.push.registered);
        QCOMPARE(t->Soc().connectionCount(), 1);
    }

    void recordWithoutAccountsGainsAList() {
        TestApp t;
        QFile f(t.dir.filePath("rmaxd38b"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"myLanguage":2,"myEmail":"a@b.cd"})");
        // Closed by hand because the object lives until the end of the function. Without this the
        // bytes could still be in its buffer when the app reads the file.
        f.close();
        t.build();
        t.probes({page::sign_login});
        t->start();
        const auto written = RecordFile(t.dir.filePath("rmaxd38b")).load();
        QCOMPARE(written->value("myUser").toArray().size(), 0);
        QCOMPARE(written->value("myEmail").toString(), QString("a@b.cd"));
    }

    // The passwords share the prefix "secret", so one search of the file covers all three. The
    // store then holds three entries: the remembered password and one "PW:" entry for each
    // account.
    void passwordsLiveInTheCredentialStoreOnly() {
        TestApp t;
        t.build();
        Record& r = t->record();
        r.myEmail = "demo@vigil.test";
        r.myPassword = "secret-1";
        r.myUser = {{"demo@vigil.test", "secret-2"}, {"member@vigil.test", "secret-3"}};
        QVERIFY(r.save());
        QFile f(r.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        QVERIFY(!file.contains("secret"));
        QCOMPARE(t.credentials.entries().size(), 3);
        // A second app on the same folder reads them back.
        Record again(t.dir.path(), t.credentials);
        // The flag is checked straight after load() returns, so the callback has to run within the
        // call with this store.
        bool done = false;
        again.load([&](Record::LoadResult) { done = true; });
        QVERIFY(done);
        QCOMPARE(again.myPassword, QString("secret-1"));
        QCOMPARE(again.myUser, r.myUser);
        // Removing an account removes its password.
        r.myUser.removeLast();
        // Clearing the remembered password must remove its entry as well. Of the three entries,
        // only the one for the remaining account is left.
        r.myPassword.clear();
        QVERIFY(r.save());
        QCOMPARE(t.credentials.entries().keys(), QStringList{"PW:demo@vigil.test"});
    }

    void failedSaveKeepsTheOldFileAndTellsTheUser() {
        TestApp t;
        t.build();
        t->record().myEmail = "kept@vigil.test";
        QVERIFY(t->record().save());
        // Turn the folder read-only: the temporary file cannot be made.
        QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        t->record().myEmail = "lost@vigil.test";
        t->saveRecord();
        // Permissions are restored before any check, because QSKIP and a failing QCOMPARE both
        // leave the function at once, and the temporary folder could then not be removed.
        QFile::setPermissions(t.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
        if (getuid() == 0) QSKIP("root writes into read-only folders");
        QCOMPARE(RecordFile(t->record().path()).load()->value("myEmail").toString(),
                 QString("kept@vigil.test"));
        QVERIFY(t->alerts().isOpen());
    }

    // No credential store at hand: the record is saved, the user is told in the app's words that
    // the password was not kept, and the next save tries again.
    void unkeptPasswordIsToldAndTriedAgain() {
        TestApp t;
        t.build();
        t->setLanguage(5);
        t.credentials.failWrites = true;
        Record& r = t->record();
        r.myEmail = "demo@vigil.test";
        r.myPassword = "demo1234";
        t->saveRecord();
        QCOMPARE(RecordFile(r.path()).load()->value("myEmail").toString(),
                 QString("demo@vigil.test"));
        QVERIFY(t->alerts().isOpen());
        // The user sees the app's own translated text, so a word such as "refused" must not turn
        // up in the alert.
        QCOMPARE(t->alerts().text(), t->text("password_not_kept"_tk));
        QVERIFY(!t->alerts().text().contains("refused"));
        // The alert is answered here so that the last check speaks about the second save alone.
        QVERIFY(t->alerts().answer(0));
        QCOMPARE(r.myPassword, QString("demo1234")); // the box stays ticked
        t.credentials.failWrites = false;
        t->saveRecord();
        QCOMPARE(t.credentials.entries().value("myPassword"), QString("demo1234"));
        QVERIFY(!t->alerts().isOpen());
    }

    void defaultSnapshotsCarryTheFirstUser() {
        TestApp t;
        t.build();
        t->record().writeDefaultSnapshots("1A2B3C4D5E6F7081");
        // A snapshot starts with 32 characters: 16 for the panel, still zeros here, and 16 for the
        // user. The page's own data follows, which is why the sizes below are written as 32 plus
        // the rest. Page 5 has nothing after the header.
        QCOMPARE(t->snapshot("mySave_page_mM"),
                 QString("00000000000000001A2B3C4D5E6F70816307FF030303030303"));
        QCOMPARE(t->snapshot("mySave_page_1").size(), 32 + 6 + 128);
        QCOMPARE(t->snapshot("mySave_page_4").size(), 32 + 4 + 98);
        QCOMPARE(t->snapshot("mySave_page_5"), QString("00000000000000001A2B3C4D5E6F7081"));
        QCOMPARE(t->snapshot("mySave_page_8").mid(32, 8), QString("6242FFFF"));
    }

    // ---- push
    void pushTokenAndAlerts_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("gcm");
        QTest::addColumn<QString>("apns");
        QTest::newRow("Android") << "Android"
                                 << "tok"
                                 << "";
        QTest::newRow("iPhone") << "iPhone OS"
                                << ""
                                << "tok";
        QTest::newRow("desktop") << "Mac OS X"
                                 << ""
                                 << "tok";
    }
    void pushTokenAndAlerts() {
        QFETCH(QString, platform);
        QFETCH(QString, gcm);
        QFETCH(QString, apns);
        TestApp t;
        t.platform.platformName = platform;
        t.build();
        t.probes({page::firstLanguage, page::theTitle_turnBack});
        t->start();
        // The token is sent after start(), which is where the app registers for push. It goes into
        // one of the two fields by platform; the desktop uses the same field as the iPhone.
        t.push.sendToken("tok");
        QCOMPARE(t->state()._myGCM, gcm);
        QCOMPARE(t->state()._myAPNS, apns);
        QCOMPARE(t->state()._pushGOT, 1);
        QCOMPARE(RecordFile(t->record().path()).load()->value("myAPNS").toString(), apns);
        t.push.sendNotification("Armed by demo");
        QVERIFY(!t->alerts().isOpen());
        // Of the two messages only the alarm opens an alert, and its text arrives unchanged,
        // markup characters included.
        t.push.sendNotification("#Alarm! <b>Zone 3</b>");
        QCOMPARE(t->alerts().text(), QString("#Alarm! <b>Zone 3</b>"));
    }

    void returnFromTheBackground_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("pushGot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("main menu") << page::mainMenu << 1 << page::sign_login;
        // These two screens stay in place on return although a push token is there, while the main
        // menu goes to sign-in.
        QTest::newRow("scanner screen") << page::device_page_2 << 1 << page::device_page_2;
        QTest::newRow("binding screen") << page::device_page_6 << 1 << page::device_page_6;
        QTest::newRow("no push token") << page::mainMenu << 0 << page::mainMenu;
    }
    void returnFromTheBackground() {
        QFETCH(QString, page);
        QFETCH(int, pushGot);
        QFETCH(QString, expected);
        test::TestRelay relay;
        TestApp t(relay.port());
        t.build();
        t.probes({page::mainMenu, page::sign_login, page::device_page_2, page::device_page_6});
        t->screens().goTo(page);
        // The page name in the state is set by hand, in step with the screen shown, because the
        // app's decision is tested for both together.
        t->state()._nowPage = page;
        t->state()._pushGOT = pushGot;
        t->state().loginInInIn = 1;
        t->state()._myID = "1A2B3C4D5E6F7081";
        t->returnFromBackground();
        QCOMPARE(t->screens().currentName(), expected);
        if (expected == page::sign_login) {
            QVERIFY(relay.waitForMessages(1));
            // The message is the 16-character identity, 16 zeros in the panel's place, and the
            // code 770100.
            QCOMPARE(relay.messages.first(), QString("1A2B3C4D5E6F70810000000000000000770100"));
        }
    }

    // ---- login check against a real service on loopback
    void loginCheckLogsOutOn401() {
        QHttpServer server;
        int asked = 0;
        server.route("/checklogin", [&](const QHttpServerRequest&) {
            ++asked;
            return QHttpServerResponse(QJsonObject{{"code", 401}});
        });
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The server
        // has to listen before the app is built with its address.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        const QUrl api(QStringLiteral("http://127.0.0.1:%1").arg(port));
        TestApp t(1, api, api);
        t.build();
        t.probes({page::mainMenu, page::sign_login});
        t->screens().goTo(page::mainMenu);
        t->state()._nowPage = page::mainMenu;
        t->state()._myID = "1A2B3C4D5E6F7081";
        t->func_checklogin();
        QTRY_VERIFY_WITH_TIMEOUT(t->alerts().isOpen(), 5000);
        QCOMPARE(t->alerts().text(), t->text("serverCode_401"));
        QVERIFY(t->state()._myID.isEmpty());
        t->alerts().answer(0);
        QCOMPARE(t->screens().currentName(), page::sign_login);
        // Already on the sign-in screen: nothing happens.
        t->state()._nowPage = page::sign_login;
        t->state()._myID = "1A2B3C4D5E6F7081";
        t->func_checklogin();
        // The count shows only that the request arrived. The test then waits for the app to go
        // quiet, since an alert that is missing before the reply is handled would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(asked, 2, 5000);
        QVERIFY(vigil::test::quiet(*t));
        QVERIFY(!t->alerts().isOpen());
        QCOMPARE(t->state()._myID, QString("1A2B3C4D5E6F7081"));
    }

    void responseTimeoutRedrawsAndReopens() {
        test::TestRelay relay;
        TestApp t(relay.port());
        t.build();
        t.probes({page::setting_page_9});
        QStringList drawn;
        t->hooks().set(hook::setValueFunc_s9, t.app.get(),
                       [&](const QStringList& a) { drawn << a.value(0); });
        t->screens().goTo(page::setting_page_9);
        t->state()._nowPage = page::setting_page_9;
        t->state()._myID = "1A2B3C4D5E6F7081";
        t->state()._myDeviceID = "01A1B2C3D4E5F601";
        t->record().writeDefaultSnapshots("1A2B3C4D5E6F7081");
        t->manageTime();
        QVERIFY(relay.waitForMessages(1));
        t->askPanel("F800", {"7801"}, 3, 3000, [&] { t->standardTimeout("mySave_page_9"); });
        QVERIFY(relay.waitForMessages(2));
        // The request is the identity, the bound panel's ID and then the command, in that order.
        QCOMPARE(relay.messages.last(), QString("1A2B3C4D5E6F708101A1B2C3D4E5F601F800"));
        // At 2999 ms nothing may have happened, and at 3000 ms the alert is there, which pins the
        // limit given to askPanel().
        t.clock.advance(2999);
        QVERIFY(!t->alerts().isOpen());
        t.clock.advance(1);
        QCOMPARE(t->alerts().text(), t->text("response_time_out"));
        QCOMPARE(drawn, QStringList()); // the install default names no panel: nothing drawn
        QVERIFY(relay.waitForConnections(2));
        t->alerts().answer(0);
        // Once the bound panel has answered, its answer is what is drawn again.
        t->storeSnapshot("mySave_page_9", "01A1B2C3D4E5F6011A2B3C4D5E6F7081780105");
        t->askPanel("780103", {"7801"}, 3, 3000, [&] { t->standardTimeout("mySave_page_9"); });
        t.clock.advance(3000);
        // The value drawn is 05, the end of the stored answer, and not the 03 that was just asked
        // for. An unanswered change must not look as if it had been made.
        QCOMPARE(drawn, QStringList{"05"});
    }

    // The store hands out only what the panel asked about sent; the record keeps every answer.
    void storeKeepsEachPanelsOwnAnswer() {
        TestApp t;
        t.build();
        t->record().writeDefaultSnapshots("1A2B3C4D5E6F7081");
        const QString home = "01A1B2C3D4E5F601", other = "01B1B2C3D4E5F602";
        PanelStore& store = t->store();
        QCOMPARE(store.confirmed("mySave_page_9", home), std::nullopt); // the install default
        // The default snapshot is in the store, yet confirmed() gives nothing for it, because it
        // does not carry the ID of the panel asked about.
        QVERIFY(!store.stored("mySave_page_9").isEmpty());
        QSignalSpy changed(&store, &PanelStore::changed);
        const QString answer = home + "1A2B3C4D5E6F7081780104";
        t.clock.advance(500);
        QVERIFY(store.confirm("mySave_page_9", answer));
        QVERIFY(!store.confirm("mySave_page_9", answer)); // the same answer changes nothing
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.confirmed("mySave_page_9", home), answer);
        // The time is that of the app's clock at confirm(), here 500 ms after its start.
        QCOMPARE(store.confirmedAt("mySave_page_9", home), 500);
        QCOMPARE(store.confirmed("mySave_page_9", other), std::nullopt);
        QCOMPARE(store.confirmed("mySave_page_9", ""), std::nullopt);
        QCOMPARE(t->record().mySave_page_9, answer); // stored where it always was
    }

    // A closed link is reopened by itself while someone is signed in, with pauses that grow
    // from 1 s to 30 s and start again once frames come.
    void closedLinkReopensWithGrowingPauses() {
        test::TestRelay relay;
        TestApp t(relay.port());
        t.build();
        t->state()._myID = "1A2B3C4D5E6F7081";
        t->state()._myDeviceID = "01A1B2C3D4E5F601";
        QSignalSpy reopened(t.app.get(), &App::linkReopened);
        // The close is handed on with the next frame; then the reopening is due (found to 1 ms).
        auto closed = [&] {
            // The clock moves 1 ms per poll until the reopening is scheduled, so the test can be
            // about 1 ms late in noticing it. The steps below allow for that.
            return QTest::qWaitFor(
                [&] {
                    if (t->scheduler().pendingCount(App::kReconnectTag) == 1) return true;
                    t.clock.advance(1);
                    return false;
                },
                5000);
        };
        t->manageTime();
        QVERIFY(relay.waitForConnections(1));
        int expected = 1;
        for (const int pause : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
            relay.dropAll();
            QVERIFY(closed());
            // Up to 1 ms of the pause may already be gone, so stopping 2 ms short is surely too
            // early and the next 2 ms surely reach the end. For 1000 that is 998, then 1000 or a
            // little more.
            t.clock.advance(pause - 2);
            // Gives the real sockets time to connect, so that an unchanged count means no attempt
            // was made.
            QTest::qWait(20);
            QCOMPARE(relay.connections, expected);
            t.clock.advance(2);
            QVERIFY(relay.waitForConnections(++expected));
        }
        // The signal also counts the first opening: that one and seven reopenings make 8.
        QCOMPARE(reopened.count(), expected);
        // A frame from the panel: the next loss waits the shortest pause again.
        relay.sendMessage(QString("01A1B2C3D4E5F6011A2B3C4D5E6F7081") + "310101");
        // Waiting for the arm state shows that the frame was handled before the link is dropped
        // again.
        QVERIFY(QTest::qWaitFor([&] { return t->state()._myArm == 1; }, 5000));
        relay.dropAll();
        QVERIFY(closed());
        t.clock.advance(1000);
        QVERIFY(relay.waitForConnections(expected + 1));
        // Signed out: a closed link stays closed.
        t->state()._myID.clear();
        relay.dropAll();
        QTest::qWait(50);
        // Twice the longest pause, so a reopening that was still planned would have come due.
        t.clock.advance(60000);
        QTest::qWait(20);
        QCOMPARE(relay.connections, expected + 1);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
