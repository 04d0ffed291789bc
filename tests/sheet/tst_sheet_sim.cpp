// The applier through the app against the simulator's panels: what it reports written is what
// the panel then says it holds, asked over the relay setting by setting.
#include "AppPort.h"
#include "ReadPlan.h"
#include "SheetApply.h"
#include "SheetReader.h"
#include "SimFixture.h"

#include <memory>

using namespace vigil;
using namespace vigil::sheet;
using namespace vigil::test;

namespace {

// A signed-in master with installer access on a simulator of its own.
struct SheetRig {
    Sim s;
    std::unique_ptr<TestApp> t;
    QObject context;

    bool open(const QString& mail, const QString& password) {
        if (!s.start()) return false;
        t = std::make_unique<TestApp>(s.relay(), s.api(), s.web());
        t->build();
        if (!signIn(*t, mail, password)) return false;
        return installer();
    }
    App& app() { return **t; }
    QString family() { return app().state()._myDeviceType; }

    // One question to the panel over the relay: its answer, or nothing within 3 s.
    std::optional<QString> ask(const QString& codeAndData, const QStringList& answers) {
        std::optional<QString> answer;
        bool over = false;
        const auto asked = app().askPanel(codeAndData, answers, 1, 3000, [&] { over = true; });
        app().waits().whenAnswered(asked.wait, [&](const QString& m) {
            answer = m;
            over = true;
        });
        if (!until(
                *t, [&] { return over; }, 4000))
            qWarning("the question never ended");
        return answer;
    }
    bool installer() {
        const auto a = ask("F0031234FF", {"AC01AC", "AC01AE"});
        if (!a || a->mid(32, 6) != "AC01AC") return false;
        app().state()._myOnlyRead = 0;
        return true;
    }

    // The whole sheet as the panel and the service report it now.
    Sheet readPanel() {
        QMap<QString, QString> answers;
        for (const ReadStep& step : readPlan(family()))
            if (const auto a = ask(step.question, step.answers)) answers.insert(step.member, *a);
        const QJsonObject push =
            QJsonDocument::fromJson(vigil::test::ask(*t,
                                                     [&](CloudApi::Callback cb) {
                                                         app().cloud().getPushNotificationConfig(
                                                             std::move(cb));
                                                     })
                                        .toUtf8())
                .object();
        PushSettings p;
        if (push.value("isPushNotificationRepeat").isBool())
            p.repeat = push.value("isPushNotificationRepeat").toBool();
        if (push.value("pushNotificationTimes").isDouble())
            p.count = push.value("pushNotificationTimes").toInt();
        if (push.value("pushNotificationInterval").isDouble())
            p.interval = push.value("pushNotificationInterval").toInt();
        const AppState& st = app().state();
        return read(
            family(), st._myDeviceName, st._myDeviceID, QDateTime(),
            [&](const QString& m) {
                return answers.contains(m) ? std::optional<QString>(answers.value(m))
                                           : std::nullopt;
            },
            p);
    }

    Report apply(const QList<Change>& changes, const std::function<void(int)>& onProgress = {}) {
        Applier applier;
        std::optional<Report> report;
        QObject::connect(&applier, &Applier::finished, [&](const Report& r) { report = r; });
        if (onProgress)
            QObject::connect(&applier, &Applier::progress, [&](int n, int) { onProgress(n); });
        applier.start(family(), changes, appPort(app(), &context));
        if (!until(
                *t, [&] { return report.has_value(); }, 120000)) {
            applier.stop();
            QTest::qFail("the apply never ended", __FILE__, __LINE__);
            return {};
        }
        return *report;
    }
};
// The first setting whose value differs, "" when none does.
QString firstDifference(const QMap<QString, QJsonValue>& a, const QMap<QString, QJsonValue>& b) {
    for (const QString& name : namesOf(QStringLiteral("PN7214")) + namesOf(QStringLiteral("RL940")))
        if (a.value(name) != b.value(name)) return name;
    return {};
}

// The panel holds every written value, and the old one of what was not written.
void holdsWhatTheReportSays(const Sheet& now, const Report& r) {
    for (const Change& c : r.written)
        QVERIFY2(now.values.value(c.name) == c.to, qPrintable(c.name));
    QList<Change> untouched = r.notTried;
    if (r.failed) untouched << *r.failed;
    for (const Change& c : untouched)
        QVERIFY2(c.from && now.values.value(c.name) == *c.from, qPrintable(c.name));
}

// A change of every group of the family, as an installer's other sheet would bring.
Sheet edited(const Sheet& panel) {
    Sheet wanted = panel;
    auto flip = [&](const char* name) {
        if (panel.values.contains(name)) wanted.values[name] = !panel.values.value(name).toBool();
    };
    wanted.values["delay.exit"] = panel.values.value("delay.exit").toInt() + 7;
    wanted.values["delay.alarm"] = 45;
    flip("option.chime");
    flip("option.anti");
    flip("input.smoke");
    wanted.values["language"] = "de";
    wanted.values["push.count"] = panel.values.value("push.count").toInt() == 4 ? 6 : 4;
    if (panel.family == "PN7214") {
        wanted.values["phone.3"] = "+4930*12#";
        wanted.values["siren.mode"] =
            panel.values.value("siren.mode") == QJsonValue("all") ? "single" : "all";
        wanted.values["siren.ringTime"] = 3;
        flip("option.alarmFollowUp2");
    }
    // Slot 1 holds a door on both seeded panels; an action for an empty slot is not written.
    wanted.values["action.1"] = "instant-partial";
    wanted.values["action.20"] = "delay";
    return wanted;
}
} // namespace

