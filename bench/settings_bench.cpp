// Redrawing an installer screen, with its view on screen: `settings_bench PAGE N [new]` opens
// setting_page_4 or setting_page_9 and redraws it N times from its stored answer (what opening the
// screen does), or with "new" from two alternating new answers (every redraw changes the view
// and rewrites the record). Run under callgrind with --toggle-collect='*redrawOnce*' for
// instructions per redraw; it prints the wall time too.
#include "UiRig.h"

#include <QElapsedTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

namespace {
const QString kMe = QStringLiteral("1234567890ABCDE1");
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

__attribute__((noinline)) void redrawOnce(App& app, const QString& message) {
    app.dispatcher().setValueFunc(message);
}

QStringList answersFor(const QString& page) {
    const QString head = kHome + kMe;
    if (page == QLatin1String("setting_page_4")) {
        QString a = QStringLiteral("1031FF"), b = QStringLiteral("1031FF");
        for (int slot = 1; slot <= 6; ++slot) {
            a += QStringLiteral("0912345%1").arg(slot) + QString(8, QLatin1Char('F'));
            b += QStringLiteral("D886%1").arg(slot) + QString(11, QLatin1Char('F'));
        }
        return {head + a, head + b};
    }
    return {head + QStringLiteral("780104"), head + QStringLiteral("780106")};
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication qapp(argc, argv);
    const QString page = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("setting_page_4");
    const int n = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const bool fresh = argc > 3 && QByteArray(argv[3]) == "new";

    test::UiRig ui{test::UiRig::WallClockAnimations{}};
    ui.t.probes({"sign_login", "mainMenu"});
    if (!ui.open()) return 1;
    AppState& s = ui.t->state();
    s._myID = kMe;
    s._myDeviceID = kHome;
    s._myDeviceType = QStringLiteral("PN7214");
    s._myStatus = QStringLiteral("master");
    s._myOnlyRead = 0;
    ui.t->goTo(page);
    ui.settle();
    const QStringList answers = answersFor(page);
    redrawOnce(*ui.t, answers[1]); // stored
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i)
        redrawOnce(*ui.t, fresh ? answers[i % 2] : answers[1]);
    const double us = timer.nsecsElapsed() / 1000.0 / n;
    std::printf("%s: %d redraws %s, %.1f us each (wall)\n", qPrintable(page), n,
                fresh ? "from new answers (record rewritten)" : "from the stored answer", us);
    return 0;
}
