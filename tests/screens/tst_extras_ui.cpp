// Sign out, "last heard" and the event history in the real window: pictures in English, French
// and Chinese, the named items the automation door needs, and no label cut off or overlapping.
#include <QTest>

#include "AccountService.h"
#include "SaverDoor.h"
#include "SimFixture.h"
#include "SimUi.h"
#include "UiRig.h"
#include "eventList.h"
#include "mainMenu.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QtQml/qqmlextensionplugin.h>

// Runs the app in a real window with its QML linked in as a static plugin, which has to be
// imported by name or its types would not be found. Rig starts the simulator and the window in one
// language; the tests then tap, type and read named items through the automation door and compare
// them with the screen objects behind them. After a picture is taken, the layout check often
// follows on the same state. ListOnScreen goes below the door to the items themselves, because the
// paging test needs their positions and identity.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

struct Rig : SimUi {
    bool open(int language) {
        // Has to succeed first: the next line uses the door and the app that ui holds. The save
        // commands are added there so that the tests can answer the save dialog with "savefile".
        if (!start(language, {"sign_login"})) return false;
        addSaverCommands(*ui->door, *ui->t);
        return true;
    }
    // Empty when the layout is in order; otherwise the findings in one line, ready to be printed
    // by QVERIFY2.
    QString problems() { return ui->layoutProblems().join("; "); }
};

// The event list's view and its rows as a finger finds them.
struct ListOnScreen {
    // Only a reference, so the Rig has to outlive this helper.
    UiRig& ui;
    // Null until find() has succeeded. The other methods use it unchecked, so find() comes first.
    QQuickItem* view = nullptr; // the ListView

    QRectF sceneRect(const QQuickItem* i) const {
        return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    }
    bool find() {
        // Starts from row1 and climbs two parents, from the row to the view's content item and on
        // to the view. The newest row must exist at that time, so this is called before scrolling
        // away. The type check below catches a change in the nesting.
        QQuickItem* first = ui.door->item(QStringLiteral("row1"));
        view = first && first->parentItem() ? first->parentItem()->parentItem() : nullptr;
        return view && view->inherits("QQuickListView");
    }
    // The row that is note n (1 = newest), if the view has made it.
    QQuickItem* row(int n) const {
        const QString id = QStringLiteral("row%1").arg(n);
        // The rows are children of the view's content item. A ListView makes items just for the
        // part in view and a little around it, so null is a normal answer for a note further off.
        QQuickItem* content = view->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* c : content->childItems())
            if (c->objectName() == id && c->isVisible()) return c;
        return nullptr;
    }
    // The first note whose row is wholly in view; 0 when none.
    int top() const {
        const QRectF shown = sceneRect(view);
        int best = 0;
        QQuickItem* content = view->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* c : content->childItems()) {
            if (!c->isVisible() || !c->objectName().startsWith(QLatin1String("row"))) continue;
            const int n = c->objectName().mid(3).toInt();
            // Only rows wholly inside the view count. The smallest number is searched for because
            // the order of child items need not be the order on screen.
            if (shown.contains(sceneRect(c)) && (best == 0 || n < best)) best = n;
        }
        return best;
    }
    bool shows(int n) const {
        const QQuickItem* r = row(n);
        return r && sceneRect(view).contains(sceneRect(r));
    }
    // One drag of a finger up the list, from 80 % of its height to 20 %, held still before it
    // lets go so that nothing flings on; returns once the view is at rest.
    void dragUp() {
        const QRectF r = sceneRect(view);
        QPoint p(int(r.center().x()), int(r.top() + 0.8 * r.height()));
        const int end = int(r.top() + 0.2 * r.height());
        QTest::mousePress(ui.window, Qt::LeftButton, {}, p);
        while (p.y() > end) {
            // Moves 12 pixels at a time and stops exactly at the end. In a view 600 high that
            // begins at 0, the finger goes from 480 to 120 in 30 moves. One big jump would not
            // look like a drag.
            p.ry() = std::max(end, p.y() - 12);
            QTest::mouseMove(ui.window, p, 16);
        }
        for (int i = 0; i < 10; ++i)
            QTest::mouseMove(ui.window, p, 20);
        QTest::mouseRelease(ui.window, Qt::LeftButton, {}, p, 20);
        ui.settle();
    }
};

} // namespace

