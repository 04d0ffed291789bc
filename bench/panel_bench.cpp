// The main menu measured as a user meets it, against vigil-sim started as its own program:
//  - idle on the main menu for 10 s once the blink has ended: frames rendered, and timer
//    wake-ups a second (the app's scheduler and every Qt timer of the process);
//  - tap-to-state-shown: a tap on arm or disarm through the window until the first frame that
//    shows the new state, median and p99 over N commands, beside the simulator's own round trip
//    (B100 -> 3101 on a raw relay connection) measured in the same run.
// Usage: panel_bench PATH-TO-vigil-sim [commands]
#include "App.h"
#include "CredentialStore.h"
#include "DriveDoor.h"
#include "ScreenRegistry.h"
#include "codec.h"
#include "mainMenu.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {

struct TimerCounter : QObject {
    int timers = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) ++timers;
        return false;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

bool waitFor(const std::function<bool()>& cond, int ms) {
    return QTest::qWaitFor(cond, ms);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: panel_bench PATH-TO-vigil-sim [commands]\n");
        return 2;
    }
    const int commands = args.size() > 2 ? args[2].toInt() : 200;

    QTemporaryDir simData, appData;
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(args[1], {"--data", simData.path(), "--relay-port", "0", "--api-port", "0",
                        "--web-port", "0"});
    if (!sim.waitForStarted(10000) || !waitFor([&] { return sim.canReadLine(); }, 60000)) {
        std::fprintf(stderr, "panel_bench: vigil-sim did not start\n");
        return 1;
    }
    const QString ready = QString::fromUtf8(sim.readLine()).trimmed();
    QHash<QString, QString> at;
    for (const QString& part : ready.mid(6).split(' '))
        at.insert(part.section('=', 0, 0), part.section('=', 1));

    Settings settings;
    settings.relayHost = at["relay"].section(':', 0, 0);
    settings.relayPort = quint16(at["relay"].section(':', 1).toUInt());
    settings.api = QUrl(at["api"]);
    settings.web = QUrl(at["web"]);
    settings.dataDir = appData.path();
    RealClock clock;
    DesktopPlatform platform;
    MemoryCredentialStore credentials;
    ManualPushService push;
    App app(settings, clock, platform, credentials, push);
    registerScreens(app.screens());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(&app))}});
    engine.load(QUrl(QStringLiteral("qrc:/Vigil/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    DriveDoor door(app, window);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });

    app.record().myLanguage = 1;
    app.start();
    // Signed in as the sign-in screen would.
    QJsonObject answer;
    app.cloud().login("demo@vigil.test", "demo1234", "", "",
                      [&](const ServiceAnswer& a) { answer = a.object(); });
    if (!waitFor([&] { return !answer.isEmpty(); }, 10000) || answer.value("code").toInt() != 200) {
        std::fprintf(stderr, "panel_bench: sign-in failed\n");
        return 1;
    }
    AppState& s = app.state();
    s._myID = answer.value("myID").toString();
    s._myDeviceID = answer.value("deviceID").toString();
    s._myDeviceType = QStringLiteral("PN7214");
    app.manageTime();
    app.goTo(page::mainMenu);
    waitFor([&] { return !app.busy().isVisible() && s.mainMenuWaiting == 0; }, 10000);
    auto* menu = qobject_cast<mainMenu*>(app.screens().current());
    if (!menu) return 1;

    auto tap = [&](const QString& id) {
        bool done = false;
        door.handle({{"cmd", "tap"}, {"id", id}}, [&](const QJsonObject&) { done = true; });
        return done;
    };

    // Tap to the first frame that shows the state.
    std::vector<double> latencies;
    QElapsedTimer timer;
    for (int i = 0; i < commands; ++i) {
        const int want = i % 2 == 0 ? 3 : 1;
        waitFor([&] { return !app.busy().isVisible(); }, 5000);
        bool shown = false, stated = false;
        double ms = -1;
        auto c1 = QObject::connect(menu, &mainMenu::statusChanged, [&] {
            if (menu->shownState() == want) stated = true;
        });
        auto c2 = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (stated && !shown) {
                shown = true;
                ms = double(timer.nsecsElapsed()) / 1e6;
            }
        });
        timer.start();
        tap(want == 3 ? QStringLiteral("arm") : QStringLiteral("disarm"));
        waitFor([&] { return shown; }, 10000);
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (ms >= 0) latencies.push_back(ms);
    }

    // The simulator's own round trip, on a raw relay connection of the same user.
    std::vector<double> trips;
    {
        QTcpSocket raw;
        raw.connectToHost(settings.relayHost, settings.relayPort);
        raw.waitForConnected(5000);
        raw.write(
            codec::encodeFunc(s._myID + QStringLiteral("0000000000000000770100"), 0x44).toLatin1());
        QTest::qWait(200);
        raw.readAll();
        for (int i = 0; i < commands; ++i) {
            timer.start();
            raw.write(codec::encodeFunc(s._myID + s._myDeviceID + QStringLiteral("B100"), 0x44)
                          .toLatin1());
            QByteArray got;
            waitFor(
                [&] {
                    got += raw.readAll();
                    return got.contains('\n');
                },
                5000);
            trips.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    // Idle: the last blink ends within 3 s of the last answer.
    QTest::qWait(4000);
    TimerCounter counter;
    application.installEventFilter(&counter);
    const int frames0 = frames;
    const int wakes0 = clock.wakeUps();
    QTest::qWait(10000);
    application.removeEventFilter(&counter);
    const int idleFrames = frames - frames0;
    const double wakesPerSecond = (clock.wakeUps() - wakes0) / 10.0;

    std::printf("main menu idle 10 s after the blink: %d frames rendered (aim 0)\n", idleFrames);
    std::printf("main menu idle: %.1f scheduler wake-ups/s, %.1f Qt timer events/s in the app\n",
                wakesPerSecond, counter.timers / 10.0);
    std::printf("tap to state shown (%zu commands): median %.2f ms, p99 %.2f ms\n",
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99));
    std::printf("simulator round trip B100 -> 3101 (%zu): median %.2f ms, p99 %.2f ms\n",
                trips.size(), percentile(trips, 0.5), percentile(trips, 0.99));
    std::fflush(stdout);
    sim.terminate();
    sim.waitForFinished(10000);
    return 0;
}
