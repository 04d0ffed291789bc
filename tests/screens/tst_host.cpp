#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "DriveDoor.h"
#include "ScreenRegistry.h"
#include "TestApp.h"
#include <QtQml/qqmlextensionplugin.h>

// Links the static QML plugin that provides the module of Main.qml; no C++ code here refers to it
// otherwise.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using vigil::test::TestApp;

namespace {
// A screen that only counts presses, so a case can tell whether a tap got through to the page or
// was stopped by something above it. The method is invokable so that the QML view can call it.
class PressScreen : public Screen {
    Q_OBJECT
public:
    using Screen::Screen;
    QUrl qmlUrl() const override { return QUrl(QStringLiteral("qrc:/probe/Probe.qml")); }
    Q_INVOKABLE void press() { ++presses; }
    int presses = 0;
};
} // namespace

class TestHost : public QObject {
    Q_OBJECT

    struct Rig {
        // Members are destroyed in reverse order, and this order matters: the door, which refers
        // to the app and the window, goes first, then the engine with its window, and the app that
        // the QML uses goes last.
        TestApp t;
        QQmlApplicationEngine engine;
        // Owned by the engine. It stays null when Main.qml does not load, since the list of root
        // objects is then empty.
        QQuickWindow* window = nullptr;
        std::unique_ptr<DriveDoor> door;
        Rig() {
            t.build();
            // The factories keep the bare pointer n, which stays valid because it points to a
            // string literal. Both names make the same class and differ only in the name given.
            for (const char* n : {"one", "two"})
                t->screens().registerScreen(n, [n](App& a) { return new PressScreen(a, n); });
            // The import path and the app property must be set before load, because the root
            // object is created there and takes its initial properties at that moment.
            engine.addImportPath("qrc:/");
            engine.setInitialProperties(
                {{"app", QVariant::fromValue(static_cast<QObject*>(t.app.get()))}});
            engine.load(QUrl("qrc:/Vigil/Main.qml"));
            window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
            door = std::make_unique<DriveDoor>(*t, window);
        }
        // Makes the door's callback look like a plain call. The answer may come at once or later,
        // so the event loop runs until it is there, for at most five seconds; after that an answer
        // with ok false is returned, and a case fails on its own comparison.
        QJsonObject run(const QJsonObject& command) {
            QJsonObject answer;
            bool done = false;
            door->handle(command, [&](const QJsonObject& a) {
                answer = a;
                done = true;
            });
            if (!QTest::qWaitFor([&] { return done; }, 5000))
                return {{"ok", false}, {"error", "no answer"}};
            return answer;
        }
        // The cast is unchecked and holds because each screen registered in a Rig is a
        // PressScreen.
        PressScreen* current() { return static_cast<PressScreen*>(t->screens().current()); }
        QString itemText(const QString& id) {
            return run({{"cmd", "text"}, {"id", id}}).value("text").toString();
        }
    };

private Q_SLOTS:
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded, so it
    // is set before any Rig exists.
    void initTestCase() { QQuickStyle::setStyle("Basic"); }

    void showsTheCurrentScreenAndTapsGoThrough() {
        Rig r;
        QVERIFY(r.window);
        r.t->screens().goTo("one");
        QCOMPARE(r.run({{"cmd", "page"}}).value("page").toString(), QString("one"));
        QCOMPARE(r.itemText("title"), QString("one"));
        const QJsonArray items = r.run({{"cmd", "items"}}).value("items").toArray();
        QStringList ids, names;
        for (const auto& i : items) {
            ids << i.toObject().value("id").toString();
            names << i.toObject().value("a11y").toString();
        }
        // The list is compared whole, so an extra item or a different order fails too. The names
        // below follow the same order.
        QCOMPARE(ids, (QStringList{"title", "press", "field", "secret"}));
        // What a screen reader says: a text's and a button's words, a field's given name.
        QCOMPARE(names, (QStringList{"one", "Press", "Code", ""}));
        QVERIFY(r.run({{"cmd", "tap"}, {"id", "press"}}).value("ok").toBool());
        QCOMPARE(r.current()->presses, 1);
        // An unknown item and an unknown command must both be answered as failures, not left
        // without an answer.
        QCOMPARE(r.run({{"cmd", "tap"}, {"id", "nothing"}}).value("ok").toBool(), false);
        QCOMPARE(r.run({{"cmd", "fly"}}).value("error").toString(), QString("unknown command fly"));
    }

