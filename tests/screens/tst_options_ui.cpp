/*
 * Drives the options screens and the voice messages screen by taps, once for their looks in three
 * languages and once for their behaviour. Both tests open an InstallerUi rig of their own and gain
 * write access first; after that a tap or goTo() changes the page, and until() waits for the
 * panel's answer before anything is compared. The looks test ends with a recording under way, the
 * touch test with read-only access.
 */
#include <QTest>

#include "InstallerUi.h"
#include "setting_page_3.h"
#include "setting_page_5.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

// The options screens and the voice messages screen, as a person sees and touches them.
class TestOptionsUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    void screensLookRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 3, 6})
            QTest::newRow(qPrintable(QString::number(l))) << l;
    }
    void screensLookRight() {
        QFETCH(int, language);
        InstallerUi r;
        QVERIFY(r.open(language));
        QVERIFY(r.writeAccess());
        r.ui->settle();

        QVERIFY(r.ui->tap("page3"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_3"; }, 1000));
        auto* options = qobject_cast<OptionsScreen*>(r.t()->screens().current());
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 2000)); // the options read
        QStringList problems = r.look("setting_page_3", {"opt01", "opt81", "opt03", "opt82",
                                                         "opt02", "opt80", "opt83", "push"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // Ten rows exist although look() is given only eight names, so the count is checked apart
        // from the looks.
        QCOMPARE(options->optionRows().size(), 10);

        r.t()->goTo("setting_page_3_timePick_alarm");
        problems = r.look("setting_page_3_timePick_alarm", {"opt06", "opt07", "opt08"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

        r.t()->goTo("setting_page_3_timePick_push");
        auto* push = qobject_cast<setting_page_3_timePick_push*>(r.t()->screens().current());
        QVERIFY(settled([&] { return push->loaded(); }));
        problems = r.look("setting_page_3_timePick_push",
                          {"countSlider", "intervalSlider", "countLabel", "intervalLabel"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

        r.t()->goTo("setting_page_5");
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 2000)); // its opening turn
        problems = r.look("setting_page_5", {"message1", "message2", "message3", "message4", "box1",
                                             "box2", "play", "record", "delete"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(r.ui->tap("message3"));
        QVERIFY(r.ui->tap("record"));
        QVERIFY(r.until(
            [&] { return qobject_cast<setting_page_5*>(r.t()->screens().current())->busy(); }));
        // A condition that is never true turns until() into a plain wait of 1200 ms, so its result
        // is not checked; the recording is then well under way for the next look.
        r.until([] { return false; }, 1200);
        problems = r.look("setting_page_5_recording", {"box1", "box2", "stop"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(!r.visibleNames().contains("play"));
    }

    void switchesByTouch() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        QVERIFY(r.show("setting_page_3", 2000));
        auto* options = qobject_cast<OptionsScreen*>(r.t()->screens().current());
        // The switches show a state once the panel's answer to the read has come.
        QVERIFY(r.until([&] { return !options->row("opt01")->unknown(); }));
        r.ui->settle();
        const bool speaker = options->row("opt01")->on();
        QVERIFY(r.ui->tap("opt01"));
        QVERIFY(r.until([&] { return options->row("opt01")->on() != speaker; }, 500));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 2000)); // the panel took it
        // Compared once more after the panel's answer: a switch that turned at the touch and then
        // fell back would pass the first wait but fail here.
        QCOMPARE(options->row("opt01")->on(), !speaker);

        // Read-only access: the covers take the touch.
        r.t()->goTo("mainMenu");
        // Set while the menu is shown, so that the options screen is opened anew with the flag
        // already in place.
        r.t()->state()._myOnlyRead = 1;
        QVERIFY(r.show("setting_page_3", 3000));
        QVERIFY(r.ui->tap("opt01"));
        QCOMPARE(r.t()->alerts().text(), r.t()->text("read_only"_tk));
        // The alert has to be answered first, since the next tap is meant for the screen beneath
        // it.
        r.t()->alerts().answer(0);
        r.ui->settle(100);
        // Going on to the alarm page is still possible with read-only access, unlike turning
        // opt01.
        QVERIFY(r.ui->tap("opt03"));
        QCOMPARE(r.ui->page(), QString("setting_page_3_timePick_alarm"));
    }
};

QTEST_MAIN(TestOptionsUi)
#include "tst_options_ui.moc"
