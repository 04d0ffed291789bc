/*
 * Drives the app's dispatcher with panel and relay messages and checks what each one causes: hook
 * calls, alerts, page changes, stored snapshots, the code countdown and pending waits. Rig builds
 * the app against a test relay and replaces the hooks with recorders, so a test puts the app on a
 * page, feeds a message and compares the record. Messages enter in two ways: setValueFunc takes
 * the plain text of source, target, code and data, while SocCallBack takes a raw line as received,
 * usually encoded. The page must be set before the message, since the same message acts
 * differently from page to page.
 */
#include <QTest>

#include "TestApp.h"
#include "TestRelay.h"

using namespace vigil;
using vigil::test::TestApp;
using vigil::test::TestRelay;

namespace {
// The signed-in user's id, 16 digits like every id here. The last digit does not count when a
// frame's target is compared with it, as the receiveHandler rows show.
const QString kMe = QStringLiteral("1A2B3C4D5E6F7081");
// The bound panel, the default source of the frames built below. Tests for strangers use other
// ids, one of them of a similar shape, so that the whole binding is tested and not just the form
// of the id.
const QString kPanel = QStringLiteral("01A1B2C3D4E5F601");
// Handed to the rig's probes before a test runs. It has to hold the pages the tests start on and
// also those a message may lead to, such as sign_login after an unbinding.
const QStringList kPages = {page::mainMenu,
                            page::sign_login,
                            page::eventList,
                            page::device_page_1,
                            page::device_page_1_1,
                            page::device_page_1_2,
                            page::device_page_3,
                            page::device_page_5,
                            page::code_check,
                            page::setting_menu,
                            page::setting_page_1_zone_FF,
                            page::setting_page_1_zone_1,
                            page::setting_page_8_zone_FF,
                            page::setting_page_8_zone_1,
                            page::setting_page_2,
                            page::setting_page_3,
                            page::setting_page_4,
                            page::setting_page_5,
                            page::setting_page_6,
                            page::setting_page_7,
                            page::setting_page_9};
// Names of the hooks the rig records, 26 in all: 13 fixed ones, five zone hooks for page 1, and a
// zone and an action hook for each of the four on page 8. A hook left out here would go
// unrecorded, and a row expecting no calls would pass without proving anything.
QStringList hookNames() {
    QStringList names{
        hook::setValueFunc_mM,        hook::setValueFunc_mM_type,   hook::setValueFunc_d5,
        hook::setValueFunc_s1_zoneFF, hook::setValueFunc_s8_zoneFF, hook::setValueFunc_s8_actionFF,
        hook::setValueFunc_s2,        hook::setValueFunc_s3,        hook::setValueFunc_s4,
        hook::setValueFunc_s5,        hook::setValueFunc_s6,        hook::setValueFunc_s7,
        hook::setValueFunc_s9};
    for (int z = 1; z <= 5; ++z)
        names << hook::setValueFunc_s1_zone(z);
    for (int z = 1; z <= 4; ++z)
        names << hook::setValueFunc_s8_zone(z) << hook::setValueFunc_s8_action(z);
    return names;
}
// Repeats the text n times, so n counts copies and not bytes. A two-digit text gives n bytes, but
// bytes("F", 16 * 5) gives 80 single digits, which is five phone numbers of 16 digits.
QString bytes(const QString& b, int n) {
    return b.repeated(n);
}
} // namespace

// Each test makes its own Rig, so no page, state, record or recorded call carries over from one
// row to the next.
class TestDispatcher : public QObject {
    Q_OBJECT

