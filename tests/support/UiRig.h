#pragma once

// The real window with the real screens on a manual clock, for UI and end-to-end tests: drive it
// through the automation door, take pictures, and check that no labelled item is clipped or lies
// over another, and that a screen reader and the keyboard reach everything a finger does.
#include "Accessibility.h"
#include "DriveDoor.h"
#include "ManualAnimations.h"
#include "ScreenRegistry.h"
#include "TestApp.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

namespace vigil::test {

struct UiRig {
    TestApp t;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    std::unique_ptr<DriveDoor> door;
    qint64 m_clockSeen = 0;

    // Benchmarks that time the frames really drawn keep the animations on the wall clock.
    struct WallClockAnimations {};
    const bool manualAnimations = true;

    explicit UiRig(quint16 relayPort = 1, QUrl api = QUrl(QStringLiteral("http://127.0.0.1:1")),
                   QUrl web = QUrl(QStringLiteral("http://127.0.0.1:1")))
        : t(relayPort, std::move(api), std::move(web)) {
        ManualAnimationDriver::instance();
        t.clock.setFollower([this](qint64 now) {
            ManualAnimationDriver::instance().forward(now - m_clockSeen);
            m_clockSeen = now;
        });
        build();
    }
    explicit UiRig(WallClockAnimations) : manualAnimations(false) { build(); }
    void build() {
        t.build();
        registerScreens(t->screens());
    }
    ~UiRig() { t.clock.setFollower({}); }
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
    // The names of the items the door sees as visible.
    QStringList visibleNames() {
        QStringList names;
        const QJsonArray items = run({{"cmd", "items"}}).value("items").toArray();
        for (const QJsonValue& v : items)
            if (v.toObject().value("visible").toBool())
                names << v.toObject().value("id").toString();
        return names;
    }
    // Lets the views finish their transitions: animation time only, the app's clock stays, and
    // the layouts are brought up to date as the next frame would.
    void settle(int ms = kTransitionMs + 100) {
        if (!manualAnimations) return QTest::qWait(ms);
        ManualAnimationDriver::instance().forward(ms, true);
        if (!window) return;
        std::function<void(QQuickItem*)> polish = [&](QQuickItem* item) {
            item->ensurePolished();
            for (QQuickItem* child : item->childItems())
                polish(child);
        };
        // A list makes the rows just beyond its edges a piece at a time between frames (a half
        // made row has none of its bindings yet): a settled screen has them whole.
        QQmlIncubationController* incubation =
            qmlEngine(window) ? qmlEngine(window)->incubationController() : nullptr;
        for (int round = 0; round < 5; ++round) {
            polish(window->contentItem());
            QCoreApplication::processEvents();
            if (!incubation || incubation->incubatingObjectCount() == 0) break;
            incubation->incubateFor(1000);
        }
    }

    // Saves a picture of the window as VIGIL_TEST_OUTPUT/screens/<language>/<name>.png.
    QString shoot(const QString& name) {
        settle();
        const QString dir = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) +
                            QStringLiteral("/screens/") + QString::number(t->state()._l);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        return run({{"cmd", "screenshot"}, {"path", path}}).value("ok").toBool() ? path : QString();
    }

    // The windows every view is made for: a small and the most common small phone, a usual and a
    // large one, a phone on its side, and a desktop window. The window opens at the third.
    static inline const QList<QSize> kSizes = {{320, 568}, {360, 640}, {390, 844},
                                               {430, 932}, {844, 390}, {1280, 800}};
    // The narrowest and the lowest of them, where views run out of room first.
    static inline const QList<QSize> kEdges = {{320, 568}, {844, 390}};
    static constexpr qreal kTouch = 48; // Theme.touch

