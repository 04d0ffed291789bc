#include "BusyIndicator.h"

namespace vigil {

BusyIndicator::BusyIndicator(Scheduler& scheduler, const int& mainMenuWaiting)
    : m_scheduler(scheduler), m_mainMenuWaiting(mainMenuWaiting) {}

void BusyIndicator::_spin_spin_spin(int n) {
    if (m_turnId) m_scheduler.cancelId(m_turnId);
    m_counter = n;
    if (!m_visible) {
        m_visible = true;
        Q_EMIT changed();
    }
    startTurn();
}

void BusyIndicator::startTurn() {
    ++m_turn;
    Q_EMIT turnStarted();
    m_turnId = m_scheduler.after(kTurnMs, kTag, [this] {
        m_turnId = 0;
        endless_spin();
    });
}

void BusyIndicator::endless_spin(const QString& e) {
    if (!m_visible) return;
    --m_counter;
    if ((m_counter == 0 || e == QLatin1String("gg")) && m_mainMenuWaiting == 0) {
        hide();
        return;
    }
    // A turn cancelled by its tag (another turning picture's cancel) simply stops the spinner;
    // only a turn that ran out, or a dispatched message, starts the next one.
    if (m_turnId) m_scheduler.cancelId(m_turnId);
    startTurn();
}

void BusyIndicator::hide() {
    if (m_turnId) m_scheduler.cancelId(m_turnId);
    m_turnId = 0;
    if (m_visible) {
        m_visible = false;
        Q_EMIT changed();
    }
}

} // namespace vigil
