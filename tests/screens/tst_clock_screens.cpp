/*
 * Plays the panel and the relay against the clock settings screen and its date, time and zone
 * pickers, and checks both the frames sent and what the screen shows. Most tests build a rig that
 * opens the screen, push a frame in, wait for the screen to change, then compare the outgoing
 * frames. Time comes from a test clock and a settable phone time, so delays and timeouts are
 * stepped rather than waited for. The data tables pin down the wire formats: clock digits with a
 * zone byte, delays as hex seconds. One last test replaces the hand-written frames with the
 * simulator and checks the panel's own state.
 */
#include <QTest>

#include "InstallerRig.h"
#include "PanelEmulator.h"
#include "SimFixture.h"
#include "setting_page_2.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>

// With a static QML module nothing else refers to the plugin class, so this import makes the
// linker keep it; without it the QML types would not be found at run time.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");

// The clock screen of a signed-in master against a relay the test plays.
struct ClockRig : InstallerRig {
    // Opening the page does not send the clock question at once; it leaves after 1000 ms on the
    // test clock. A test that does not advance the clock can therefore expect its own message as
    // the first one out.
    explicit ClockRig(int onlyRead = 0, const QString& status = QStringLiteral("master"))
        : InstallerRig({.status = status, .onlyRead = onlyRead}) {
        t->goTo(QStringLiteral("setting_page_2"));
    }
    setting_page_2* page() const { return screen<setting_page_2>(); }
    // The sender's address comes first and the receiver's second, so a frame from the relay starts
    // with the broadcast address and one to it ends its header with that address. toRelay() has
    // the two the other way round.
    void fromRelay(const QString& codeAndData) {
        relay.sendMessage(kBroadcast + kMe + codeAndData);
    }
};

