// The zone pages with their views on screen. `zone_bench redraw zone5|rl940 N` redraws PN7214
// zone page 5 (32 rows; the answer redraws all five pages of the family) or the RL940 page (64
// rows) N times from alternating "6141" answers that change every row; run under callgrind with
// --toggle-collect='*redrawOnce*' for instructions per redraw; it prints the wall time too.
// `zone_bench flick SECONDS` flicks the 64 RL940 rows up and down under the software renderer
// and prints the frames drawn per second.
#include "CurrentView.h"
#include "UiRig.h"

#include <QElapsedTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {
const QString kMe = QStringLiteral("1234567890ABCDE1");
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

__attribute__((noinline)) void redrawOnce(App& app, const QString& message) {
    app.dispatcher().setValueFunc(message);
}

// The page hooks alone, without storing the answer in the record.
__attribute__((noinline)) void hookOnce(App& app, bool rl940) {
    if (rl940) {
        app.hooks().call(QStringLiteral("setValueFunc_s1_zoneFF"));
        return;
    }
    for (int z = 1; z <= 5; ++z)
        app.hooks().call(QStringLiteral("setValueFunc_s1_zone%1").arg(z));
}

// Every slot taken by one of two types, swapped between the two answers.
QString answer(bool odd) {
    QString m = kHome + kMe + QStringLiteral("6141FF");
    for (int i = 1; i <= 64; ++i)
        m += (i % 2 == int(odd)) ? QStringLiteral("23") : QStringLiteral("10");
    return m;
}

} // namespace

int main(int argc, char** argv) {
    // VIGIL_BENCH_WINDOW=1: a real window, drawn as the environment says (the renderers compared
    // under a virtual display).
    if (!qEnvironmentVariableIsSet("VIGIL_BENCH_WINDOW")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication qapp(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("redraw");
    const QString page = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("rl940");
    const int n = argc > 3 ? std::max(1, atoi(argv[3])) : 200;
    const bool rl940 = mode == QLatin1String("flick") || page == QLatin1String("rl940");

    test::UiRig ui{test::UiRig::WallClockAnimations{}};
    ui.t.probes({"sign_login", "mainMenu"});
    if (!ui.open()) return 1;
    AppState& s = ui.t->state();
    s._myID = kMe;
    s._myDeviceID = kHome;
    s._myDeviceType = rl940 ? QStringLiteral("RL940") : QStringLiteral("PN7214");
    s._myStatus = QStringLiteral("master");
    s._myOnlyRead = 0;
    for (int i = 0; i < 64; ++i)
        s._nick_FF[i] = QStringLiteral("Sensor %1").arg(i + 1);
    ui.t->goTo(QStringLiteral("setting_page_1"));
    if (!rl940) ui.t->goTo(QStringLiteral("setting_page_1_zone_5"));
    ui.settle();
    redrawOnce(*ui.t, answer(true));

    if (mode == QLatin1String("flick")) {
        const double seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
        ui.settle();
        QQuickItem* list = vigil::test::currentFlickable(ui.window);
        if (!list) return 1;
        int frames = 0;
        qint64 last = -1, worst = 0;
        QElapsedTimer timer;
        QObject::connect(ui.window, &QQuickWindow::frameSwapped, [&] {
            ++frames;
            const qint64 now = timer.nsecsElapsed();
            if (last >= 0) worst = std::max(worst, now - last);
            last = now;
        });
        timer.start();
        bool down = true;
        while (timer.elapsed() < seconds * 1000) {
            if (!list->property("moving").toBool()) {
                QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0),
                                          Q_ARG(qreal, down ? -4000.0 : 4000.0));
                down = !down;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const QString renderer = qEnvironmentVariableIsSet("VIGIL_BENCH_WINDOW")
                                     ? qEnvironmentVariable("VIGIL_BENCH_WINDOW")
                                     : QStringLiteral("software, offscreen");
        std::printf("RL940 page, 64 rows flicked for %.0f s: %.1f frames a second, worst frame "
                    "%.1f ms (%s)\n",
                    seconds, frames / (timer.elapsed() / 1000.0), worst / 1e6,
                    qPrintable(renderer));
        return 0;
    }

    const char* what =
        rl940 ? "RL940 page (64 rows)" : "PN7214 zone page 5 (32 rows; all five pages)";
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
        redrawOnce(*ui.t, answer(i % 2 == 0));
    double us = timer.nsecsElapsed() / 1000.0 / n;
    std::printf(
        "%s: %d redraws from changing \"6141\" answers, %.1f us each (wall, record saved)\n", what,
        n, us);
    timer.restart();
    for (int i = 0; i < n; ++i) {
        for (int slot = 0; slot < 64; ++slot)
            s._zone_FF[slot] = (slot % 2 == i % 2) ? QStringLiteral("23") : QStringLiteral("10");
        hookOnce(*ui.t, rl940);
    }
    us = timer.nsecsElapsed() / 1000.0 / n;
    std::printf("%s: the page hooks alone, %.1f us each (wall)\n", what, us);
    return 0;
}
