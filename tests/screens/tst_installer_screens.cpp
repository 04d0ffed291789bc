#include <QFile>
#include <QTest>

#include "InstallerRig.h"
#include "SettingMenuRows.h"
#include "code_check.h"
#include "setting_menu.h"
#include "setting_page_4.h"
#include "setting_page_6.h"
#include "setting_page_7.h"
#include "setting_page_9.h"

#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be imported by the executable. Without this the linker may
// drop it and the screens' QML module would not be found.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

const QString kOther = QStringLiteral("01B1B2C3D4E5F602");

// An answer of the bound panel to this user, as the app stores it.
QString panelAnswer(const QString& codeAndData) {
    // The sender's id comes first, then the receiver's, then the code and its data. The sender is
    // what tells one panel's stored answers from another's.
    return kHome + kMe + codeAndData;
}

// A signed-in user of a panel with the link open to a test relay that records every message.
struct Installer : InstallerRig {
    // The main menu and sign_login are probes, since these tests just need to see the app arrive
    // there. installerTabEndsBusy calls the main menu's own tabInstaller and so uses the bare
    // InstallerRig.
    explicit Installer(const QString& family = QStringLiteral("PN7214"),
                       const QString& status = QStringLiteral("master"))
        : InstallerRig(
              {.family = family, .status = status, .probes = {page::mainMenu, page::sign_login}}) {}
    // Through t, a dot reaches the test harness (advance, probes) and an arrow reaches the
    // application under test (state, alerts, screens).
    void go(const QString& page) { t->goTo(page); }
};

} // namespace