    struct Rig {
        // Has to stand before the app: members are built in order, and the app is given this
        // relay's port. They are destroyed in reverse, so the app goes while its relay still
        // exists.
        TestRelay relay;
        TestApp t{relay.port()};
        // Hook calls in the order they came, each written as name(arguments). Rows compare the
        // full list, so an extra call, a missing one or a changed order fails.
        QStringList calls;
        Rig() {
            t.build();
            t.probes(kPages);
            // The recorders take the place of screen hooks, so a row sees the arguments the
            // dispatcher passes without a real screen drawing them. A screen that sets the same
            // hook later replaces the recorder.
            for (const QString& h : hookNames())
                t->hooks().set(h, t.app.get(), [this, h](const QStringList& a) {
                    // Joining keeps an empty last argument visible: a state without a count is
                    // recorded as setValueFunc_mM(1,). A call without arguments and one with a
                    // single empty argument look the same here.
                    calls << h + "(" + a.join(",") + ")";
                });
            t->state()._myID = kMe;
            t->state()._myDeviceID = kPanel;
            // Gives the user a baseline of stored answers. Some tests read a snapshot before any
            // panel message has come, to compare it afterwards or to draw it again.
            t->record().writeDefaultSnapshots(kMe);
        }
        // Sets both the screen that is shown and the page name kept in the state. They are
        // separate values, and a test that changed just one of them would leave the app in a mixed
        // condition.
        void on(const QString& page) {
            t->screens().goTo(page);
            t->state()._nowPage = page;
        }
        // Gives an empty text when no alert is open, so a row that expects no alert can compare
        // with an empty string and the text of a closed alert is not counted.
        QString alertText() const { return t->alerts().isOpen() ? t->alerts().text() : QString(); }
        // A frame from `source` to this user, as the relay would send it.
        QString line(const QString& codeAndData, const QString& source = kPanel) const {
            // The plain text is 16 digits of source, 16 of target, then the message, so the code
            // starts at index 32.
            return codec::encodeFunc(source + kMe + codeAndData, 0x33);
        }
    };

private Q_SLOTS:
    // One row per case of a message on a page. The number that starts a row's name groups the rows
    // of one rule, and rows of a group differ in page or data to show where the rule applies and
    // where it does not.
    void rules_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message"); // code and data
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("alert"); // a key, or "=text"
        QTest::addColumn<QString>("pageAfter");
        QTest::addColumn<QString>("stored"); // snapshot member that must now hold the message

