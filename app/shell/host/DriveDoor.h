#pragma once

#include <QEvent>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <deque>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace vigil {

class App;

// The automation door of `vigil --drive`: one JSON command a line on standard input, one JSON
// answer a line on standard output. Taps and typing go through the window as a finger and a
// keyboard would, so an item under the busy backdrop or an open alert gets nothing.
class DriveDoor : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QJsonObject&)>;

    DriveDoor(App& app, QQuickWindow* window, QObject* parent = nullptr);

    // Reads standard input until it closes (then quits the application).
    void listenOnStandardInput();
    // One command; reply runs once, maybe later (wait).
    void handle(const QJsonObject& command, const Reply& reply);
    // Extra commands that later parts of the app add (e.g. the QR scanner's); a name the door
    // already has keeps its own.
    void addCommand(const QString& name,
                    const std::function<void(const QJsonObject&, Reply)>& handler);

    // The current screen's named items, depth first: of a list, the rows it has built (those on
    // the screen and near it).
    QList<QQuickItem*> namedItems() const;
    // A named item of the current screen (or of an alert); a list scrolls to a row it has not
    // built yet and stays there.
    QQuickItem* item(const QString& id) const;

private:
    void addBuiltInCommands();
    void page(const QJsonObject& command, const Reply& reply);
    void waitForPage(const QJsonObject& command, const Reply& reply);
    void items(const QJsonObject& command, const Reply& reply);
    void touch(const QJsonObject& command, const Reply& reply);
    void pick(const QJsonObject& command, const Reply& reply);
    void alert(const QJsonObject& command, const Reply& reply);
    void answer(const QJsonObject& command, const Reply& reply);
    void screens(const QJsonObject& command, const Reply& reply);
    void go(const QJsonObject& command, const Reply& reply);
    void state(const QJsonObject& command, const Reply& reply);
    void screenshot(const QJsonObject& command, const Reply& reply);
    void frame(const QJsonObject& command, const Reply& reply);
    void resume(const QJsonObject& command, const Reply& reply);
    void quit(const QJsonObject& command, const Reply& reply);

    void readInput();
    void runNext();
    void mouse(QEvent::Type type, const QPointF& scenePos);
    void tap(QQuickItem* item);
    // Presses a slider's handle, drags it to percent and lets go.
    void slide(QQuickItem* slider, int percent);
    // "" when a touch on target reaches it; otherwise what takes the touch.
    QString coveredBy(const QQuickItem* target) const;
    bool typeInto(QQuickItem* item, const QString& text);
    static QJsonObject error(const QString& why);
    QQuickItem* currentView() const;
    // Ends the screens' transition now, as `settleLayout` places the items: a touch then lands
    // where the item is drawn at rest.
    void finishTransition() const;

    App& m_app;
    QPointer<QQuickWindow> m_window;
    QSocketNotifier* m_stdin = nullptr;
    QByteArray m_input;
    std::deque<QJsonObject> m_queue;
    bool m_busy = false;
    // Every command by name: the door's own and those added later.
    QHash<QString, std::function<void(const QJsonObject&, Reply)>> m_commands;
};

} // namespace vigil
