// The app's start: deployment settings, the platform's services, the App context, the window.
#include "App.h"
#ifdef VIGIL_DESKTOP_NOTIFIER
#include "DesktopNotifier.h"
#endif
#include "DesktopPush.h"
#include "DriveDoor.h"
#include "HeapRelease.h"
#include "Logging.h"
#include "PromptDrawing.h"
#include "QrScannerCamera.h"
#include "RendererChoice.h"
#include "SaverDoor.h"
#include "ScannerDoor.h"
#include "ScreenRegistry.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <thread>

#ifdef VIGIL_WARM_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using vigil::operator""_tk;

#ifndef VIGIL_APP_ID
#define VIGIL_APP_ID "vigil"
#endif
#ifndef VIGIL_DATA_FROM_BIN
#define VIGIL_DATA_FROM_BIN "../share"
#endif

namespace {
// Whether Qt has somewhere to draw: a display, or a platform chosen by the caller
// (QT_QPA_PLATFORM, -platform).
bool haveDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-platform") || !std::strcmp(argv[i], "--platform")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The icon as installed beside the program, for the notification service, which reads files;
// the theme's name where it is not there (a build tree).
[[maybe_unused]] QString installedIcon() {
    const QString path =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral(VIGIL_DATA_FROM_BIN
                                     "/icons/hicolor/scalable/apps/" VIGIL_APP_ID ".svg"));
    return QFile::exists(path) ? QDir::cleanPath(path) : QStringLiteral(VIGIL_APP_ID);
}

QIcon windowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
    return icon;
}
} // namespace

int main(int argc, char** argv) {
    vigil::keepLargeBlocksApart();
#ifdef VIGIL_WARM_FONTCONFIG
    // Reading the system's font configuration is the longest single step before the first text
    // can be laid out, and nothing before that needs it: it runs beside the platform's and the
    // QML's start. Qt's own FcInit() then finds it done (fontconfig keeps one configuration,
    // whichever thread made it), provided this one has finished: two threads that find none both
    // build one, and one of the two is thrown away. The first screen's text is its first use,
    // so the thread is joined before the app shows it.
    std::thread fonts([] { FcInit(); });
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } joinFonts{fonts};
#endif
    // Without a display the app can only be automated, which draws offscreen; the command line
    // is read first, so that --help and --version work anywhere.
    const bool offscreen = !haveDisplay(argc, argv);
    if (offscreen) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    } else if (const QString renderer =
                   vigil::chosenRenderer(vigil::RendererFacts::ofThisMachine());
               !renderer.isEmpty()) {
        // No GPU: Qt would draw with OpenGL on Mesa's software rasteriser.
        qputenv("QT_QUICK_BACKEND", renderer.toLatin1());
    }

    // Qt takes its own options (-platform, -qwindowgeometry, ...) out of the arguments here.
    QGuiApplication application(argc, argv);
    vigil::keepFewPainterThreads();
    QGuiApplication::setOrganizationName(QStringLiteral("Vigil"));
    QGuiApplication::setApplicationName(QStringLiteral("vigil"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vigil"));
    // The version the sign-in and device information screens show.
    QGuiApplication::setApplicationVersion(vigil::AppState{}._nowVer);
    // The desktop file's name: the desktop matches the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VIGIL_APP_ID));
    // Only where a window shows its own icon: X11's window managers and Windows. Elsewhere
    // (Wayland and the phones take the desktop entry's or the package's; the offscreen automation
    // shows nothing) its pictures, decoded at every size, would only hold 0.35 MiB.
    if (const QString p = QGuiApplication::platformName();
        p == QLatin1String("xcb") || p == QLatin1String("windows"))
        QGuiApplication::setWindowIcon(windowIcon());

    QCommandLineParser parser;
    vigil::Settings::addOptions(parser);
    vigil::Settings settings;
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "vigil: %s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return 2;
    }
    // Printed here rather than by the parser, which ends the process before the font thread
    // is joined.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
#ifdef VIGIL_WARM_FONTCONFIG
        fonts.join();
#endif
        parser.process(QCoreApplication::arguments()); // prints Qt's options too, and ends
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (auto problem = settings.read(parser)) {
        std::fprintf(stderr, "vigil: %s\n%s", qPrintable(*problem), qPrintable(parser.helpText()));
        return 2;
    }
    if (offscreen && !settings.drive) {
        std::fputs(
            "vigil: no display found (DISPLAY is not set). Start it on a desktop, under an X "
            "server such as xvfb-run, or with --drive for automation.\n",
            stderr);
        return 1;
    }
    qCDebug(vigil::lcFiles, "data in %s", qPrintable(settings.dataDir));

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
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        qCCritical(vigil::lcUi, "the window could not be built");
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

#ifdef VIGIL_DESKTOP_NOTIFIER
    // Every push notification goes to the desktop's notification service too, so that an alarm
    // reaches a person whose window is hidden; opening one brings the window to the event list.
    vigil::DesktopNotifier notifier(
        {app.text("app_name"_tk), installedIcon(), QStringLiteral(VIGIL_APP_ID)});
    QObject::connect(
        &app, &vigil::App::pushNotified, &notifier,
        [&app, &notifier](const QString& text, bool alarm) {
            notifier.show({app.text("message"_tk), text, alarm, app.text("event_title"_tk)});
        });
    QObject::connect(&notifier, &vigil::SystemNotifier::activated, &app, [&app, window] {
        // Out of the minimised state, keeping a maximised or full-screen one.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->setVisible(true);
        window->raise();
        window->requestActivate();
        app.showEventsFromOutside();
    });
#endif

    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &app,
                     [&app, last = Qt::ApplicationActive](Qt::ApplicationState s) mutable {
                         // Only a real trip to the background counts, not a lost window focus.
                         if (s == Qt::ApplicationActive &&
                             (last == Qt::ApplicationSuspended || last == Qt::ApplicationHidden))
                             app.returnFromBackground();
                         last = s;
                     });
#ifdef VIGIL_WARM_FONTCONFIG
    fonts.join();
#endif
    app.start();
    return application.exec();
}
