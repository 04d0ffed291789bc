#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace vigil {

// The hook registry `_myFunc`: screens store their update hooks by name when they are created;
// the dispatcher calls the hook of the screen that the page name says is showing.
//
// Every hook has an owner and lives no longer than it: a panel answer that comes after its
// screen is gone finds no hook, instead of calling into a freed screen.
class HookRegistry {
public:
    using Hook = std::function<void(const QStringList& args)>;

    void set(const QString& name, const QObject* owner, Hook hook) {
        m_hooks.insert(name, Entry{QPointer<const QObject>(owner), std::move(hook)});
    }
    void remove(const QString& name) { m_hooks.remove(name); }
    bool has(const QString& name) const {
        auto it = m_hooks.constFind(name);
        return it != m_hooks.constEnd() && it->owner && it->hook;
    }
    // Calls the hook when it exists and its owner is alive; otherwise does nothing.
    bool call(const QString& name, const QStringList& args = {}) const {
        auto it = m_hooks.constFind(name);
        if (it == m_hooks.constEnd() || !it->owner || !it->hook) return false;
        const Hook hook = it->hook; // a copy: the hook may replace itself
        hook(args);
        return true;
    }

private:
    struct Entry {
        QPointer<const QObject> owner;
        Hook hook;
    };
    QHash<QString, Entry> m_hooks;
};

} // namespace vigil