// Each test opens a window of its own, so a language, filter or fault set in one does not reach
// the next.
class TestExtrasUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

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
        r.t()->goTo("device_menu");
        QVERIFY(r.visibleNames().contains("signOut"));
        // The part before the @ goes into the picture names, which keeps the pictures of "demo"
        // and "new" apart.
        const QString who = email.section('@', 0, 0);
        QVERIFY(!r.ui->shoot("signOut_" + who).isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        QVERIFY(r.ui->tap("signOut"));
        // Read through the door and not from the app object, so this also covers what the
        // automation gets to see.
        QCOMPARE(r.ui->run({{"cmd", "alert"}}).value("alert").toObject().value("text").toString(),
                 r.t()->text("signOut_confirm"_tk));
        QVERIFY(!r.ui->shoot("signOut_ask_" + who).isEmpty());
        // Button 0 is "yes", the first of the two.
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
        QVERIFY(r.until([&] { return r.ui->text("lastHeard") == r.t()->text("lastHeard_now"_tk); },
                        4000));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 4000));
        // 125 s is two minutes and five seconds, which the line gives as 2 min.
        r.t().clock.advance(125'000);
        QCOMPARE(r.ui->text("lastHeard"), r.t()->text("lastHeard_min"_tk).arg(2));
        QVERIFY(!r.ui->shoot("mainMenu_lastHeard").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));

        // A panel that does not answer the arm control: the state shown is not confirmed.
        sim::SimFaults slow;
        // The simulator holds its answers back for 20 s, far longer than the 3 s after which the
        // state counts as unconfirmed. It is set after the first answers are in, because the menu
        // needs those to show "just now".
        slow.delayMs = 20'000;
        r.s.sim.setFaults(slow);
        QVERIFY(r.ui->tap("arm"));
        r.t().clock.advance(3000);
        QVERIFY(r.ui->text("lastHeard").startsWith(r.t()->text("lastHeard_unconfirmed"_tk)));
        // The spinner for the arm question is still up, since the answer is being held back; it is
        // hidden by hand so that it does not lie over the picture.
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
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }));
        r.t().clock.advance(1000); // the busy turn
        for (const QString id : {"search", "export", "filterAll", "filterAlarms", "filterArming",
                                 "filterOther", "row5"})
            QVERIFY2(r.visibleNames().contains(id), qPrintable(id));
        QVERIFY(!r.ui->shoot("eventList_all").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));

        QVERIFY(r.ui->tap("filterAlarms"));
        QCOMPARE(list->filter(), QString("alarms"));
        // The pattern takes names such as row2 and leaves out anything else that merely starts
        // with "row".
        QStringList rows = r.visibleNames().filter(QRegularExpression("^row\\d+$"));
        QCOMPARE(rows, QStringList{"row2"});
        QVERIFY(!r.ui->shoot("eventList_alarms").isEmpty());
        // The filter goes back to all first. Search and filter work together, and among the alarms
        // "member" would find nothing.
        QVERIFY(r.ui->tap("filterAll"));
        QCOMPARE(r.ui->type("search", "member"), QString("member"));
        rows = r.visibleNames().filter(QRegularExpression("^row\\d+$"));
        QCOMPARE(rows, QStringList{"row3"});
        QVERIFY(!r.ui->shoot("eventList_search").isEmpty());

        // The save dialog, answered through the automation door.
        QVERIFY(r.ui->tap("export"));
        QVERIFY(r.visibleNames().contains("saveName"));
        QVERIFY(!r.visibleNames().contains("search")); // the dialog covers the list
        QCOMPARE(r.ui->text("saveName"), QString("vigil-events-20261223.csv"));
        QVERIFY(!r.ui->shoot("eventList_save").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        QTemporaryDir dir;
        // A folder is given as the target. The save is refused and the dialog stays open, which
        // the second attempt further down relies on.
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
        // One header line and five notes. The search still shows a single row at this point, so
        // the file holds what is loaded and not what is shown.
        QCOMPARE(file.readAll().count('\n'), 6);
        QVERIFY(!r.ui->shoot("eventList_saved").isEmpty());
        // The dialog closed with the successful save, so the same command now has nothing to
        // answer and says so.
        answer = r.ui->run({{"cmd", "savefile"}, {"path", target}});
        QCOMPARE(answer.value("error").toString(), QString("no save dialog is open"));
    }

    // What stands in the list's place, in English and German: nothing that matches the search,
    // the wait for a slow service, and a list that could not be loaded, with its retry.
    void eventListStatesLookRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 2})
            QTest::addRow("%d", l) << l;
    }
    void eventListStatesLookRight() {
        QFETCH(int, language);
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(signIn(r.t(), "demo@vigil.test", "demo1234"));
        // Sets the faults, then goes by way of the main menu so that the list is opened anew and
        // asks under those faults. The pointer it returns replaces the earlier one, which belonged
        // to the screen that was left.
        const auto open = [&](const QString& faults) {
            r.s.sim.setFaults(*sim::SimFaults::parse(faults));
            r.t()->goTo("mainMenu");
            r.t()->goTo("eventList");
            return qobject_cast<eventList*>(r.t()->screens().current());
        };
        eventList* list = open("");
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }));
        r.t().clock.advance(1000); // the busy turn
        QCOMPARE(r.ui->type("search", "no such note"), QString("no such note"));
        QVERIFY(r.visibleNames().contains("noMatch"));
        QCOMPARE(r.ui->text("noMatch"), r.t()->text("eventList_noMatch"_tk));
        QVERIFY(!r.ui->shoot("eventList_noMatch").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));

        list = open("http-slow=3000");
        r.t().clock.advance(2500); // the spinner's turn is long over
        QVERIFY(r.visibleNames().contains("waiting"));
        QVERIFY(!r.ui->shoot("eventList_waiting").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        // The answer is held for 3 s of real time, so this wait gets a longer limit than the
        // others.
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }, 10000));
        r.ui->settle();
        QVERIFY(!r.visibleNames().contains("waiting"));

        list = open("http-down");
        QVERIFY(settled([&] { return list->loadFailed(); }));
        r.t().clock.advance(1000);
        // Read once, so that the checks on the failure line, the button and the waiting line speak
        // of the same moment.
        const QStringList shown = r.visibleNames();
        QVERIFY(shown.contains("loadFailed") && shown.contains("eventRetry"));
        QVERIFY(!shown.contains("waiting"));
        QCOMPARE(r.ui->text("loadFailed"), r.t()->text("eventList_loadFailed"_tk));
        QVERIFY(!r.ui->shoot("eventList_loadFailed").isEmpty());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems()));
        // Back again: the retry button brings the notes.
        r.s.sim.setFaults({});
        // The service is well again by now, and the clock is not moved before the notes are
        // awaited, so it is the button and not the retry timer that brings them.
        QVERIFY(r.ui->tap("eventRetry"));
        QVERIFY(settled([&] { return list->rowItems().size() == 5; }));
        r.ui->settle();
        QVERIFY(r.visibleNames().contains("row1"));
        QVERIFY(!r.visibleNames().contains("loadFailed"));
    }

    // Paging by dragging past the end of 1,000 notes: each page is added below the rows shown,
    // which stay the same items where they were, so that the view never jumps back.
    void eventListPagingKeepsItsPlace() {
        Rig r;
        QVERIFY(r.open(1));
        for (int i = 1; i <= 1000; ++i)
            r.s.sim.account()->panelEvent("01A1B2C3D4E5F601", QStringLiteral("Event %1").arg(i));
        QVERIFY(signIn(r.t(), "demo@vigil.test", "demo1234"));
        r.t()->goTo("eventList");
        auto* list = qobject_cast<eventList*>(r.t()->screens().current());
        QVERIFY(settled([&] { return list->rowItems().size() == 20; }));
        r.t().clock.advance(1000);
        r.ui->settle();
        ListOnScreen view{*r.ui};
        QVERIFY(view.find());
        int drags = 0, pages = 0, backwards = 0;
        // The limit of 600 drags ends the loop if the view gets stuck; the check on note 1000
        // after the loop then fails.
        while (!view.shows(1000) && drags < 600) {
            // Rows loaded, top row and last row are noted before the drag, as they are what the
            // view is measured against once a page has been added.
            const int loaded = int(list->rowItems().size());
            const int top = view.top();
            // A QPointer turns null if the view destroys the item meanwhile, so the comparison
            // below never works with a dangling pointer.
            const QPointer<QQuickItem> last = view.row(loaded);
            view.dragUp();
            ++drags;
            // No question under way and no new rows means that the drag stayed within the list.
            // Both are checked, because a quick answer may already have come while the view
            // settled.
            if (!list->isAsking() && list->rowItems().size() == loaded) continue;
            ++pages;
            QVERIFY(settled([&] { return !list->isAsking(); }));
            r.t().clock.advance(1000); // the busy turn
            r.ui->settle();
            // Waiting for the question to end is not enough, as a failed one ends too; a full page
            // of 20 must have been added.
            QCOMPARE(list->rowItems().size(), loaded + 20);
            if (view.top() < top) ++backwards;
            // The finger only moves the list onwards, so the first whole row may stay or go up in
            // number. A list drawn anew would start at note 1 again.
            QVERIFY2(view.top() >= top,
                     qPrintable(QStringLiteral("page %1: from note %2 back to %3")
                                    .arg(pages)
                                    .arg(top)
                                    .arg(view.top())));
            // The row that was last is the same item, still made.
            if (last) QCOMPARE(view.row(loaded), last.data());
        }
        qInfo("%d drags reach the 1,000th note, %d of them past the end; %d pages jumped back",
              drags, pages, backwards);
        QVERIFY(view.shows(1000));
        // The first 20 notes came without a drag, and 20 + 49 * 20 is 1,000, so no page was asked
        // for twice or left out.
        QCOMPARE(pages, 49);
        QVERIFY(list->lastPage());
        QVERIFY(!r.ui->shoot("eventList_1000").isEmpty());
    }
};

QTEST_MAIN(TestExtrasUi)
#include "tst_extras_ui.moc"
