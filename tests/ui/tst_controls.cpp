#include <QSignalSpy>
#include <QTest>

#include "MyCheck.h"
#include "MyPickerWheel.h"
#include "MySwitch.h"
#include "Scheduler.h"
#include "StillPicture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {

struct Frames {
    ManualClock clock;
    Scheduler scheduler{clock};
    // Moves time on to the next displayed frame, so that each call is exactly one step.
    void frame() {
        const qint64 due = scheduler.nextDue();
        if (due > clock.nowMs()) clock.advance(due - clock.nowMs());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

QStringList numbers(int n) {
    QStringList labels;
    for (int i = 1; i <= n; ++i)
        labels << QString::number(i);
    return labels;
}

struct Wheel : Frames {
    MyPickerWheel::Options options;
    std::unique_ptr<MyPickerWheel> wheel;
    explicit Wheel(int n = 24, qreal height = 300, int start = 1) {
        options.labels = numbers(n);
        options.height = height;
        options.startIndex = start;
        wheel = std::make_unique<MyPickerWheel>(scheduler, options);
        clock.advance(1000); // the first glide is over
    }
    // A finger drag along the wheel's axis, one move per frame; the wheel sits at the origin.
    void drag(qreal fromY, const QList<qreal>& steps) {
        wheel->press(100, fromY);
        qreal y = fromY;
        for (qreal dy : steps) {
            y += dy;
            wheel->move(100, y, true);
            frame();
        }
    }
};

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Words too long for a narrow box go over two lines where a reader expects them to break:
    // between words, between ideographs, between syllables (a vowel pair and a pair of letters
    // read as one sound stay whole), with at least two letters on each side, and as evenly as
    // they can (measured here in letters).
    void wordsBreakOverTwoLines_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("consonant pair") << "Verzögert"
                                        << "Ver-\nzögert";
        QTest::newRow("vowel pair") << "Teilweise"
                                    << "Teil-\nweise";
        QTest::newRow("accents") << "Immédiat"
                                 << "Immé-\ndiat";
        QTest::newRow("one sound") << "Wischen"
                                   << "Wi-\nschen";
        QTest::newRow("ck") << "Hockey"
                            << "Ho-\nckey";
        QTest::newRow("short") << "Aus"
                               << "Aus";
        QTest::newRow("between words") << "Rejoindre comme membre"
                                       << "Rejoindre\ncomme membre";
        QTest::newRow("ideographs") << "啟用中"
                                    << "啟\n用中";
    }
    void wordsBreakOverTwoLines() {
        QFETCH(QString, words);
        QFETCH(QString, drawn);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vigil\nQtObject {\n"
                          " function split(t: string): string {\n"
                          "  return WordBreak.twoLines(t, piece => piece.length).text;\n }\n}",
                          QUrl("qrc:/test/Break.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QString result;
        QVERIFY(QMetaObject::invokeMethod(root.get(), "split", Q_RETURN_ARG(QString, result),
                                          Q_ARG(QString, words)));
        QCOMPARE(result, drawn);
    }

    void checkBox() {
        QList<int> reported;
        MyCheck check({24, [&](int s) { reported << s; }});
        QCOMPARE(check.state(), 0);
        QCOMPARE(check.radius(), 24.0 / 20);
        QCOMPARE(check.outlineWidth(), 24.0 / 5);
        QCOMPARE(check.touchSize(), 36.0);
        check.tap();
        check.tap();
        QCOMPARE(reported, (QList<int>{1, 0}));
        // Set by the screen: shown, never reported; only true and false count.
        check.setState(true);
        QVERIFY(check.checked());
        check.setState(QVariant(0));
        check.setState(QStringLiteral("false"));
        check.setState(QVariant());
        QVERIFY(check.checked());
        check.setState(false);
        QVERIFY(!check.checked());
        QCOMPARE(reported.size(), 2);
    }

    void switchGeometry() {
        Frames f;
        MySwitch::Options options{100, 0, {}};
        MySwitch sw(f.scheduler, options);
        QCOMPARE(options.height, 60.0); // written back into the caller's options
        QCOMPARE(sw.knobDiameter(), 72.0);
        QCOMPARE(sw.knobOffset(), -20.0);
        QVERIFY(!sw.busy());
        sw.tap();
        // The knob heads for the "on" side at once; the state changes when it gets there.
        QCOMPARE(sw.knobOffset(), 20.0);
        QCOMPARE(sw.state(), 0);
        f.clock.advance(149);
        QCOMPARE(sw.state(), 0);
        f.clock.advance(1);
        QCOMPARE(sw.state(), 1);
        QCOMPARE(sw.knobOffset(), 20.0);
    }

    // What reaches the callback, and where the switch ends, for taps and setState calls at
    // given times (ms after the start).
    void switchSequences_data() {
        QTest::addColumn<QStringList>("steps"); // "tap@ms", "on@ms", "off@ms"
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<int>("finalState");
        QTest::newRow("two taps within 150 ms: one change")
            << QStringList{"tap@0", "tap@100"} << QList<int>{1} << 1;
        QTest::newRow("two taps 150 ms apart: two changes")
            << QStringList{"tap@0", "tap@150"} << QList<int>{1, 0} << 0;
        QTest::newRow("off while moving to on is dropped")
            << QStringList{"tap@0", "off@50"} << QList<int>{1} << 1;
        QTest::newRow("setState moves without a callback")
            << QStringList{"on@0"} << QList<int>{} << 1;
        QTest::newRow("setState to where it is: nothing")
            << QStringList{"off@0"} << QList<int>{} << 0;
        QTest::newRow("a tap while setState moves it is dropped")
            << QStringList{"on@0", "tap@10"} << QList<int>{} << 1;
    }
    void switchSequences() {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, reported);
        QFETCH(int, finalState);
        Frames f;
        QList<int> got;
        MySwitch::Options options{80, 0, [&](int s) { got << s; }};
        MySwitch sw(f.scheduler, options);
        qint64 now = 0;
        for (const QString& step : steps) {
            const qint64 at = step.section('@', 1).toLongLong();
            f.clock.advance(at - now);
            now = at;
            const QString what = step.section('@', 0, 0);
            if (what == "tap") sw.tap();
            if (what == "on") sw.setState(true);
            if (what == "off") sw.setState(false);
        }
        f.clock.advance(1000);
        QCOMPARE(got, reported);
        QCOMPARE(sw.state(), finalState);
        QVERIFY(!sw.busy());
    }

    void switchGoneBeforeTheMoveEnds() {
        Frames f;
        int calls = 0;
        MySwitch::Options options{80, 0, [&](int) { ++calls; }};
        auto sw = std::make_unique<MySwitch>(f.scheduler, options);
        sw->tap();
        sw.reset();
        f.clock.advance(1000);
        QCOMPARE(calls, 0);
    }

    void wheelStartsOnItsChoice() {
        Frames f;
        MyPickerWheel::Options options;
        options.labels = numbers(24);
        options.height = 300;
        options.startIndex = 13;
        options.columnColor = QColor(0, 0, 0, 0);
        MyPickerWheel wheel(f.scheduler, options);
        QCOMPARE(wheel.getValue(), QString("13"));
        QCOMPARE(wheel.pitch(), 60.0);
        QCOMPARE(wheel.lowerLimit(), -1380.0);
        // Missing options are filled in, a clear background is made barely visible.
        QCOMPARE(options.width, 200.0);
        QCOMPARE(options.fontSize, 20.0);
        QVERIFY(options.columnColor.alphaF() > 0);
        // The strip glides to the choice in 300 ms, easing out.
        QCOMPARE(wheel.position(), 0.0);
        f.clock.advance(150);
        const qreal half = wheel.position();
        QVERIFY2(half < -720 * 0.8 && half > -720, qPrintable(QString::number(half)));
        f.clock.advance(150);
        f.frame();
        QCOMPARE(wheel.position(), -720.0);
        QVERIFY(!wheel.gliding());
    }

    void wheelFlingPastTheEndSnapsBack() {
        Wheel w(24, 300, 20);
        QCOMPARE(w.wheel->position(), -1140.0);
        w.drag(600, {-100, -100, -100, -100});
        QVERIFY(w.wheel->moved());
        QCOMPARE(w.wheel->position(), -1540.0);
        QCOMPARE(w.wheel->velocity(), 200.0); // half of the last four frames' travel
        w.wheel->release(0, false);
        int beyond = 0;
        for (int i = 0; i < 200 && !w.wheel->settled(); ++i) {
            const qreal v = w.wheel->velocity();
            const bool coasting = std::abs(v) > 3;
            w.frame();
            if (!coasting) break;
            const bool out = w.wheel->position() < w.wheel->lowerLimit() || w.wheel->position() > 0;
            QCOMPARE(w.wheel->velocity(), out ? v * 19 / 20 / 2 : v * 19 / 20);
            beyond += out;
        }
        QVERIFY(beyond > 0);
        QVERIFY(w.wheel->settled());
        QCOMPARE(w.wheel->getValue(), QString("24"));
        w.clock.advance(400);
        QCOMPARE(w.wheel->position(), -1380.0);
    }

    // Where a slow drag ends and what it snaps to.
    void wheelSnaps_data() {
        QTest::addColumn<qreal>("travel");
        QTest::addColumn<QString>("value");
        QTest::newRow("a little down: stays") << 20.0 << "5";
        QTest::newRow("past half a row up: next") << -31.0 << "6";
        QTest::newRow("exactly half a row up: the later one") << -30.0 << "6";
        QTest::newRow("two rows down") << 120.0 << "3";
        QTest::newRow("far above the first: the first") << 600.0 << "1";
    }
    void wheelSnaps() {
        QFETCH(qreal, travel);
        QFETCH(QString, value);
        Wheel w(24, 300, 5);
        // Many tiny moves, then rest: no velocity left, so it snaps at once.
        QList<qreal> steps(40, travel / 40);
        steps << 0 << 0 << 0 << 0 << 0;
        w.drag(300, steps);
        w.wheel->release(150, true);
        w.frame();
        QCOMPARE(w.wheel->getValue(), value);
    }

    void wheelTaps_data() {
        QTest::addColumn<qreal>("pressY");   // on the wheel, 0 = top; the centre is 150
        QTest::addColumn<qreal>("releaseY"); // -1: released off the wheel
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("settled");
        QTest::newRow("a visible row below the centre") << 270.0 << 270.0 << "7" << true;
        QTest::newRow("the row above") << 90.0 << 90.0 << "4" << true;
        QTest::newRow("a short slide still taps") << 270.0 << 280.0 << "7" << true;
        QTest::newRow("released off the wheel: nothing") << 270.0 << -1.0 << "5" << false;
    }
    void wheelTaps() {
        QFETCH(qreal, pressY);
        QFETCH(qreal, releaseY);
        QFETCH(QString, value);
        QFETCH(bool, settled);
        Wheel w(24, 300, 5);
        w.wheel->press(100, pressY);
        QCOMPARE(w.wheel->highlighted(), 0); // every choice painted plain while down
        if (releaseY >= 0 && releaseY != pressY) {
            w.wheel->move(100, releaseY, true);
            w.frame();
        }
        const qreal at = w.wheel->position();
        w.wheel->release(releaseY, releaseY >= 0);
        w.frames(3);
        QCOMPARE(w.wheel->getValue(), value);
        QCOMPARE(w.wheel->settled(), settled);
        // A tap that selects nothing leaves the strip where the finger left it.
        if (!settled) QCOMPARE(w.wheel->position(), at);
    }

    void wheelIgnoresRowsOutOfSight() {
        // Rows 100 px high: three show whole, and row 3 below the centre lies exactly half the
        // height away, so it does not count.
        Wheel w(24, 500, 5);
        QCOMPARE(w.wheel->pitch(), 100.0);
        w.wheel->press(100, 490);
        w.wheel->release(490, true); // over row 7, centred 200 below the middle
        QCOMPARE(w.wheel->getValue(), QString("7"));
        Wheel shifted(24, 500, 5);
        // Slide up by less than the drag threshold: row 8 shows at the bottom edge, but its
        // centre lies 276 below the middle, beyond half the height.
        shifted.wheel->press(100, 300);
        shifted.wheel->move(100, 276, true);
        shifted.frame();
        QVERIFY(!shifted.wheel->moved());
        shifted.wheel->release(490, true);
        QCOMPARE(shifted.wheel->getValue(), QString("5"));
        QVERIFY(!shifted.wheel->settled());
    }

    void wheelFollowsTheFingerOffTheWheelAndAlongItsAxis() {
        Frames f;
        MyPickerWheel::Options options;
        options.labels = numbers(10);
        options.rotation = 90; // turned a quarter: the axis runs from right to left
        MyPickerWheel wheel(f.scheduler, options);
        f.clock.advance(1000);
        wheel.press(300, 100);
        wheel.move(280, 500, false); // far off the wheel: still follows, along the axis only
        QCOMPARE(wheel.position(), 20.0);
        QVERIFY(!wheel.moved()); // moves off the wheel never make it a drag
        wheel.move(250, 100, true);
        QVERIFY(wheel.moved());
        QCOMPARE(wheel.position(), 50.0);
    }

    void wheelStepEndsWithItsView() {
        Frames f;
        MyPickerWheel::Options options;
        options.labels = numbers(3);
        auto wheel = std::make_unique<MyPickerWheel>(f.scheduler, options);
        QCOMPARE(f.scheduler.pendingCount("myPickerWheel"), 1);
        wheel->remove();
        QCOMPARE(f.scheduler.pendingCount("myPickerWheel"), 1);
        f.frame();
        QCOMPARE(f.scheduler.pendingCount("myPickerWheel"), 0);
        wheel->attach(); // drawn again
        QCOMPARE(f.scheduler.pendingCount("myPickerWheel"), 1);
        wheel.reset();
        QCOMPARE(f.scheduler.pendingCount("myPickerWheel"), 0);
    }

    // A wheel's view makes rows only for what can be in view, and they always show the choices
    // at their places: wherever the strip stands, on a row, between rows, past either end.
    void wheelViewDrawsTheRowsInView() {
        Frames f;
        MyPickerWheel::Options wo;
        wo.labels = numbers(60);
        wo.height = 200; // rows of 40
        MyPickerWheel wheel(f.scheduler, wo);
        f.clock.advance(1000);
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Vigil\nVPickerWheel {}", QUrl("qrc:/test/W.qml"));
        std::unique_ptr<QObject> root(
            component.createWithInitialProperties({{"wheel", QVariant::fromValue(&wheel)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* wheelView = qobject_cast<QQuickItem*>(root.get());
        QVERIFY(wheelView);

        // Where the finger takes the strip: rows, half rows, beyond the first and the last.
        for (qreal position :
             {0.0, -20.0, -40.0, -1000.0, -1013.5, -2360.0, 30.0, 150.0, -2500.0}) {
            wheel.press(0, 0);
            wheel.move(0, position - wheel.position(), true);
            wheel.cancelTouch();
            QCOMPARE(wheel.position(), position);
            QStringList drawn, expected;
            int made = 0;
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                for (QQuickItem* child : item->childItems()) {
                    if (child->inherits("QQuickText")) {
                        ++made;
                        if (!child->isVisible()) continue;
                        const QPointF at = child->mapToItem(wheelView, QPointF(0, 0));
                        if (at.y() + child->height() > 0 && at.y() < wheelView->height())
                            drawn << QStringLiteral("%1@%2")
                                         .arg(child->property("text").toString())
                                         .arg(at.y());
                    }
                    collect(child);
                }
            };
            collect(wheelView);
            for (int i = 0; i < 60; ++i) {
                const qreal y = 80 + position + i * 40;
                if (y + 40 > 0 && y < 200) expected << QStringLiteral("%1@%2").arg(i + 1).arg(y);
            }
            drawn.sort();
            expected.sort();
            QCOMPARE(drawn, expected);
            QVERIFY2(made <= 6, qPrintable(QString::number(made)));
        }
    }

    // The views take real pointer events: a press and drag on the wheel's view moves the
    // model, a tap on the switch's track moves the switch.
    // Pictures showing one file share one decoded copy; a hidden one is not read until it shows;
    // a new source replaces what is drawn (each change drawn, for the sanitizers to watch).
    void picturesShareTheirFileAndReadWhenShown() {
        using vigil::qml::StillPicture;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.resize(200, 200);
        QQmlComponent component(view.engine());
        component.setData(
            "import QtQuick\nimport Vigil\nItem {\n"
            " StillPicture { objectName: \"a\"; source: \"qrc:/Vigil/pic/state_arm.png\" }\n"
            " StillPicture { objectName: \"b\"; width: 20; height: 20;"
            " source: \"qrc:/Vigil/pic/state_arm.png\" }\n"
            " StillPicture { objectName: \"c\"; visible: false;"
            " source: \"qrc:/Vigil/pic/state_home.png\" }\n}",
            QUrl("qrc:/test/Pictures.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* a = root->findChild<StillPicture*>("a");
        auto* b = root->findChild<StillPicture*>("b");
        auto* c = root->findChild<StillPicture*>("c");
        QVERIFY(a && b && c);
        QVERIFY(!a->image().isNull());
        QCOMPARE(a->image().constBits(), b->image().constBits());
        // Its own size unless given one.
        QCOMPARE(QSizeF(a->implicitWidth(), a->implicitHeight()),
                 a->image().deviceIndependentSize());
        QCOMPARE(b->width(), 20.0);
        QVERIFY(c->image().isNull());
        c->setVisible(true);
        QVERIFY(!c->image().isNull());
        QVERIFY(!view.grabWindow().isNull());
        a->setSource(QUrl("qrc:/Vigil/pic/state_home.png"));
        QCOMPARE(a->image().constBits(), c->image().constBits());
        QVERIFY(!view.grabWindow().isNull());
        a->setSource(QUrl("qrc:/Vigil/pic/none.png"));
        QVERIFY(a->image().isNull());
        QCOMPARE(a->implicitWidth(), 0.0);
        QVERIFY(!view.grabWindow().isNull());
    }

    void viewsForwardTouches() {
        Frames f;
        MyPickerWheel::Options wo;
        wo.labels = numbers(10);
        wo.startIndex = 3;
        MyPickerWheel wheel(f.scheduler, wo);
        f.clock.advance(1000);
        MySwitch::Options so{80, 0, {}};
        MySwitch sw(f.scheduler, so);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(300, 400);
        QQmlComponent component(view.engine());
        component.setData(
            "import QtQuick\nimport Vigil\nItem {\n"
            " property PickerWheelModel w\n property SwitchModel s\n"
            " VPickerWheel { objectName: \"wheel\"; x: 50; y: 20; wheel: parent.w }\n"
            " VSwitch { objectName: \"switch\"; x: 50; y: 300; control: parent.s }\n}",
            QUrl("qrc:/test/Views.qml"));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"w", QVariant::fromValue(&wheel)}, {"s", QVariant::fromValue(&sw)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 120));
        QVERIFY(wheel.dragging());
        for (int y = 115; y >= 60; y -= 5)
            QTest::mouseMove(&view, QPoint(150, y));
        QCOMPARE(wheel.position(), -80.0 - 60);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 60));
        QVERIFY(!wheel.dragging());
        // A finger does the same as the mouse.
        f.clock.advance(1000);
        const qreal before = wheel.position();
        static QPointingDevice* finger = QTest::createTouchDevice();
        QTest::touchEvent(&view, finger).press(0, QPoint(150, 120));
        QVERIFY(wheel.dragging());
        for (int y = 125; y <= 180; y += 5)
            QTest::touchEvent(&view, finger).move(0, QPoint(150, y));
        QTest::touchEvent(&view, finger).release(0, QPoint(150, 180));
        QVERIFY(!wheel.dragging());
        QCOMPARE(wheel.position(), before + 60);

        auto* switchView = root->findChild<QQuickItem*>("switch");
        QVERIFY(switchView);
        const QPointF centre =
            switchView->mapToScene(QPointF(switchView->width() / 2, switchView->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(sw.busy());
        f.clock.advance(200);
        QCOMPARE(sw.state(), 1);
        QVERIFY(switchView->property("checked").toBool());
        root.reset(); // the wheel's view goes: its step ends on the next frame
        f.frame();
        QVERIFY(!wheel.stepping());
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