    // VIGIL_UI_SIZES="390x844,844x390" checks only those (a quick look while working on a view).
    static QList<QSize> sizes() {
        const QString asked = qEnvironmentVariable("VIGIL_UI_SIZES");
        if (asked.isEmpty()) return kSizes;
        QList<QSize> out;
        for (const QString& s : asked.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const QStringList wh = s.split(QLatin1Char('x')); wh.size() == 2)
                out << QSize(wh[0].toInt(), wh[1].toInt());
        return out;
    }
    static QString sizeName(QSize s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    }
    // Gives the window another size and lets the views lay themselves out for it.
    bool resize(QSize size) {
        if (window->size() != size) window->resize(size);
        const bool done = QTest::qWaitFor([&] { return window->size() == size; }, 2000);
        settle(0);
        return done;
    }

    // The checks of layoutProblemsHere in the window as it is and, in English and German (the
    // longest words), in the narrowest and the lowest window too, each problem headed by its
    // size: the states the UI tests open. Every screen as it opens is checked at every size
    // (layoutProblemsAtEverySize, tst_sizes); this keeps the suite quick. The window keeps its
    // size.
    QStringList layoutProblems() {
        const QSize was = window->size();
        const int language = t->state()._l;
        QList<QSize> all{was};
        if (language == 1 || language == 2)
            for (const QSize& s : qEnvironmentVariableIsEmpty("VIGIL_UI_SIZES") ? kEdges : sizes())
                if (!all.contains(s)) all << s;
        return problemsAt(all, {});
    }
    // The same in every window of sizes(); atEachSize runs there too (a picture).
    QStringList layoutProblemsAtEverySize(const std::function<void(QSize)>& atEachSize) {
        return problemsAt(sizes(), atEachSize);
    }
    QStringList problemsAt(const QList<QSize>& all, const std::function<void(QSize)>& atEachSize) {
        const QSize was = window->size();
        QStringList problems;
        for (const QSize& size : all) {
            if (!resize(size)) {
                problems << sizeName(size) + QStringLiteral(": the window would not take it");
                continue;
            }
            if (atEachSize) atEachSize(size);
            for (const QString& p : layoutProblemsHere())
                problems << sizeName(size) + QStringLiteral(": ") + p;
        }
        resize(was);
        return problems;
    }