        // Code 61, then length 41 hex, which is 65 bytes: one FF and a table of 64. The table is
        // 0A, 0B and 62 zeros.
        const QString zones = "6141FF" + QString("0A0B") + bytes("00", 62);
        QTest::newRow("1 versions")
            << page::device_page_5 << "7C06A1B2C3D4E5F6"
            << QStringList{"setValueFunc_d5(A1B2C3D4E5F6)"} << "" << page::device_page_5 << "";
        QTest::newRow("1 versions elsewhere") << page::device_page_3 << "7C06A1B2C3D4E5F6"
                                              << QStringList{} << "" << page::device_page_3 << "";
        // One answer carries the whole table, so all five zone hooks are called, whichever zone
        // page is open. They get no arguments: the values go into the state's table, which
        // tablesFollowTheirAnswers checks.
        QTest::newRow("2 zones, five zone pages")
            << page::setting_page_1_zone_1 << zones
            << QStringList{"setValueFunc_s1_zone1()", "setValueFunc_s1_zone2()",
                           "setValueFunc_s1_zone3()", "setValueFunc_s1_zone4()",
                           "setValueFunc_s1_zone5()"}
            << "" << page::setting_page_1_zone_1 << "mySave_page_1";
        // Storing does not depend on the page, only the hook calls do. Together with the row above
        // this keeps the two apart.
        QTest::newRow("2 zones on the main menu: stored, no hook")
            << page::mainMenu << zones << QStringList{} << "" << page::mainMenu << "mySave_page_1";
        QTest::newRow("2 zones on action pages")
            << page::setting_page_8_zone_FF << zones << QStringList{"setValueFunc_s8_zoneFF()"}
            << "" << page::setting_page_8_zone_FF << "mySave_page_1";
        // Length 42 hex is 66 bytes: two FF here, not one as in the zone answer, then the table of
        // 64. An offset taken from the zone answer would be one byte off.
        QTest::newRow("3 actions")
            << page::setting_page_8_zone_1 << "6242FFFF" + bytes("03", 64)
            << QStringList{"setValueFunc_s8_action1()", "setValueFunc_s8_action2()",
                           "setValueFunc_s8_action3()", "setValueFunc_s8_action4()"}
            << "" << page::setting_page_8_zone_1 << "mySave_page_8";
        // After the FF each byte is one option, numbered from 1: 01 is passed on as 1 and 02 as 0.
        // The fourth byte is 03, neither of the two, and option 4 gets no call.
        QTest::newRow("4 options 300A")
            << page::setting_page_3 << "300AFF01020103010101020102"
            << QStringList{"setValueFunc_s3(1,1)", "setValueFunc_s3(2,0)", "setValueFunc_s3(3,1)",
                           "setValueFunc_s3(5,1)", "setValueFunc_s3(6,1)", "setValueFunc_s3(7,1)",
                           "setValueFunc_s3(8,0)", "setValueFunc_s3(9,1)"}
            << "" << page::setting_page_3 << "mySave_page_3";
        // The longer form: 0D hex is 13 bytes, one FF and twelve options. The last one alone is
        // 01, so a list cut short or shifted by one would show.
        QTest::newRow("5 options 300D")
            << page::setting_page_3 << "300DFF" + bytes("02", 11) + "01"
            << QStringList{"setValueFunc_s3(1,0)",  "setValueFunc_s3(2,0)",
                           "setValueFunc_s3(3,0)",  "setValueFunc_s3(4,0)",
                           "setValueFunc_s3(5,0)",  "setValueFunc_s3(6,0)",
                           "setValueFunc_s3(7,0)",  "setValueFunc_s3(8,0)",
                           "setValueFunc_s3(9,0)",  "setValueFunc_s3(10,0)",
                           "setValueFunc_s3(11,0)", "setValueFunc_s3(12,1)"}
            << "" << page::setting_page_3 << "mySave_page_3";
        QTest::newRow("5 options elsewhere") << page::setting_menu << "300AFF010201030101010201"
                                             << QStringList{} << "" << page::setting_menu << "";
        QTest::newRow("6 date") << page::setting_page_2 << "000720261223093015"
                                << QStringList{"setValueFunc_s2(1,20261223093015)"} << ""
                                << page::setting_page_2 << "";
        // The hook also gets the id of the panel that sent the answer, as its third argument.
        QTest::newRow("6 zone") << page::setting_page_2 << "000801"
                                << QStringList{"setValueFunc_s2(9,01," + kPanel + ")"} << ""
                                << page::setting_page_2 << "";
        // Each data byte is hex and reaches the hook as a decimal number: 1E is 30, 0A is 10 and
        // 3C is 60. Three values of one answer go to three numbered fields, 2 to 4.
        QTest::newRow("6 delays") << page::setting_page_2 << "01031E0A3C"
                                  << QStringList{"setValueFunc_s2(2,30)", "setValueFunc_s2(3,10)",
                                                 "setValueFunc_s2(4,60)"}
                                  << "" << page::setting_page_2 << "mySave_page_2";
        // The first data byte is the state, passed as the digit 3, and the second is the count,
        // passed as its two digits 04. With one data byte, as in the next row, the second argument
        // is empty.
        QTest::newRow("7 armed, count 4")
            << page::mainMenu << "31020304" << QStringList{"setValueFunc_mM(3,04)"} << ""
            << page::mainMenu << "";
        QTest::newRow("7 disarmed, one byte")
            << page::mainMenu << "310101" << QStringList{"setValueFunc_mM(1,)"} << ""
            << page::mainMenu << "";
        QTest::newRow("7 panic via 32")
            << page::mainMenu << "32020902" << QStringList{} << "" << page::mainMenu << "";
        // A state that is not known still redraws the menu after code 50, as 50 with 00. After
        // code 31 the same state 07 calls nothing, as the row for 3101 shows.
        QTest::newRow("7 command 50 unknown state")
            << page::mainMenu << "500107" << QStringList{"setValueFunc_mM(50,00)"} << ""
            << page::mainMenu << "";
        QTest::newRow("7 command 51 home")
            << page::mainMenu << "51020201" << QStringList{"setValueFunc_mM(2,01)"} << ""
            << page::mainMenu << "";
        QTest::newRow("7 3101 unknown state")
            << page::mainMenu << "310107" << QStringList{} << "" << page::mainMenu << "";
        // An armed report on a settings page leads back to the main menu with an alert. The main
        // menu hook is not called for this report, although the app ends on that page.
        QTest::newRow("8 armed on the date screen")
            << page::setting_page_2 << "31020304" << QStringList{} << "please_disarm"
            << page::mainMenu << "";
        QTest::newRow("8 disarmed on the date screen")
            << page::setting_page_2 << "310101" << QStringList{} << "" << page::setting_page_2
            << "";
        // The event list stays open when the panel is armed, unlike the date screen above.
        QTest::newRow("8 armed on the event list")
            << page::eventList << "310103" << QStringList{} << "" << page::eventList << "";
        QTest::newRow("9 unbound by the panel") << page::device_page_1 << "5F00" << QStringList{}
                                                << "unbind_by_device" << page::sign_login << "";
        QTest::newRow("10 unbound by the master") << page::mainMenu << "5F02FFFF" << QStringList{}
                                                  << "unbind_by_master" << page::sign_login << "";
        // Of the six values after the FF, the first four go to the hook; 03,00,03,03 is recorded
        // from 03 00 03 03 03 03.
        QTest::newRow("12 areas") << page::mainMenu << "6307FF030003030303"
                                  << QStringList{"setValueFunc_mM_type(03,00,03,03)"} << ""
                                  << page::mainMenu << "mySave_page_mM";
        QTest::newRow("12 areas elsewhere") << page::device_page_5 << "6307FF030003030303"
                                            << QStringList{} << "" << page::device_page_5 << "";
        // Length 31 hex is 49 bytes: one FF and six numbers of 16 digits. The letters stand for
        // dialling signs, A for *, B for #, C for a comma and D for +, so 0912AB3CD4FFFFFF becomes
        // 0912*#3,+4FFFFFF. The filler F is passed on unchanged.
        QTest::newRow("13 phone numbers")
            << page::setting_page_4 << "1031FF" + QString("0912AB3CD4FFFFFF") + bytes("F", 16 * 5)
            << QStringList{"setValueFunc_s4(1,0912*#3,+4FFFFFF)",
                           "setValueFunc_s4(2,FFFFFFFFFFFFFFFF)",
                           "setValueFunc_s4(3,FFFFFFFFFFFFFFFF)",
                           "setValueFunc_s4(4,FFFFFFFFFFFFFFFF)",
                           "setValueFunc_s4(5,FFFFFFFFFFFFFFFF)",
                           "setValueFunc_s4(6,FFFFFFFFFFFFFFFF)"}
            << "" << page::setting_page_4 << "mySave_page_4";
        QTest::newRow("14 panel language")
            << page::setting_page_9 << "780103" << QStringList{"setValueFunc_s9(03)"} << ""
            << page::setting_page_9 << "mySave_page_9";
        // Siren mode and siren time come under separate codes, 18 and 19, and are stored in
        // separate members. One must not overwrite the other, although they share a page and a
        // hook.
        QTest::newRow("15 siren mode")
            << page::setting_page_6 << "180101" << QStringList{"setValueFunc_s6(1,01)"} << ""
            << page::setting_page_6 << "mySave_page_6_1";
        QTest::newRow("15 siren time")
            << page::setting_page_6 << "190105" << QStringList{"setValueFunc_s6(2,05)"} << ""
            << page::setting_page_6 << "mySave_page_6_2";
        QTest::newRow("16 contact types")
            << page::setting_page_7 << "6806FF0102010201"
            << QStringList{"setValueFunc_s7(50,01)", "setValueFunc_s7(51,02)",
                           "setValueFunc_s7(52,01)", "setValueFunc_s7(53,02)",
                           "setValueFunc_s7(54,01)"}
            << "" << page::setting_page_7 << "mySave_page_7";
        QTest::newRow("17 voice") << page::setting_page_5 << "9C020201"
                                  << QStringList{"setValueFunc_s5(02,01)"} << ""
                                  << page::setting_page_5 << "";
        // AC01AC is the same acceptance for any request, so the open page decides its meaning:
        // here it opens the settings menu without an alert, on page 5 it reports a deleted
        // message.
        QTest::newRow("18 code accepted")
            << page::code_check << "AC01AC" << QStringList{} << "" << page::setting_menu << "";
        QTest::newRow("18 message deleted") << page::setting_page_5 << "AC01AC" << QStringList{}
                                            << "=Delete Message OK" << page::setting_page_5 << "";
        QTest::newRow("19 delete failed") << page::setting_page_5 << "AC01AF" << QStringList{}
                                          << "=Delete Message Failed" << page::setting_page_5 << "";
        QTest::newRow("20 code refused") << page::code_check << "AC01AE" << QStringList{}
                                         << "code_error" << page::code_check << "";
        // A refusal on a settings page ends the stay there with an alert and the main menu,
        // whereas on the code page it leaves the user where they are to try again.
        QTest::newRow("20 refused in settings") << page::setting_page_3 << "AC01AE" << QStringList{}
                                                << "code_time_out" << page::mainMenu << "";
        // The install default names no panel: the areas are not drawn from it.
        QTest::newRow("20 area refused")
            << page::mainMenu << "AC01AE" << QStringList{} << "inArmHome" << page::mainMenu << "";
        QTest::newRow("20 refused on sign-in")
            << page::sign_login << "AC01AE" << QStringList{} << "" << page::sign_login << "";
        QTest::newRow("21 installer code refused")
            << page::device_page_1_1 << "AC01AB" << QStringList{} << "program_code_error"
            << page::device_page_1_1 << "";
        QTest::newRow("21 user code refused") << page::device_page_1_2 << "AC01AB" << QStringList{}
                                              << "user_code_error" << page::device_page_1_2 << "";
    }
    // Feeds the plain message straight to setValueFunc, without the encoding and the checks of a
    // received line, so a failing row points at the rule itself.
    void rules() {
        QFETCH(QString, page);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        QFETCH(QString, alert);
        QFETCH(QString, pageAfter);
        QFETCH(QString, stored);
        Rig r;
        r.on(page);
        // Unbinding notices are ignored while this is 0, as
        // unbindNoticeIgnoredBeforeAMenuWasReached shows, so the rows with code 5F need it set.
        r.t->state().loginInInIn = 1;
        const QString m = kPanel + kMe + message;
        r.t->dispatcher().setValueFunc(m);
        QCOMPARE(r.calls, calls);
        // An empty cell means no alert, a leading = gives the literal text after it, and anything
        // else is a key looked up in the app's texts.
        const QString expectedAlert = alert.isEmpty()         ? QString()
                                      : alert.startsWith('=') ? alert.mid(1)
                                                              : r.t->text(alert);
        QCOMPARE(r.alertText(), expectedAlert);
        QCOMPARE(r.t->screens().currentName(), pageAfter);
        // The snapshot is the whole message with both ids, not just its data. An empty cell means
        // that storing is not checked in that row, not that nothing was stored.
        if (!stored.isEmpty()) QCOMPARE(r.t->snapshot(stored), m);
    }

    // A hook goes with its screen. The screen here writes its hook as the house's recipe does,
    // capturing itself; an answer that comes after it is gone calls nothing (under the
    // sanitizer, a call into the freed screen stops the test).
    void anAnswerAfterItsScreenIsGoneCallsNothing() {
        struct Versions : Screen {
            QStringList* seen;
            Versions(App& app, QStringList* s) : Screen(app, page::device_page_5), seen(s) {}
            void create() override {
                hook(hook::setValueFunc_d5, [this](const QStringList& a) { *seen << a.value(0); });
            }
        };
        Rig r;
        r.on(page::device_page_5);
        QStringList seen;
        auto screen = std::make_unique<Versions>(*r.t, &seen);
        // Registers the screen's hook over the rig's recorder of the same name. That is why
        // r.calls stays empty to the end, even for the first answer, which does arrive.
        screen->create();
        r.t->dispatcher().setValueFunc(kPanel + kMe + "7C06A1B2C3D4E5F6");
        QCOMPARE(seen, QStringList{"A1B2C3D4E5F6"});
        // Destroying the screen must take its hook away. The recorder does not come back in its
        // place, so has() is false afterwards.
        screen.reset();
        QVERIFY(!r.t->hooks().has(hook::setValueFunc_d5));
        // Starts with B1 instead of A1, so a late call would add a second, different entry to
        // seen.
        r.t->dispatcher().setValueFunc(kPanel + kMe + "7C06B1B2C3D4E5F6");
        QCOMPARE(seen, QStringList{"A1B2C3D4E5F6"});
        QVERIFY(r.calls.isEmpty());
    }

    void tablesFollowTheirAnswers() {
        Rig r;
        r.on(page::mainMenu);
        // 0A, 0B, 61 zeros and 33 make the 64 entries. Different values at both ends show that the
        // table starts right after the FF and is read to its last entry.
        r.t->dispatcher().setValueFunc(kPanel + kMe + "6141FF" + "0A0B" + bytes("00", 61) + "33");
        QCOMPARE(r.t->state()._zone_FF.first(), QString("0A"));
        QCOMPARE(r.t->state()._zone_FF[1], QString("0B"));
        QCOMPARE(r.t->state()._zone_FF.last(), QString("33"));
        // Again 64 entries, 02, 62 times 01 and 04, this time after two FF bytes.
        r.t->dispatcher().setValueFunc(kPanel + kMe + "6242FFFF" + "02" + bytes("01", 62) + "04");
        QCOMPARE(r.t->state()._action_FF.first(), QString("02"));
        QCOMPARE(r.t->state()._action_FF.last(), QString("04"));
        // The stored record holds them too.
        QVERIFY(RecordFile(r.t->record().path())
                    .load()
                    ->value("mySave_page_8")
                    .toString()
                    .endsWith("04"));
    }

    void acceptedCodeReturnsToTheCodesMenuOnOk() {
        Rig r;
        r.on(page::device_page_1_2);
        r.t->dispatcher().setValueFunc(kPanel + kMe + "AC01AC");
        QCOMPARE(r.alertText(), r.t->text("change_code_successfully"));
        QCOMPARE(r.t->screens().currentName(), page::device_page_1_2);
        // The screen changes only once the alert is answered. Until then the code page stays open
        // beneath it, which the check before this line holds fast.
        r.t->alerts().answer(0);
        QCOMPARE(r.t->screens().currentName(), page::device_page_1);
        QCOMPARE(r.t->screens().transition(), Transition::SlideRight);
    }

    void codeAcceptedStartsInstallerMode() {
        Rig r;
        r.on(page::code_check);
        // A value other than 60, so that the check below can tell a restarted countdown from one
        // left alone.
        r.t->state().codeTime_sss = 12;
        r.t->dispatcher().setValueFunc(kPanel + kMe + "AC01AC");
        QCOMPARE(r.t->state()._myOnlyRead, 0);
        QCOMPARE(r.t->state().codeTime_sss, 60);
    }

    void unbindNoticeIgnoredBeforeAMenuWasReached() {
        Rig r;
        r.on(page::device_page_1);
        r.t->state().loginInInIn = 0;
        r.t->dispatcher().setValueFunc(kPanel + kMe + "5F01");
        QVERIFY(!r.t->alerts().isOpen());
        QCOMPARE(r.t->screens().currentName(), page::device_page_1);
    }

    void notHexChangesNothing() {
        Rig r;
        r.on(page::mainMenu);
        const QString before = r.t->snapshot("mySave_page_mM");
        // The same message as the areas row, but for its last digit G. One bad digit at the very
        // end must stop it before the hook and before the snapshot, not halfway through.
        r.t->dispatcher().setValueFunc(kPanel + kMe + "6307FF03000303030G");
        QVERIFY(r.calls.isEmpty());
        QCOMPARE(r.t->snapshot("mySave_page_mM"), before);
    }

    void receiveHandler_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("alert");
        // Puts other text before the frame, so each row using it also checks that the frame is
        // found inside a longer line.
        const auto frame = [](const QString& dest, const QString& m) {
            return QString("junk before ") + codec::encodeFunc(kPanel + dest + m, 0x42);
        };
        // The relay's plain notice is not a frame. It is drawn by the main menu's own hook as
        // state 99, raises an alert on other pages, and on the members screen does nothing.
        QTest::newRow("unreachable on the main menu")
            << page::mainMenu << "msg:success 0" << QStringList{"setValueFunc_mM(99,00)"} << "";
        QTest::newRow("unreachable elsewhere") << page::device_page_1 << "msg:success 0"
                                               << QStringList{} << "can_not_connect_to_panel";
        QTest::newRow("unreachable on the members screen")
            << page::device_page_3 << "msg:success 0" << QStringList{} << "";
        QTest::newRow("closed notice") << page::mainMenu << "status" << QStringList{} << "";
        // The last digit 1 of the id is replaced by 5 and the frame is still accepted. In the next
        // row the 15th digit is changed, and the frame is dropped.
        QTest::newRow("16th digit ignored") << page::mainMenu << frame(kMe.left(15) + "5", "310102")
                                            << QStringList{"setValueFunc_mM(2,)"} << "";
        QTest::newRow("15th digit differs")
            << page::mainMenu << frame(kMe.left(14) + "F1", "310102") << QStringList{} << "";
        QTest::newRow("garbled body") << page::mainMenu << "YY10111213ZZ" << QStringList{} << "";
        // The two marks with nothing between them: an empty body must be passed over without a
        // call.
        QTest::newRow("marks only") << page::mainMenu << "YYZZ" << QStringList{} << "";
    }
    void receiveHandler() {
        QFETCH(QString, page);
        QFETCH(QString, line);
        QFETCH(QStringList, calls);
        QFETCH(QString, alert);
        Rig r;
        r.on(page);
        r.t->dispatcher().SocCallBack(line);
        QCOMPARE(r.calls, calls);
        QCOMPARE(r.alertText(), alert.isEmpty() ? QString() : r.t->text(alert));
    }

    void nobodySignedInDispatchesNothing() {
        Rig r;
        r.on(page::mainMenu);
        // The frame is still addressed to kMe and would call the main menu hook if that user were
        // signed in, so the empty id alone is what stops it.
        r.t->state()._myID.clear();
        r.t->dispatcher().SocCallBack(codec::encodeFunc(kPanel + kMe + "310102", 7));
        QVERIFY(r.calls.isEmpty());
    }

    // Shows which messages restart the code countdown from 60. Reports that the panel sends
    // unasked and broadcasts must not, or they would keep the settings open with nobody using
    // them.
    void countdownRefresh_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("expected");
        QTest::newRow("sensor answer resets") << kPanel << "6141FF" + bytes("00", 64) << 60;
        QTest::newRow("state report does not") << kPanel << "310101" << 12;
        QTest::newRow("panic report does not") << kPanel << "320109" << 12;
        QTest::newRow("broadcast does not")
            << QString("FFFFFFFFFFFFFFFF") << "000720261223093015" << 12;
    }
    void countdownRefresh() {
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(int, expected);
        Rig r;
        // The states used in the rows do not lead away from this page, so a countdown of 12 at the
        // end is due to the message and not to a page change.
        r.on(page::setting_page_2);
        r.t->state()._myOnlyRead = 0;
        r.t->state().codeTime_sss = 12;
        r.t->dispatcher().SocCallBack(r.line(message, source));
        QCOMPARE(r.t->state().codeTime_sss, expected);
    }

    void answersTheRelaysQuestionAtOnce() {
        Rig r;
        r.t->manageTime();
        // The answer goes out over this connection, so it has to be up before the question is fed
        // in.
        QVERIFY(r.relay.waitForConnections(1));
        r.on(page::device_page_3);
        r.t->dispatcher().SocCallBack(r.line("5E00", "00000000000000AB"));
        QVERIFY(r.relay.waitForMessages(2)); // the login, then the answer
        QCOMPARE(r.relay.messages.first(), kMe + "0000000000000000770100");
        // The source of the question, ending in AB, has become the target of the answer. The
        // user's own id comes first, as sender.
        QCOMPARE(r.relay.messages.last(), kMe + "00000000000000AB550166");
    }

    void onlyItsOwnAnswerEndsTheWait_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ends");
        // Lays out a frame as Rig::line does; a data function has no Rig to ask.
        const auto line = [](const QString& codeAndData, const QString& source = kPanel) {
            return codec::encodeFunc(source + kMe + codeAndData, 0x33);
        };
        QTest::newRow("the answer") << line("780103") << true;
        QTest::newRow("refused") << line("AC01AE") << true;
        QTest::newRow("another code") << line("180101") << false;
        QTest::newRow("the relay's ping") << line("5E00", Dispatcher::kBroadcast) << false;
        QTest::newRow("the answer from another panel")
            << line("780103", "0127AEE227E48721") << false;
        QTest::newRow("no frame") << QString("msg:success 0") << false;
    }
    void onlyItsOwnAnswerEndsTheWait() {
        QFETCH(QString, line);
        QFETCH(bool, ends);
        Rig r;
        r.on(page::setting_page_9);
        bool timedOut = false;
        // Waits for an answer that starts with 7801 or for the refusal AC01AE, with a deadline of
        // 3000 on the test clock. The callback must run only if neither comes.
        r.t->askPanel("780103", {"7801", "AC01AE"}, 5, 3000, [&] { timedOut = true; });
        QVERIFY(r.t->busy().isVisible());
        r.t.clock.advance(1500);
        // Drawing a stored answer again never ends a wait.
        r.t->dispatcher().setValueFunc(r.t->snapshot("mySave_page_9"));
        r.t->dispatcher().SocCallBack(line);
        QCOMPARE(r.t->waits().count() == 0, ends);
        // 1500 and 1499 make 2999, one short of the deadline, so the callback must not have run
        // yet. The single step after it reaches 3000, where a wait that is still open ends.
        r.t.clock.advance(1499);
        QVERIFY(!timedOut);
        QCOMPARE(r.t->busy().isVisible(), !ends);
        r.t.clock.advance(1);
        QCOMPARE(timedOut, !ends);
        // The deadline takes the busy indicator away with it.
        QVERIFY(!r.t->busy().isVisible());
    }

    void refusedAreaRedrawsWhatTheBoundPanelReported() {
        Rig r;
        r.on(page::mainMenu);
        r.t->dispatcher().SocCallBack(r.line("6307FF0300030003"));
        // Drops the call made by the areas report itself, so that what is recorded next comes from
        // the refusal alone.
        r.calls.clear();
        r.t->dispatcher().SocCallBack(r.line("AC01AE"));
        // The refusal carries no areas; the values come from the report stored before it. With
        // only the install default stored, the row for a refused area expects no call.
        QCOMPARE(r.calls, QStringList{"setValueFunc_mM_type(03,00,03,00)"});
    }

    // The strangers' messages are well formed and addressed to this user, so their source is the
    // only reason to ignore them.
    void onlyTheBoundPanelMovesTheScreens_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("codeAndData");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the bound panel")
            << kPanel << "310103" << QStringList{"setValueFunc_mM(3,)"};
        QTest::newRow("a stranger's state report") << "0123456789ABCDEF"
                                                   << "310103" << QStringList{};
        QTest::newRow("a stranger's areas") << "0127AEE227E48721"
                                            << "6307FF0000000000" << QStringList{};
    }
    void onlyTheBoundPanelMovesTheScreens() {
        QFETCH(QString, source);
        QFETCH(QString, codeAndData);
        QFETCH(QStringList, expected);
        Rig r;
        r.on(page::mainMenu);
        r.t->dispatcher().SocCallBack(r.line(codeAndData, source));
        QCOMPARE(r.calls, expected);
    }
};

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
