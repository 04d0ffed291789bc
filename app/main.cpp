// The app's start: deployment settings, the platform's services, the App context, the window.
#include "App.h"
#include "DesktopPush.h"
#include "DriveDoor.h"
#include "HeapRelease.h"
#include "PromptDrawing.h"
#include "QrScannerCamera.h"
#include "RendererChoice.h"
#include "SaverDoor.h"
#include "ScannerDoor.h"
#include "ScreenRegistry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <thread>

#ifdef VIGIL_WARM_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

Q_IMPORT_QML_PLUGIN(VigilPlugin)

namespace {
bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char** argv) {
    vigil::keepLargeBlocksApart();
#ifdef VIGIL_WARM_FONTCONFIG
    // Reading the system's font configuration is the longest single step before the first text
    // can be laid out, and nothing before that needs it: it runs beside the platform's and the
    // QML's start. Qt's own FcInit() then finds it done (fontconfig keeps one configuration,
    // whichever thread made it).
    std::thread fonts([] { FcInit(); });
    struct Join {
        std::thread& t;
        ~Join() { t.join(); }
    } joinFonts{fonts};
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(vigil::Settings::help().toLocal8Bit().constData(), stdout);
        return 0;
    }
    vigil::Settings settings;
    if (auto problem = settings.parse(arguments)) {
        std::fprintf(stderr, "vigil: %s\n%s", qPrintable(*problem),
                     qPrintable(vigil::Settings::help()));
        return 2;
    }
    if (!haveDisplay()) {
        if (!settings.drive) {
            std::fputs(
                "vigil: no display found (DISPLAY is not set). Start it on a desktop, under an X "
                "server such as xvfb-run, or with --drive for automation.\n",
                stderr);
            return 1;
        }
        // Automation needs no screen: draw offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    } else if (const QString renderer =
                   vigil::chosenRenderer(vigil::RendererFacts::ofThisMachine());
               !renderer.isEmpty()) {
        // No GPU: Qt would draw with OpenGL on Mesa's software rasteriser.
        qputenv("QT_QUICK_BACKEND", renderer.toLatin1());
    }

    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Vigil"));
    QGuiApplication::setApplicationName(QStringLiteral("vigil"));

    vigil::RealClock clock;
    vigil::DesktopPlatform platform;
    vigil::KeychainCredentialStore credentials(QStringLiteral("vigil"));
    // Desktop push: a channel to the account service stands in for the phone's push service.
    vigil::DesktopPushService push(settings.api, settings.dataDir);
    vigil::App app(settings, clock, platform, credentials, push);
    push.attach(app.scheduler());
    push.deferOpening();
    vigil::registerScreens(app.screens());
    // The camera where there is one; otherwise the scanner reads a picture file.
    app.setScanner(std::make_unique<vigil::CameraQrScanner>());

    QQmlApplicationEngine engine;
    // The app's own module lives in the resources under qrc:/Vigil.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(&app))}});
    engine.load(QUrl(QStringLiteral("qrc:/Vigil/Main.qml")));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fputs("vigil: the window could not be built\n", stderr);
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &push, [&push] { push.openNow(); },
        Qt::SingleShotConnection);
    vigil::drawAnswersPromptly(*window, app.Soc());
    vigil::DriveDoor door(app, window);
    vigil::addScannerCommands(door, app);
    vigil::addSaverCommands(door, app);
    if (settings.drive) door.listenOnStandardInput();

    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &app,
                     [&app, last = Qt::ApplicationActive](Qt::ApplicationState s) mutable {
                         // Only a real trip to the background counts, not a lost window focus.
                         if (s == Qt::ApplicationActive &&
                             (last == Qt::ApplicationSuspended || last == Qt::ApplicationHidden))
                             app.returnFromBackground();
                         last = s;
                     });
    app.start();
    return application.exec();
}
