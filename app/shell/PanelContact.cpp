/*
 * Keeps the times of the last answer, the first open question and the loss of the link; an answer
 * from the given panel wipes both doubts, and unconfirmed() turns true once the older doubt
 * reaches kQuestionMs.
 */
#include "PanelContact.h"

#include "Scheduler.h"

#include <algorithm>

namespace vigil {

PanelContact::PanelContact(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

qint64 PanelContact::nowMs() const {
    return m_scheduler.nowMs();
}

void PanelContact::heard(const QString& source, const QString& panel) {
    if (panel.isEmpty() || source.compare(panel, Qt::CaseInsensitive) != 0) return;
    m_panel = panel.toUpper();
    m_heard = nowMs();
    m_asked.reset();
    m_lost.reset();
    Q_EMIT changed();
}

void PanelContact::asked() {
    // Repeated questions keep the first time, so asking again cannot postpone the doubt.
    if (m_asked) return;
    m_asked = nowMs();
    Q_EMIT changed();
}

void PanelContact::lost() {
    if (m_lost) return;
    m_lost = nowMs();
    Q_EMIT changed();
}

void PanelContact::reset() {
    m_panel.clear();
    m_heard.reset();
    m_asked.reset();
    m_lost.reset();
    Q_EMIT changed();
}

std::optional<qint64> PanelContact::lastHeard(const QString& panel) const {
    if (!m_heard || panel.toUpper() != m_panel) return std::nullopt;
    return m_heard;
}

std::optional<qint64> PanelContact::doubtSince() const {
    if (m_asked && m_lost) return std::min(*m_asked, *m_lost);
    return m_asked ? m_asked : m_lost;
}

// Asked at 1000 and lost at 2500, this turns true at 4000.
bool PanelContact::unconfirmed(qint64 now) const {
    const auto since = doubtSince();
    return since && now - *since >= kQuestionMs;
}

} // namespace vigil
