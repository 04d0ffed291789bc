// What an apply changes and how each change is written and confirmed, against a port the test
// plays: the answers it gives are the panel's own report texts.
#include "SheetApply.h"

#include <QTest>

using namespace vigil::sheet;

namespace {
// Sixteen characters each. The scripted port puts kPanel + kMe before an answer, so the report
// code starts at character 32.
const QString kPanel = QStringLiteral("01A1B2C3D4E5F601");
const QString kMe = QStringLiteral("1A2B3C4D5E6F7081");

// Two sheets built here share name and identity, so a comparison between them turns on values and
// family alone.
Sheet sheetOf(const QMap<QString, QJsonValue>& values, const QString& family = "PN7214") {
    Sheet s;
    s.family = family;
    s.panelName = "Home";
    s.identity = kPanel;
    s.values = values;
    return s;
}

// Keeps the order of the list, so comparing names checks the order of the changes as well as which
// ones are there.
QStringList namesOf(const QList<Change>& changes) {
    QStringList names;
    for (const Change& c : changes)
        names << c.name;
    return names;
}

// A port that answers each write from a script: the panel's answer (code and data), "" for
// none in time; the service's settings are confirmed unless the script says "refuse".
struct ScriptedPort {
    // Used up from the front, one entry for each call, by both callbacks below. A panel question
    // that follows a write therefore needs an entry of its own.
    QStringList script;
    // Panel calls are logged by code and data, service calls by the setting's name, in the order
    // they were made.
    QStringList sent;
    // Both callbacks capture this, so the ScriptedPort has to outlive the returned Port and an
    // Applier that is using it.
    Port port() {
        Port p;
        p.askPanel = [this](const QString& codeAndData, const QStringList& answers,
                            std::function<void(std::optional<QString>)> done) {
            sent << codeAndData;
            // A script that has run out gives an empty string, which the line with done() turns
            // into nullopt: a script that is too short looks like a panel that did not answer in
            // time.
            const QString next = script.isEmpty() ? QString() : script.takeFirst();
            // On failure this returns from the lambda without calling done, so the apply is left
            // waiting and the check on finished fails too.
            QVERIFY(!answers.isEmpty());
            done(next.isEmpty() ? std::nullopt : std::optional<QString>(kPanel + kMe + next));
        };
        p.setService = [this](const QString& name, const QJsonValue&,
                              std::function<void(bool)> done) {
            sent << name;
            // The empty check comes first because takeFirst() must not be called on an empty list.
            // With no script left the setting is confirmed.
            done(script.isEmpty() || script.takeFirst() != "refuse");
        };
        return p;
    }
};

// finished is counted apart from report because a second signal would overwrite the report and
// otherwise go unnoticed.
struct Outcome {
    QList<std::pair<int, int>> progress;
    std::optional<Report> report;
    int finished = 0;
};
// Call it before start(): the scripted port answers inside the call, so signals sent during
// start() would be missed. The lambdas hold o by reference, so o has to live as long as a can
// still emit.
void watch(Applier& a, Outcome& o) {
    QObject::connect(&a, &Applier::progress, [&o](int n, int of) {
        o.progress << std::pair{n, of};
    });
    QObject::connect(&a, &Applier::finished, [&o](const Report& r) {
        o.report = r;
        ++o.finished;
    });
}

// The order matters: the expected writes, the untried rest and the indexes used further down
// follow it. The language has no old value, as if it had not been read, which the undo test relies
// on.
const QList<Change> kThree{
    {"delay.exit", QJsonValue(30), QJsonValue(38)},
    {"option.chime", QJsonValue(false), QJsonValue(true)},
    {"language", std::nullopt, QJsonValue("fr")},
};
} // namespace

