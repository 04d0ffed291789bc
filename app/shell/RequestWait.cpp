#include "RequestWait.h"

#include "App.h"
#include "Screen.h"

#include <QPointer>

namespace vigil {

RequestWait::RequestWait(Screen& screen, std::function<void()> changed)
    : m_screen(screen), m_changed(std::move(changed)) {}

void RequestWait::set(bool on) {
    Scheduler& scheduler = m_screen.app().scheduler();
    if (m_bound) scheduler.cancelId(m_bound);
    m_bound = 0;
    // The wait is a member of the screen: the bound does nothing once the screen is gone.
    if (on)
        m_bound =
            scheduler.after(kBoundMs, m_screen.name(), [self = QPointer<Screen>(&m_screen), this] {
                if (self) set(false);
            });
    if (on == m_on) return;
    m_on = on;
    if (m_changed) m_changed();
}

} // namespace vigil
