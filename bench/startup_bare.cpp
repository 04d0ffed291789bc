// The yardstick for the app's start-up: a bare Qt Quick ApplicationWindow in the Basic style, of
// the app's size, started the same way and left after its first drawn frame.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.loadData(
        "import QtQuick\nimport QtQuick.Controls.Basic\n"
        "ApplicationWindow { width: 390; height: 844; visible: true; color: \"black\" }\n");
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &application,
                     [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    return application.exec();
}
