#pragma once

// The real window with the real screens on a manual clock, for UI and end-to-end tests: drive it
// through the automation door, take pictures, and check that no labelled item is clipped or lies
// over another.
#include "DriveDoor.h"
#include "ScreenRegistry.h"
#include "TestApp.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace vigil::test {

struct UiRig {
    TestApp t;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    std::unique_ptr<DriveDoor> door;

    explicit UiRig(quint16 relayPort = 1, QUrl api = QUrl(QStringLiteral("http://127.0.0.1:1")),
                   QUrl web = QUrl(QStringLiteral("http://127.0.0.1:1")))
        : t(relayPort, std::move(api), std::move(web)) {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        t.build();
        registerScreens(t->screens());
    }
    // Opens the window; call after the test has arranged the record or state.
    bool open() {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties(
            {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(t.app.get()))}});
        engine->load(QUrl(QStringLiteral("qrc:/Vigil/Main.qml")));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        if (!window) return false;
        door = std::make_unique<DriveDoor>(*t, window);
        return true;
    }
    QJsonObject run(const QJsonObject& command) {
        QJsonObject answer;
        bool done = false;
        door->handle(command, [&](const QJsonObject& a) {
            answer = a;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return {{"ok", false}, {"error", "no answer"}};
        return answer;
    }
    bool tap(const QString& id) { return run({{"cmd", "tap"}, {"id", id}}).value("ok").toBool(); }
    QString type(const QString& id, const QString& text) {
        return run({{"cmd", "type"}, {"id", id}, {"text", text}}).value("text").toString();
    }
    QString text(const QString& id) {
        return run({{"cmd", "text"}, {"id", id}}).value("text").toString();
    }
    QString page() { return t->screens().currentName(); }
    // Lets the views finish their transitions; drawing only, no behaviour waits on this.
    void settle(int ms = kTransitionMs + 100) { QTest::qWait(ms); }

    // Saves a picture of the window as VIGIL_TEST_OUTPUT/screens/<language>/<name>.png.
    QString shoot(const QString& name) {
        settle();
        const QString dir = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) +
                            QStringLiteral("/screens/") + QString::number(t->state()._l);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        return run({{"cmd", "screenshot"}, {"path", path}}).value("ok").toBool() ? path : QString();
    }

    // Labelled items that are cut off, outside the window, or over another labelled item.
    QStringList layoutProblems() {
        settle();
        QStringList problems;
        QList<QQuickItem*> items;
        for (QQuickItem* i : door->namedItems())
            if (i->isVisible() && i->width() > 0 && i->height() > 0 && i->opacity() > 0) items << i;
        const QRectF windowRect(0, 0, window->width(), window->height());
        auto rectOf = [](QQuickItem* i) {
            return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        };
        auto inScroller = [](QQuickItem* i) {
            for (QQuickItem* p = i->parentItem(); p; p = p->parentItem())
                if (p->inherits("QQuickFlickable")) return true;
            return false;
        };
        for (QQuickItem* i : items) {
            const QString id = i->objectName();
            const QRectF r = rectOf(i);
            if (!inScroller(i) && !windowRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
                problems << QStringLiteral("%1 lies outside the window").arg(id);
            for (QQuickItem* text : textsOf(i))
                if (text->property("truncated").toBool())
                    problems << QStringLiteral("%1 is cut off: \"%2\"")
                                    .arg(id, text->property("text").toString());
        }
        // Every text is drawn as plain text, whoever wrote it.
        for (QQuickItem* t : window->contentItem()->findChildren<QQuickItem*>())
            if (t->inherits("QQuickText") && t->property("textFormat").toInt() != 0)
                problems << QStringLiteral("%1 is not plain text: \"%2\"")
                                .arg(t->objectName(), t->property("text").toString());
        for (int a = 0; a < items.size(); ++a) {
            for (int b = a + 1; b < items.size(); ++b) {
                if (related(items[a], items[b]) || layered(items[a]) != layered(items[b])) continue;
                const QRectF overlap = rectOf(items[a]).intersected(rectOf(items[b]));
                if (overlap.width() > 1 && overlap.height() > 1)
                    problems << QStringLiteral("%1 overlaps %2")
                                    .arg(items[a]->objectName(), items[b]->objectName());
            }
        }
        return problems;
    }

private:
    // A panel that lies over the dimmed screen on purpose (an editor) says so with
    // `coversScreen`; what it covers is not a layout fault.
    static bool layered(QQuickItem* i) {
        for (QQuickItem* p = i; p; p = p->parentItem())
            if (p->property("coversScreen").toBool()) return true;
        return false;
    }
    static bool related(QQuickItem* a, QQuickItem* b) {
        for (QQuickItem* p = a; p; p = p->parentItem())
            if (p == b) return true;
        for (QQuickItem* p = b; p; p = p->parentItem())
            if (p == a) return true;
        return false;
    }
    // The item itself when it is a text, and the texts inside it (a button's label).
    static QList<QQuickItem*> textsOf(QQuickItem* item) {
        QList<QQuickItem*> out;
        if (item->metaObject()->indexOfProperty("truncated") >= 0) out << item;
        const auto children = item->childItems();
        for (QQuickItem* c : children)
            if (c->isVisible() && c->objectName().isEmpty()) out << textsOf(c);
        return out;
    }
};

} // namespace vigil::test
