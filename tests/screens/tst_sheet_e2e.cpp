// The real programs end to end: `vigil --drive` against `vigil-sim`. The master of Home saves its
// sheet; the new master of Office loads it, sees the preview and applies it; what Office then
// holds is asked of the simulator's panel over the relay, not of the app. The undo puts Office
// back, and an apply whose link is cut halfway reports what the panel holds.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"
#include "ReadPlan.h"
#include "RelayPeer.h"
#include "SheetReader.h"

using namespace vigil::test;

namespace {

const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

// What a panel holds, group by group, as it answers the sheet's own read questions. Sensor types
// and their actions belong to the sensors each panel has, so they are not compared.
QMap<QString, QString> heldBy(RelayPeer& panel) {
    QMap<QString, QString> held;
    for (const vigil::sheet::ReadStep& s : vigil::sheet::readPlan(QStringLiteral("PN7214"))) {
        if (s.settings == QLatin1String("zone") || s.settings == QLatin1String("action")) continue;
        // What the answers share ("300" of "300A" and "300D"): one question, whichever comes.
        QString code = s.answers.first();
        for (const QString& a : s.answers)
            while (!a.startsWith(code))
                code.chop(1);
        held.insert(s.member, panel.ask(s.question, code));
    }
    return held;
}

// The same, setting by setting.
vigil::sheet::Sheet settingsOf(const QMap<QString, QString>& held) {
    const QString head(32, QLatin1Char('0'));
    return vigil::sheet::read(QStringLiteral("PN7214"), {}, {}, {},
                              [&](const QString& member) -> std::optional<QString> {
                                  if (held.value(member).isEmpty()) return std::nullopt;
                                  return head + held.value(member);
                              });
}

struct App {
    QTemporaryDir data;
    QProcess process;
    std::unique_ptr<Driver> d;

    bool start(const SimAddresses& at, const QString& who) {
        if (!startApp(process, at, data.path())) return false;
        d = std::make_unique<Driver>(process, who, QStringLiteral("screens/sheet_e2e"));
        return true;
    }
    ~App() { stopProcess(process); }
    bool settledDown() {
        int quiet = 0;
        return d->eventually([&] {
            const QJsonObject p = d->send({{"cmd", "page"}});
            quiet = !p.value("busy").toBool() && !p.value("alert").toBool() ? quiet + 1 : 0;
            return quiet >= 10;
        });
    }
    bool shows(const QString& id, int ms = 30000) {
        return d->eventually([&] { return d->visibleItems().contains(id); }, ms);
    }
    // The installer code given, the sheet open and read.
    bool openSheet() {
        return d->tap("tabInstaller") && d->waitFor("code_check") && d->type("code", "1234") &&
               d->tap("ok") && d->waitFor("setting_menu") && d->tap("sheet") &&
               d->waitFor("setting_sheet") && shows("sheetSave");
    }
    bool load(const QString& path) {
        return d->tap("sheetLoad") && shows("openName") &&
               d->ok({{"cmd", "openfile"}, {"path", path}}) && shows("sheetLoaded");
    }
    QStringList changeRows() { return d->visibleItems().filter(QRegularExpression("^change_")); }
    QJsonObject answerAlert() {
        const QJsonObject a = d->alert();
        d->ok({{"cmd", "answer"}, {"button", 0}});
        return a;
    }
};

struct World {
    QTemporaryDir simData;
    QProcess sim;
    SimAddresses at;
    ~World() { stopProcess(sim); }
    bool start() {
        QString why;
        const auto started = startSim(sim, simData.path(), &why);
        if (!started) qWarning().noquote() << why;
        if (started) at = *started;
        return started.has_value();
    }
    bool fault(const QString& switches) {
        sim.write(("fault " + switches + "\n").toUtf8());
        QDeadlineTimer deadline(5000);
        while (!sim.canReadLine() && !deadline.hasExpired())
            sim.waitForReadyRead(100);
        return QString::fromUtf8(sim.readLine()).trimmed() == QLatin1String("ok");
    }
};

} // namespace

class TestSheetEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void homeToOfficeAndBack() {
        World w;
        QVERIFY(w.start());
        QTemporaryDir files;
        const QString homeSheet = files.filePath("home.json");

        // Home's master changes some settings from the panel's defaults, then saves the sheet.
        App home;
        QVERIFY(home.start(w.at, "demo"));
        QVERIFY(home.d->signIn("demo@vigil.test", "demo1234") && home.d->waitFor("mainMenu") &&
                home.settledDown());
        QVERIFY(home.openSheet());
        const QJsonObject homeState = home.d->state();
        RelayPeer homePanel;
        QVERIFY(homePanel.open(w.at.relay, homeState.value("_myID").toString(), kHome));
        for (const char* write : {"01012D", "02010A", "180101", "19010C", "68025202", "780102",
                                  "3002010"
                                  "2",
                                  "100903"
                                  "5551234FFFFFFFFF"})
            homePanel.send(kHome, QLatin1String(write));
        QCOMPARE(homePanel.ask("F800", "7801"), QString("780102"));
        const QMap<QString, QString> homeHeld = heldBy(homePanel);
        // Read again, now that the panel holds them.
        QVERIFY(home.d->tap("back") && home.d->waitFor("setting_menu") && home.d->tap("sheet") &&
                home.d->waitFor("setting_sheet") && home.shows("sheetSave"));
        QVERIFY(home.d->shoot("sheet"));
        QVERIFY(home.d->tap("sheetSave") && home.shows("saveName"));
        QVERIFY(home.d->ok({{"cmd", "savefile"}, {"path", homeSheet}}));
        QVERIFY(home.d->eventually(
            [&] { return home.d->alert().value("text").toString().contains(homeSheet); }));
        home.answerAlert();
        QVERIFY(home.d->quit());

        // Office's new master binds it by its identity.
        App office;
        QVERIFY(office.start(w.at, "new"));
        QVERIFY(office.d->signIn("new@vigil.test", "new12345") && office.d->waitFor("device_menu"));
        QVERIFY(office.d->tap("row6") && office.d->waitFor("device_page_6"));
        QVERIFY(office.d->type("deviceId", kOffice) && office.d->tap("ok"));
        QVERIFY(office.d->waitFor("device_menu") && office.shows("unbind"));
        QVERIFY(office.d->ok({{"cmd", "go"}, {"page", "mainMenu"}}) &&
                office.d->waitFor("mainMenu") && office.settledDown());
        QVERIFY(office.openSheet());
        RelayPeer officePanel;
        QVERIFY(officePanel.open(w.at.relay, office.d->state().value("_myID").toString(), kOffice));
        const QMap<QString, QString> officeBefore = heldBy(officePanel);
        QVERIFY(officeBefore != homeHeld);

