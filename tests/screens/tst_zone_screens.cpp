/*
 * Checks the zone pages behind setting_page_1 (sensors) and setting_page_8 (their actions and
 * nicknames) for the PN7214 family, which splits 64 slots over several pages, and for RL940, which
 * has one page. Each test of a screen builds its own Zones, opens a page, plays panel reports in
 * with answer() and touches rows. It then compares the frames sent since a mark() with the
 * expected ones, along with labels, flags and alerts. Time moves only where a test advances it,
 * while nickname traffic has to be waited for. After goTab() the current screen has to be fetched
 * again, since each zone has its own page object.
 */
#include <QTest>

#include "InstallerRig.h"
#include "PlayedService.h"
#include "ServiceAnswer.h"
#include "ZoneCommon.h"
#include "setting_page_1_zone.h"
#include "setting_page_8_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// "6141" with these type codes by slot (1-based), every other slot empty.
QString types(const QHash<int, QString>& codes) {
    // Six characters of header and 64 two-character codes make 134 characters; the code of slot i
    // starts at 6 + 2 * (i - 1), so slot 11 is at 26.
    QString m = QStringLiteral("6141FF");
    for (int i = 1; i <= 64; ++i)
        m += codes.value(i, QStringLiteral("00"));
    return m;
}
// "6242" with these action codes by slot, every other one "01".
QString actions(const QHash<int, QString>& codes) {
    // The header is two characters longer than that of the type report, so the code of slot i
    // starts at 8 + 2 * (i - 1). The default "01" means box 1 and not partial.
    QString m = QStringLiteral("6242FFFF");
    for (int i = 1; i <= 64; ++i)
        m += codes.value(i, QStringLiteral("01"));
    return m;
}

