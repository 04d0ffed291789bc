// The real programs end to end under the simulator's faults, switched while it runs: a write on
// a dead link, a write whose answer is lost, a write whose answer comes after the timeout. Each
// settings screen must end on what the simulator's panel holds when asked over the relay, with an
// alert where the write failed; the account service's settings likewise.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"
#include "RelayPeer.h"

using namespace vigil::test;

namespace {

const QString kTimeOut = QStringLiteral("The panel did not answer in time. Please try again.");
const QString kUnreachable = QStringLiteral("The panel cannot be reached.");
const QString kNotSaved = QStringLiteral("The change could not be saved. Please try again.");

struct Session : Programs {
    std::unique_ptr<RelayPeer> panel;

    bool start(const QString& who) { return Programs::start(who, "screens/faults_e2e"); }
    // The simulator's switches, set on its standard input; it answers each line with one.
    bool fault(const QString& switches) {
        sim.write(("fault " + switches + "\n").toUtf8());
        QDeadlineTimer deadline(5000);
        while (!sim.canReadLine() && !deadline.hasExpired())
            sim.waitForReadyRead(100);
        const QString answer = QString::fromUtf8(sim.readLine()).trimmed();
        if (answer != QLatin1String("ok")) qWarning().noquote() << "fault" << switches << answer;
        return answer == QLatin1String("ok");
    }
    QString alertText() { return d->alert().value("text").toString(); }
    bool dismiss() { return d->ok({{"cmd", "answer"}, {"button", 0}}); }
    // Signed in as the master of "Home", in installer mode, with a peer of its own on the relay.
    bool installer() {
        if (!(d->signIn("demo@vigil.test", "demo1234") && d->waitFor("mainMenu") &&
              d->settledDown() && d->tap("tabInstaller") && d->waitFor("code_check") &&
              d->type("code", "1234") && d->tap("ok") && d->waitFor("setting_menu")))
            return false;
        const QJsonObject state = d->state();
        panel = std::make_unique<RelayPeer>();
        return panel->open(at->relay, state.value("_myID").toString(),
                           state.value("_myDeviceID").toString());
    }
};

// One setting of one screen: how to change it, what the screen shows, what the panel holds.
struct Setting {
    QString page, screen;
    std::function<bool(Session&)> change;
    std::function<QString(Session&)> shown;
    std::function<QString(Session&)> held;
};

QString checkedOf(Session& s, const QStringList& ids) {
    QStringList on;
    for (const QString& id : ids)
        if (s.d->item(id).value("checked").toBool()) on << id;
    return on.join(',');
}

QList<Setting> settings() {
    return {
        {"page2", "setting_page_2",
         [](Session& s) {
             const int percent = s.d->itemText("exitValue").startsWith("127s") ? 20 : 50;
             return s.d->ok({{"cmd", "slide"}, {"id", "exitSlider"}, {"percent", percent}});
         },
         [](Session& s) { return s.d->itemText("exitValue"); },
         [](Session& s) {
             bool ok = false;
             const int exit = s.panel->ask("810103", "0103").mid(4, 2).toInt(&ok, 16);
             return ok ? QString::number(exit) + "s" : QString();
         }},
        {"page9", "setting_page_9",
         [](Session& s) { return s.d->tap(checkedOf(s, {"lang4"}).isEmpty() ? "lang4" : "lang2"); },
         [](Session& s) {
             return checkedOf(s, {"lang1", "lang2", "lang3", "lang4", "lang5", "lang6"});
         },
         [](Session& s) {
             return QStringLiteral("lang") +
                    QString::number(s.panel->ask("F800", "7801").mid(4, 2).toInt());
         }},
        {"page7", "setting_page_7", [](Session& s) { return s.d->tap("input2"); },
         [](Session& s) { return checkedOf(s, {"input2"}); },
         [](Session& s) {
             return s.panel->ask("E801FF", "6806").mid(10, 2) == "01" ? QString() : "input2";
         }},
        {"page6", "setting_page_6",
         [](Session& s) { return s.d->tap(checkedOf(s, {"single"}).isEmpty() ? "single" : "all"); },
         [](Session& s) {
             return checkedOf(s, {"single", "all"});
         },
         [](Session& s) {
             return s.panel->ask("9800", "1801").mid(4, 2) == "01" ? QString("single") : "all";
         }},
        {"page3", "setting_page_3", [](Session& s) { return s.d->tap("opt01"); },
         [](Session& s) { return checkedOf(s, {"opt01"}); },
         [](Session& s) {
             return s.panel->ask("B001FF", "300").mid(6, 2) == "01" ? QString("opt01") : QString();
         }},
        {"page4", "setting_page_4",
         [](Session& s) {
             const QString next = s.d->itemText("number3") == "*12#" ? "555" : "*12#";
             if (!s.d->tap("edit3")) return false;
             // The editor opens with a slide: touches go to it once it is there.
             s.d->eventually([&] { return s.d->visibleItems().contains("field"); }, 3000);
             QTest::qWait(500);
             return s.d->type("field", next) && s.d->tap("editorOk");
         },
         [](Session& s) { return s.d->itemText("number3"); },
         [](Session& s) {
             QString wire = s.panel->ask("9001FF", "1031").mid(38, 16);
             wire.remove('F');
             wire.replace('A', '*').replace('B', '#');
             return wire;
         }},
    };
}

} // namespace

class TestFaultsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsScreensEndOnWhatThePanelHolds_data() {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("clearAfterMs"); // the fault ends this long after the tap
        QTest::newRow("dead link") << "unreachable" << 500;
        QTest::newRow("answer lost") << "garble" << 500;
        QTest::newRow("answer after the timeout") << "delay=4000" << 500;
    }
    void settingsScreensEndOnWhatThePanelHolds() {
        QFETCH(QString, switches);
        QFETCH(int, clearAfterMs);
        Session s;
        QVERIFY(s.start(QString(QTest::currentDataTag()).replace(' ', '_')));
        QVERIFY(s.installer());
        Driver& d = *s.d;
        for (const Setting& setting : settings()) {
            QVERIFY(d.tap(setting.page) && d.waitFor(setting.screen) && d.settledDown());
            const QString before = setting.shown(s);
            QCOMPARE(before, setting.held(s));
            // The peer's answer reaches the app too (the relay sends a panel's answers to all of
            // the user's connections): let it land before the write, or it would answer it.
            QVERIFY(d.settledDown());
            QVERIFY(s.fault(switches));
            QVERIFY2(setting.change(s), qPrintable(setting.screen));
            // The change shows at once, as on its way.
            QVERIFY2(d.eventually([&] { return setting.shown(s) != before; }, 3000),
                     qPrintable(setting.screen));
            QTest::qWait(clearAfterMs);
            QVERIFY(d.shoot(setting.screen + "_pending"));
            QVERIFY(s.fault("none"));
            // Within 4 s of the write's 3 s timeout the screen says so and shows what the panel
            // holds; it never stays on a value the panel does not hold.
            QVERIFY2(d.eventually(
                         [&] {
                             const QString a = s.alertText();
                             return a == kTimeOut || a == kUnreachable;
                         },
                         8000),
                     qPrintable(setting.screen + ": " + s.alertText() + " / " + setting.shown(s)));
            QVERIFY(d.shoot(setting.screen + "_failed"));
            QString held, shown;
            QVERIFY2(d.eventually(
                         [&] {
                             // A dead link is said when it is found and again at the timeout.
                             if (!s.alertText().isEmpty()) s.dismiss();
                             held = setting.held(s);
                             shown = setting.shown(s);
                             return held == shown;
                         },
                         6000),
                     qPrintable(setting.screen + ": shows " + shown + ", the panel holds " + held));
            QVERIFY(d.settledDown());
            if (!s.alertText().isEmpty()) QVERIFY(s.dismiss());
            QVERIFY(d.tap("back") && d.waitFor("setting_menu"));
        }
    }

    // The account service keeps the push repeat: a change it does not take goes back, said.
    void serviceSettingsGoBack_data() {
        QTest::addColumn<QString>("switches");
        QTest::newRow("service down") << "http-down";
        QTest::newRow("not JSON") << "http-nonjson";
    }
    void serviceSettingsGoBack() {
        QFETCH(QString, switches);
        Session s;
        QVERIFY(s.start(QString(QTest::currentDataTag()).replace(' ', '_')));
        QVERIFY(s.installer());
        Driver& d = *s.d;
        QVERIFY(d.tap("page3") && d.waitFor("setting_page_3") && d.settledDown());
        const bool before = d.item("push").value("checked").toBool();
        QVERIFY(s.fault(switches));
        QVERIFY(d.tap("push"));
        QVERIFY(d.eventually([&] { return s.alertText() == kNotSaved; }, 8000));
        QVERIFY(d.shoot("push_failed"));
        QVERIFY(s.dismiss());
        QCOMPARE(d.item("push").value("checked").toBool(), before);
        QVERIFY(s.fault("none"));
        QVERIFY(d.quit());
    }
};

QTEST_GUILESS_MAIN(TestFaultsEndToEnd)
#include "tst_faults_e2e.moc"
