// The clock screens drawn by the software renderer while a finger works them, one displayed
// frame at a time on a manual clock: the time picker's minute wheel flung again and again (fast
// drags, coasting, snapping, gliding), and the exit delay's slider dragged to and fro. Prints
// frames a second of wall time; under callgrind, every instruction inside frameOnce counts: the
// app's step for the frame (the wheel's physics, the slider's handlers) and the window's polish,
// sync and software rendering of it.
// Usage: clock_bench [wheel|slider] [frames]
#include "App.h"
#include "CredentialStore.h"
#include "Screen.h"
#include "ScreenRegistry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {

QQuickItem* named(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = named(child, name)) return found;
    return nullptr;
}

void mouse(QQuickWindow* window, QEvent::Type type, QPointF at) {
    QMouseEvent e(type, at, at, window->mapToGlobal(at.toPoint()),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(window, &e);
}

// One displayed frame: the app's frame step, then the window drawn.
[[gnu::noinline]] void frameOnce(ManualClock& clock, QQuickWindow* window) {
    clock.advance(17);
    const QImage image = window->grabWindow();
    if (image.isNull()) std::abort();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("wheel");
    const int frames = argc > 2 ? std::max(1, atoi(argv[2])) : 600;

    QTemporaryDir data;
    Settings settings;
    settings.relayHost = QStringLiteral("127.0.0.1");
    settings.relayPort = 1; // nobody: the screens only draw
    settings.api = QUrl(QStringLiteral("http://127.0.0.1:1"));
    settings.web = settings.api;
    settings.dataDir = data.path();
    ManualClock clock;
    DesktopPlatform platform;
    MemoryCredentialStore credentials;
    ManualPushService push;
    App app(settings, clock, platform, credentials, push);
    registerScreens(app.screens());
    AppState& s = app.state();
    s._myID = QStringLiteral("1234567890ABCDE1");
    s._myDeviceID = QStringLiteral("01A1B2C3D4E5F601");
    s._myDeviceType = QStringLiteral("PN7214");
    s._myStatus = QStringLiteral("master");
    s._myOnlyRead = 0;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(&app))}});
    engine.load(QUrl(QStringLiteral("qrc:/Vigil/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;

    app.goTo(what == QLatin1String("slider") ? QStringLiteral("setting_page_2")
                                             : QStringLiteral("setting_page_2_timeSet"));
    // The opening turn of the busy indicator, and the view settled.
    for (int i = 0; i < 120; ++i)
        frameOnce(clock, window);
    QTest::qWait(400);
    QQuickItem* target =
        named(window->contentItem(), what == QLatin1String("slider") ? QStringLiteral("exitSlider")
                                                                     : QStringLiteral("wheel2"));
    if (!target) {
        std::fprintf(stderr, "clock_bench: nothing to touch\n");
        return 1;
    }
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));

    QElapsedTimer wall;
    wall.start();
    if (what == QLatin1String("slider")) {
        // One long drag to and fro across the track, 6 px a frame.
        const qreal span = target->width() * 0.4;
        QPointF at(centre.x() - span, centre.y());
        mouse(window, QEvent::MouseButtonPress, at);
        qreal step = 6;
        for (int f = 0; f < frames; ++f) {
            if (at.x() + step > centre.x() + span || at.x() + step < centre.x() - span)
                step = -step;
            at.rx() += step;
            mouse(window, QEvent::MouseMove, at);
            frameOnce(clock, window);
        }
        mouse(window, QEvent::MouseButtonRelease, at);
    } else {
        // Flings: eight fast frames of dragging, then coasting and settling for 52 frames.
        int f = 0;
        for (int fling = 0; f < frames; ++fling) {
            const qreal dir = fling % 2 ? 1 : -1;
            QPointF at = centre - QPointF(0, dir * 60);
            mouse(window, QEvent::MouseButtonPress, at);
            for (int i = 0; i < 8 && f < frames; ++i, ++f) {
                at.ry() += dir * 15;
                mouse(window, QEvent::MouseMove, at);
                frameOnce(clock, window);
            }
            mouse(window, QEvent::MouseButtonRelease, at);
            for (int i = 0; i < 52 && f < frames; ++i, ++f)
                frameOnce(clock, window);
        }
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::printf(
        "%s: %d frames drawn in %.2f s, %.0f frames a second (ended on %s)\n", qPrintable(what),
        frames, seconds, frames / seconds,
        qPrintable(
            what == QLatin1String("slider")
                ? QString::number(
                      app.screens().current()->property("delays").toList().value(0).toInt()) +
                      " s"
                : target->property("text").toString()));
    return 0;
}
