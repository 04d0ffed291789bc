/*
 * Drives a simulated installer phone and panel through the clock page and its date, time and zone
 * pickers. One test runs once per language: it reads the panel's clock and delays, provokes a
 * drift line, then checks the layout of the page and of each picker. The other turns the pickers'
 * wheels by command and checks what the page keeps after "ok". Each run builds its own
 * InstallerUi, and write access is gained before the clock page is opened.
 */
#include <QTest>

#include "InstallerUi.h"
#include "PanelEmulator.h"
#include "setting_page_2.h"

#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is not found at run time unless it is imported here.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

class TestClockUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If seeding fails, Qt Test runs none of the test functions below.
    void initTestCase() { QVERIFY(seed()); }

    void clockScreensLookRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 2, 3, 4, 5, 6})
            QTest::newRow(qPrintable(QString::number(l))) << l;
    }
    void clockScreensLookRight() {
        QFETCH(int, language);
        InstallerUi r;
        QVERIFY(r.open(language));
        QVERIFY(r.writeAccess());
        // The phone three days and more ahead of the panel: the longest drift line.
        const QString home = "01A1B2C3D4E5F601";
        const sim::PanelEmulator* panel = r.s.sim.relay()->panel(home);
        // Skips the report's first four characters and keeps the 14 of the date and time, the same
        // form the notice below sends back between "0008" and "00".
        const QString panelClock = panel->clockReport(r.s.sim.database().nowMs()).mid(4, 14);
        const QDateTime shown = setting_page_2::realDateTime(panelClock);
        // Adds ((72 + 4) * 60 + 20) * 60 = 274800 s. The 20 minutes past the fourth hour keep the
        // line at "3 d 4 h" even if the two clocks move a little apart during the run.
        r.t().platform.now =
            QDateTime(shown.date(), shown.time(), Qt::UTC).addSecs(((3 * 24 + 4) * 60 + 20) * 60);
        QVERIFY(r.ui->tap("page2"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2"; }));
        auto* page = qobject_cast<setting_page_2*>(r.t()->screens().current());
        // The panel's clock, then its delays. A fresh panel has no zone ("FF"): no drift line.
        QVERIFY(r.until([&] { return page->timeText_table().at(0) != "YYYY,"; }, 3000));
        QVERIFY(r.until([&] { return page->delay(1) == 20; }, 2000));
        QCOMPARE(page->drift(), QString());
        // The panel reports its clock in UTC, which it keeps.
        QVERIFY(r.s.sim.relay()->sendPanelNotice(home, "0008" + panelClock + "00"));
        QVERIFY(r.until([&] { return !page->drift().isEmpty(); }));
        // The wording is compared in language 1 only; the others are judged by the layout check.
        // No-break spaces are turned into plain ones first, or the comparison would fail.
        if (language == 1)
            QCOMPARE(r.ui->text("drift").replace(QChar::Nbsp, ' '),
                     QString("Panel clock 3 d 4 h behind"));
        QStringList problems =
            r.look("setting_page_2",
                   {"year", "month", "day", "hour", "minute", "second", "ampm", "phoneTime",
                    "drift", "relayTime", "zone", "send", "exitSlider", "entrySlider",
                    "alarmSlider", "exitValue", "entryValue", "alarmValue"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QCOMPARE(r.ui->text("entryValue"), QString("20s"));

        const struct {
            const char* label;
            const char* screen;
            QStringList named;
        } pickers[] = {{"day", "setting_page_2_dateSet", {"wheel1", "wheel2", "wheel3", "ok"}},
                       {"minute", "setting_page_2_timeSet", {"wheel1", "wheel2", "wheel3", "ok"}},
                       {"zone", "setting_page_2_utcSet", {"wheel1", "ok"}}};
        for (const auto& p : pickers) {
            QVERIFY(r.ui->tap(p.label));
            QVERIFY(r.until([&] { return r.ui->page() == p.screen; }, 1000));
            // The condition is never true, so this waits out the full 400 ms; its result is
            // ignored on purpose.
            r.until([] { return false; }, 400); // the strip glides to its first choice
            problems = r.look(p.screen, p.named);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
            QVERIFY(r.ui->tap("back"));
            QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2"; }, 1000));
            r.ui->settle(); // the slide back
        }
    }

    void wheelsTurnedByTheDoor() {
        InstallerUi r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        r.t()->goTo("setting_page_2");
        // This same object is read after every picker below, so it has to outlive the screens
        // opened over it.
        auto* page = qobject_cast<setting_page_2*>(r.t()->screens().current());

        QVERIFY(r.ui->tap("year"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2_dateSet"; }, 1000));
        r.ui->settle();
        const QString thisYear = QString::number(r.t().platform.localTime().date().year());
        // The order matters: the 30th is picked while February is set and the wheel must still
        // show it, then the year moves to 2016, a leap year. The page must end up with the 29th.
        for (const auto& [wheel, label] : {std::pair{"wheel1", thisYear},
                                           {"wheel2", "02"},
                                           {"wheel3", "30"},
                                           {"wheel1", QString("2016")}}) {
            const QJsonObject answer = r.drive({{"cmd", "pick"}, {"id", wheel}, {"text", label}});
            QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
            QCOMPARE(r.ui->text(wheel), label);
        }
        // The month wheel has no 13: the pick must be refused and leave "02" in place, as the date
        // below shows.
        QVERIFY(!r.drive({{"cmd", "pick"}, {"id", "wheel2"}, {"text", "13"}}).value("ok").toBool());
        QVERIFY(r.ui->tap("ok"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2"; }, 1000));
        r.ui->settle();
        // The entries carry their own separators, so the commas are part of what is compared.
        QCOMPARE(page->timeText_table().mid(0, 3), QStringList({"2016,", "02,", "29,"}));

        QVERIFY(r.ui->tap("hour"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2_timeSet"; }, 1000));
        r.ui->settle();
        for (const auto& [wheel, label] :
             {std::pair{"wheel1", "24"}, {"wheel2", "45"}, {"wheel3", "07"}}) {
            const QJsonObject answer = r.drive({{"cmd", "pick"}, {"id", wheel}, {"text", label}});
            QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
        }
        QVERIFY(r.ui->tap("ok"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2"; }, 1000));
        // Everything after the three date entries is compared, so the table must hold exactly
        // seven.
        QCOMPARE(page->timeText_table().mid(3), QStringList({"24:", "45:", "07", "PM"}));
        r.ui->settle();

        QVERIFY(r.ui->tap("zone"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2_utcSet"; }, 1000));
        r.ui->settle();
        QCOMPARE(r.ui->text("wheel1"), QString("Auto"));
        QVERIFY(r.drive({{"cmd", "pick"}, {"id", "wheel1"}, {"text", "-5"}}).value("ok").toBool());
        QVERIFY(r.ui->tap("ok"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_page_2"; }, 1000));
        // Only the offset is compared; whatever follows it in the label is left out.
        QCOMPARE(r.ui->text("zone").left(5), QString("UTC-5"));
        // The page keeps the zone in another form than the wheel shows: picking "-5" must give
        // "85".
        QCOMPARE(page->nowUTC(), QString("85"));
    }
};

QTEST_MAIN(TestClockUi)
#include "tst_clock_ui.moc"