class TestInstallerScreens : public QObject {
    Q_OBJECT
private slots:
    // The frame is F003 and six places: the digits typed, cut at six, with F in the places left
    // over.
    void codeFrames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("four digits, two F") << "1234"
                                            << "F0031234FF";
        QTest::newRow("six digits, no F") << "123456"
                                          << "F003123456";
        QTest::newRow("seventh digit cut") << "1234567"
                                           << "F003123456";
        // An empty field is not stopped on the screen; it goes out as six F and the verdict is
        // left to the panel.
        QTest::newRow("empty field") << ""
                                     << "F003FFFFFF";
        // Letters are removed before the padding, so the digits close up: 1a2b becomes 12 and then
        // 12FFFF, with no gap where the a stood.
        QTest::newRow("letters never reach the wire") << "1a2b"
                                                      << "F00312FFFF";
    }
    void codeFrames() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Installer in;
        in.go(page::code_check);
        auto* screen = in.screen<code_check>();
        QVERIFY(screen);
        QCOMPARE(in.t->state()._myOnlyRead, 1);
        const int n = in.mark();
        // keep() filters what is typed and ok() sends it. Chaining them gives ok() the text that
        // the filter leaves.
        screen->ok(screen->keep(typed));
        QCOMPARE(in.sentSince(n), QStringList{sent});
        QVERIFY(in.t->busy().isVisible());
    }

    void codeResults() {
        Installer in;
        in.go(page::code_check);
        in.screen<code_check>()->ok("1234");
        // A wrong code: the screen stays for another try.
        in.answer("AC01AE");
        QCOMPARE(in.alert(), in.t->text("code_error"_tk));
        QCOMPARE(in.t->screens().currentName(), page::code_check);
        // The alert from the wrong code has to be closed here, or the last check of this test
        // would find it still open.
        in.dismiss();
        // The right one opens the menu with write access and a full countdown.
        in.screen<code_check>()->ok("1234");
        in.answer("AC01AC");
        QCOMPARE(in.t->screens().currentName(), page::setting_menu);
        QCOMPARE(in.t->state()._myOnlyRead, 0);
        QCOMPARE(in.screen<setting_menu>()->countdown(), QString("60"));
        // The answer cancelled the timeout: nothing happens at 3 s.
        in.t.advance(3500);
        QVERIFY(!in.t->alerts().isOpen());
    }

    void codeNoAnswer() {
        Installer in;
        in.go(page::code_check);
        // Counted before the code goes out, so one connection more proves that the timeout
        // reopened the link.
        const int connections = in.relay.connections;
        in.screen<code_check>()->ok("1234");
        // The two steps stand at 2.9 s and 3.1 s, on either side of the 3 s limit: still waiting
        // at the first, given up at the second.
        in.t.advance(2900);
        QCOMPARE(in.t->screens().currentName(), page::code_check);
        in.t.advance(200);
        QCOMPARE(in.alert(), in.t->text("response_time_out"_tk));
        QCOMPARE(in.t->screens().currentName(), page::mainMenu);
        QVERIFY(in.relay.waitForConnections(connections + 1));
        QCOMPARE(in.t->state()._myOnlyRead, 1);
    }

    void memberGetsMasterOnly() {
        Installer in("PN7214", "member");
        in.go(page::code_check);
        const int n = in.mark();
        in.screen<code_check>()->ok("1234");
        QCOMPARE(in.alert(), in.t->text("master_only"_tk));
        // The refusal happens in the app: the code of a member is not sent to the panel at all.
        QCOMPARE(in.sentSince(n), QStringList());
        in.dismiss();
        // Read-only access stays open to everyone.
        in.screen<code_check>()->skipRead();
        QCOMPARE(in.t->screens().currentName(), page::setting_menu);
        QCOMPARE(in.screen<setting_menu>()->countdown(), QString());
    }

    // The menu shows the rows of the list that the panel's family has, each with its title
    // and icon, and a row opens its screen. A family without settings has none.
    void menuRows_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("count");
        QTest::newRow("PN7214") << "PN7214" << int(settingmenu::kRows.size());
        QTest::newRow("RL940") << "RL940" << 7;
        QTest::newRow("S1") << "S1" << 0;
        QTest::newRow("unknown") << "" << 0;
    }
    void menuRows() {
        QFETCH(QString, family);
        QFETCH(int, count);
        const QList<const settingmenu::Row*> rows = settingmenu::rowsOf(family);
        QCOMPARE(rows.size(), count);
        Installer in(family);
        QStringList pages;
        for (const settingmenu::Row& r : settingmenu::kRows)
            pages << r.page;
        in.t.probes(pages);
        in.go(page::setting_menu);
        auto shown = in.screen<setting_menu>()->rows();
        QCOMPARE(shown.count(&shown), count);
        for (const settingmenu::Row* r : rows) {
            in.go(page::setting_menu);
            auto list = in.screen<setting_menu>()->rows();
            RowItem* row = list.at(&list, rows.indexOf(r));
            QCOMPARE(row->id(), settingmenu::idOf(*r));
            QVERIFY2(in.t->texts().has(r->title), qPrintable(row->id()));
            QCOMPARE(row->text(), in.t->text(r->title));
            QCOMPARE(row->icon(), settingmenu::iconUrl(*r));
            QVERIFY2(QFile::exists(settingmenu::iconFile(*r)), qPrintable(row->icon()));
            row->activate();
            QCOMPARE(in.t->screens().currentName(), r->page);
            QCOMPARE(in.t->screens().transition(), Transition::SlideLeft);
        }
    }

    // F000 gives write access back to the panel. Without that access there is nothing to give
    // back, so the two read-only rows expect no message.
    void menuBackSendsF000Once_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("master with write access") << "master" << true << QStringList{"F000"};
        QTest::newRow("master, read-only") << "master" << false << QStringList();
        QTest::newRow("member") << "member" << false << QStringList();
    }
    void menuBackSendsF000Once() {
        QFETCH(QString, status);
        QFETCH(bool, write);
        QFETCH(QStringList, sent);
        Installer in("PN7214", status);
        if (write) in.grant();
        in.go(page::setting_menu);
        auto* menu = in.screen<setting_menu>();
        // Taken after the menu has opened, so anything sent on opening stays out of the
        // comparison.
        const int n = in.mark();
        menu->back();
        menu->back(); // a second touch while it slides away
        QCOMPARE(in.sentSince(n), sent);
        QCOMPARE(in.t->screens().currentName(), page::mainMenu);
        // Leaving cancelled the countdown: no expiry later.
        in.t.advance(62000, 1000);
        QVERIFY(!in.t->alerts().isOpen());
    }

    void menuWithoutPanelHasNoBack() {
        Installer in("", "nothing");
        in.go(page::setting_menu);
        auto* menu = in.screen<setting_menu>();
        QVERIFY(!menu->backVisible());
        // Hiding the button is not the only guard: back() called directly must also leave the menu
        // where it is.
        menu->back();
        QCOMPARE(in.t->screens().currentName(), page::setting_menu);
    }

    // Write access runs out on an idle settings screen at 61 s.
    void countdownRunsOut() {
        Installer in;
        in.grant();
        in.go(page::setting_page_9);
        auto* page = in.screen<setting_page_9>();
        QCOMPARE(page->countdown(), QString("60"));
        in.answer("780102"); // an answer restarts the count
        in.t.advance(1000, 1000);
        QCOMPARE(page->countdown(), QString("60"));
        // The relay's own ping comes from the broadcast identity and does not.
        in.t->dispatcher().SocCallBack(
            codec::encodeFunc(Dispatcher::kBroadcast + kMe + "5E00", 0x21));
        in.t.advance(1000, 1000);
        QCOMPARE(page->countdown(), QString("59"));
        // Counted from the panel's answer, the label reads 60 after 1 s, 59 after 2 s and 0 after
        // 61 s. Zero still belongs to the access time; the alert comes with the next second.
        in.t.advance(59000, 1000);
        QCOMPARE(page->countdown(), QString("0"));
        QVERIFY(!in.t->alerts().isOpen());
        in.t.advance(1000, 1000);
        QCOMPARE(in.t->screens().currentName(), page::mainMenu);
        QCOMPARE(in.alert(), in.t->text("code_time_out"_tk));
    }

    void refusedWhileSettingEndsAccess() {
        Installer in;
        in.grant();
        in.go(page::setting_page_9);
        // On code_check this answer means a wrong code. On a settings screen it means that access
        // has ended, with the same alert as an expired countdown. The long advance below shows
        // that it stopped the countdown too, so no second alert follows.
        in.answer("AC01AE");
        QCOMPARE(in.t->screens().currentName(), page::mainMenu);
        QCOMPARE(in.alert(), in.t->text("code_time_out"_tk));
        in.dismiss();
        in.t.advance(62000, 1000);
        QVERIFY(!in.t->alerts().isOpen());
    }

    // A signed-out user is never brought back to the main menu by the countdown.
    void signOutCancelsCountdown() {
        Installer in;
        in.grant();
        in.go(page::setting_page_9);
        in.t->goTo(page::sign_login);
        in.t.advance(62000, 1000);
        QCOMPARE(in.t->screens().currentName(), page::sign_login);
        QVERIFY(!in.t->alerts().isOpen());
    }

    // A screen's timeout and countdown label do nothing once the screen is gone.
    void timeoutDiesWithScreen() {
        Installer in;
        in.grant();
        in.go(page::setting_page_9);
        // The write starts a 3 s wait for its answer, and the screen is left while that wait is
        // still running.
        in.screen<setting_page_9>()->choose(3);
        in.t->goTo(page::mainMenu);
        in.t.advance(3500);
        QVERIFY(!in.t->alerts().isOpen());
        // Its hooks and its countdown label outlive it harmlessly.
        in.answer("780104");
        // Nothing is compared after these calls. What counts is that they return although the
        // screen they were made for is gone.
        in.t->hooks().call(hook::setValueFunc_s9, {"05"});
        in.t->hooks().call(hook::countdownLabels_remove);
        in.t.advance(2000, 1000);
    }

    void languageScreen() {
        Installer in;
        in.grant();
        const int n = in.mark();
        in.go(page::setting_page_9);
        auto* page = in.screen<setting_page_9>();
        // Nothing this panel reported yet: no language is marked.
        QCOMPARE(page->marked(), 0);
        QCOMPARE(page->unread(), QStringList{"language"});
        QCOMPARE(in.sentSince(n), QStringList{"F800"});
        // Answers: 1-6 move the mark, anything else leaves it.
        const std::pair<const char*, int> answers[] = {{"06", 6}, {"00", 6}, {"07", 6}, {"02", 2}};
        for (const auto& [data, marked] : answers) {
            in.answer(QStringLiteral("7801") + QLatin1String(data));
            QCOMPARE(page->marked(), marked);
        }
        const int before = in.mark();
        page->choose(4);
        QCOMPARE(page->marked(), 4);
        QCOMPARE(in.sentSince(before), QStringList{"780104"});
        QVERIFY(in.t->busy().isVisible());
        // No answer: the link reopens, the mark goes back to the stored answer, the user is told.
        const int connections = in.relay.connections;
        in.t.advance(3100);
        QCOMPARE(page->marked(), 2);
        QCOMPARE(in.alert(), in.t->text("response_time_out"_tk));
        QVERIFY(in.relay.waitForConnections(connections + 1));
        // Row labels are each language's own name, whatever the app's language.
        in.t->setLanguage(3);
        auto rows = page->rows();
        QCOMPARE(rows.at(&rows, 5)->text(), QString::fromUtf8("繁體中文"));
    }

    void readOnlyRefusesWrites() {
        Installer in;
        in.go(page::setting_page_9);
        auto* page = in.screen<setting_page_9>();
        QCOMPARE(page->countdown(), QString());
        const int n = in.mark();
        page->choose(5);
        QCOMPARE(in.alert(), in.t->text("read_only"_tk));
        QCOMPARE(page->marked(), 0);
        QCOMPARE(in.sentSince(n), QStringList());
    }

    // Stored answers of another panel are never drawn.
    void snapshotOfAnotherPanelIsNotDrawn() {
        Installer in;
        in.t->storeSnapshot(snapshot::language, kOther + kMe + "780105");
        in.go(page::setting_page_9);
        QCOMPARE(in.screen<setting_page_9>()->marked(), 0);
        in.t->goTo(page::mainMenu);
        in.t->storeSnapshot(snapshot::language, panelAnswer("780105"));
        in.go(page::setting_page_9);
        QCOMPARE(in.screen<setting_page_9>()->marked(), 5);
    }

    void contactInputs_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("rows");
        QTest::newRow("PN7214") << "PN7214" << 5;
        QTest::newRow("RL940") << "RL940" << 3;
    }
    void contactInputs() {
        QFETCH(QString, family);
        QFETCH(int, rows);
        Installer in(family);
        in.grant();
        const int n = in.mark();
        in.go(page::setting_page_7);
        auto* page = in.screen<setting_page_7>();
        QCOMPARE(page->rowCount(), rows);
        // The page puts its question off after opening: nothing has gone out at 750 ms, and it is
        // there by 850 ms.
        in.t.advance(750);
        QCOMPARE(in.sentSince(n), QStringList());
        in.t.advance(100);
        QCOMPARE(in.sentSince(n), QStringList{"E801FF"});
        // Inputs 50..54 by position; anything but "01" is on; rows a family lacks are ignored.
        in.answer("6806FF0201000102");
        in.t.advance(200); // the switches glide there
        QList<int> states;
        for (int r = 1; r <= rows; ++r)
            states << page->switchAt(r)->state();
        // The rows begin with input 51 and put 50 last, unlike the answer. Its data 02 01 00 01 02
        // for 50 to 54 therefore reads 0 1 0 1 1 down the rows, and a family with three rows
        // compares just the first three.
        const QList<int> want{0, 1, 0, 1, 1}; // 51, 52, 53, 54, 50
        QCOMPARE(states, want.mid(0, rows));
        // Smoke off, then on: input 52 with 01, then 02, each once the switch has moved.
        const int before = in.mark();
        // Row 2 is input 52, which the answer above left on, so this tap switches it off. The
        // panel's answer then ends the busy turn before the second tap switches it on again.
        page->switchAt(2)->tap();
        in.t.advance(200);
        QVERIFY(in.t->busy().isVisible());
        in.answer("6806FF0201010102");
        page->switchAt(2)->tap();
        in.t.advance(200);
        QCOMPARE(in.sentSince(before), (QStringList{"68025201", "68025202"}));
    }

    void contactShieldUnderReadOnly() {
        Installer in;
        in.go(page::setting_page_7);
        auto* page = in.screen<setting_page_7>();
        auto list = page->rows();
        // Under read-only a shield lies over the switch and takes the touch, so the switch does
        // not move. The panel is still asked for its states; no write joins that question.
        QVERIFY(list.at(&list, 0)->shielded());
        const int n = in.mark();
        list.at(&list, 0)->shieldTouched();
        QCOMPARE(in.alert(), in.t->text("read_only"_tk));
        in.t.advance(900);
        QCOMPARE(in.sentSince(n), QStringList{"E801FF"});
    }

    // The rows fit percent times 15 divided by 100, rounded down, with 1 as the least: 14 gives
    // 2.1 and so 2, 66 gives 9.9 and so 9, and 0 gives 1.
    void sirenSliderMapping_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("ringTime");
        for (const auto& [p, r] : std::initializer_list<std::pair<int, int>>{
                 {0, 1}, {13, 1}, {14, 2}, {66, 9}, {67, 10}, {80, 12}, {100, 15}})
            QTest::addRow("%d%%", p) << p << r;
    }
    void sirenSliderMapping() {
        QFETCH(int, percent);
        QFETCH(int, ringTime);
        QCOMPARE(setting_page_6::ringTimeOf(percent), ringTime);
        // Where the slider shows a value gives that value back.
        QCOMPARE(setting_page_6::ringTimeOf(setting_page_6::percentOf(ringTime)), ringTime);
    }

    void siren() {
        Installer in;
        in.grant();
        // Both answers are stored before the page opens, so it can show mode 02 and ring time 10
        // (hex 0A) before the panel has answered.
        in.t->storeSnapshot(snapshot::sirenMode, panelAnswer("180102"));
        in.t->storeSnapshot(snapshot::sirenTime, panelAnswer("19010A"));
        const int n = in.mark();
        in.go(page::setting_page_6);
        auto* page = in.screen<setting_page_6>();
        // The direct call and the replayed mode answer each ask for the ring time.
        QCOMPARE(in.sentSince(n), (QStringList{"9900", "9900"}));
        QCOMPARE(page->mode(), QString("02"));
        QCOMPARE(page->ringTime(), 10);
        QCOMPARE(page->percent(), 67);
        in.t.advance(850);
        QCOMPARE(in.sentSince(n).last(), QString("9800"));
        in.answer("180101");
        QCOMPARE(page->mode(), QString("01"));
        in.answer("19010C");
        QCOMPARE(page->ringTime(), 12);
        QCOMPARE(page->percent(), 80);
        // A release without movement keeps the panel's value, not a default.
        int before = in.mark();
        page->slideBegan();
        page->slideEnded();
        QCOMPARE(in.sentSince(before), QStringList{"19010C"});
        // This answer ends the wait for the first release. It also leaves 12 (hex 0C) as the
        // stored ring time, to which the page returns when the next write stays unanswered.
        in.answer("19010C");
        before = in.mark();
        page->slideBegan();
        page->slideMoved(100);
        page->slideEnded();
        QCOMPARE(in.sentSince(before), QStringList{"19010F"});
        // No answer to a ring time: back to the stored one, the link is not reopened.
        const int connections = in.relay.connections;
        in.t.advance(3100);
        QCOMPARE(page->ringTime(), 12);
        QCOMPARE(in.alert(), in.t->text("response_time_out"_tk));
        QVERIFY(in.quiet());
        QCOMPARE(in.relay.connections, connections);
        in.dismiss();
        // A mode change without an answer reopens it.
        page->chooseMode("02");
        in.t.advance(3100);
        QCOMPARE(page->mode(), QString("01"));
        QVERIFY(in.relay.waitForConnections(connections + 1));
    }

    void sirenReadOnly() {
        Installer in;
        in.go(page::setting_page_6);
        auto* page = in.screen<setting_page_6>();
        in.t.advance(900);
        const int n = in.mark();
        page->slideBegan();
        QCOMPARE(in.alert(), in.t->text("read_only"_tk));
        in.dismiss();
        page->slideMoved(100);
        page->slideEnded();
        page->chooseMode("01");
        QCOMPARE(page->ringTime(), 10);
        QCOMPARE(page->mode(), QString()); // nothing read: no mode is shown, none written
        QCOMPARE(in.sentSince(n), QStringList());
    }

    // Digits and the signs * # , + stay and other characters are taken out wherever they stand.
    // Sixteen is the limit because a slot on the wire has sixteen places, one for each character.
    void phoneFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("dial characters stay") << "*12#,+9"
                                              << "*12#,+9";
        QTest::newRow("a letter goes") << "12a"
                                       << "12";
        QTest::newRow("an inserted letter goes too") << "1x23"
                                                     << "123";
        QTest::newRow("seventeenth character cut") << "12345678901234567"
                                                   << "1234567890123456";
    }
    void phoneFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Installer in;
        in.go(page::setting_page_4);
        QCOMPARE(in.screen<setting_page_4>()->keep(typed), kept);
    }

    void phoneNumbers() {
        Installer in;
        in.grant();
        const int n = in.mark();
        in.go(page::setting_page_4);
        auto* page = in.screen<setting_page_4>();
        in.t.advance(450);
        QCOMPARE(in.sentSince(n), QStringList());
        in.t.advance(100);
        QCOMPARE(in.sentSince(n), QStringList{"9001FF"});
        // Slot 2 holds +886; an F inside a number is not shown either.
        const QString slot2 = "D886" + QString(12, 'F');
        const QString slot3 = "12F3" + QString(12, 'F');
        in.answer("1031FF" + QString(16, 'F') + slot2 + slot3 + QString(48, 'F'));
        QCOMPARE(page->numbers().value(1), QString("+886"));
        QCOMPARE(page->numbers().value(2), QString("123"));
        // Edit slot 3: "*12#" goes out and shows as on its way until the panel's numbers answer.
        int before = in.mark();
        page->edit(3);
        QCOMPARE(page->editing(), 3);
        page->editorOk("*12#");
        QCOMPARE(page->editing(), 0);
        QCOMPARE(page->numbers().value(2), QString("*12#"));
        QCOMPARE(in.sentSince(before), QStringList{"100903A12BFFFFFFFFFFFF"});
        QVERIFY(in.t->busy().isVisible());
        QVERIFY(page->isPending("row3"));
        in.answer("1031FF" + QString(16, 'F') + slot2 + "A12B" + QString(60, 'F'));
        QVERIFY(!in.t->busy().isVisible());
        QVERIFY(!page->isPending("row3"));
        QCOMPARE(page->numbers().value(2), QString("*12#"));
        // An empty number: sixteen F. Cancel sends nothing and keeps the row.
        before = in.mark();
        page->edit(1);
        page->editorOk("");
        page->edit(2);
        page->editorCancel();
        QCOMPARE(in.sentSince(before), QStringList{"100901" + QString(16, 'F')});
        QCOMPARE(page->numbers().value(1), QString("+886"));
    }

    void phoneEditorUnderReadOnly() {
        Installer in;
        in.go(page::setting_page_4);
        auto* page = in.screen<setting_page_4>();
        page->edit(1);
        // Zero means that no slot is being edited, so the refusal comes before the editor opens
        // and not when it is confirmed.
        QCOMPARE(page->editing(), 0);
        QCOMPARE(in.alert(), in.t->text("read_only"_tk));
    }

    // The installer tab's question ends its busy turn whatever comes next.
    void installerTabEndsBusy() {
        InstallerRig r;
        r.t->state()._myArm = 1;
        r.t->goTo(page::mainMenu);
        r.t.advance(4000);
        // Called by name through the meta-object. An unknown name would make the call return
        // false, so the busy check that follows is what shows that it ran.
        QMetaObject::invokeMethod(r.t->screens().current(), "tabInstaller");
        QVERIFY(r.t->busy().isVisible());
        r.t.advance(900);
        QCOMPARE(r.t->screens().currentName(), page::code_check);
        QVERIFY(!r.t->busy().isVisible());
    }

    // A screen that stays in memory, discarded while it shows, is built anew on the next visit.
    void discardWhileShowing() {
        TestApp t;
        t.build();
        // The second argument makes this probe a screen that stays in memory. Without it a new
        // screen on the second visit would say nothing about discard().
        t.probes({"kept"}, true);
        t.probes({"other"});
        t->screens().goTo("kept");
        Screen* first = t->screens().current();
        t->screens().discard("kept");
        t->screens().goTo("other");
        t->screens().goTo("kept");
        // The old pointer is compared and not followed, since its screen may be gone. A new screen
        // could reuse the same address, so the count of creations in the log gives the firmer
        // proof.
        QVERIFY(t->screens().current() != first);
        QCOMPARE(t.screenLog.count("create kept"), 2);
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it, as the last line does.
QTEST_MAIN(TestInstallerScreens)
#include "tst_installer_screens.moc"
