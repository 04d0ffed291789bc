// The real programs end to end through the automation door: signing out and back in, the main
// menu's "last heard" line, the names a screen reader says, and the event history's filter,
// search and export.
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Programs.h"

using namespace vigil::test;

// The simulator runs once for the whole class, while the app runs once per case in a process of
// its own. The cases can therefore reach the app only through the commands that Driver sends, and
// they must wait for results instead of moving a test clock.
class TestExtrasEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir simData;
    // Each case starts the app afresh on its own data: none leans on where another left it.
    std::unique_ptr<QTemporaryDir> appDir;
    QProcess sim, app;
    SimAddresses at;

private Q_SLOTS:
    void initTestCase() {
        QString why;
        // The result is an optional, and it is read only after the check below, which leaves the
        // function with the reason in why when the start failed.
        const auto started = startSim(sim, simData.path(), &why);
        QVERIFY2(started, qPrintable(why));
        at = *started;
    }
    void init() {
        // Assigning a new directory deletes the previous one, so the app that used it must already
        // have ended; cleanup sees to that.
        appDir = std::make_unique<QTemporaryDir>();
        QVERIFY(startApp(app, at, appDir->path()));
    }
    void cleanup() {
        // An app that has already ended gets no command. A running one is asked to quit by one
        // JSON line, which needs its closing newline, and is stopped by force if it is still there
        // after ten seconds.
        if (app.state() == QProcess::Running) {
            app.write("{\"cmd\":\"quit\"}\n");
            if (!app.waitForFinished(10000)) stopProcess(app);
        }
    }
    void cleanupTestCase() { stopProcess(sim); }

    // The two accounts land on different pages: the first opens device_menu, where signOut is, and
    // the second opens mainMenu with its lastHeard line.
    void signOutAndBackIn() {
        Driver d(app, "extras", "screens/e2e");
        QVERIFY(d.signIn("new@vigil.test", "new12345"));
        QVERIFY(d.waitFor("device_menu"));
        QVERIFY(d.tap("signOut"));
        QCOMPARE(d.alert().value("text").toString(),
                 QString("Sign out of this account? Saved accounts stay on this phone."));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(d.waitFor("sign_login"));
        QCOMPARE(d.state().value("_myID").toString(), QString());

        QVERIFY(d.type("email", "demo@vigil.test"));
        QVERIFY(d.type("password", "demo1234"));
        QVERIFY(d.tap("signIn"));
        QVERIFY(d.waitFor("mainMenu"));
        // The page can show before the panel's answer is in, so the line is polled and not read
        // once.
        QVERIFY(d.eventually(
            [&] { return d.itemText("lastHeard") == "Last heard from the panel just now"; }));
        QVERIFY(d.shoot("mainMenu_lastHeard"));
    }

    // What a screen reader says for the named items: the words shown, or what an icon means.
    void accessibleNamesThroughTheDoor() {
        Driver d(app, "extras", "screens/e2e");
        // Takes a fresh snapshot from item id to spoken name at each call. It must be called again
        // after a page change, and an id that is not listed reads as an empty name.
        auto names = [&] {
            QHash<QString, QString> out;
            for (const QJsonValue& v : d.send({{"cmd", "items"}}).value("items").toArray())
                out.insert(v.toObject().value("id").toString(),
                           v.toObject().value("a11y").toString());
            return out;
        };
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));
        QVERIFY(d.eventually([&] { return !d.send({{"cmd", "items"}}).value("busy").toBool(); }));
        QHash<QString, QString> menu = names();
        // The arm control speaks its state, while the next two must say exactly the words they
        // show.
        QCOMPARE(menu.value("arm"), QString("Armed"));
        QCOMPARE(menu.value("tabDevice"), d.itemText("tabDevice"));
        QCOMPARE(menu.value("lastHeard"), d.itemText("lastHeard"));
        QVERIFY(d.tap("tabDevice"));
        QVERIFY(d.waitFor("device_menu"));
        QCOMPARE(names().value("back"), QString("Back"));
        QVERIFY(d.tap("back"));
        QVERIFY(d.waitFor("mainMenu"));
    }

    void eventHistoryFilteredAndExported() {
        Driver d(app, "extras", "screens/e2e");
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));
        // The main menu's opening questions are over.
        QVERIFY(d.eventually([&] { return !d.send({{"cmd", "items"}}).value("busy").toBool(); }));
        QVERIFY(d.tap("tabEvents"));
        QVERIFY(d.waitFor("eventList"));
        // The fifth row on view means that the whole list has arrived, which the line count of the
        // export relies on.
        QVERIFY(d.eventually([&] { return d.visibleItems().contains("row5"); }));
        QTest::qWait(1200); // the busy indicator's one turn
        QVERIFY(d.tap("filterAlarms"));
        // The pattern keeps only ids such as row2 and drops names such as filterAll. Rows keep
        // their number when others are hidden, so one remaining row can still be called row2.
        const auto rows = [&] { return d.visibleItems().filter(QRegularExpression("^row\\d+$")); };
        QCOMPARE(rows(), QStringList{"row2"});
        QVERIFY(d.itemText("row2").contains("#Alarm! Zone 3 Back door"));
        QVERIFY(d.shoot("eventList_alarms"));
        // The filter is taken off first, because row3, which the search must find, is not among
        // the alarms.
        QVERIFY(d.tap("filterAll"));
        QVERIFY(d.type("search", "member@"));
        QCOMPARE(rows(), QStringList{"row3"});

        QVERIFY(d.tap("export"));
        QVERIFY(d.visibleItems().contains("saveName"));
        QVERIFY(d.shoot("eventList_save"));
        const QString target = appDir->filePath("events.csv");
        const QJsonObject saved = d.send({{"cmd", "savefile"}, {"path", target}});
        QCOMPARE(saved.value("path").toString(), target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        // The file opens with the UTF-8 byte order mark, followed by the quoted header and a CRLF
        // line end. With five notes that makes six line ends, although the search leaves one row
        // on view.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF\"date\",\"time\",\"text\"\r\n"));
        // Every note loaded, whatever the list shows.
        QCOMPARE(csv.count('\n'), 6);
        // The comma before and the line end after show that the text is the last column and is
        // quoted.
        QVERIFY(csv.contains(",\"#Alarm! Zone 3 Back door\"\r\n"));
        QCOMPARE(d.alert().value("text").toString(), "The events were saved to " + target);
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
    }
};

QTEST_MAIN(TestExtrasEndToEnd)
#include "tst_extras_e2e.moc"