class TestSheetApply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only what differs, in the catalogue's order; a setting not read counts as a change; a
    // sensor type is never written and an action only where this panel's slot takes one.
    void changesBetweenTwoSheets() {
        // Slots 1 and 5 hold sensors that take an action here; slot 2 is empty, slot 3 holds a
        // smoke sensor and slot 4 has no entry. siren.mode is left out to stand for a setting that
        // was not read.
        const Sheet current = sheetOf({{"zone.1", "door"},
                                       {"zone.2", "none"},
                                       {"zone.3", "smoke"},
                                       {"zone.5", "pir"},
                                       {"action.1", "delay"},
                                       {"delay.exit", 30},
                                       {"delay.entry", 20},
                                       {"language", "en"}});
        // The values sit in a QMap, sorted by name, so the order they are written in here is lost.
        // delay.entry is 20 in both sheets and has to drop out.
        const Sheet wanted = sheetOf({{"language", "fr"},
                                      {"delay.entry", 20},
                                      {"delay.exit", 38},
                                      {"siren.mode", "all"},
                                      {"zone.1", "window"},
                                      {"action.1", "instant"},
                                      {"action.2", "delay"},
                                      {"action.3", "delay"},
                                      {"action.4", "delay"},
                                      {"action.5", "off-partial"}});
        const QList<Change> changes = changesBetween(current, wanted);
        // Not the map's order, which would put action.1 first and siren.mode last: the list is
        // arranged by changesBetween itself.
        QCOMPARE(namesOf(changes),
                 (QStringList{"delay.exit", "siren.mode", "action.1", "action.5", "language"}));
        // from is an optional, and an empty one compares unequal to a value, so this also proves
        // that the old value was read.
        QVERIFY(changes[0].from == QJsonValue(30));
        QCOMPARE(changes[0].to, QJsonValue(38));
        QVERIFY(!changes[1].from); // not read
        // What differs but cannot be written is listed here instead of being lost: the sensor type
        // of slot 1, and the actions for slots 2, 3 and 4.
        QCOMPARE(namesOf(heldBetween(current, wanted)),
                 (QStringList{"zone.1", "action.2", "action.3", "action.4"}));
        // Nothing of another family's sheet.
        QVERIFY(changesBetween(current, sheetOf({{"delay.exit", 1}}, "RL940")).isEmpty());
    }

    // Each setting as its settings screen writes it, and the report that settles it.
    void writesAsTheScreensSendThem_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("sent"); // "-": not written to the panel; "none": not at all
        // The code one of the accepted answers must have; empty where there is no panel report to
        // check.
        QTest::addColumn<QString>("report");
        // 38 is 26 in hexadecimal, so 0101 is followed by 26.
        QTest::newRow("exit delay") << "PN7214"
                                    << "delay.exit" << QJsonValue(38) << "010126"
                                    << "0103";
        // 255 is the largest value two hexadecimal digits hold; the last row tries 256.
        QTest::newRow("alarm time") << "RL940"
                                    << "delay.alarm" << QJsonValue(255) << "0301FF"
                                    << "0103";
        // The option's own two digits come first, then 01 for on; the next row ends in 02 for off.
        QTest::newRow("anti on") << "PN7214"
                                 << "option.anti" << QJsonValue(true) << "30028001"
                                 << "300D";
        QTest::newRow("third follow-up off")
            << "PN7214"
            << "option.alarmFollowUp3" << QJsonValue(false) << "30020802"
            << "300D";
        // After 1009 comes the number's place, 02, then sixteen characters: the plus becomes D,
        // the twelve digits follow, and three F fill the rest.
        QTest::newRow("a phone number")
            << "PN7214"
            << "phone.2" << QJsonValue("+886223456789") << "100902D886223456789FFF"
            << "1031";
        // With no digits to carry, the sixteen places are filled with F.
        QTest::newRow("no phone number") << "PN7214"
                                         << "phone.6" << QJsonValue("") << "100906FFFFFFFFFFFFFFFF"
                                         << "1031";
        // The star becomes A, the hash B and the comma C, so *12#, turns into A12BC and eleven F.
        QTest::newRow("a code to dial")
            << "PN7214"
            << "phone.1" << QJsonValue("*12#,") << "100901A12BCFFFFFFFFFFF"
            << "1031";
        QTest::newRow("one siren") << "PN7214"
                                   << "siren.mode" << QJsonValue("single") << "180101"
                                   << "1801";
        QTest::newRow("ring 15 s") << "PN7214"
                                   << "siren.ringTime" << QJsonValue(15) << "19010F"
                                   << "1901";
        // On is 02 here and off is 01 in the next row, the reverse of the option rows above.
        QTest::newRow("arm input on") << "PN7214"
                                      << "input.arm" << QJsonValue(true) << "68025002"
                                      << "6806";
        QTest::newRow("smoke input off") << "RL940"
                                         << "input.smoke" << QJsonValue(false) << "68025201"
                                         << "6806";
        // Zones have eight rows: slot 11 is (11 - 1) / 8 = 1 with 2 left over, so zone 02, row 03.
        // The closing 12 is the action.
        QTest::newRow("row 3 of zone 2")
            << "PN7214"
            << "action.11" << QJsonValue("instant-partial") << "6203020312"
            << "6242";
        // This family has no zones: FF stands in the zone's place and the slot is sent whole, 37
        // being 25 in hexadecimal.
        QTest::newRow("slot 37 of one page") << "RL940"
                                             << "action.37" << QJsonValue("delay") << "6203FF2501"
                                             << "6242";
        QTest::newRow("Chinese") << "RL940"
                                 << "language" << QJsonValue("zh-Hant") << "780106"
                                 << "7801";
        // The write exists but carries no panel text, unlike the rows marked none, where writeOf
        // returns nothing.
        QTest::newRow("push count") << "PN7214"
                                    << "push.count" << QJsonValue(5) << "-"
                                    << "";
        QTest::newRow("a sensor type") << "PN7214"
                                       << "zone.3" << QJsonValue("door") << "none"
                                       << "";
        // By eights, slot 33 would be the first row of a fifth zone. RL940 does take slot 37, so
        // the limit depends on the family.
        QTest::newRow("no action page for slot 33") << "PN7214"
                                                    << "action.33" << QJsonValue("delay") << "none"
                                                    << "";
        QTest::newRow("no siren on RL940") << "RL940"
                                           << "siren.mode" << QJsonValue("all") << "none"
                                           << "";
        // 256 would need a third hexadecimal digit; it is turned down, not cut to 00.
        QTest::newRow("out of range") << "PN7214"
                                      << "delay.exit" << QJsonValue(256) << "none"
                                      << "";
    }
    void writesAsTheScreensSendThem() {
        QFETCH(QString, family);
        QFETCH(QString, name);
        QFETCH(QJsonValue, value);
        QFETCH(QString, sent);
        QFETCH(QString, report);
        const auto w = writeOf(family, name, value);
        if (sent == "none") {
            QVERIFY(!w);
            return;
        }
        QVERIFY(w);
        QCOMPARE(w->codeAndData, sent == "-" ? QString() : sent);
        // A setting that goes to the service has no panel report to wait for.
        if (report.isEmpty()) return;
        QVERIFY(w->answers.contains(report));
        // Installer access that ended settles it too.
        QVERIFY(w->answers.contains("AC01AE"));
    }

    // One write after another, each counted only when the panel reports the value asked for;
    // the first that is not stops the apply, and the report says why.
    void theReportSaysWhatHappened_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<int>("why");
        QTest::addColumn<QStringList>("notTried");
        using W = Report::Why;
        // In delays the first value is 26, the 38 asked for. This report confirms the exit delay.
        const QString delays = "0103261432", options = "300DFF010201010202010102010202";
        const QString exit = "010126", chime = "30028201", french = "780104";
        QTest::newRow("all confirmed") << "PN7214" << QStringList{delays, options, "780104"}
                                       << QStringList{exit, chime, french}
                                       << QStringList{"delay.exit", "option.chime", "language"}
                                       << "" << int(W::None) << QStringList{};
        QTest::newRow("write access ended")
            << "PN7214" << QStringList{delays, "AC01AE"} << QStringList{exit, chime}
            << QStringList{"delay.exit"} << "option.chime" << int(W::AccessEnded)
            << QStringList{"language"};
        // Silence ends the apply at once: unlike a wrong value, it is not followed by a question.
        QTest::newRow("no answer in time")
            << "PN7214" << QStringList{""} << QStringList{exit} << QStringList{} << "delay.exit"
            << int(W::TimedOut) << QStringList{"option.chime", "language"};
        // Another value is asked again: an older report may have come late.
        const QString old = "01031E1432";
        // 1E is 30, the exit delay's old value. The first old report answers the write and the
        // other three answer the question 810103, after which the apply gives up.
        QTest::newRow("the panel kept its value")
            << "PN7214" << QStringList{old, old, old, old}
            << QStringList{exit, "810103", "810103", "810103"} << QStringList{} << "delay.exit"
            << int(W::NotConfirmed) << QStringList{"option.chime", "language"};
        // The second question brings the new value, so the setting counts as written and the apply
        // goes on to the next one.
        QTest::newRow("a late report, then the value")
            << "PN7214" << QStringList{old, old, delays, options, "780104"}
            << QStringList{exit, "810103", "810103", chime, french}
            << QStringList{"delay.exit", "option.chime", "language"} << "" << int(W::None)
            << QStringList{};
        // A report that confirms nothing is treated like a wrong value: three questions, here
        // B001FF, then NotConfirmed. The exit delay confirmed earlier stays in written.
        QTest::newRow("a report cut short")
            << "PN7214"
            << QStringList{delays, "300AFF0102", "300AFF0102", "300AFF0102", "300AFF0102"}
            << QStringList{exit, chime, "B001FF", "B001FF", "B001FF"} << QStringList{"delay.exit"}
            << "option.chime" << int(W::NotConfirmed) << QStringList{"language"};
        // 180101 settles the siren mode, not the language, so it does not count however often it
        // comes. The language is the last change, which leaves nothing untried.
        QTest::newRow("another report")
            << "PN7214" << QStringList{delays, options, "180101", "180101", "180101", "180101"}
            << QStringList{exit, chime, french, "F800", "F800", "F800"}
            << QStringList{"delay.exit", "option.chime"} << "language" << int(W::NotConfirmed)
            << QStringList{};
        // A family with none of these settings: nothing goes out.
        QTest::newRow("no write for it")
            << "S1" << QStringList{delays} << QStringList{} << QStringList{} << "delay.exit"
            << int(W::NotWritable) << QStringList{"option.chime", "language"};
    }
    void theReportSaysWhatHappened() {
        QFETCH(QString, family);
        QFETCH(QStringList, script);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, written);
        QFETCH(QString, failed);
        QFETCH(int, why);
        QFETCH(QStringList, notTried);
        ScriptedPort panel{script, {}};
        Applier applier;
        Outcome o;
        watch(applier, o);
        // The port answers within the call, so the whole apply, questions included, is over when
        // start() returns.
        applier.start(family, kThree, panel.port());
        // Has to pass before the report is dereferenced below: a failed QCOMPARE leaves the test
        // function.
        QCOMPARE(o.finished, 1);
        QVERIFY(!applier.running());
        const Report& r = *o.report;
        QCOMPARE(namesOf(r.written), written);
        QCOMPARE(r.failed ? r.failed->name : QString(), failed);
        QCOMPARE(int(r.why), why);
        QCOMPARE(namesOf(r.notTried), notTried);
        QCOMPARE(r.complete(), failed.isEmpty());
        // Nothing is sent after the first failure.
        QCOMPARE(panel.sent, sent);
        // Progress starts at 0 of 3 before a write is confirmed and counts confirmed writes. When
        // access ends at the second change, the last pair is 1 of 3.
        QCOMPARE(o.progress.first(), std::pair(0, 3));
        QCOMPARE(o.progress.last(), std::pair(int(written.size()), 3));
    }

    // stop(): the write on its way counts by its answer, the rest are not tried; an answer that
    // comes twice, or after the end, changes nothing.
    void stopEndsBeforeTheNextWrite() {
        // Keeps the applier's callback so that the test can answer by hand, which holds the apply
        // between a write and its report.
        std::function<void(std::optional<QString>)> pending;
        int asked = 0;
        Port port;
        // setService stays unset: the changes in kThree are written to the panel.
        port.askPanel = [&](const QString&, const QStringList&, auto done) {
            ++asked;
            pending = std::move(done);
        };
        Applier applier;
        Outcome o;
        watch(applier, o);
        applier.start("PN7214", kThree, port);
        QVERIFY(applier.running());
        applier.stop();
        // The write is already out and may take effect, so the end waits for its answer.
        QCOMPARE(o.finished, 0);
        // A copy, because a further write made from inside the callback would assign to pending
        // while it was running.
        const auto answer = pending;
        answer(kPanel + kMe + "0103261432");
        answer(kPanel + kMe + "0103261432");
        QCOMPARE(o.finished, 1);
        // The answer confirmed the first change, yet no second write followed it.
        QCOMPARE(asked, 1);
        QCOMPARE(namesOf(o.report->written), QStringList{"delay.exit"});
        // Being stopped is not a failure: why says Stopped and failed stays empty.
        QVERIFY(!o.report->failed);
        QCOMPARE(o.report->why, Report::Why::Stopped);
        QCOMPARE(namesOf(o.report->notTried), (QStringList{"option.chime", "language"}));

        // The push settings go to the service; a refusal stops there.
        ScriptedPort service{{"refuse"}, {}};
        Outcome o2;
        Applier second;
        watch(second, o2);
        // The second change is a panel write; its absence from sent shows that a refusal by the
        // service holds back panel writes too.
        second.start("PN7214", {{"push.repeat", std::nullopt, QJsonValue(true)}, kThree[0]},
                     service.port());
        QCOMPARE(service.sent, QStringList{"push.repeat"});
        QCOMPARE(o2.report->why, Report::Why::Refused);
        QCOMPARE(namesOf(o2.report->notTried), QStringList{"delay.exit"});
    }

    // The undo puts back what the writes replaced, and the old value of the failed one (a write
    // that timed out may have been taken); what was not read cannot be put back.
    void undoPutsBackWhatWasReplaced() {
        // Filled by hand, without an Applier, to have a written, a failed and an untried change
        // side by side.
        Report r;
        r.written = {kThree[0], kThree[2]};
        r.failed = kThree[1];
        r.notTried = {{"siren.mode", QJsonValue("all"), QJsonValue("single")}};
        // Has no language, matching the empty old value in kThree.
        const Sheet before = sheetOf({{"delay.exit", 30}, {"option.chime", false}});
        const Sheet undo = undoSheetOf(before, r);
        QCOMPARE(undo.identity, kPanel);
        // Compares the whole map, so an entry for the language, which was not read, or for
        // siren.mode, which was not tried, would fail here.
        QVERIFY(undo.values ==
                (QMap<QString, QJsonValue>{{"delay.exit", 30}, {"option.chime", false}}));
        // Applied to the panel as it is after the apply, it writes exactly those back.
        const Sheet after =
            sheetOf({{"delay.exit", 38}, {"option.chime", false}, {"language", "fr"}});
        // The chime is already false and drops out, leaving the exit delay to go from 38 to 30.
        // The language is missing from the undo sheet, and a missing name is no change.
        QCOMPARE(namesOf(changesBetween(after, undo)), QStringList{"delay.exit"});
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSheetApply)
#include "tst_sheet_apply.moc"
