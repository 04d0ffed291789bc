// Sign out, "last heard" and the event history in the real window: pictures in English, French
// and Chinese, the named items the automation door needs, and no label cut off or overlapping.
#include <QTest>

#include "SaverDoor.h"
#include "SimFixture.h"
#include "SimUi.h"
#include "UiRig.h"
#include "eventList.h"
#include "mainMenu.h"

#include <QFile>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QtQml/qqmlextensionplugin.h>

// Links the static QML plugin into this program. No C++ code here refers to it otherwise, and the
// window's QML module comes from it.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// Each case makes its own Rig and must call open before anything else, since ui and its door are
// used without a check. The app runs inside the test process, so a case can move its clock and
// look at its screens directly.
struct Rig : SimUi {
    bool open(int language) {
        // A failed start returns here, before ui and its door are dereferenced to add the commands
        // that answer the save dialog.
        if (!start(language, {"sign_login"})) return false;
        addSaverCommands(*ui->door, *ui->t);
        return true;
    }
    // Joins the layout complaints for the page as it is now; an empty string means there are none.
    QString problems() { return ui->layoutProblems().join("; "); }
};

} // namespace

class TestExtrasUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    // Three languages times two accounts give six rows, one account with a panel and one without.
    void signOutLooksRight_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        for (const int l : {1, 4, 6}) {
            QTest::addRow("master %d", l) << l << "demo@vigil.test"
                                          << "demo1234";
            QTest::addRow("no panel %d", l) << l << "new@vigil.test"
                                            << "new12345";
        }
    }
    void signOutLooksRight() {
        QFETCH(int, language);
        QFETCH(QString, email);
        QFETCH(QString, password);
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(signIn(r.t(), email, password));
        // Goes to the page directly, because the two accounts do not both land there after signing
        // in.
        r.t()->goTo("device_menu");
        QVERIFY(r.visibleNames().contains("signOut"));
        const QString who = email.section('@', 0, 0);
        QVERIFY(!r.ui->shoot("signOut_" + who).isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        QVERIFY(r.ui->tap("signOut"));
        // The expected words come from the app's own text table, so one comparison serves all
        // three languages.
        QCOMPARE(r.ui->run({{"cmd", "alert"}}).value("alert").toObject().value("text").toString(),
                 r.t()->text("signOut_confirm"_tk));
        QVERIFY(!r.ui->shoot("signOut_ask_" + who).isEmpty());
        QVERIFY(r.ui->run({{"cmd", "answer"}, {"button", 0}}).value("ok").toBool());
        QCOMPARE(r.ui->page(), QString("sign_login"));
    }

    void lastHeardLooksRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 4, 6})
            QTest::addRow("%d", l) << l;
    }
    void lastHeardLooksRight() {
        QFETCH(int, language);
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(signIn(r.t(), "demo@vigil.test", "demo1234"));
        r.t()->goTo("mainMenu");
        // Signing in and the panel's answer take real event loop time, so the line is awaited for
        // up to four seconds before the clock is moved by hand.
        QVERIFY(r.until([&] { return r.ui->text("lastHeard") == r.t()->text("lastHeard_now"_tk); },
                        4000));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 4000));
        // 125,000 ms are 125 seconds, which is two whole minutes and five seconds over, so the
        // line must say 2.
        r.t().clock.advance(125'000);
        QCOMPARE(r.ui->text("lastHeard"), r.t()->text("lastHeard_min"_tk).arg(2));
        QVERIFY(!r.ui->shoot("mainMenu_lastHeard").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));

        // A panel that does not answer the arm control: the state shown is not confirmed.
        sim::SimFaults slow;
        // The answer is held back for 20 seconds while the clock moves only 3 below, so the tap on
        // arm is still unanswered when the line is read. The fault is set only now, so that
        // signing in and the first answer were not delayed.
        slow.delayMs = 20'000;
        r.s.sim.setFaults(slow);
        QVERIFY(r.ui->tap("arm"));
        r.t().clock.advance(3000);
        // Only the beginning is compared, because more words may follow the unconfirmed note.
        QVERIFY(r.ui->text("lastHeard").startsWith(r.t()->text("lastHeard_unconfirmed"_tk)));
        // The request is still waiting, so the busy indicator is hidden by hand to keep it out of
        // the picture and the layout check.
        r.t()->busy().hide();
        QVERIFY(!r.ui->shoot("mainMenu_unconfirmed").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
    }

    void eventHistoryLooksRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 4, 6})
            QTest::addRow("%d", l) << l;
    }
    void eventHistoryLooksRight() {
        QFETCH(int, language);
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(signIn(r.t(), "demo@vigil.test", "demo1234"));
        r.t()->goTo("eventList");
        auto* list = qobject_cast<eventList*>(r.t()->screens().current());
        // The rows arrive after the page opens, and the checks below need all five.
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }));
        r.t().clock.advance(1000); // the busy turn
        for (const QString id : {"search", "export", "filterAll", "filterAlarms", "filterArming",
                                 "filterOther", "row5"})
            QVERIFY2(r.visibleNames().contains(id), qPrintable(id));
        QVERIFY(!r.ui->shoot("eventList_all").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));

        QVERIFY(r.ui->tap("filterAlarms"));
        // The filter is checked twice, as the screen's own value and as the rows that remain
        // visible.
        QCOMPARE(list->filter(), QString("alarms"));
        QStringList rows = r.visibleNames().filter(QRegularExpression("^row\\d+$"));
        QCOMPARE(rows, QStringList{"row2"});
        QVERIFY(!r.ui->shoot("eventList_alarms").isEmpty());
        QVERIFY(r.ui->tap("filterAll"));
        // The answer is the text the field holds after typing, so this also shows that nothing was
        // cut.
        QCOMPARE(r.ui->type("search", "member"), QString("member"));
        rows = r.visibleNames().filter(QRegularExpression("^row\\d+$"));
        QCOMPARE(rows, QStringList{"row3"});
        QVERIFY(!r.ui->shoot("eventList_search").isEmpty());

        // The save dialog, answered through the automation door.
        QVERIFY(r.ui->tap("export"));
        QVERIFY(r.visibleNames().contains("saveName"));
        QVERIFY(!r.visibleNames().contains("search")); // the dialog covers the list
        // A fixed date can be expected here only because the name does not follow the computer's
        // own calendar.
        QCOMPARE(r.ui->text("saveName"), QString("vigil-events-20261223.csv"));
        QVERIFY(!r.ui->shoot("eventList_save").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        QTemporaryDir dir;
        // The path names a folder, so the save must fail, say why and leave the dialog open for
        // the second answer below.
        QJsonObject answer = r.ui->run({{"cmd", "savefile"}, {"path", dir.path()}});
        QCOMPARE(answer.value("ok").toBool(), false);
        QVERIFY(r.ui->text("saveError").contains(dir.path()));
        // Said in the user's language, like the line above it.
        QVERIFY(
            r.ui->text("saveError").contains(r.t()->text("export_isFolder"_tk).arg(dir.path())));
        QVERIFY(!r.ui->shoot("eventList_save_error").isEmpty());
        const QString target = dir.filePath("events.csv");
        answer = r.ui->run({{"cmd", "savefile"}, {"path", target}});
        QCOMPARE(answer.value("path").toString(), target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One header and five notes, although the search still narrows the list to row3.
        QCOMPARE(file.readAll().count('\n'), 6);
        QVERIFY(!r.ui->shoot("eventList_saved").isEmpty());
        // The successful save closed the dialog, so the same command now finds nothing to answer.
        answer = r.ui->run({{"cmd", "savefile"}, {"path", target}});
        QCOMPARE(answer.value("error").toString(), QString("no save dialog is open"));
    }
};

QTEST_MAIN(TestExtrasUi)
#include "tst_extras_ui.moc"