class TestSheetSim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    // Applied, every change is what the panel then reports; undone, the panel is back to what
    // it held, on both families.
    void applyThenUndo_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("password");
        QTest::newRow("PN7214") << "demo@vigil.test"
                                << "demo1234";
        QTest::newRow("RL940") << "cabin@vigil.test"
                               << "cabin1234";
    }
    void applyThenUndo() {
        QFETCH(QString, mail);
        QFETCH(QString, password);
        SheetRig rig;
        QVERIFY(rig.open(mail, password));
        const Sheet before = rig.readPanel();
        QCOMPARE(before.values.value("zone.1"), QJsonValue("door"));
        QCOMPARE(before.values.value("zone.20"), QJsonValue("none"));
        const Sheet wanted = edited(before);
        const QList<Change> changes = changesBetween(before, wanted);
        QVERIFY(changes.size() >= 7);
        QCOMPARE(heldBetween(before, wanted).size(), 1); // action.20: nobody there

        const Report r = rig.apply(changes);
        QVERIFY2(r.complete(), qPrintable(r.failed ? r.failed->name : QString()));
        const Sheet after = rig.readPanel();
        for (const Change& c : changes)
            QVERIFY2(after.values.value(c.name) == c.to, qPrintable(c.name));
        // What the sheet did not ask for stays.
        for (auto it = before.values.begin(); it != before.values.end(); ++it)
            if (!wanted.values.contains(it.key()) || wanted.values.value(it.key()) == it.value())
                QVERIFY2(after.values.value(it.key()) == it.value(), qPrintable(it.key()));
        QVERIFY(!after.values.contains("action.20"));

        const Sheet undo = fromJson(toJson(undoSheetOf(before, r)), rig.family()).sheet.value();
        const Report back = rig.apply(changesBetween(after, undo));
        QVERIFY(back.complete());
        QCOMPARE(back.written.size(), r.written.size());
        QCOMPARE(firstDifference(rig.readPanel().values, before.values), QString());
    }

    // The first write the panel does not confirm ends the apply, and the panel holds exactly
    // what the report says: write access ended, no answer, and the relay dropping the link
    // halfway.
    void aFailedWriteStopsTheApply_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("whys");
        using W = Report::Why;
        QTest::newRow("write access ended") << "leave" << QList<int>{int(W::AccessEnded)};
        QTest::newRow("no answer") << "unreachable" << QList<int>{int(W::TimedOut)};
        // The write that went down with the link has no answer; the old connection, still
        // read, may bring reports that show the old value.
        QTest::newRow("the link dropped")
            << "drop-after=4" << QList<int>{int(W::TimedOut), int(W::NotConfirmed)};
    }
    void aFailedWriteStopsTheApply() {
        QFETCH(QString, fault);
        QFETCH(QList<int>, whys);
        SheetRig rig;
        QVERIFY(rig.open("demo@vigil.test", "demo1234"));
        const Sheet before = rig.readPanel();
        Sheet wanted = before;
        for (const char* d : {"delay.exit", "delay.entry", "delay.alarm"})
            wanted.values[d] = before.values.value(d).toInt() + 5;
        wanted.values["siren.ringTime"] = 2;
        wanted.values["language"] = "it";
        wanted.values["phone.6"] = "0800";
        const QList<Change> changes = changesBetween(before, wanted);
        QCOMPARE(changes.size(), 6);

        std::function<void(int)> onProgress;
        if (fault == "leave") {
            // Installer access ends after the second write: the panel refuses the third.
            onProgress = [&](int n) {
                if (n == 2) rig.app().sendMessage(rig.app().panelMessage("F000"));
            };
        } else {
            rig.s.sim.setFaults(*sim::SimFaults::parse(fault));
            // A fresh link: its login is the first frame the relay counts.
            if (fault.startsWith("drop")) rig.app().manageTime();
        }
        const Report r = rig.apply(changes, onProgress);
        QVERIFY2(whys.contains(int(r.why)), qPrintable(QString::number(int(r.why))));
        QVERIFY(r.failed);
        QCOMPARE(r.written.size() + 1 + r.notTried.size(), changes.size());
        if (fault == "leave") QCOMPARE(r.written.size(), 2);
        if (fault == "unreachable") QVERIFY(r.written.isEmpty());
        if (fault.startsWith("drop")) QVERIFY(!r.written.isEmpty());

        rig.s.sim.setFaults({});
        rig.app().manageTime();
        if (fault == "leave") QVERIFY(rig.installer());
        holdsWhatTheReportSays(rig.readPanel(), r);
    }
};

QTEST_GUILESS_MAIN(TestSheetSim)
#include "tst_sheet_sim.moc"
