// The yardstick for the app's start-up: a bare Qt Quick ApplicationWindow in the Basic style, of
// the app's size, with its QML compiled in, started the same way as the app. It answers the
// same two lines on standard input as the app's automation door: "frame" (a line on standard
// output once a frame is swapped after the question) and "quit".
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/BareWindow/Bare.qml")));
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    QByteArray input;
    QSocketNotifier in(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&in, &QSocketNotifier::activated, &application, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            in.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        input.append(buf, n);
        qsizetype end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QByteArray line = input.left(end);
            input.remove(0, end + 1);
            if (line.contains("\"frame\"")) {
                QObject::connect(
                    window, &QQuickWindow::frameSwapped, &application,
                    [] {
                        std::fputs("{\"ok\":true}\n", stdout);
                        std::fflush(stdout);
                    },
                    Qt::SingleShotConnection);
                window->update();
            } else if (line.contains("\"quit\"")) {
                std::fputs("{\"ok\":true}\n", stdout);
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
    });
    return application.exec();
}