    // Each item says where it lies in window pixels, beside the window's size: a script sees
    // what a small window leaves outside.
    void itemsSayWhereTheyLie() {
        Rig r;
        r.t->screens().goTo("one");
        auto look = [&r](QSize& window) {
            const QJsonObject answer = r.run({{"cmd", "items"}});
            const QJsonObject w = answer.value("window").toObject();
            window = QSize(w.value("width").toInt(), w.value("height").toInt());
            QHash<QString, QRectF> rects;
            for (const QJsonValue& v : answer.value("items").toArray()) {
                const QJsonObject rect = v.toObject().value("rect").toObject();
                rects.insert(v.toObject().value("id").toString(),
                             QRectF(rect.value("x").toDouble(), rect.value("y").toDouble(),
                                    rect.value("width").toDouble(),
                                    rect.value("height").toDouble()));
            }
            return rects;
        };
        QSize window;
        QHash<QString, QRectF> rects = look(window);
        QCOMPARE(window, QSize(390, 844));
        QCOMPARE(rects.size(), 4);
        QQuickItem* press = r.door->item("press");
        const QRectF drawn = press->mapRectToScene(QRectF(0, 0, press->width(), press->height()));
        QVERIFY(drawn.width() > 0 && drawn.height() > 0);
        const QRectF said = rects.value("press");
        for (const auto& [a, b] : {std::pair{said.x(), drawn.x()},
                                   {said.y(), drawn.y()},
                                   {said.width(), drawn.width()},
                                   {said.height(), drawn.height()}})
            QVERIFY2(std::abs(a - b) <= 0.05, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
        for (const QRectF& rect : rects)
            QVERIFY(QRectF(0, 0, 390, 844).contains(rect));

        // The probe's column is centred: in a window lower than it, its ends lie outside.
        r.window->resize(300, 100);
        // The next frame lays the views out for it.
        QTRY_VERIFY((rects = look(window)).value("title").top() < 0);
        QCOMPARE(window, QSize(300, 100));
        QVERIFY(rects.value("secret").bottom() > 100);
        QVERIFY(QRectF(0, 0, 300, 100).intersects(rects.value("field")));
    }

    void typingRespectsTheFieldAndHidesPasswords() {
        Rig r;
        r.t->screens().goTo("one");
        // Seven digits are typed and six remain, so typing through the door obeys the field's
        // length limit.
        QCOMPARE(
            r.run({{"cmd", "type"}, {"id", "field"}, {"text", "1234567"}}).value("text").toString(),
            QString("123456"));
        r.run({{"cmd", "type"}, {"id", "secret"}, {"text", "hunter2"}});
        QVERIFY(!r.itemText("secret").contains("hunter2"));
        // The masked text still has one character for each of the seven typed, which shows that
        // the typing did reach the field.
        QCOMPARE(r.itemText("secret").size(), 7);
        // The password is put straight into the state, and the whole answer is searched as text,
        // so it may not appear under any key.
        r.t->state()._myPW = "hunter2";
        QVERIFY(!QJsonDocument(r.run({{"cmd", "state"}})).toJson().contains("hunter2"));
    }

    void busyBackdropAndAlertsTakeTheTouch() {
        Rig r;
        r.t->screens().goTo("one");
        r.t->busy()._spin_spin_spin(3);
        // The answer to the tap is not looked at; what counts is that the press count stays at 0
        // while the busy layer is up.
        r.run({{"cmd", "tap"}, {"id", "press"}});
        QCOMPARE(r.current()->presses, 0);
        r.t->busy().hide();
        // The tags must come back exactly as written, so that text from elsewhere cannot format
        // the alert.
        r.t->alertText("<b>not bold</b>");
        const QJsonObject alert = r.run({{"cmd", "alert"}}).value("alert").toObject();
        QCOMPARE(alert.value("text").toString(), QString("<b>not bold</b>"));
        r.run({{"cmd", "tap"}, {"id", "press"}});
        QCOMPARE(r.current()->presses, 0);
        auto* text = r.window->findChild<QQuickItem*>("alertText");
        QVERIFY(text);
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        QVERIFY(r.run({{"cmd", "answer"}, {"button", 0}}).value("ok").toBool());
        QVERIFY(!r.t->alerts().isOpen());
        // The same tap now raises the count to 1, which shows that the layers above stopped the
        // earlier two and not the button.
        r.run({{"cmd", "tap"}, {"id", "press"}});
        QCOMPARE(r.current()->presses, 1);
    }

    void transitionsReplaceTheViewAndScreenshotsWork() {
        Rig r;
        r.t->screens().goTo("one");
        r.t->screens().goTo("two", Transition::SlideLeft);
        QCOMPARE(r.itemText("title"), QString("two"));
        // Pictures go to the folder named by the environment, or to the temporary folder when it
        // is not set. The folder is created if needed, since the picture is written into it.
        const QString dir = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        const QJsonObject shot = r.run({{"cmd", "screenshot"}, {"path", dir + "/host-two.png"}});
        QVERIFY2(shot.value("ok").toBool(), qPrintable(shot.value("error").toString()));
        QCOMPARE(shot.value("width").toInt(), 390);
        // Waiting for the page already shown succeeds, and waiting for another one fails when its
        // 50 ms are over.
        QVERIFY(r.run({{"cmd", "wait"}, {"page", "two"}, {"ms", 100}}).value("ok").toBool());
        QCOMPARE(r.run({{"cmd", "wait"}, {"page", "one"}, {"ms", 50}}).value("ok").toBool(), false);
    }

    // A script acts as soon as the page has changed: the door ends the transition first, so the
    // touch and the keys land on the new screen instead of where its view has not arrived yet.
    void touchesRightAfterAPageChangeLand_data() {
        QTest::addColumn<Transition>("kind");
        QTest::newRow("slide left") << Transition::SlideLeft;
        QTest::newRow("slide right") << Transition::SlideRight;
        QTest::newRow("cross-fade") << Transition::CrossFade;
    }
    void touchesRightAfterAPageChangeLand() {
        QFETCH(Transition, kind);
        Rig r;
        r.t->screens().goTo("one");
        r.t->screens().goTo("two", kind);
        const QJsonObject tapped = r.run({{"cmd", "tap"}, {"id", "press"}});
        QVERIFY2(tapped.value("ok").toBool(), qPrintable(tapped.value("error").toString()));
        QCOMPARE(r.current()->presses, 1);
        r.t->screens().goTo("one", kind);
        // Whole characters, one outside the Basic Multilingual Plane among them.
        const QString door = QStringLiteral("a\U0001F6AAb");
        const QJsonObject typed = r.run({{"cmd", "type"}, {"id", "field"}, {"text", door}});
        QVERIFY2(typed.value("ok").toBool(), qPrintable(typed.value("error").toString()));
        QCOMPARE(typed.value("text").toString(), door);
    }

    // Every screen of the build is registered under the name it gives itself and has its view.
    void everyScreenIsNamedAfterItselfAndHasItsView() {
        TestApp t;
        t.build();
        // A manager of its own: what the screens ask of the app's manager goes nowhere.
        ScreenManager screens(*t, t->scheduler());
        registerScreens(screens);
        // Guards the loop below, which would pass without checking anything if no screen were
        // registered.
        QVERIFY(screens.names().size() >= 20);
        for (const QString& name : screens.names()) {
            QVERIFY2(screens.goTo(name), qPrintable(name));
            QCOMPARE(screens.currentName(), name);
            const QUrl view = screens.current()->qmlUrl();
            // A resource URL becomes a path that QFile can open by putting a colon before its
            // path: qrc:/probe/Probe.qml is looked up as :/probe/Probe.qml.
            QVERIFY2(QFile::exists(QLatin1Char(':') + view.path()), qPrintable(view.toString()));
        }
    }

    // The host plays the transition the screen manager names: where the views start.
    void eachTransitionMovesTheViews_data() {
        // Example: with a host 390 wide, slide left starts the new view at x 390, just outside the
        // right edge, and slide right at -390. A cross-fade starts in place but fully transparent.
        QTest::addColumn<Transition>("kind");
        QTest::addColumn<double>("inX"); // the new view's start, in widths
        QTest::addColumn<double>("inOpacity");
        QTest::addColumn<bool>("oldStays"); // the old view is still drawn while it leaves
        QTest::newRow("none") << Transition::None << 0.0 << 1.0 << false;
        QTest::newRow("slide left") << Transition::SlideLeft << 1.0 << 1.0 << true;
        QTest::newRow("slide right") << Transition::SlideRight << -1.0 << 1.0 << true;
        QTest::newRow("cross-fade") << Transition::CrossFade << 0.0 << 0.0 << true;
    }
    void eachTransitionMovesTheViews() {
        QFETCH(Transition, kind);
        QFETCH(double, inX);
        QFETCH(double, inOpacity);
        QFETCH(bool, oldStays);
        Rig r;
        auto* host = r.window->findChild<QQuickItem*>("screenHost");
        QVERIFY(host);
        r.t->screens().goTo("one");
        auto* old = host->property("currentView").value<QQuickItem*>();
        QVERIFY(old);
        // Becomes null by itself when the view is deleted, while the plain pointer above serves
        // only to show that the view has changed.
        QPointer<QQuickItem> oldView = old;
        r.t->screens().goTo("two", kind);
        auto* view = host->property("currentView").value<QQuickItem*>();
        QVERIFY(view && view != old);
        // Read straight after goTo, before the event loop runs again, so these are the starting
        // values and the animation has not moved them yet.
        QCOMPARE(view->x(), inX * host->width());
        QCOMPARE(view->opacity(), inOpacity);
        // Runs the deletions that are due now. Without a transition the old view is already marked
        // for deletion and goes here; with one it must survive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!oldView.isNull(), oldStays);
    }

    // Screens that change again while a transition still moves leave one view: none of the
    // views on their way out stays drawn (and in Tab's reach).
    void quickChangesLeaveOneView_data() {
        QTest::addColumn<Transition>("kind");
        QTest::newRow("slide left") << Transition::SlideLeft;
        QTest::newRow("cross-fade") << Transition::CrossFade;
    }
    void quickChangesLeaveOneView() {
        QFETCH(Transition, kind);
        Rig r;
        auto* host = r.window->findChild<QQuickItem*>("screenHost");
        QVERIFY(host);
        r.t->screens().goTo("one");
        r.t->screens().goTo("two", kind);
        r.t->screens().goTo("one", kind);
        r.t->screens().goTo("two", kind);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* current = host->property("currentView").value<QQuickItem*>();
        QVERIFY(current);
        // The last transition ends (as it would by itself, without waiting for it).
        QVERIFY(QMetaObject::invokeMethod(host, "finishTransition"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QQuickItem*> drawn;
        for (QQuickItem* child : host->childItems())
            if (child->isVisible() && child->property("screen").isValid()) drawn << child;
        QCOMPARE(drawn.size(), 1);
        QCOMPARE(drawn.first(), current);
    }

    // A screen that is left (or discarded) goes only after the last view of it: a view that is
    // still on its way out never reads a screen that is gone, whatever the clock says.
    void aScreenOutlivesItsView() {
        Rig r;
        auto* host = r.window->findChild<QQuickItem*>("screenHost");
        r.t->screens().goTo("one");
        QPointer<Screen> one = r.t->screens().current();
        QPointer<QQuickItem> oneView = host->property("currentView").value<QQuickItem*>();
        r.t->screens().goTo("two");
        // Ten times the length of the transition passes, and the screen must still exist, because
        // its view does.
        r.t.clock.advance(10 * kTransitionMs);
        QVERIFY(one && oneView); // the view's deletion has not come round yet
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(oneView.isNull());
        // Once the view is gone, a single millisecond on the clock is enough for the screen to
        // follow it.
        r.t.clock.advance(1);
        QVERIFY(one.isNull());
        // Without a view the screen goes once the transition's time is over.
        QPointer<Screen> two = r.t->screens().current();
        // Takes the view away while its screen is still current, so that leaving the screen cannot
        // wait for a view to go.
        host->property("currentView").value<QQuickItem*>()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        r.t->screens().goTo("one");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        r.t.clock.advance(kTransitionMs);
        QVERIFY(two);
        // The screen was still there at exactly kTransitionMs and must be gone 51 ms later, so its
        // end falls within that short margin.
        r.t.clock.advance(51);
        QVERIFY(two.isNull());
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