        // Files it refuses, each with its fault, and nothing written.
        const QByteArray good = [&] {
            QFile f(homeSheet);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(good.contains("\"delay.exit\": 45"));
        const struct {
            const char* name;
            QByteArray bytes;
            const char* said;
        } bad[] = {
            {"malformed.json", good.left(good.size() / 2), "not a programming sheet"},
            {"family.json", QByteArray(good).replace("\"PN7214\"", "\"RL940\""), "RL940"},
            {"range.json", QByteArray(good).replace("\"delay.exit\": 45", "\"delay.exit\": 4500"),
             "delay.exit"},
        };
        for (const auto& b : bad) {
            QFile f(files.filePath(b.name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(b.bytes) == b.bytes.size());
            f.close();
            QVERIFY(office.d->tap("sheetLoad") && office.shows("openName"));
            QVERIFY(office.d->ok({{"cmd", "openfile"}, {"path", f.fileName()}}));
            QVERIFY(office.d->eventually(
                [&] { return office.d->alert().value("text").toString().contains(b.said); }));
            if (QByteArray(b.name) == "range.json") QVERIFY(office.d->shoot("refused"));
            office.answerAlert();
        }
        QCOMPARE(heldBy(officePanel), officeBefore);

        // The preview lists what differs; the apply writes it.
        QVERIFY(office.load(homeSheet));
        QVERIFY(office.d->tap("sheetApply") && office.shows("sheetConfirm"));
        const QStringList preview = office.changeRows();
        QVERIFY(preview.contains("change_delay.exit"));
        QVERIFY(preview.contains("change_language"));
        QVERIFY(!preview.contains("change_delay.alarm")); // equal on both
        QVERIFY(office.d->shoot("preview"));
        QVERIFY(office.d->tap("sheetConfirm") && office.shows("sheetDone"));
        QCOMPARE(office.d->itemText("sheetHeading"),
                 QString("Written: %1. Failed: 0. Not tried: 0.").arg(preview.size()));
        QVERIFY(office.d->shoot("report"));
        QCOMPARE(heldBy(officePanel), homeHeld);

        // The undo puts back what Office held.
        QVERIFY(office.d->tap("sheetDone") && office.shows("sheetUndo"));
        QVERIFY(office.d->tap("sheetUndo") && office.shows("sheetConfirm"));
        QCOMPARE(office.changeRows().size(), preview.size());
        QVERIFY(office.d->tap("sheetConfirm") && office.shows("sheetDone"));
        QCOMPARE(heldBy(officePanel), officeBefore);
        QVERIFY(office.d->tap("sheetDone") && office.shows("sheetSave"));
        QVERIFY(!office.d->visibleItems().contains("sheetUndo"));

        // The link cut halfway through an apply: each answer held a second, the connection
        // closed at the next frame once two writes are confirmed.
        QVERIFY(office.load(homeSheet));
        QVERIFY(office.d->tap("sheetApply") && office.shows("sheetConfirm"));
        QVERIFY(w.fault("delay=1000"));
        QVERIFY(office.d->tap("sheetConfirm"));
        QVERIFY(office.d->eventually(
            [&] { return office.d->itemText("sheetProgress").startsWith("Writing 2 of"); }));
        QVERIFY(w.fault("delay=1000,drop-after=1"));
        QVERIFY(office.shows("sheetDone"));
        QVERIFY(w.fault("none"));
        QVERIFY(office.d->shoot("report_cut"));
        const QString summary = office.d->itemText("sheetHeading");
        QVERIFY2(summary.contains("Failed: 1."), qPrintable(summary));
        // What the report says was written, the panel holds; the rest it holds as before.
        RelayPeer after;
        QVERIFY(after.open(w.at.relay, office.d->state().value("_myID").toString(), kOffice));
        const QMap<QString, QString> cut = heldBy(after);
        const vigil::sheet::Sheet held = settingsOf(cut), before = settingsOf(officeBefore),
                                  homeSettings = settingsOf(homeHeld);
        int written = 0, untouched = 0;
        for (const QString& row : office.changeRows()) {
            const QString name = row.mid(QStringLiteral("change_").size());
            const QString outcome = office.d->itemText("outcome_" + name);
            if (!held.values.contains(name)) continue; // the service's, not the panel's
            if (outcome == QLatin1String("Written")) {
                QCOMPARE(held.values.value(name), homeSettings.values.value(name));
                ++written;
            } else {
                QVERIFY2(outcome == "Not tried" || outcome.startsWith("Failed: "),
                         qPrintable(outcome));
                QCOMPARE(held.values.value(name), before.values.value(name));
                ++untouched;
            }
        }
        QVERIFY(written >= 2);
        QVERIFY(untouched >= 1);
        QVERIFY(office.d->quit());
    }
};

QTEST_MAIN(TestSheetEndToEnd)
#include "tst_sheet_e2e.moc"
