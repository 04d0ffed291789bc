#pragma once

#include "Names.h"
#include "Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

namespace vigil {

class App;
class Screen;

// Goes to screens by name with a transition, discards screens that are left (unless they stay in
// memory by their own rule), builds them anew on the next visit, and discards others on request.
class ScreenManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(vigil::Screen* current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentName READ currentName NOTIFY currentChanged)
    Q_PROPERTY(vigil::names::Transition transition READ transition NOTIFY currentChanged)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)
public:
    using Factory = std::function<Screen*(App&)>;

    ScreenManager(App& app, Scheduler& scheduler);
    ~ScreenManager() override;

    void registerScreen(const QString& name, const Factory& factory);
    bool knows(const QString& name) const { return m_factories.contains(name); }
    QStringList names() const { return m_factories.keys(); }

    // False (and a line on stderr) when no screen of that name exists in this build.
    bool goTo(const QString& name, Transition transition = Transition::None);
    // Drops a cached screen so that it is built anew next time; the showing one is released when
    // it is left.
    void discard(const QString& name);

    Screen* current() const { return m_current; }
    QString currentName() const;
    Transition transition() const { return m_transition; }
    int transitionMs() const { return kTransitionMs; }
    bool isCached(const QString& name) const { return m_cache.contains(name); }

Q_SIGNALS:
    void currentChanged();

private:
    void retire(Screen* s);

    App& m_app;
    Scheduler& m_scheduler;
    QHash<QString, Factory> m_factories;
    QHash<QString, Screen*> m_cache; // screens that stay in memory, by name
    Screen* m_current = nullptr;
    QList<Screen*> m_retiring;   // left or discarded, waiting for the transition and its views
    QSet<Screen*> m_dropOnLeave; // discarded while showing
    Transition m_transition = Transition::None;
    int m_depth = 0;
};

} // namespace vigil