QString toRelay(const QString& codeAndData) {
    return kMe + kBroadcast + codeAndData;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need the screen build their own rig, so they can run singly or
// in another order.
class TestClockScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the tests; if the seeding fails, Qt Test skips the rest instead of letting each
    // one fail on missing data.
    void initTestCase() { QVERIFY(seed()); }

    // ------------------------------------------------------------ reading the clock and delays

    void openingReadsClockThenDelays() {
        ClockRig r;
        setting_page_2* page = r.page();
        QVERIFY(page);
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_2"));
        QCOMPARE(page->timeText_table(),
                 QStringList({"YYYY,", "MM,", "DD,", "hh:", "mm:", "ss", "AM"}));
        QCOMPARE(page->textUTC(), QString("Default"));
        // The delays read 30 before any report, and 30 of 255 is 11.8 %, rounded to 12.
        QCOMPARE(page->percents(), QVariantList({12, 12, 12}));
        // One millisecond short of the full second nothing may have left yet, which fixes the
        // delay at exactly 1000 ms.
        r.t.advance(999);
        QVERIFY(r.sent().isEmpty());
        r.t.advance(1);
        QCOMPARE(r.next(), QStringList{toPanel("8000")});
        QVERIFY(r.t->busy().isVisible());

        // Code 0008, then yyyyMMddhhmmss, then the zone byte. In that byte 80 marks west of UTC
        // and the rest is hours in hex, so 85 is UTC-5 and 0C is UTC+12.
        r.fromPanel("000820261223153009"
                    "85");
        QVERIFY(r.until([&] { return page->timeText_table().at(0) == "2026,"; }));
        // The delays are asked for after the clock has answered, not together with it, so the two
        // answers cannot overlap.
        QCOMPARE(r.next(), QStringList{toPanel("810103")});
        QCOMPARE(page->timeText_table(),
                 QStringList({"2026,", "12,", "23,", "15:", "30:", "09", "PM"}));
        QCOMPARE(page->textUTC(), QString("UTC-5"));

        // Code 0103 carries three hex bytes of seconds, one for each slider: 0A is 10, FF is 255,
        // 01 is 1. As shares of 255 they round to 4, 100 and 0 percent.
        r.fromPanel("0103"
                    "0AFF01");
        QVERIFY(r.until([&] { return page->delay(0) == 10; }));
        QCOMPARE(page->delays(), QVariantList({10, 255, 1}));
        QCOMPARE(page->percents(), QVariantList({4, 100, 0}));
        // The record keeps the frame as it came, addresses included, and the screen fills its
        // delays from it when it is built again. The check looks at the start of the text, so more
        // may follow.
        QVERIFY(r.t->record().mySave_page_2.startsWith(kHome + kMe + "01030AFF01"));
        QVERIFY(r.sent().isEmpty());

        // Built again, the screen shows the stored delays at once.
        page->back();
        r.t->goTo("setting_page_2");
        QCOMPARE(r.page()->delays(), QVariantList({10, 255, 1}));
    }

    void clockAnswers_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("zone");
        QTest::newRow("panel clock, zone 85")
            << "000820240517150409"
               "85"
            << QStringList{"2024,", "05,", "17,", "15:", "04:", "09", "PM"} << "UTC-5";
        // Hour 12 is labelled AM and 13 PM: the label changes above 12, not at noon.
        QTest::newRow("zone 08") << "000820240517120000"
                                    "08"
                                 << QStringList{"2024,", "05,", "17,", "12:", "00:", "00", "AM"}
                                 << "UTC+8";
        QTest::newRow("zone 0C") << "000820240517000000"
                                    "0C"
                                 << QStringList{"2024,", "05,", "17,", "00:", "00:", "00", "AM"}
                                 << "UTC+12";
        QTest::newRow("no zone set")
            << "000820240517130000"
               "FF"
            << QStringList{"2024,", "05,", "17,", "13:", "00:", "00", "PM"} << "Default";
        // 3A is no valid offset, and it is shown like FF, the value for no zone, instead of as a
        // strange number of hours.
        QTest::newRow("not a zone byte")
            << "000820240517130000"
               "3A"
            << QStringList{"2024,", "05,", "17,", "13:", "00:", "00", "PM"} << "Default";
        // Code 0007 has the same fourteen digits but no zone byte, so the zone label keeps its
        // starting text.
        QTest::newRow("a date to show")
            << "000720240517130000" << QStringList{"2024,", "05,", "17,", "13:", "00:", "00", "PM"}
            << "Default";
    }
    void clockAnswers() {
        QFETCH(QString, message);
        QFETCH(QStringList, labels);
        QFETCH(QString, zone);
        ClockRig r;
        r.fromPanel(message);
        // Waiting for the whole label list means the zone and the outgoing frames are looked at
        // after the message has been handled.
        QVERIFY(r.until([&] { return r.page()->timeText_table() == labels; }));
        QCOMPARE(r.page()->textUTC(), zone);
        // A clock answers with the delays question; a date alone does not.
        const QStringList out = message.startsWith("0008") ? r.next() : r.sent();
        QCOMPARE(out.contains(toPanel("810103")), message.startsWith("0008"));
    }

    // ------------------------------------------------------------ the panel's clock drift

    // The panel's clock shows the wall time of the zone it keeps; the phone's zone plays no
    // part. TZ is UTC here, so every phone time names its zone.
    void drift_data() {
        QTest::addColumn<QDateTime>("phone");
        QTest::addColumn<bool>("fromRelay");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line"); // "" for none
        QTest::addColumn<bool>("off");
        const auto at = [](const QDate& d, const QTime& t, int hoursEast) {
            return QDateTime(d, t, Qt::OffsetFromUTC, hoursEast * 3600);
        };
        const QDate day(2026, 12, 23);
        // 15:32:14.9 UTC, as the phone shows it in its zone.
        const QDateTime utc = at(day, QTime(15, 32, 14, 900), 0);
        const QDateTime taipei(day, QTime(23, 32, 14, 900), QTimeZone("Asia/Taipei"));
        const QDateTime newYork = at(day, QTime(10, 32, 14, 900), -5);
        const auto clock = [](const QString& digits, const QString& zone) {
            return "0008" + digits + zone;
        };
        // 10:32:14 at UTC-5 is 15:32:14 UTC, the same second as the phone, though the two wall
        // clocks read five hours apart.
        QTest::newRow("UTC phone, panel set to UTC-5")
            << utc << false << clock("20261223103214", "85") << "Panel clock on time" << false;
        QTest::newRow("UTC phone, panel at UTC-5 behind")
            << utc << false << clock("20261223103009", "85") << "Panel clock 2 min 5 s behind"
            << true;
        QTest::newRow("Taipei phone, panel at UTC+8 ahead")
            << taipei << false << clock("20261223233259", "08") << "Panel clock 45 s ahead" << true;
        QTest::newRow("UTC-5 phone, panel at UTC+8")
            << newYork << false << clock("20261223233514", "08") << "Panel clock 3 min ahead"
            << true;
        QTest::newRow("Taipei phone, panel at UTC: 2 s behind is on time")
            << taipei << false << clock("20261223153212", "00") << "Panel clock on time" << false;
        QTest::newRow("2 s ahead is on time")
            << utc << false << clock("20261223153216", "00") << "Panel clock on time" << false;
        QTest::newRow("3 s is not")
            << utc << false << clock("20261223153211", "00") << "Panel clock 3 s behind" << true;
        // Here the date differs as well: 03:32:14 on the 24th at UTC+12 is 15:32:14 UTC on the
        // 23rd.
        QTest::newRow("UTC-5 phone, panel at UTC+12")
            << newYork << false << clock("20261224033214", "0C") << "Panel clock on time" << false;
        // The phone's wall time sent to a panel that keeps UTC-5: what the panel then shows.
        QTest::newRow("Taipei wall time in a UTC-5 panel")
            << taipei << false << clock("20261223233214", "85") << "Panel clock 13 h ahead" << true;
        // 22:02:14 at UTC+5 is 17:02:14 UTC, which is 1 h 30 min after 15:32:14.
        QTest::newRow("hours and minutes") << utc << false << clock("20261223220214", "05")
                                           << "Panel clock 1 h 30 min ahead" << true;
        // 06:22:14 at UTC-5 is 11:22:14 UTC on the 20th, so the gap is 3 d 4 h 10 min. Two units
        // are shown and the ten minutes are left out.
        QTest::newRow("days") << newYork << false << clock("20261220062214", "85")
                              << "Panel clock 3 d 4 h behind" << true;
        QTest::newRow("a year") << utc << false << clock("20251223153214", "00")
                                << "Panel clock 365 d behind" << true;
        // The phone stands at 00:00:05 UTC on 1 January and the panel at 23:59:50 UTC the day
        // before, so the year changes between the two and 15 s must still come out.
        QTest::newRow("over new year, in two zones")
            << at(QDate(2027, 1, 1), QTime(8, 0, 5), 8) << false << clock("20261231185950", "85")
            << "Panel clock 15 s behind" << true;
        // Without the panel's zone there is no telling how far off it is.
        QTest::newRow("no zone set")
            << utc << false << clock("20261223153214", "FF") << "" << false;
        // 80 would read as zero hours west, but it stands for Auto and must not be taken for UTC.
        QTest::newRow("Auto is no zone")
            << utc << false << clock("20261223153214", "80") << "" << false;
        QTest::newRow("not a zone byte")
            << utc << false << clock("20261223153214", "3A") << "" << false;
        QTest::newRow("a date alone, before any clock report")
            << utc << false << "000720261223153214"
            << "" << false;
        QTest::newRow("month 13") << utc << false << clock("20261323153214", "00") << "" << false;
        QTest::newRow("23:60") << utc << false << clock("20261223236014", "00") << "" << false;
        QTest::newRow("not digits") << utc << false << clock("2026122315321A", "00") << "" << false;
        // The relay keeps UTC: its clock says nothing about the panel's.
        QTest::newRow("the relay's clock")
            << utc << true << clock("20261223153214", "00") << "" << false;
    }
    void drift() {
        QFETCH(QDateTime, phone);
        QFETCH(bool, fromRelay);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QFETCH(bool, off);
        QVERIFY(phone.isValid());
        ClockRig r;
        // The phone time must be fixed before the frame arrives, because the drift is measured
        // against it.
        r.t.platform.now = phone;
        QCOMPARE(r.page()->drift(), QString()); // nothing before the panel answers
        fromRelay ? r.fromRelay(message) : r.fromPanel(message);
        // Waits for the year label and not for the drift line, since in many rows that line stays
        // empty. The labels take the digits even when they form no real date, and also from the
        // relay's clock, so this works for each row.
        QVERIFY(r.until([&] { return r.page()->timeText_table().at(0) != "YYYY,"; }));
        // The amounts are joined with no-break spaces; they are swapped for plain ones so that the
        // table stays readable.
        QCOMPARE(r.page()->drift().replace(QChar::Nbsp, ' '), line);
        QCOMPARE(r.page()->clockOff(), off);
    }

    void driftFollowsEveryClockAnswer() {
        ClockRig r;
        setting_page_2* page = r.page();
        const auto drift = [&] { return page->drift().replace(QChar::Nbsp, ' '); };
        // Counts the changes of the line, to be compared with the number of distinct steps further
        // down.
        QSignalSpy changed(page, &setting_page_2::driftChanged);
        // A phone in Taipei, 15:32:14 UTC; the panel keeps UTC-5.
        r.t.platform.now =
            QDateTime(QDate(2026, 12, 23), QTime(23, 32, 14), Qt::OffsetFromUTC, 8 * 3600);
        r.t.advance(1000);
        QCOMPARE(r.next(), QStringList{toPanel("8000")});
        // 10:30:09 at UTC-5 is 15:30:09 UTC, 125 s short of the phone's 15:32:14.
        r.fromPanel("00082026122310300985");
        QVERIFY(r.until([&] { return !page->drift().isEmpty(); }));
        QCOMPARE(drift(), QString("Panel clock 2 min 5 s behind"));
        QCOMPARE(r.next(), QStringList{toPanel("810103")});
        // Phone time sent: the panel takes Taipei's wall time, and keeps its zone.
        page->tapPhoneTime();
        page->sendReleased();
        // Phone time goes out as bare wall-clock digits under 0007, with no zone byte, so the
        // panel goes on using the zone it had.
        QCOMPARE(r.next(), QStringList{toPanel("000720261223233214")});
        QCOMPARE(drift(), QString("Panel clock 2 min 5 s behind")); // until the panel answers
        r.t.platform.now = r.t.platform.now.addSecs(1);
        // The answer has no zone, so the 85 from the earlier report still applies. The phone has
        // moved on by a second, which makes the gap 12 h 59 min 59 s, and at that size the odd
        // second does not show.
        r.fromPanel("000720261223233214");
        QVERIFY(r.until([&] { return drift() == "Panel clock 13 h ahead"; }));
        // Set from the relay in the phone's zone, it is on time.
        r.fromPanel("00082026122323321508");
        QVERIFY(r.until([&] { return drift() == "Panel clock on time"; }));
        QVERIFY(!page->clockOff());
        // Two minutes later the same answer is two minutes behind.
        r.t.platform.now = r.t.platform.now.addSecs(120);
        r.fromPanel("00082026122323321508");
        QVERIFY(r.until([&] { return drift() == "Panel clock 2 min behind"; }));
        // An answer that is no date leaves no line, rather than one about a nonsense date; a
        // panel that has lost its zone leaves none either.
        r.fromPanel("00082026122323329908");
        QVERIFY(r.until([&] { return page->drift().isEmpty(); }));
        r.fromPanel("00082026122323341508");
        QVERIFY(r.until([&] { return drift() == "Panel clock on time"; }));
        r.fromPanel("000820261223233415FF");
        QVERIFY(r.until([&] { return page->drift().isEmpty(); }));
        // The FF report before this wiped the remembered zone, so a date alone can no longer be
        // placed. No change can be waited for here, hence the wait for quiet before the check.
        r.fromPanel("000720261223233415");
        QVERIFY(r.quiet());
        QCOMPARE(page->drift(), QString());
        // The seven changes are 2 min 5 s behind, 13 h ahead, on time, 2 min behind, empty, on
        // time, empty. The last date leaves an empty line empty and must not raise the signal
        // again.
        QCOMPARE(changed.size(), 7);
        // In the user's language.
        r.t->setLanguage(4);
        // The phone now stands at 23:34:15 in Taipei, so 23:30:09 is 4 min 6 s behind.
        r.fromPanel("00082026122323300908");
        QVERIFY(r.until([&] { return !page->drift().isEmpty(); }));
        // The amount stays on one line.
        QCOMPARE(page->drift(),
                 QString("Horloge de la centrale en retard de 4\u00a0min\u00a06\u00a0s"));
    }

    // ------------------------------------------------------------ delays

    void sliderWrites_data() {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message");
        QTest::newRow("0 %") << 0 << 0 << 1 << "010101";
        QTest::newRow("2 %") << 0 << 2 << 3 << "010103";
        QTest::newRow("3 %") << 1 << 3 << 5 << "020105";
        QTest::newRow("4 %") << 2 << 4 << 10 << "03010A";
        QTest::newRow("24 %") << 0 << 24 << 60 << "01013C";
        QTest::newRow("47 %") << 1 << 47 << 120 << "020178";
        QTest::newRow("71 %") << 2 << 71 << 180 << "0301B4";
        QTest::newRow("94 %") << 0 << 94 << 240 << "0101F0";
        QTest::newRow("100 %") << 2 << 100 << 255 << "0301FF";
    }
    void sliderWrites() {
        QFETCH(int, slider);
        QFETCH(int, percent);
        QFETCH(int, seconds);
        QFETCH(QString, message);
        ClockRig r;
        setting_page_2* page = r.page();
        page->sliderBegan(slider);
        // A position passed on the way must leave no trace: the value sent is the one held at the
        // release.
        page->sliderMoved(slider, 50);
        page->sliderMoved(slider, percent);
        QCOMPARE(page->delay(slider), seconds);
        QVERIFY(r.sent().isEmpty()); // moving sends nothing
        page->sliderEnded(slider);
        QCOMPARE(r.next(), QStringList{toPanel(message)});
        QVERIFY(r.t->busy().isVisible());
    }

    void sliderWithoutAnswerGoesBack() {
        ClockRig r;
        r.t.advance(1000);
        QCOMPARE(r.next(), QStringList{toPanel("8000")});
        setting_page_2* page = r.page();
        // The panel's report sets the values to fall back to: 0A, 1E and 3C are 10, 30 and 60
        // seconds.
        r.fromPanel("0103"
                    "0A1E3C");
        QVERIFY(r.until([&] { return page->delay(0) == 10; }));
        // Empties the list of sent frames, so that the next one compared is the slider's own.
        r.sent();
        // A release without movement sends the value held.
        page->sliderBegan(1);
        page->sliderEnded(1);
        QCOMPARE(r.next(), QStringList{toPanel("02011E")});
        // A write is answered by a full delays report, and that report is what ends the busy
        // state.
        r.fromPanel("0103"
                    "0A1E3C");
        QVERIFY(r.until([&] { return !r.t->busy().isVisible(); }));

        page->sliderBegan(0);
        page->sliderMoved(0, 100);
        // The timeout runs from the release, and fetching the sent frame may move the clock. The
        // start is therefore noted first and the advance below covers just what is left up to 2999
        // ms; one more millisecond then makes 3000.
        const qint64 at = r.t.clock.nowMs();
        page->sliderEnded(0);
        QCOMPARE(r.next(), QStringList{toPanel("0101FF")});
        // Taken before the timeout, because the timeout itself reopens the link and the count has
        // to show one more.
        const int connections = r.relay.connections;
        r.t.advance(at + 2999 - r.t.clock.nowMs());
        QVERIFY(!r.t->alerts().isOpen());
        r.t.advance(1);
        QCOMPARE(r.alert(), r.t->text("response_time_out"_tk));
        // Slider 0 had shown 255; it returns to the last reported 10, and the other two keep their
        // reported values.
        QCOMPARE(page->delays(), QVariantList({10, 30, 60}));
        QCOMPARE(page->percents().at(0), QVariant(4));
        QVERIFY(r.relay.waitForConnections(connections + 1)); // the link was reopened
    }

    void sliderGoesBackWithoutAnyAnswer() {
        ClockRig r;
        r.page()->sliderBegan(2);
        r.page()->sliderMoved(2, 80);
        r.page()->sliderEnded(2);
        // Until the panel confirms it, the moved value is marked as pending in its text.
        QVERIFY(r.page()->delayTexts().at(2).endsWith(r.t->text("change_pending"_tk)));
        r.t.advance(3000);
        // Nothing the panel reported to go back to: no delay shows a value it never gave.
        const QString unread = r.t->text("not_read_yet"_tk);
        // The delays have a starting value of 30, but the texts must not pass it off as a reading,
        // so the moved slider shows the unread text like its neighbours.
        QCOMPARE(r.page()->delayTexts(), QStringList({unread, unread, unread}));
    }

    void readOnlyAccess() {
        // The argument sets onlyRead in the signed-in account, which allows reading and blocks
        // writing.
        ClockRig r(1);
        setting_page_2* page = r.page();
        QCOMPARE(page->countdown(), QString());
        r.t.advance(1000);
        QCOMPARE(r.next(), QStringList{toPanel("8000")}); // reading works
        page->sliderBegan(0);
        QCOMPARE(r.alert(), r.t->text("read_only"_tk));
        // The alert has to be answered before the next step, or the later alert check could be met
        // by this one.
        r.t->alerts().answer(0);
        page->sliderMoved(0, 90);
        page->sliderEnded(0);
        // The refused slider ignores the move and keeps the starting 30, as no delays report has
        // come in yet.
        QCOMPARE(page->delay(0), 30);
        page->tapPhoneTime();
        QCOMPARE(page->source(), int(setting_page_2::PhoneTime));
        page->sendPressed();
        QCOMPARE(r.alert(), r.t->text("read_only"_tk));
        r.t->alerts().answer(0);
        // Pressing raises the alert and releasing does the sending, so a release after a refused
        // press has to be checked on its own.
        page->sendReleased();
        QVERIFY(r.sent().isEmpty());
        page->openPicker(1);
        QCOMPARE(r.t->screens().currentName(), QString("setting_page_2_dateSet"));
    }

    // ------------------------------------------------------------ time source and send

    void timeSourceTicks() {
        ClockRig r;
        setting_page_2* page = r.page();
        QVERIFY(page->relayOffered());
        page->tapPhoneTime();
        QCOMPARE(page->source(), int(setting_page_2::PhoneTime));
        page->tapRelayTime();
        QCOMPARE(page->source(), int(setting_page_2::RelayTime));
        // A second tap on the chosen source clears it, so the choice can be taken back to none.
        page->tapRelayTime();
        QCOMPARE(page->source(), int(setting_page_2::None));
        // Through the boxes themselves: touching one clears the other.
        page->relayCheck()->tap();
        page->phoneCheck()->tap();
        QCOMPARE(page->source(), int(setting_page_2::PhoneTime));
        QVERIFY(page->phoneCheck()->checked());
        QVERIFY(!page->relayCheck()->checked());
        page->phoneCheck()->tap();
        QCOMPARE(page->source(), int(setting_page_2::None));
        QVERIFY(!page->phoneCheck()->checked());
        page->sendPressed();
        page->sendReleased();
        QVERIFY(r.sent().isEmpty()); // no source, nothing sent

        // A member is not offered the relay's time, so neither the tap handler nor the box may
        // select it, and the zone picker does not open.
        ClockRig member(0, QStringLiteral("member"));
        QVERIFY(!member.page()->relayOffered());
        member.page()->tapRelayTime();
        member.page()->relayCheck()->tap();
        QVERIFY(!member.page()->relayCheck()->checked());
        member.page()->openPicker(3);
        QCOMPARE(member.page()->source(), int(setting_page_2::None));
        QCOMPARE(member.t->screens().currentName(), QString("setting_page_2"));
    }

    void phoneTimeSend() {
        ClockRig r;
        r.t.platform.now = QDateTime(QDate(2027, 1, 2), QTime(12, 4, 5));
        r.page()->tapPhoneTime();
        r.page()->sendReleased();
        QCOMPARE(r.next(), QStringList{toPanel("000720270102120405")});
        // The labels change as soon as the time is sent, without waiting for an answer, and the
        // busy state is not shown. The drift line, in contrast, waits for the panel.
        QCOMPARE(r.page()->timeText_table(),
                 QStringList({"2027,", "01,", "02,", "12:", "04:", "05", "AM"}));
        QVERIFY(!r.t->busy().isVisible());
    }

    // The zone is the phone's wall time minus the relay's UTC digits. 01:30 on 1 December against
    // 23:30 on 30 November is +2 and is sent as 02; 19:00 against 03:00 the next day is -8 and is
    // sent as 88. A picked zone takes the place of the worked-out one in the message, not in the
    // label.
    void relayTimeSend_data() {
        QTest::addColumn<QDateTime>("phone");
        QTest::addColumn<QString>("relay");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("zone"); // "" when nothing may be sent
        QTest::addColumn<QString>("alert");
        const QDateTime firstAt0130(QDate(2026, 12, 1), QTime(1, 30));
        const QDateTime at1900(QDate(2026, 12, 16), QTime(19, 0));
        QTest::newRow("day before, +2") << firstAt0130 << "20261130233000"
                                        << "Auto"
                                        << "+2"
                                        << "02"
                                        << "";
        QTest::newRow("day after, -8") << at1900 << "20261217030000"
                                       << "Auto"
                                       << "-8"
                                       << "88"
                                       << "";
        QTest::newRow("same day, 0") << at1900 << "20261216190000"
                                     << "Auto"
                                     << "+0"
                                     << "00"
                                     << "";
        // 19:00 minus 05:00 is 14 hours, or 0E in hex. It is accepted although the picker's labels
        // end at +12.
        QTest::newRow("+14 fits") << at1900 << "20261216050000"
                                  << "Auto"
                                  << "+14"
                                  << "0E"
                                  << "";
        QTest::newRow("picked -5") << firstAt0130 << "20261130233000"
                                   << "-5"
                                   << "+2"
                                   << "85"
                                   << "";
        QTest::newRow("picked +12") << at1900 << "20261217030000"
                                    << "+12"
                                    << "-8"
                                    << "0C"
                                    << "";
        // 09:00 on the 16th minus 01:00 on the 17th is -16. The label still shows the result, but
        // nothing is sent.
        QTest::newRow("-16 does not fit")
            << QDateTime(QDate(2026, 12, 16), QTime(9, 0)) << "20261217010000"
            << "Auto"
            << "-16"
            << ""
            << "setting_menu_list_2_zone_bad";
        // With a relay time that is no date there is nothing to subtract from, so no offset is
        // worked out and the label stays at its default.
        QTest::newRow("no such date") << at1900 << "20261332190000"
                                      << "Auto"
                                      << "Default"
                                      << ""
                                      << "setting_menu_list_2_relay_time_bad";
        QTest::newRow("23:60") << at1900 << "20261216236000"
                               << "Auto"
                               << "Default"
                               << ""
                               << "setting_menu_list_2_relay_time_bad";
        QTest::newRow("not digits") << at1900 << "2026121619000A"
                                    << "Auto"
                                    << "Default"
                                    << ""
                                    << "setting_menu_list_2_relay_time_bad";
    }
    void relayTimeSend() {
        QFETCH(QDateTime, phone);
        QFETCH(QString, relay);
        QFETCH(QString, picked);
        QFETCH(QString, label);
        QFETCH(QString, zone);
        QFETCH(QString, alert);
        ClockRig r;
        // Lets the opening question go out first, so that the panel's answer to it can arrive
        // while the relay's time is awaited.
        r.t.advance(1000);
        QCOMPARE(r.next(), QStringList{toPanel("8000")});
        r.t.platform.now = phone;
        if (picked != "Auto") {
            r.page()->openPicker(3);
            auto* picker = r.screen<setting_page_2_utcSet>();
            QVERIFY(picker);
            // Wheels count their rows from one, while indexOf() counts from zero.
            picker->wheel(0)->select(int(setting_page_2_utcSet::zoneLabels().indexOf(picked)) + 1);
            picker->ok();
        }
        setting_page_2* page = r.page();
        QVERIFY(page);
        page->tapRelayTime();
        page->sendReleased();
        // The release sends just a question to the relay; the panel gets its time when the answer
        // is in.
        QCOMPARE(r.next(), QStringList{toRelay("800100")});
        QVERIFY(page->waiting());
        // The panel's clock answer (to the opening read) is not the relay's time.
        r.fromPanel("000820261216190000FF");
        QCOMPARE(r.next(), QStringList{toPanel("810103")});
        QVERIFY(page->waiting());

        r.fromRelay("0008" + relay + "00");
        QVERIFY(r.until([&] { return !page->waiting(); }));
        // A good answer produces two frames, so two are waited for; a refused one is checked for
        // having sent nothing.
        const QStringList out = zone.isEmpty() ? r.sent() : r.next(2);
        if (zone.isEmpty()) {
            QVERIFY2(out.isEmpty(), qPrintable(out.join(' ')));
            QCOMPARE(r.alert(), r.t->text(alert));
        } else {
            // The panel receives the relay's UTC digits unchanged together with the zone, and the
            // relay is told the same zone. The digits are not shifted to local time on the way.
            QCOMPARE(out, QStringList({toPanel("0008" + relay + zone), toRelay("8001" + zone)}));
            QVERIFY(!r.t->alerts().isOpen());
        }
        // The label shows the phone's own offset, also when a picked zone was sent.
        QCOMPARE(page->textUTC(), label);
    }

    // ------------------------------------------------------------ pickers

    void datePicker_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shown");
        QTest::newRow("29 Feb in a leap year") << "2024"
                                               << "02"
                                               << "30"
                                               << "29";
        QTest::newRow("28 Feb otherwise") << "2025"
                                          << "02"
                                          << "31"
                                          << "28";
        QTest::newRow("30 November") << "2026"
                                     << "11"
                                     << "31"
                                     << "30";
        QTest::newRow("31 December") << "2036"
                                     << "12"
                                     << "31"
                                     << "31";
        QTest::newRow("first year") << "2016"
                                    << "01"
                                    << "01"
                                    << "01";
    }
    void datePicker() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, shown);
        ClockRig r;
        setting_page_2* page = r.page();
        page->openPicker(1);
        auto* picker = r.screen<setting_page_2_dateSet>();
        QVERIFY(picker);
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_2_dateSet"));
        // Ten years either side of the phone's year, each wheel at its first label.
        QCOMPARE(picker->wheel(0)->labels().size(), 21);
        QCOMPARE(picker->wheel(0)->labels().first(), QString("2016"));
        QCOMPARE(picker->wheel(0)->labels().last(), QString("2036"));
        QCOMPARE(picker->wheel(1)->getValue(), QString("01"));
        QCOMPARE(picker->wheel(2)->getValue(), QString("01"));
        picker->wheel(0)->select(int(picker->wheel(0)->labels().indexOf(year)) + 1);
        picker->wheel(1)->select(month.toInt());
        picker->wheel(2)->select(day.toInt());
        picker->ok();
        QCOMPARE(r.page(), page); // the same screen, kept while the picker showed
        QCOMPARE(r.t->state()._nowPage, QString("setting_page_2"));
        QCOMPARE(page->timeText_table().mid(0, 3),
                 QStringList({year + ",", month + ",", shown + ","}));
        // The two results differ in order: setTimeValue() starts with month, day, year, while
        // timeStrReady() is year, month, day. The time half stays at zeros until a time is picked.
        QCOMPARE(page->setTimeValue().mid(0, 3), QStringList({month, shown, year}));
        QCOMPARE(page->timeStrReady(), year + month + shown + "000000");
    }

    // Calls the day rule directly, because the year wheel reaches ten years either side of the
    // phone's year and so shows neither 2000 nor 2100. 2100 divides by 100 but not by 400, so its
    // February ends on the 28th.
    void gregorianMonths_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("kept");
        QTest::newRow("2000 is a leap year") << "2000"
                                             << "02"
                                             << "31"
                                             << "29";
        QTest::newRow("2100 is not") << "2100"
                                     << "02"
                                     << "29"
                                     << "28";
        QTest::newRow("April") << "2026"
                               << "04"
                               << "31"
                               << "30";
        QTest::newRow("June") << "2026"
                              << "06"
                              << "30"
                              << "30";
        QTest::newRow("September") << "2026"
                                   << "09"
                                   << "31"
                                   << "30";
        QTest::newRow("July") << "2026"
                              << "07"
                              << "31"
                              << "31";
    }
    void gregorianMonths() {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, kept);
        QCOMPARE(setting_page_2_dateSet::dayIn(year, month, day), kept);
    }

    // The hour wheel runs from 01 to 24, so midnight is picked as 24 and labelled PM, while 12 is
    // AM.
    void timePicker_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("01") << 1 << QStringList{"01:", "07:", "09", "AM"};
        QTest::newRow("12 is AM") << 12 << QStringList{"12:", "07:", "09", "AM"};
        QTest::newRow("13") << 13 << QStringList{"13:", "07:", "09", "PM"};
        QTest::newRow("24") << 24 << QStringList{"24:", "07:", "09", "PM"};
    }
    void timePicker() {
        QFETCH(int, hour);
        QFETCH(QStringList, labels);
        ClockRig r;
        r.page()->openPicker(2);
        auto* picker = r.screen<setting_page_2_timeSet>();
        QVERIFY(picker);
        QCOMPARE(picker->wheel(0)->labels().size(), 24);
        QCOMPARE(picker->wheel(0)->labels().first(), QString("01"));
        QCOMPARE(picker->wheel(1)->labels().size(), 60);
        picker->wheel(0)->select(hour);
        // Minutes and seconds start at 00, so row 8 is 07 and row 10 is 09; hours start at 01, so
        // there the row equals the hour.
        picker->wheel(1)->select(8);
        picker->wheel(2)->select(10);
        picker->ok();
        QCOMPARE(r.page()->timeText_table().mid(3), labels);
        // No date has been picked, so its eight digits are zeros.
        QCOMPARE(r.page()->timeStrReady(),
                 QString("00000000%1%2").arg(hour, 2, 10, QChar('0')).arg("0709"));
    }

    // The choice uses the same zone byte as the clock messages: +12 is 0C, -12 is 8C. Zero hours
    // is 00 and Auto is 80, so the two stay apart.
    void zonePicker_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("choice");
        QTest::newRow("+8") << "+8"
                            << "UTC+8"
                            << "08";
        QTest::newRow("-5") << "-5"
                            << "UTC-5"
                            << "85";
        QTest::newRow("+12") << "+12"
                             << "UTC+12"
                             << "0C";
        QTest::newRow("-12") << "-12"
                             << "UTC-12"
                             << "8C";
        QTest::newRow("+0") << "+0"
                            << "UTC+0"
                            << "00";
        QTest::newRow("Auto") << "Auto"
                              << "Default"
                              << "80";
    }
    void zonePicker() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, choice);
        ClockRig r;
        setting_page_2* page = r.page();
        // A zone picked before makes "Auto" visible as a change back.
        page->openPicker(3);
        // Row 1 is -12, the most westerly zone, which is why the choice becomes 8C.
        r.screen<setting_page_2_utcSet>()->wheel(0)->select(1);
        r.screen<setting_page_2_utcSet>()->ok();
        QCOMPARE(page->nowUTC(), QString("8C"));
        page->openPicker(3);
        auto* picker = r.screen<setting_page_2_utcSet>();
        // The whole hours from -12 to +12 make 25 labels, and Auto is the 26th.
        QCOMPARE(picker->wheel(0)->labels().size(), 26);
        QCOMPARE(picker->wheel(0)->getValue(), QString("Auto")); // each visit starts there
        picker->wheel(0)->select(int(picker->wheel(0)->labels().indexOf(label)) + 1);
        picker->ok();
        QCOMPARE(page->textUTC(), shown);
        QCOMPARE(page->nowUTC(), choice);
    }

    void pickerBackChangesNothing() {
        ClockRig r;
        setting_page_2* page = r.page();
        page->openPicker(1);
        r.screen<setting_page_2_dateSet>()->wheel(1)->select(5);
        r.screen<setting_page_2_dateSet>()->back();
        QCOMPARE(r.page(), page);
        QCOMPARE(page->timeText_table().at(1), QString("MM,"));
        // While a picker shows, answers do not reach the clock screen; back on it, they do.
        page->openPicker(2);
        r.fromPanel("0103"
                    "0A0A0A");
        // Nothing is expected to happen, so the link is given time to go quiet before the delay is
        // checked for being unchanged.
        QVERIFY(r.quiet());
        r.t.advance(100);
        QCOMPARE(page->delay(0), 30);
        r.screen<setting_page_2_timeSet>()->back();
        // The report is sent again, so the test does not depend on the earlier one being kept.
        r.fromPanel("0103"
                    "0A0A0A");
        QVERIFY(r.until([&] { return page->delay(0) == 10; }));
    }

    void leavingDiscardsTheScreen() {
        ClockRig r;
        // A QPointer turns null when its object is destroyed, which is how the test sees the
        // deletion; a plain pointer would dangle.
        QPointer<setting_page_2> page = r.page();
        page->openPicker(1);
        QVERIFY(r.t->screens().isCached("setting_page_2"));
        // Taken away from the picker (the panel was armed): the clock screen goes too.
        r.t->goTo("mainMenu");
        QVERIFY(!r.t->screens().isCached("setting_page_2"));
        r.t.advance(1000);
        // Objects given to deleteLater() go when their DeferredDelete event is delivered. Sending
        // those events here makes the deletion happen before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);

        r.t->goTo("setting_page_2");
        page = r.page();
        page->back();
        QCOMPARE(r.t->screens().currentName(), QString("setting_menu"));
        QVERIFY(!r.t->screens().isCached("setting_page_2"));
        r.t.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
    }
    // ------------------------------------------------------------ against the simulator

    void clockAgainstTheSimulator() {
        Sim sim;
        QVERIFY(sim.start());
        TestApp t(sim.relay(), sim.api(), sim.web());
        t.build();
        registerScreens(t->screens());
        QVERIFY(signIn(t, "demo@vigil.test", "demo1234"));
        t->goTo("code_check");
        // The screen's ok() is called by name through the meta-object, so this test needs no
        // header for the code screen.
        QMetaObject::invokeMethod(t->screens().current(), "ok", Q_ARG(QString, "1234"));
        QVERIFY(until(t, [&] { return t->screens().currentName() == "setting_menu"; }));
        t->goTo("setting_page_2");
        auto* page = qobject_cast<setting_page_2*>(t->screens().current());
        // The panel's clock, then the delays it holds.
        QVERIFY(until(t, [&] { return page->delay(2) == 180; }));
        QCOMPARE(page->delays(), QVariantList({30, 20, 180}));
        const sim::PanelEmulator* panel = sim.sim.relay()->panel(kHome);
        const auto panelClock = [&] {
            // Skips the four-digit code and takes yyyyMMddHHmm. The seconds are left out because
            // the simulated clock goes on running.
            return panel->clockReport(sim.sim.database().nowMs()).mid(4, 12); // to the minute
        };

        // The phone five hours behind the relay's UTC.
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        // UTC's digits are relabelled as local time and moved back five hours, so the phone's wall
        // clock reads like that of a UTC-5 user whatever the machine's zone.
        t.platform.now = QDateTime(utc.date(), utc.time(), Qt::LocalTime).addSecs(-5 * 3600);
        page->tapPhoneTime();
        page->sendReleased();
        QVERIFY(until(t, [&] { return panelClock() == t.platform.now.toString("yyyyMMddHHmm"); }));

        page->tapRelayTime();
        page->sendReleased();
        // Both must hold: the page has its answer from the relay, and the panel has taken the zone
        // that goes with it.
        QVERIFY(until(t, [&] { return !page->waiting() && panel->relayZone() == "85"; }));
        QCOMPARE(sim.sim.relay()->userZone(t->state()._myID), QString("85"));
        // Right after sending, the label has the offset without the UTC prefix, as relayTimeSend()
        // checks, so the prefixed form has to be waited for.
        QVERIFY(until(t, [&] { return page->textUTC() == "UTC-5"; }));
        QVERIFY(panel->clockReport(sim.sim.database().nowMs()).endsWith("85"));
        // The panel was given UTC and zone 85 and works out the wall time itself, which brings it
        // back to the phone's time.
        QCOMPARE(panelClock(), t.platform.now.toString("yyyyMMddHHmm"));

        page->sliderBegan(0);
        page->sliderMoved(0, 100);
        page->sliderEnded(0);
        QVERIFY(until(t, [&] { return !t->busy().isVisible(); }));
        // FF is the new 255; 14 and B4 are the untouched 20 and 180, so writing one delay left the
        // others alone.
        QCOMPARE(panel->delaysReport(), QString("0103FF14B4"));
    }
};

// Creates the application and runs the slots. The moc file included after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestClockScreens)
#include "tst_clock_screens.moc"