    // Labelled items that are cut off, outside the window or beyond where their scroller goes, or
    // over another labelled item; texts that stand out less than 4.5:1 from what is drawn behind
    // them; labels of a row of like items (tiles, tabs) that do not share their baseline; touch
    // targets smaller than Theme.touch; and what a screen reader or the keyboard cannot reach.
    QStringList layoutProblemsHere() {
        settle();
        QStringList problems;
        QList<QQuickItem*> items;
        for (QQuickItem* i : door->namedItems())
            if (i->isVisible() && i->width() > 0 && i->height() > 0 && i->opacity() > 0) items << i;
        const QRectF windowRect(0, 0, window->width(), window->height());
        auto rectOf = [](QQuickItem* i) {
            return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        };
        const QRectF inWindow = windowRect.adjusted(-0.5, -0.5, 0.5, 0.5);
        QSet<QQuickItem*> scrollersSeen;
        for (QQuickItem* i : items) {
            const QString id = i->objectName();
            const QRectF r = rectOf(i);
            if (QQuickItem* scroller = scrollerOf(i)) {
                // A screen taller than the window scrolls: the scroller lies in the window (or in
                // a scroller of its own), moves where its content is larger, and reaches the item.
                if (!scrollersSeen.contains(scroller)) {
                    scrollersSeen.insert(scroller);
                    if (!scrollerOf(scroller) && !inWindow.contains(rectOf(scroller)))
                        problems
                            << QStringLiteral("%1 lies outside the window").arg(describe(scroller));
                    if (!scroller->property("interactive").toBool() &&
                        (scroller->property("contentHeight").toReal() > scroller->height() + 1 ||
                         scroller->property("contentWidth").toReal() > scroller->width() + 1))
                        problems << QStringLiteral(
                                        "%1 holds more than it shows and does not scroll")
                                        .arg(describe(scroller));
                }
                if (!reachable(scroller, i))
                    problems << QStringLiteral("%1 lies beyond where %2 scrolls")
                                    .arg(id, describe(scroller));
            } else if (!inWindow.contains(r)) {
                problems << QStringLiteral("%1 lies outside the window").arg(id);
            }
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
        // What a clipping ancestor (a scrolled list) cuts away is not drawn: a row scrolled under
        // the title bar does not lie over it.
        auto shownRectOf = [&rectOf](QQuickItem* i) {
            QRectF r = rectOf(i);
            for (QQuickItem* p = i->parentItem(); p; p = p->parentItem())
                if (p->clip()) r = r.intersected(rectOf(p));
            return r;
        };
        for (int a = 0; a < items.size(); ++a) {
            for (int b = a + 1; b < items.size(); ++b) {
                if (related(items[a], items[b]) || layered(items[a]) != layered(items[b])) continue;
                const QRectF overlap = shownRectOf(items[a]).intersected(shownRectOf(items[b]));
                if (overlap.width() > 1 && overlap.height() > 1)
                    problems << QStringLiteral("%1 overlaps %2")
                                    .arg(items[a]->objectName(), items[b]->objectName());
            }
        }
        problems << contrastProblems() << baselineProblems() << touchProblems()
                 << accessibilityProblems();
        return problems;
    }

    // What a finger can touch, less the screens themselves and what says it is no control.
    QList<QQuickItem*> touchables() const {
        QList<QQuickItem*> touched, kept;
        collectTouchable(window->contentItem(), touched);
        auto* host = window->findChild<QQuickItem*>(QStringLiteral("screenHost"));
        for (QQuickItem* t : std::as_const(touched))
            if (t->parentItem() != host && !accessibility::ignored(t)) kept << t;
        return kept;
    }

    // Everything shown that a finger can touch is at least Theme.touch wide and high: the item
    // itself or the control it lies in (a switch's track in its row).
    QStringList touchProblems() const {
        QStringList problems;
        for (QQuickItem* t : touchables()) {
            QSizeF size = sceneRect(t).size();
            for (QQuickItem* a = t; a; a = a->parentItem())
                if (accessibility::attached(a)) {
                    size = size.expandedTo(sceneRect(a).size());
                    break;
                }
            if (size.width() < kTouch - 0.5 || size.height() < kTouch - 0.5)
                problems << QStringLiteral("%1 is only %2x%3 to touch")
                                .arg(describe(t))
                                .arg(size.width(), 0, 'f', 0)
                                .arg(size.height(), 0, 'f', 0);
        }
        return problems;
    }

    // Everything shown that a finger can touch has a name a screen reader says, and Tab reaches
    // it: the item itself, or the control it fills or lies in (a tile's touch area, a switch's
    // track). A layer that only catches touches, or a label that passes its touches on to a
    // named box, says so with Accessible.ignored. A screen's own background is no control.
    QStringList accessibilityProblems() const {
        QStringList problems;
        for (QQuickItem* t : touchables()) {
            QQuickItem* a = t;
            while (a && !accessibility::attached(a))
                a = a->parentItem();
            const QString what = describe(t);
            if (!a) {
                problems << what + QStringLiteral(" has no accessible name");
                continue;
            }
            if (accessibility::ignored(a)) continue;
            // A part of a control that takes touches itself (a switch's knob) is the control's.
            if (a != t && !sameRect(a, t) && takesTouches(a) && !a->inherits("QQuickControl")) {
                problems << QStringLiteral("%1 has no accessible name of its own (inside %2)")
                                .arg(what, describe(a));
                continue;
            }
            if (accessibility::name(a).trimmed().isEmpty())
                problems << what + QStringLiteral(" has an empty accessible name");
            else if (!a->activeFocusOnTab())
                problems << what + QStringLiteral(" cannot be reached with Tab");
        }
        return problems;
    }

    // WCAG contrast of two opaque colours.
    static double contrast(const QColor& a, const QColor& b) {
        auto lum = [](const QColor& c) {
            auto ch = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double la = lum(a), lb = lum(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // Shown texts against what lies behind them: every filled rectangle drawn before the text
    // under its middle, each with its own colour and opacity, over the window's colour. Texts of
    // disabled controls are exempt, as usual for inactive parts.
    QStringList contrastProblems() const {
        QStringList problems;
        const QList<QQuickItem*> painted = paintOrder(window->contentItem());
        for (int k = 0; k < painted.size(); ++k) {
            QQuickItem* text = painted[k];
            if (!isText(text) || !text->isEnabled()) continue;
            if (text->property("text").toString().trimmed().isEmpty()) continue;
            const double textOpacity = opacityOf(text);
            if (textOpacity < 0.05) continue;
            const QPointF middle = text->mapToScene(QPointF(text->width() / 2, text->height() / 2));
            QColor behind = window->color();
            behind.setAlphaF(1);
            for (int j = 0; j < k; ++j) {
                QQuickItem* r = painted[j];
                if (!r->inherits("QQuickRectangle")) continue;
                const QColor c = r->property("color").value<QColor>();
                const double a = c.alphaF() * opacityOf(r);
                if (a <= 0 || !sceneRect(r).contains(middle)) continue;
                behind = blend(behind, c, a);
            }
            const QColor ink =
                blend(behind, text->property("color").value<QColor>(),
                      text->property("color").value<QColor>().alphaF() * textOpacity);
            const double ratio = contrast(ink, behind);
            if (ratio < 4.45)
                problems << QStringLiteral("\"%1\" stands out only %2:1")
                                .arg(text->property("text").toString().left(40))
                                .arg(ratio, 0, 'f', 2);
        }
        return problems;
    }

    // Rows of like items (same type, same top and height, side by side under one parent): the
    // n-th shown text of each shares its first baseline with the n-th of the others.
    QStringList baselineProblems() const {
        QStringList problems;
        for (QQuickItem* parent : paintOrder(window->contentItem())) {
            QHash<QString, QList<QQuickItem*>> rows;
            for (QQuickItem* c : parent->childItems()) {
                if (!c->isVisible() || c->width() <= 0 || c->height() <= 0) continue;
                const QRectF r = sceneRect(c);
                rows[QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(c->metaObject()->className()))
                         .arg(qRound(r.top()))
                         .arg(qRound(r.height()))]
                    << c;
            }
            for (const QList<QQuickItem*>& row : rows) {
                if (row.size() < 2) continue;
                QList<QList<double>> lines;
                for (QQuickItem* cell : row) {
                    QList<double> baselines;
                    for (QQuickItem* t : paintOrder(cell))
                        if (isText(t) && opacityOf(t) > 0.05 &&
                            !t->property("text").toString().isEmpty())
                            baselines << t->mapToScene(QPointF(0, t->baselineOffset())).y();
                    lines << baselines;
                }
                for (int i = 1; i < lines.size(); ++i) {
                    if (lines[i].size() != lines[0].size()) continue; // not alike after all
                    for (int n = 0; n < lines[0].size(); ++n)
                        if (std::abs(lines[i][n] - lines[0][n]) > 1)
                            problems << QStringLiteral("%1 and %2: labels %3 px apart in height")
                                            .arg(nameOf(row[0]), nameOf(row[i]))
                                            .arg(lines[i][n] - lines[0][n], 0, 'f', 1);
                }
            }
        }
        return problems;
    }

private:
    static QQuickItem* scrollerOf(QQuickItem* i) {
        for (QQuickItem* p = i->parentItem(); p; p = p->parentItem())
            if (p->inherits("QQuickFlickable")) return p;
        return nullptr;
    }
    // The item lies within the content a finger can scroll into view.
    static bool reachable(QQuickItem* scroller, QQuickItem* i) {
        auto* content = scroller->property("contentItem").value<QQuickItem*>();
        if (!content) return true;
        const QRectF r = i->mapRectToItem(content, QRectF(0, 0, i->width(), i->height()));
        const qreal x0 = scroller->property("originX").toReal();
        const qreal y0 = scroller->property("originY").toReal();
        const QRectF extent(
            x0, y0, std::max(scroller->property("contentWidth").toReal(), scroller->width()),
            std::max(scroller->property("contentHeight").toReal(), scroller->height()));
        return extent.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r);
    }
    // Takes touches itself: a mouse area, a control, a text field, or an item with a tap handler.
    // Flickables scroll, which a screen reader does in its own way.
    static bool takesTouches(const QQuickItem* i) {
        if (i->inherits("QQuickFlickable")) return false;
        // An item with a handler accepts every button for it, even while the handler is off.
        bool handled = false;
        const auto children = i->children();
        for (const QObject* c : children) {
            if (!c->inherits("QQuickPointerHandler")) continue;
            if (c->property("enabled").toBool()) return true;
            handled = true;
        }
        return !handled && (i->acceptedMouseButtons() != Qt::NoButton || i->acceptTouchEvents());
    }
    // Shown, usable items of our views that take touches (not those Qt's code makes for itself).
    static void collectTouchable(QQuickItem* i, QList<QQuickItem*>& out) {
        if (!i->isVisible() || !i->isEnabled() || i->opacity() <= 0) return;
        const QQmlContext* context = qmlContext(i);
        if (context && !context->baseUrl().path().startsWith(QLatin1String("/qt-project.org/")) &&
            takesTouches(i))
            out << i;
        const auto children = i->childItems();
        for (QQuickItem* c : children)
            collectTouchable(c, out);
    }
    static bool sameRect(QQuickItem* a, QQuickItem* b) {
        const QRectF ra = sceneRect(a), rb = sceneRect(b);
        return std::abs(ra.left() - rb.left()) < 1 && std::abs(ra.top() - rb.top()) < 1 &&
               std::abs(ra.width() - rb.width()) < 1 && std::abs(ra.height() - rb.height()) < 1;
    }
    // The item by its own name, or as a part of the nearest named item.
    static QString describe(QQuickItem* i) {
        if (!i->objectName().isEmpty()) return i->objectName();
        for (QQuickItem* p = i->parentItem(); p; p = p->parentItem())
            if (!p->objectName().isEmpty())
                return QStringLiteral("a %1 in %2")
                    .arg(QLatin1String(i->metaObject()->className()), p->objectName());
        return QStringLiteral("a ") + QLatin1String(i->metaObject()->className());
    }
    static bool isText(QQuickItem* i) {
        return i->inherits("QQuickText") || i->inherits("QQuickTextInput") ||
               i->inherits("QQuickTextEdit");
    }
    static QString nameOf(QQuickItem* i) {
        return i->objectName().isEmpty() ? QLatin1String(i->metaObject()->className())
                                         : i->objectName();
    }
    static QRectF sceneRect(QQuickItem* i) {
        return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    }
    static double opacityOf(QQuickItem* i) {
        double o = 1;
        for (QQuickItem* p = i; p; p = p->parentItem())
            o *= p->opacity();
        return o;
    }
    static QColor blend(const QColor& under, const QColor& over, double alpha) {
        auto mix = [alpha](double u, double o) { return u * (1 - alpha) + o * alpha; };
        return QColor::fromRgbF(float(mix(under.redF(), over.redF())),
                                float(mix(under.greenF(), over.greenF())),
                                float(mix(under.blueF(), over.blueF())));
    }
    // The visible items under root in the order they are drawn: children by z (stable), those
    // below zero before their parent.
    static QList<QQuickItem*> paintOrder(QQuickItem* root) {
        QList<QQuickItem*> out;
        if (!root || !root->isVisible()) return out;
        QList<QQuickItem*> children = root->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (QQuickItem* c : children)
            if (c->z() < 0) out << paintOrder(c);
        out << root;
        for (QQuickItem* c : children)
            if (c->z() >= 0) out << paintOrder(c);
        return out;
    }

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