// A nickname list as the account service answers it.
QByteArray nickList(const QHash<int, QString>& names) {
    // Slots without a name get an entry too, so that an entry's position and its num always agree.
    QJsonArray list;
    for (int i = 1; i <= 64; ++i)
        list.append(QJsonObject{{"num", i}, {"nickname", names.value(i)}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// A signed-in master with the link open to a recording relay and a scripted account service.
struct Zones : PlayedService, InstallerRig {
    // nicksArrive() compares the app's state with this, so it must match the scripted list; change
    // both through nicknames().
    QHash<int, QString> names; // the service's nicknames by slot

    // Bases are built in the order they are declared. PlayedService has to stay first, because the
    // service's api() is passed on while InstallerRig is being built.
    explicit Zones(const QString& family = QStringLiteral("PN7214"))
        : PlayedService({{"/getSensorList", nickList({})},
                         {"/updateSensorNickname", R"({"code":200,"msg":"update successfully"})"}},
                        R"({"code":200})"),
          InstallerRig({.family = family,
                        .probes = {"mainMenu", "sign_login", "setting_menu"},
                        .api = api()}) {}
    App& app() { return *t; }
    QString page() { return app().screens().currentName(); }
    // The names the service answers from now on.
    void nicknames(const QHash<int, QString>& bySlot) {
        // This changes only what the next request is answered with. A page that has already
        // fetched its names keeps the old ones until it asks again.
        names = bySlot;
        answers["/getSensorList"] = nickList(names);
    }
    // The app has asked for the nicknames `count` times and holds the service's names.
    bool nicksArrive(int count) {
        // Both conditions are needed. With no names scripted, the comparison could hold before a
        // single request was made; the count alone could be reached before the app has taken the
        // answer in. Slots count from 1, the app's array from 0.
        return arrives([&] {
            if (bodies("/getSensorList").size() < count) return false;
            for (int i = 1; i <= 64; ++i)
                if (app().state()._nick_FF[i - 1] != names.value(i)) return false;
            return true;
        });
    }
};

QString label(ZonePage* p, int row) {
    return p->rows()->value(row, "label").toString();
}
bool flag(ZonePage* p, int row, const char* role) {
    return p->rows()->value(row, role).toBool();
}

} // namespace

// Functions ending in _data fill a table, and Qt Test runs the function of the same name once per
// row. The first half covers the sensor pages, the second the action pages.
class TestZoneScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slotTexts() {
        // Two codes can share one text, as 21 and 22 do, and an unknown code gives an empty key
        // rather than a guess. Row bytes are two upper-case hex digits: 32 becomes 20 and 12
        // becomes 0C.
        QCOMPARE(zones::typeKey("21"), QString("sensor_window"));
        QCOMPARE(zones::typeKey("22"), QString("sensor_window"));
        QCOMPARE(zones::typeKey("23"), QString("sensor_door"));
        QCOMPARE(zones::typeKey("24"), QString("sensor_door"));
        QCOMPARE(zones::typeKey("7F"), QString());
        QCOMPARE(zones::rowByte(32), QString("20"));
        QCOMPARE(zones::rowByte(12), QString("0C"));
    }

    void nicknameAnswers_data() {
        QTest::addColumn<QString>("answer");
        // Whether nicknamesOf() returns a list at all. If it does not, the first and third columns
        // are not looked at.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("third");
        QTest::newRow("a full list")
            << QString(nickList({{1, "Door"}, {3, "Hall"}})) << true << "Door"
            << "Hall";
        // The only entry has no num, so its position decides the slot. The list is still filled up
        // to 64 names, which leaves the third one empty.
        QTest::newRow("short list") << R"([{"nickname":"Door"}])" << true << "Door"
                                    << "";
        // A bad entry yields an empty name but still uses up its place. "Hall" is third in the
        // answer and therefore stays at slot 3 instead of moving up.
        QTest::newRow("malformed entries")
            << R"([{"nickname":5},"x",{"nickname":"Hall"},null])" << true << ""
            << "Hall";
        QTest::newRow("an error object keeps the names")
            << R"({"code":401,"msg":"no"})" << false << ""
            << "";
        QTest::newRow("not JSON") << "<html>" << false << ""
                                  << "";
        // In the raw literal the backslash and n reach the JSON parser as an escape, so the name
        // holds a real line break, which turns into one space.
        QTest::newRow("line breaks fold")
            << R"([{"nickname":"Front\ndoor"}])" << true << "Front door"
            << "";
    }
    void nicknameAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QFETCH(QString, first);
        QFETCH(QString, third);
        const auto names = zones::nicknamesOf(ServiceAnswer(answer));
        QCOMPARE(names.has_value(), taken);
        // Without a list there is nothing to dereference; the comparison above has already checked
        // that this was expected.
        if (!names) return;
        QCOMPARE(names->size(), 64);
        QCOMPARE(names->at(0), first);
        QCOMPARE(names->at(2), third);
    }

    // The PN7214 family is built from its last page down; one read for all five pages.
    void pn7214Opening() {
        Zones z;
        z.grant();
        // With the stored report emptied, every label has to start as not read yet.
        z.app().record().mySave_page_1.clear();
        // The mark comes after grant(), so whatever that sent is not counted with the frames of
        // the opening.
        const int n = z.mark();
        // The family's own name is no page: going to it builds all five zone pages and ends on
        // zone 1.
        z.app().goTo("setting_page_1");
        QCOMPARE(z.page(), QString("setting_page_1_zone_1"));
        for (int k = 1; k <= 5; ++k)
            QVERIFY(z.app().screens().isCached(QStringLiteral("setting_page_1_zone_%1").arg(k)));
        QCOMPARE(z.app().state()._nowPage, QString("setting_page_1_zone_1"));
        QCOMPARE(z.sentSince(n), QStringList{"E101FF"});
        QVERIFY(z.app().busy().isVisible());
        auto* p1 = z.screen<setting_page_1_zone>();
        // One countdown for the family, not one tick per page made.
        QCOMPARE(p1->familyCountdown(), QString("60"));
        // The counter is one step ahead of the label. Had each of the five pages taken a tick of
        // its own, it would stand at 55.
        QCOMPARE(z.app().state().codeTime_sss, 59);
        // Nothing stored from this panel: not read yet, until its report.
        QCOMPARE(label(p1, 1), "Z1S1  " + z.app().text("not_read_yet"_tk));
        // A slot that has not been read still offers the plus, so enrolling does not depend on a
        // report.
        QVERIFY(flag(p1, 1, "unread") && flag(p1, 1, "plus"));
        QVERIFY(z.nicksArrive(1));

        // Index 10 is slot 11. It is set only after the service's empty list has arrived, because
        // a later arrival would overwrite it.
        z.app().state()._nick_FF[10] = "Back door";
        // Zones 1 to 4 hold 8 slots each, so slot = 8 * (zone - 1) + row. Slot 11 is zone 2 row 3,
        // slot 17 is zone 3 row 1 and slot 64 is zone 5 row 32.
        z.answer(types({{11, "23"}, {17, "7F"}, {64, "10"}}));
        // Every page is redrawn, the ones not shown too.
        p1->goTab(3);
        auto* p3 = z.screen<setting_page_1_zone>();
        QCOMPARE(p3->zone(), 3);
        QCOMPARE(p3->familyCountdown(), QString("60"));
        // A type the app does not know: taken, bare label.
        QCOMPARE(label(p3, 1), QString("Z3S1"));
        QVERIFY(flag(p3, 1, "mark"));
        QVERIFY(!flag(p3, 1, "plus"));
        // Slot 24 is empty in the report. Once read, an empty slot shows its bare label, without
        // the not-read text.
        QCOMPARE(label(p3, 8), QString("Z3S8"));
        p3->goTab(2);
        auto* p2 = z.screen<setting_page_1_zone>();
        QCOMPARE(label(p2, 3), "Z2S3  " + z.app().text("sensor_door"_tk) + " [Back door]");
        p2->goTab(5);
        auto* p5 = z.screen<setting_page_1_zone>();
        // Zone 5 takes all that is left, slots 33 to 64.
        QCOMPARE(p5->rowCount(), 32);
        QCOMPARE(label(p5, 32), "Z5S32  " + z.app().text("sensor_smoke"_tk));
        // Tabs do not rebuild or read again.
        QCOMPARE(z.sentSince(n), QStringList{"E101FF"});
    }

    void writes_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row"); // 0: the remove-zone button
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("clearedSlot"); // 0: the nickname stays
        // The frame is 6003, zone byte, row byte and an action, 01 to enrol and 02 to remove. Zone
        // 2 row 3 gives 02, 03, 01, and its slot 8 + 3 = 11 is the one whose nickname is cleared.
        QTest::newRow("enrol row 3 of zone 2") << "PN7214" << 2 << 3 << "add"
                                               << "sensor Z2S3 ?"
                                               << "6003020301" << 11;
        // Row 32 is byte 20 in hex. This is slot 64, the one enrolment in the table that must
        // leave the nickname alone.
        QTest::newRow("enrol row 32 of zone 5 keeps the name") << "PN7214" << 5 << 32 << "add"
                                                               << "sensor Z5S32 ?"
                                                               << "6003052001" << 0;
        QTest::newRow("remove row 1 of zone 1") << "PN7214" << 1 << 1 << "remove"
                                                << "sensor Z1S1 ?"
                                                << "6003010102" << 0;
        // FF in place of the row byte addresses the whole zone.
        QTest::newRow("remove zone 3") << "PN7214" << 3 << 0 << "remove"
                                       << "zone 3 ?"
                                       << "600303FF02" << 0;
        // RL940 has no zones: the table says 0, the frame carries FF as its zone byte, and the row
        // is the slot itself, here 12 = 0C.
        QTest::newRow("RL940 remove row 12") << "RL940" << 0 << 12 << "remove"
                                             << "sensor 12 ?"
                                             << "6003FF0C02" << 0;
        QTest::newRow("RL940 enrol row 40") << "RL940" << 0 << 40 << "add"
                                            << "sensor 40 ?"
                                            << "6003FF2801" << 40;
        // With no zone to name, removing everything sends FF for both the zone and the row.
        QTest::newRow("RL940 remove all") << "RL940" << 0 << 0 << "remove"
                                          << "all sensor ?"
                                          << "6003FFFF02" << 0;
    }
    void writes() {
        QFETCH(QString, family);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(QString, first);
        QFETCH(QString, question);
        QFETCH(QString, frame);
        QFETCH(int, clearedSlot);
        Zones z(family);
        z.grant();
        z.app().goTo("setting_page_1");
        // Zone 1 is already showing, and zone 0 stands for the single RL940 page, which has no
        // tabs.
        if (zone > 1) z.screen<setting_page_1_zone>()->goTab(zone);
        auto* p = z.screen<setting_page_1_zone>();
        QCOMPARE(p->zone(), zone);
        // Slot 1 and 12 hold sensors, the rest is empty.
        z.answer(types({{1, "23"}, {12, "20"}}));
        // The first fetch has to be finished here, so that the second one awaited below can only
        // come from the clearing of a nickname.
        QVERIFY(z.nicksArrive(1));
        const int n = z.mark();
        if (row == 0) {
            p->removeZone();
        } else {
            // A touch is a press followed by a release. What the press leads to depends on the
            // slot: a taken one asks to remove, an empty one to add. The rows of the table are
            // chosen to fit slots 1 and 12 being taken.
            p->pressRow(row);
            p->release();
        }
        QVERIFY(p->confirmOpen());
        QCOMPARE(p->confirmFirst(), z.app().text(first));
        // The table holds key words in place of screen texts; each is swapped for the app's own
        // text. "zone 3 ?" thus becomes the zone text, a space and "3 ?".
        QString expected = question;
        expected.replace("sensor", z.app().text("sensor"_tk))
            .replace("zone ", z.app().text("zone"_tk) + " ")
            .replace("all ", z.app().text("all"_tk) + " ");
        QCOMPARE(p->confirmQuestion(), expected);
        // The PN7214 pages show a fixed word on the button, the RL940 page the translated one.
        QCOMPARE(p->yesText(), family == "RL940" ? z.app().text("yes"_tk) : QString("YES"));
        // Opening the question must not send anything; the frame goes out only with yes().
        QCOMPARE(z.sentSince(n), QStringList());
        p->yes();
        QVERIFY(!p->confirmOpen());
        QCOMPARE(z.sentSince(n), QStringList{frame});
        QVERIFY(z.app().busy().isVisible());
        const bool enrol = first == "add";
        QCOMPARE(p->learning(), enrol);
        if (enrol) {
            // Only the learning row's icon shows, turned into a cross, on an orange bar.
            QVERIFY(flag(p, row, "plus") && flag(p, row, "crossed") && flag(p, row, "learning"));
            QVERIFY(!flag(p, 1, "mark") && !flag(p, 1, "plus"));
        }
        if (clearedSlot != 0) {
            // Clearing a name is followed by a fresh fetch of the list, the second of this test.
            QVERIFY(z.nicksArrive(2));
            QCOMPARE(z.bodies("/updateSensorNickname"),
                     QList<QByteArray>{
                         QStringLiteral(R"({"nickname":"","num":%1})").arg(clearedSlot).toUtf8()});
        } else {
            // An empty list of requests proves nothing while one could still be on its way, so the
            // test waits first.
            QVERIFY(z.quiet());
            QCOMPARE(z.bodies("/updateSensorNickname"), QList<QByteArray>());
        }
        // The panel's report ends learn mode and shows the slot.
        z.answer(types({{1, "23"}, {12, "20"}, {p->slotOf(std::max(row, 1)), "21"}}));
        // The zone button has row 0 and no slot of its own, so the report uses row 1 for it. Where
        // that slot is also 1, the later entry of the table wins and the slot reads 21.
        QVERIFY(!p->learning());
        QVERIFY(!z.app().alerts().isOpen());
    }

    void learnMode() {
        Zones z;
        z.grant();
        z.app().goTo("setting_page_1");
        auto* p = z.screen<setting_page_1_zone>();
        z.answer(types({{1, "23"}}));
        // Row 7 is empty in the report, so this touch asks to enrol and yes() starts learn mode.
        p->pressRow(7);
        p->release();
        p->yes();
        z.answer("AC01AC"); // the panel waits for the sensor
        // This answer is no slot report and must leave learn mode running.
        QVERIFY(p->learning());
        const int n = z.mark();
        // Everything but the learning row is inert.
        p->pressRow(1);
        p->release();
        p->removeZone();
        p->goTab(2);
        p->back();
        QVERIFY(!p->confirmOpen());
        QCOMPARE(z.page(), QString("setting_page_1_zone_1"));
        QCOMPARE(z.sentSince(n), QStringList());
        // Touching the learning row stops it.
        p->pressRow(7);
        p->release();
        // The stop frame names neither zone nor row: FF stands in both places, with action 00.
        QCOMPARE(z.sentSince(n), QStringList{"6003FFFF00"});
        QVERIFY(!p->learning());
        // The marks of the other rows, hidden while learning, come back at once and do not wait
        // for the panel's answer.
        QVERIFY(flag(p, 1, "mark"));
        // The two steps add up to 3010 ms and so straddle the 3 second limit: at 2990 nothing may
        // have happened yet.
        z.t.advance(2990);
        QVERIFY(!z.app().alerts().isOpen());
        // No answer: the panel is taken to be learning still.
        z.t.advance(20);
        // Learn mode is taken up again for the same row, so that the installer can try to stop it
        // once more.
        QVERIFY(p->learning());
        QVERIFY(flag(p, 7, "crossed") && flag(p, 7, "learning"));
        QCOMPARE(z.alert(), z.app().text("response_time_out"_tk));
    }

    void timeoutOfAWrite_data() {
        QTest::addColumn<int>("zone");
        QTest::addColumn<bool>("fixedTitle");
        QTest::newRow("first zone page: fixed words") << 1 << true;
        QTest::newRow("another page: the texts") << 2 << false;
    }
    void timeoutOfAWrite() {
        QFETCH(int, zone);
        QFETCH(bool, fixedTitle);
        Zones z;
        z.grant();
        // In a language other than English, the fixed words "Message" and "OK" can be told apart
        // from the translated texts.
        z.app().setLanguage(2);
        z.app().goTo("setting_page_1");
        // Slots 1 and 9 are row 1 of zones 1 and 2, so the same touch asks for a removal on either
        // page.
        z.answer(types({{9, "23"}, {1, "23"}}));
        z.screen<setting_page_1_zone>()->goTab(zone);
        auto* p = z.screen<setting_page_1_zone>();
        // Read before the write, because the timeout is expected to make the app connect to the
        // relay again.
        const int connections = z.relay.connections;
        p->pressRow(1);
        p->release();
        p->yes();
        z.t.advance(3100);
        QCOMPARE(z.alert(), z.app().text("response_time_out"_tk));
        QCOMPARE(z.app().alerts().title(),
                 fixedTitle ? QString("Message") : z.app().text("message"_tk));
        QCOMPARE(z.app().alerts().buttons(),
                 QStringList{fixedTitle ? QString("OK") : z.app().text("ok"_tk)});
        QVERIFY(z.relay.waitForConnections(connections + 1));
        // The stored report is drawn again: the slot is still taken.
        QVERIFY(flag(p, 1, "mark"));
    }

    // An enrolment the panel never answers ends with its timeout, whatever the record holds: the
    // page shows this panel's last report, or that it has none, and lets the installer go on.
    void enrolmentTimeout_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored"); // "default", "other" (another panel's), "own"
        // The row to enrol must be empty wherever the panel's own report is stored, or the touch
        // would ask to remove it.
        QTest::newRow("PN7214 zone 1, install default") << "PN7214" << 1 << 7 << "default";
        QTest::newRow("PN7214 zone 3, another panel's report") << "PN7214" << 3 << 2 << "other";
        QTest::newRow("PN7214 zone 5, this panel's report") << "PN7214" << 5 << 30 << "own";
        QTest::newRow("RL940, install default") << "RL940" << 0 << 40 << "default";
        QTest::newRow("RL940, another panel's report") << "RL940" << 0 << 12 << "other";
        QTest::newRow("RL940, this panel's report") << "RL940" << 0 << 12 << "own";
    }
    void enrolmentTimeout() {
        QFETCH(QString, family);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(QString, stored);
        Zones z(family);
        z.grant();
        // Worked out here and not taken from the page, so that a wrong mapping in the page shows
        // up. Zone 5 row 30 is 8 * 4 + 30 = 62; on RL940 row 12 is slot 12.
        const auto slotOf = [&](int r) { return zone == 0 ? r : 8 * (zone - 1) + r; };
        // The page's first row holds a door in the stored report; the other panel's has the
        // enrolled slot taken as well, and its table is what the app last heard.
        const QString kOther = QStringLiteral("02C1B2C3D4E5F603");
        if (stored == "default") {
            z.app().record().writeDefaultSnapshots(kMe);
        } else if (stored == "other") {
            // A stored report begins with the panel it came from. This one names another panel
            // than the one in use, so its contents must not be shown as this panel's.
            z.app().record().mySave_page_1 =
                kOther + kMe + types({{slotOf(1), "23"}, {slotOf(row), "21"}});
            z.app().state()._zone_FF[slotOf(1) - 1] = "23";
            z.app().state()._zone_FF[slotOf(row) - 1] = "21";
        } else {
            // The same layout, but naming the panel in use: its report counts, and row 1 shows a
            // door from the start.
            z.app().record().mySave_page_1 = kHome + kMe + types({{slotOf(1), "23"}});
        }
        z.app().goTo("setting_page_1");
        if (zone > 1) z.screen<setting_page_1_zone>()->goTab(zone);
        auto* p = z.screen<setting_page_1_zone>();
        QCOMPARE(p->zone(), zone);
        const bool own = stored == "own";
        const QString unread = "  " + z.app().text("not_read_yet"_tk);
        // Only the panel's own report gives row 1 a type; in the other two cases the label ends in
        // the not-read text.
        const QString first =
            p->rowLabel(1) + (own ? "  " + z.app().text("sensor_door"_tk) : unread);
        QCOMPARE(label(p, 1), first);
        QCOMPARE(label(p, row), p->rowLabel(row) + (own ? QString() : unread));
        // This holds for the other panel's report as well, although that one has the slot taken. A
        // plus means the touch below asks to add, not to remove.
        QVERIFY(flag(p, row, "plus"));

        const int connections = z.relay.connections;
        const int n = z.mark();
        p->pressRow(row);
        p->release();
        QCOMPARE(p->confirmFirst(), z.app().text("add"_tk));
        p->yes();
        QCOMPARE(z.sentSince(n), QStringList{"6003" + p->zoneByte() + zones::rowByte(row) + "01"});
        QVERIFY(p->learning());
        // Just short of the 3 second limit, learn mode must still be on; the next 20 ms cross it.
        z.t.advance(2990);
        QVERIFY(p->learning());
        z.t.advance(20);
        // Learn mode is over: no bar, no cross, the page takes touches again.
        QVERIFY(!p->learning());
        // Unlike a stop that goes unanswered, an enrolment that goes unanswered ends learn mode.
        // Were the page left inert, its tabs and back() would do nothing.
        QVERIFY(!p->inert());
        QVERIFY(!flag(p, row, "learning") && !flag(p, row, "crossed"));
        QVERIFY(!z.app().busy().isVisible());
        // The labels have to be what they were before the touch: the attempt must neither invent a
        // report nor lose the stored one.
        QCOMPARE(label(p, 1), first);
        QCOMPARE(flag(p, 1, "mark"), own);
        QCOMPARE(flag(p, 1, "unread"), !own);
        QCOMPARE(label(p, row), p->rowLabel(row) + (own ? QString() : unread));
        QVERIFY(flag(p, row, "plus") && !flag(p, row, "mark"));
        QCOMPARE(z.alert(), z.app().text("response_time_out"_tk));
        QCOMPARE(z.app().alerts().title(),
                 zone == 1 ? QString("Message") : z.app().text("message"_tk));
        QVERIFY(z.relay.waitForConnections(connections + 1));
        z.dismiss();
        // RL940 has no tabs to try. Elsewhere the test moves to a page other than the current one,
        // to 2 from zone 1 and to 1 from the rest.
        if (zone != 0) {
            p->goTab(zone == 1 ? 2 : 1);
            QCOMPARE(z.screen<setting_page_1_zone>()->zone(), zone == 1 ? 2 : 1);
        }
        z.screen<setting_page_1_zone>()->back();
        QCOMPARE(z.page(), QString("setting_menu"));
    }

    void touches_data() {
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("readOnlyAlert");
        QTest::newRow("a tap") << 0 << false << true << false;
        // Nine and ten moves sit on either side of the limit at which a touch turns into a scroll
        // and no longer opens the question.
        QTest::newRow("nine moves") << 9 << false << true << false;
        QTest::newRow("ten moves: a scroll") << 10 << false << false << false;
        QTest::newRow("read-only") << 0 << true << false << true;
    }
    void touches() {
        QFETCH(int, moves);
        QFETCH(bool, readOnly);
        QFETCH(bool, opens);
        QFETCH(bool, readOnlyAlert);
        Zones z("RL940");
        if (!readOnly) z.grant();
        z.app().goTo("setting_page_1");
        auto* p = z.screen<setting_page_1_zone>();
        // The countdown belongs to write access: without grant() its text is empty.
        QCOMPARE(p->familyCountdown(), readOnly ? QString() : QString("60"));
        const int n = z.mark();
        // No report has been played in, so row 5 is unread and a valid touch opens the question to
        // add.
        p->pressRow(5);
        for (int i = 0; i < moves; ++i)
            p->moved();
        p->release();
        QCOMPARE(p->confirmOpen(), opens);
        QCOMPARE(z.alert(), readOnlyAlert ? z.app().text("read_only"_tk) : QString());
        z.dismiss();
        // Removing everything has its own way in, so it is checked for the refusal separately.
        if (readOnly) {
            p->removeZone();
            QCOMPARE(z.alert(), z.app().text("read_only"_tk));
        }
        QCOMPARE(z.sentSince(n), QStringList());
    }

    void backLeavesTheFamily() {
        Zones z;
        z.grant();
        z.app().goTo("setting_page_1");
        // Leaving from page 4 shows that back() drops all five pages and goes straight to the
        // menu, not to the first page.
        z.screen<setting_page_1_zone>()->goTab(4);
        QVERIFY(FamilyLabel::find(z.app(), "time_text_page_1"));
        z.screen<setting_page_1_zone>()->back();
        QCOMPARE(z.page(), QString("setting_menu"));
        QCOMPARE(z.app().screens().transition(), Transition::SlideRight);
        QVERIFY(!FamilyLabel::find(z.app(), "time_text_page_1"));
        for (int k = 1; k <= 5; ++k)
            QVERIFY(!z.app().screens().isCached(QStringLiteral("setting_page_1_zone_%1").arg(k)));
        // A new entry builds and reads again.
        const int n = z.mark();
        z.app().goTo("setting_page_1");
        QCOMPARE(z.sentSince(n), QStringList{"E101FF"});
    }

    // One label for the family: every page shows the same count, and its expiry drops them all.
    void countdownAcrossThePages() {
        Zones z;
        z.grant();
        z.app().goTo("setting_page_1");
        // The second argument is the step, so this makes five ticks of one second and takes the
        // label from 60 to 55.
        z.t.advance(5000, 1000);
        z.screen<setting_page_1_zone>()->goTab(3);
        auto* p3 = z.screen<setting_page_1_zone>();
        QCOMPARE(p3->familyCountdown(), QString("55"));
        // A report from the panel starts the count afresh, even one with all slots empty. One tick
        // later the label reads 60, where it would otherwise be 54.
        z.answer(types({}));
        z.t.advance(1000, 1000);
        QCOMPARE(p3->familyCountdown(), QString("60"));
        // A little more than the full minute, so that the count surely runs out.
        z.t.advance(61000, 1000);
        QCOMPARE(z.page(), QString("mainMenu"));
        QCOMPARE(z.alert(), z.app().text("code_time_out"_tk));
        z.dismiss();
        for (int k = 1; k <= 5; ++k)
            QVERIFY(!z.app().screens().isCached(QStringLiteral("setting_page_1_zone_%1").arg(k)));
        // The main menu takes the label away.
        QVERIFY(FamilyLabel::find(z.app(), "time_text_page_1"));
        // The expiry drops the pages but leaves the label in place. The removal hook is called by
        // hand here to check that it takes the label away.
        z.app().hooks().call("countdownLabels_remove");
        QVERIFY(!FamilyLabel::find(z.app(), "time_text_page_1"));
    }

    // ------------------------------------------------------------ actions

    void actionsOpening() {
        Zones z;
        z.grant();
        // Set before the page opens, because opening it is what asks for the list. Slot 18 is zone
        // 3 row 2.
        z.nicknames({{18, "Patio"}});
        const int n = z.mark();
        z.app().goTo("setting_page_8");
        QCOMPARE(z.page(), QString("setting_page_8_zone_1"));
        for (int k = 1; k <= 4; ++k)
            QVERIFY(z.app().screens().isCached(QStringLiteral("setting_page_8_zone_%1").arg(k)));
        auto* p1 = z.screen<setting_page_8_zone>();
        // Nothing drawn before an answer: empty labels, nickname buttons only.
        QCOMPARE(label(p1, 1), QString());
        // Without any answer a nickname can be edited, but actions cannot, as the type of the
        // sensor is not known.
        QVERIFY(flag(p1, 1, "nick") && !flag(p1, 1, "actions"));
        QCOMPARE(z.sentSince(n), QStringList{"E101FF"});
        // The two reads are a second apart: at 990 ms only the types have been asked for, at 1010
        // ms the actions as well.
        z.t.advance(990);
        QCOMPARE(z.sentSince(n), QStringList{"E101FF"});
        z.t.advance(20);
        QCOMPARE(z.sentSince(n), (QStringList{"E101FF", "E202FFFF"}));
        // The nicknames' arrival redraws the sensor rows of all four pages.
        z.answer(types({{18, "23"}, {19, "10"}, {20, "7F"}}));
        QVERIFY(z.arrives([&] { return z.app().state()._nick_FF[17] == "Patio"; }));
        // Slot 20 gets a code that fits no box; the others keep "01". All of it arrives while page
        // 1 is showing, so page 3 must have been redrawn unseen.
        z.answer(actions({{20, "3F"}}));
        p1->goTab(3);
        auto* p3 = z.screen<setting_page_8_zone>();
        QCOMPARE(label(p3, 2), "02  " + z.app().text("sensor_door"_tk) + " [Patio]");
        QVERIFY(flag(p3, 2, "actions") && flag(p3, 2, "nick"));
        // Slot 18 has the code "01": its second digit picks box 1, and the leading 0 means not
        // partial.
        QCOMPARE(p3->rows()->value(2, "box").toInt(), 1);
        QVERIFY(!flag(p3, 2, "partial"));
        // A smoke sensor: a name, no actions; an empty slot: its number alone.
        QCOMPARE(label(p3, 3), "03  " + z.app().text("sensor_smoke"_tk));
        QVERIFY(flag(p3, 3, "nick") && !flag(p3, 3, "actions"));
        QCOMPARE(label(p3, 5), QString("05"));
        QVERIFY(!flag(p3, 5, "nick") && !flag(p3, 5, "actions"));
        // Codes outside the table mark no box.
        QCOMPARE(p3->rows()->value(4, "box").toInt(), -1);
        // A slot that fills later gets its controls back.
        z.answer(types({{18, "23"}, {19, "10"}, {20, "7F"}, {21, "20"}}));
        // Slot 21 is zone 3 row 5, the row that had no controls while it was empty.
        QVERIFY(flag(p3, 5, "nick") && flag(p3, 5, "actions"));
    }

    void actionWrites_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("control"); // 1-3 an action box, 4 the on/partial box
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("frame");
        // The frame is 6203, zone byte, row byte and the new code. Control 3 is box 2, so "01"
        // turns into "02": the second digit changes and the first stays.
        QTest::newRow("door to instant") << "PN7214" << 3 << 2 << "01" << 3 << ""
                                         << "6203030202";
        // Control 4 flips the first digit only, so "01" becomes "11" and the question uses the
        // disable text.
        QTest::newRow("door disabled")
            << "PN7214" << 3 << 2 << "01" << 4 << "setting_menu_list_8_disable"
            << "6203030211";
        // The same flip the other way: "12" becomes "02", asked with the enable text.
        QTest::newRow("partial enabled")
            << "PN7214" << 1 << 8 << "12" << 4 << "setting_menu_list_8_enable"
            << "6203010802";
        // Slot 37 is 25 in hex, with FF for the missing zone. Control 1 is box 0, and the leading
        // 1 is kept: "11" becomes "10".
        QTest::newRow("RL940 slot 37 off") << "RL940" << 0 << 37 << "11" << 1 << ""
                                           << "6203FF2510";
    }
    void actionWrites() {
        QFETCH(QString, family);
        QFETCH(int, zone);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(int, control);
        QFETCH(QString, line);
        QFETCH(QString, frame);
        Zones z(family);
        z.grant();
        z.app().goTo("setting_page_8");
        if (zone > 1) z.screen<setting_page_8_zone>()->goTab(zone);
        auto* p = z.screen<setting_page_8_zone>();
        const int slot = p->slotOf(row);
        z.answer(types({{slot, "23"}}));
        z.answer(actions({{slot, code}}));
        // Lets the delayed action read go out before the mark; otherwise its frame would turn up
        // among those of the write.
        z.t.advance(1100);
        const int n = z.mark();
        if (control <= 3)
            p->pressAction(row, control);
        else
            p->pressOnPartial(row);
        p->release();
        // Only the on/partial box asks first. An action box sends its frame on release, and both
        // show the new state before the panel has answered.
        if (control == 4) {
            QVERIFY(p->confirmOpen());
            QCOMPARE(p->confirmQuestion(),
                     z.app().text(line) + "  " + z.app().text("sensor"_tk) + "?");
            QCOMPARE(z.sentSince(n), QStringList());
            p->yes();
            QCOMPARE(flag(p, row, "partial"), code.startsWith('0'));
        } else {
            QCOMPARE(p->rows()->value(row, "box").toInt(), control - 1);
        }
        QCOMPARE(z.sentSince(n), QStringList{frame});
        QVERIFY(z.app().busy().isVisible());
        // No answer: the stored report puts the row back.
        z.t.advance(3100);
        QCOMPARE(z.alert(), z.app().text("response_time_out"_tk));
        // Back to the digits of the original code: the second is the box again, the first the
        // partial flag.
        QCOMPARE(p->rows()->value(row, "box").toInt(), code.mid(1).toInt());
        QCOMPARE(flag(p, row, "partial"), code.startsWith('1'));
    }

    void actionsReadOnly() {
        Zones z;
        // Opened without grant(): reading and showing the page must work, changing it must not.
        z.app().goTo("setting_page_8");
        auto* p = z.screen<setting_page_8_zone>();
        z.answer(types({{1, "23"}}));
        const int n = z.mark();
        p->pressAction(1, 3);
        p->release();
        QCOMPARE(z.alert(), z.app().text("read_only"_tk));
        z.dismiss();
        p->openNick(1);
        QVERIFY(!p->nickOpen());
        QCOMPARE(z.alert(), z.app().text("read_only"_tk));
        // Only write frames are looked for, since the delayed read may still go out on a read-only
        // page.
        QCOMPARE(z.sentSince(n).filter("6203"), QStringList());
    }

    void nicknameDialog_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("serviceAnswer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("renamed") << "PN7214"
                                 << "Garden gate"
                                 << QByteArray(R"({"code":200,"msg":"update successfully"})")
                                 << "Garden gate"
                                 << "";
        // Forty characters typed, 32 kept: the name is cut before it is sent, and the row shows
        // the cut one.
        QTest::newRow("cut to the service's limit")
            << "RL940" << QString(40, 'x')
            << QByteArray(R"({"code":200,"msg":"update successfully"})") << QString(32, 'x') << "";
        // The service's own message is what the alert shows, and the row goes on showing "Porch".
        QTest::newRow("refused: the old name stays")
            << "PN7214"
            << "Gate" << QByteArray(R"({"code":400,"msg":"the nickname is bad."})") << "Porch"
            << "the nickname is bad.";
    }
    void nicknameDialog() {
        QFETCH(QString, family);
        QFETCH(QString, typed);
        QFETCH(QByteArray, serviceAnswer);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        Zones z(family);
        z.grant();
        z.nicknames({{2, "Porch"}});
        z.answers["/updateSensorNickname"] = serviceAnswer;
        z.app().goTo("setting_page_8");
        auto* p = z.screen<setting_page_8_zone>();
        z.answer(types({{2, "20"}}));
        QVERIFY(z.nicksArrive(1));
        // The names being in the state is not enough; the row itself must have been redrawn with
        // one.
        QVERIFY(z.arrives([&] { return label(p, 2).endsWith("[Porch]"); }));
        z.t.advance(1100);
        p->openNick(2);
        QVERIFY(p->nickOpen());
        // This label is fixed text that does not follow the language. Only the prefix differs,
        // "S2" on RL940 and "Z1S2" on the zone page.
        QCOMPARE(p->nickLabel(), (family == "RL940" ? "S" : "Z1S") + QString("2暱稱："));
        QCOMPARE(p->nickText(), QString("Porch"));
        // Typed line breaks and tabs are dropped without a space, whereas a line break in a name
        // from the service becomes one.
        QCOMPARE(p->keep("a\nb\tc"), QString("abc"));
        // The service renames what it is told; the simulated one keeps the new name.
        if (error.isEmpty()) z.nicknames({{2, p->keep(typed)}});
        const int n = z.mark();
        p->nickOk(typed);
        QVERIFY(!p->nickOpen());
        // Confirming the dialog sends the panel no write, just another read of the actions; the
        // name itself goes to the service.
        QCOMPARE(z.sentSince(n), QStringList{"E202FFFF"});
        QVERIFY(z.arrives([&] { return !z.bodies("/updateSensorNickname").isEmpty(); }));
        // The request names the slot by its number counted from 1, and carries the name as keep()
        // leaves it.
        const auto sent = QJsonDocument::fromJson(z.bodies("/updateSensorNickname").first());
        QCOMPARE(sent["num"].toInt(), 2);
        QCOMPARE(sent["nickname"].toString(), p->keep(typed));
        if (error.isEmpty()) {
            QVERIFY(z.arrives([&] { return label(p, 2).endsWith("[" + shown + "]"); }));
        } else {
            // A refusal closes the dialog all the same, so the alert is the only sign that the old
            // name still holds.
            QVERIFY(z.arrives([&] { return z.app().alerts().isOpen(); }));
            QCOMPARE(z.alert(), error);
            QVERIFY(label(p, 2).endsWith("[Porch]"));
        }
    }

    void actionsBackLeavesTheFamily() {
        Zones z;
        z.grant();
        z.app().goTo("setting_page_8");
        // Leaves from page 2, so the four pages and their label must go even though others than
        // the first were opened.
        z.screen<setting_page_8_zone>()->goTab(2);
        z.screen<setting_page_8_zone>()->back();
        QCOMPARE(z.page(), QString("setting_menu"));
        QVERIFY(!FamilyLabel::find(z.app(), "time_text_page_8"));
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!z.app().screens().isCached(QStringLiteral("setting_page_8_zone_%1").arg(k)));
    }
};

QTEST_MAIN(TestZoneScreens)
#include "tst_zone_screens.moc"
