#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace vigil {

// The hook registry `_myFunc`: screens store their update hooks by name when they are created;
// the dispatcher calls the hook of the screen that the page name says is showing.
class HookRegistry {
public:
    using Hook = std::function<void(const QStringList& args)>;

    void set(const QString& name, Hook hook) { m_hooks.insert(name, std::move(hook)); }
    void remove(const QString& name) { m_hooks.remove(name); }
    bool has(const QString& name) const { return m_hooks.contains(name); }
    // Calls the hook when it exists; a name no screen registered does nothing.
    bool call(const QString& name, const QStringList& args = {}) const {
        auto it = m_hooks.constFind(name);
        if (it == m_hooks.constEnd() || !it.value()) return false;
        const Hook hook = it.value(); // a copy: the hook may replace itself
        hook(args);
        return true;
    }

private:
    QHash<QString, Hook> m_hooks;
};

} // namespace vigil
