#include "Alerts.h"

namespace vigil {

void Alerts::show(const QString& title, const QString& text, const QStringList& buttons,
                  Done done) {
    QString shown = text;
    // A raw server answer can be a whole error page: show its start, not all of it.
    if (shown.size() > kMaxText) shown = shown.left(kMaxText) + QStringLiteral("…");
    m_queue.push_back({title, shown,
                       buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons,
                       std::move(done)});
    if (m_queue.size() == 1) Q_EMIT changed();
}

bool Alerts::answer(int button) {
    if (m_queue.empty() || button < 0 || button >= m_queue.front().buttons.size()) return false;
    Done done = std::move(m_queue.front().done);
    m_queue.pop_front();
    Q_EMIT changed();
    if (done) done(button);
    return true;
}

} // namespace vigil
