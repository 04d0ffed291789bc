#include "ScreenManager.h"

#include "Logging.h"
#include "Screen.h"

#include <QDebug>

namespace vigil {

namespace {
const QString kReleaseTag = QStringLiteral("screenRelease");
}

ScreenManager::ScreenManager(App& app, Scheduler& scheduler) : m_app(app), m_scheduler(scheduler) {}

ScreenManager::~ScreenManager() {
    m_scheduler.cancel(kReleaseTag);
    qDeleteAll(m_retiring);
    const bool currentCached = m_current && m_cache.value(m_current->name()) == m_current;
    qDeleteAll(m_cache);
    if (!currentCached) delete m_current;
    m_dropOnLeave.clear();
}

void ScreenManager::registerScreen(const QString& name, const Factory& factory) {
    m_factories.insert(name, factory);
}

QString ScreenManager::currentName() const {
    return m_current ? m_current->name() : QString();
}

bool ScreenManager::goTo(const QString& name, Transition transition) {
    if (m_current && m_current->name() == name) return true;
    auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd()) {
        qCWarning(lcUi).noquote() << "the screen" << name << "is not part of this build yet";
        return false;
    }
    if (m_depth > 8) {
        qCWarning(lcUi).noquote() << "screens keep sending each other on; stopped at" << name;
        return false;
    }
    ++m_depth;
    Screen* old = m_current;
    if (old) {
        old->hide();
        // A screen discarded while it showed is dropped now that it is left.
        const bool dropped = m_dropOnLeave.remove(old);
        if (!old->staysInMemory() || dropped) {
            if (m_cache.value(old->name()) == old) m_cache.remove(old->name());
            retire(old);
        }
    }
    Screen* next = m_cache.value(name);
    const bool fresh = next == nullptr;
    if (fresh) {
        next = (*factory)(m_app);
        if (next->staysInMemory()) m_cache.insert(name, next);
    }
    m_current = next;
    m_transition = transition;
    if (fresh) next->create();
    // create() may already have moved on to another screen.
    if (m_current == next) {
        next->show();
        Q_EMIT currentChanged();
    }
    --m_depth;
    return true;
}

void ScreenManager::discard(const QString& name) {
    Screen* s = m_cache.value(name);
    if (!s) return;
    m_cache.remove(name);
    if (s == m_current) {
        // It still shows: the next visit builds it anew, and leaving it releases it.
        m_dropOnLeave.insert(s);
        return;
    }
    retire(s);
}

void ScreenManager::retire(Screen* s) {
    // The view may still slide it out; release it once the transition is over and no view of it
    // is left.
    m_retiring.append(s);
    m_scheduler.after(kTransitionMs + 50, kReleaseTag, [this, s] {
        s->whenViewsGone([this, s] {
            // Not from inside the view's own destruction: on the next turn.
            m_scheduler.after(0, kReleaseTag, [this, s] {
                if (m_retiring.removeOne(s)) delete s;
            });
        });
    });
}

} // namespace vigil
