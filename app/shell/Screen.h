#pragma once

#include "Dispatcher.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace vigil {

class App;

// One screen's behaviour. The QML view binds to its properties and calls its methods for every
// touch; tests call the same methods. A screen is built when it is shown and, unless it stays in
// memory, discarded when it is left. Screens name their base `vigil::Screen` in full: the QML
// tools resolve base classes by the name written in the header.
class Screen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QUrl qmlUrl READ qmlUrl CONSTANT)
public:
    // A screen is named after its class (the name it is registered and shown under) unless it
    // gives another name, as screens that share one class do.
    explicit Screen(App& app);
    Screen(App& app, QString name);
    ~Screen() override;

    const QString& name() const;
    // The name of a screen class: its class name without the namespace.
    static QString nameOf(const QMetaObject& type);
    App& app() const { return m_app; }
    // The QML file that draws this screen: by default the view named after the screen.
    virtual QUrl qmlUrl() const;
    virtual bool staysInMemory() const { return false; }

    // Build, set the page name, register hooks, send the first questions.
    virtual void create() {}
    virtual void show() {}
    virtual void hide() {}

    // The text of a key in the current language, for the QML view.
    Q_INVOKABLE QString t(const QString& key) const;

    // The window's host tells which view draws this screen: a screen that is left is released
    // only once no view of it is left, so that no view ever reads a screen that is gone.
    Q_INVOKABLE void drawnBy(QObject* view);
    bool hasView() const;
    // Calls fn once the last view of this screen is gone (at once when there is none).
    void whenViewsGone(std::function<void()> fn);

protected:
    // Registers an update hook in `_myFunc` that goes with this screen: an answer that comes
    // after the screen is gone calls nothing.
    void hook(const QString& name, std::function<void(const QStringList&)> fn);
    // A delay that does nothing once this screen is gone.
    Scheduler::Id later(qint64 ms, const QString& tag, std::function<void()> fn);

private:
    App& m_app;
    QList<QPointer<QObject>> m_views;
    std::function<void()> m_whenViewsGone;
    mutable QString m_name; // set on first use: the class is not complete while it is built
};

} // namespace vigil
