/*
 * Tests how a panel's raw hex answers become the named values of a sheet, and which questions are
 * planned to get them. from() stands in for the app's store of confirmed answers: read() asks it
 * for a member and gets the full message or nothing. The tests then compare the sheet's values
 * with what the hex digits say, including answers that are short, odd or absent. readPlan() is
 * checked against namesOf(), so a setting that no step asks for shows up. Sheets made here are
 * also passed through toJson() and fromJson(), which ties the reader to the file format.
 */
#include "Dispatcher.h"
#include "ReadPlan.h"
#include "SheetReader.h"

#include <QSet>
#include <QTest>

using namespace vigil;
using namespace vigil::sheet;

using Expected = QMap<QString, QString>;

namespace {
// Both ids are 16 characters long and stand in front of the panel's code and data, so the part
// read() decodes starts at character 32 of a message.
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kMe = QStringLiteral("1A2B3C4D5E6F7081");

// The lambda keeps its own copy of the map, since callers pass a temporary. A member without an
// entry gives nullopt, which is different from an answer with no data.
Confirmed from(const QMap<QString, QString>& answers) {
    return [answers](const QString& member) -> std::optional<QString> {
        if (!answers.contains(member)) return std::nullopt;
        return kHome + kMe + answers.value(member);
    };
}
const QDateTime kAt(QDate(2027, 1, 4), QTime(18, 30), Qt::UTC);
} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyAnswerBecomesItsSettings() {
        // Six slots of 16 characters follow the "1031FF". D stands for "+", A for "*", B for "#",
        // and F fills the unused places: "A12BFFFFFFFFFFFF" is "*12#". A slot of nothing but F was
        // still reported, so it becomes "" and is not left out.
        const QString phones = "1031FF" + QString(16, 'F') + "D886223456789FFF" +
                               "A12BFFFFFFFFFFFF" + QString(48, 'F');
        // Delays are plain hex: 26, 1E and 3C are 38, 30 and 60 seconds. In the options 01 is on
        // and 02 is off, in the order of the option entries below. The last argument holds the
        // push settings, which come with no panel answer.
        const Sheet s = read("PN7214", "Home", kHome, kAt,
                             from({{snapshot::delays, "0103261E3C"},
                                   {snapshot::options, "300DFF010201010202010201020101"},
                                   {snapshot::phones, phones},
                                   {snapshot::sirenMode, "180101"},
                                   {snapshot::sirenTime, "19010F"},
                                   {snapshot::contacts, "6806FF0201000102"},
                                   {snapshot::language, "780104"}}),
                             {true, 3, 5});
        const QMap<QString, QJsonValue> want{
            {"delay.exit", 38},
            {"delay.entry", 30},
            {"delay.alarm", 60},
            {"option.speaker", true},
            {"option.buzzer", false},
            {"option.alarm", true},
            {"option.remoteOut", true},
            {"option.remoteType", false},
            {"option.anti", false},
            {"option.help", true},
            {"option.chime", false},
            {"option.windowDoor", true},
            {"option.alarmFollowUp1", false},
            {"option.alarmFollowUp2", true},
            {"option.alarmFollowUp3", true},
            {"phone.1", ""},
            {"phone.2", "+886223456789"},
            {"phone.3", "*12#"},
            {"phone.4", ""},
            {"phone.5", ""},
            {"phone.6", ""},
            {"siren.mode", "single"},
            {"siren.ringTime", 15},
            {"input.arm", true},
            {"input.help", false},
            {"input.smoke", true},
            {"input.burglary1", false},
            {"input.burglary2", true},
            {"language", "fr"},
            {"push.repeat", true},
            {"push.count", 3},
            {"push.interval", 5},
        };
        for (auto it = want.begin(); it != want.end(); ++it)
            QVERIFY2(s.values.value(it.key()) == it.value(), qPrintable(it.key()));
        // The loop looks only at wanted names; with all of them found, an equal size rules out
        // extra ones.
        QCOMPARE(s.values.size(), want.size());
        // What is read is a sheet the app can load again.
        QVERIFY(fromJson(toJson(s), "PN7214").sheet);
    }

    // What the panel did not report stays out: the sheet says "not read", never a default.
    void whatDidNotComeIsLeftOut_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("present");
        // An empty member tells the test to store no answer at all. The push settings must be
        // missing too, as this test passes none to read().
        QTest::newRow("nothing reported") << QString() << QString() << QStringList();
        // 1E is 30, the exit delay. The values that did arrive are kept, and the two after them
        // are left out.
        QTest::newRow("a report cut short")
            << snapshot::delays << "01031E" << QStringList{"delay.exit"};
        // Nine flags follow the FF here, against twelve in the long answer, so the three
        // alarmFollowUp options have nothing to be read from.
        QTest::newRow("the short options answer has no follow-ups")
            << snapshot::options << "300AFF010101010101010101"
            << QStringList{"option.anti",       "option.alarm",   "option.buzzer",
                           "option.chime",      "option.help",    "option.remoteOut",
                           "option.remoteType", "option.speaker", "option.windowDoor"};
        QTest::newRow("an option neither on nor off")
            << snapshot::options << "300AFFAA" << QStringList();
        // The digits after the code could pass for a language, but a language answer starts with
        // 78. The code is checked, not just the member it was stored under.
        QTest::newRow("another code in the member")
            << snapshot::language << "310101" << QStringList();
        QTest::newRow("a language the panel does not have")
            << snapshot::language << "780107" << QStringList();
        // Hex 10 is 16, one past the limit. The value is dropped, not cut down to 15.
        QTest::newRow("a ring time beyond 15 s")
            << snapshot::sirenTime << "190110" << QStringList();
    }
    void whatDidNotComeIsLeftOut() {
        QFETCH(QString, member);
        QFETCH(QString, answer);
        QFETCH(QStringList, present);
        QMap<QString, QString> answers;
        if (!member.isEmpty()) answers.insert(member, answer);
        const Sheet s = read("PN7214", "Home", kHome, kAt, from(answers));
        QStringList names = s.values.keys();
        names.sort();
        present.sort();
        QCOMPARE(names, present);
    }

    // The read pass asks for every group the family's sheet has, each as its screen asks, and
    // each group it asks for is one the sheet can decode.
    void readPlanCoversTheFamily_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("steps");
        // Nine is also the number of different snapshot members this file feeds to read().
        QTest::newRow("PN7214") << "PN7214" << 9;
        QTest::newRow("RL940") << "RL940" << 6;
        QTest::newRow("S1 has no settings") << "S1" << 0;
    }
    void readPlanCoversTheFamily() {
        QFETCH(QString, family);
        QFETCH(int, steps);
        const QList<ReadStep> plan = readPlan(family);
        QCOMPARE(plan.size(), steps);
        QSet<QString> groups;
        for (const ReadStep& step : plan) {
            QVERIFY(!step.question.isEmpty() && !step.answers.isEmpty() && !step.page.isEmpty());
            // Steps with the same group fall together in this set, so the step count above is what
            // notices when one of them goes missing.
            groups << step.settings;
        }
        // Every setting of the family but the account service's is read by some step.
        for (const QString& name : namesOf(family)) {
            const QString group = name.section('.', 0, 0);
            // These values reach read() through its push argument, so there is no panel question
            // to look for.
            if (group == "push") continue;
            QVERIFY2(groups.contains(group), qPrintable(name));
        }
    }

    // Each slot's sensor type by name; its action only where the slot holds a sensor that takes
    // one (motion, window, door) and the code is one the action screen knows.
    void zonesAndTheirActions_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("typesRead");
        QTest::addColumn<Expected>("want"); // "-": left out
        const QMap<QString, QString> pn7214{
            {"zone.1", "door"},  {"zone.2", "window"},  {"zone.3", "pir"},
            {"zone.4", "smoke"}, {"zone.5", "none"},    {"zone.6", "other"},
            {"zone.40", "door"}, {"action.1", "delay"}, {"action.2", "instant-partial"},
            {"action.3", "-"},   {"action.4", "-"},     {"action.5", "-"},
            {"action.6", "-"},   {"action.40", "-"}};
        QMap<QString, QString> rl940 = pn7214;
        // Slot 40 holds a door with action code 10 on both families. PN7214 still gets zone.40,
        // but its actions end at slot 32.
        rl940["action.40"] = "off-partial";
        QTest::newRow("PN7214: no action page past slot 32") << "PN7214" << true << pn7214;
        QTest::newRow("RL940: all 64 slots") << "RL940" << true << rl940;
        QMap<QString, QString> noTypes;
        for (const char* a : {"action.1", "action.2", "action.40"})
            noTypes[a] = "-";
        // Without the sensor types nothing tells whether a slot takes an action, so even
        // well-known action codes must not reach the sheet.
        QTest::newRow("actions without the types") << "RL940" << false << noTypes;
    }
    void zonesAndTheirActions() {
        QFETCH(QString, family);
        QFETCH(bool, typesRead);
        // The alias is needed because the comma in QMap<QString, QString> would split the macro's
        // arguments.
        QFETCH(Expected, want);
        // Two characters for each of 64 slots. Slots left at "00" read as "none", which is what
        // zone.64 checks further down.
        QString types = QString(128, '0');
        QString actions = QString(128, '0');
        // Slots count from 1: slot 1 starts at character 0 and slot 40 at 78.
        auto set = [](QString& codes, int slot, const char* code) {
            codes.replace(2 * (slot - 1), 2, code);
        };
        const char* const slotTypes[] = {"23", "21", "20", "10", "00", "7F"};
        // Slot 3 is a motion sensor, which takes an action, but 33 is not a known code. Slots 4
        // and 6 have known codes on sensors that take none, and slot 5 is empty. These are the
        // four "-" entries for slots 3 to 6.
        const char* const slotActions[] = {"01", "12", "33", "02", "00", "01"};
        for (int i = 0; i < 6; ++i) {
            set(types, i + 1, slotTypes[i]);
            set(actions, i + 1, slotActions[i]);
        }
        set(types, 40, "24");
        set(actions, 40, "10");
        // The actions have one byte more in front of slot 1 than the types do; decoding both from
        // the same offset would shift the actions by a slot.
        QMap<QString, QString> answers{{snapshot::actions, "6242FFFF" + actions}};
        if (typesRead) answers.insert(snapshot::zones, "6141FF" + types);
        const Sheet s = read(family, "Home", kHome, kAt, from(answers));
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (it.value() == "-")
                QVERIFY2(!s.values.contains(it.key()), qPrintable(it.key()));
            else
                QVERIFY2(s.values.value(it.key()) == QJsonValue(it.value()), qPrintable(it.key()));
        }
        if (typesRead) QCOMPARE(s.values.value("zone.64"), QJsonValue("none"));
        // The sensor types are the sensors' own: shown, never written.
        QVERIFY(!settingNamed("zone.1")->writable && settingNamed("action.1")->writable);
        // Zone values cannot be written to the panel, yet a saved sheet that holds them must still
        // load.
        QVERIFY(fromJson(toJson(s), family).sheet);
    }

    // A family's sheet holds only that family's settings, whatever the panel sent.
    void onlyTheFamilysSettings() {
        const Sheet s =
            read("RL940", "Cabin", kHome, kAt,
                 from({{snapshot::sirenMode, "180101"}, {snapshot::contacts, "6806FF0201000102"}}));
        // value() gives a default QJsonValue for a name that is not in the map, so this means
        // siren.mode is missing.
        QCOMPARE(s.values.value("siren.mode"), QJsonValue());
        QVERIFY(!s.values.contains("input.arm") && !s.values.contains("input.burglary2"));
        // From the same contacts answer input.smoke stays while input.arm goes: the family filters
        // single settings, not whole answers.
        QCOMPARE(s.values.value("input.smoke"), QJsonValue(true));
    }
};

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheet_reader.moc"
