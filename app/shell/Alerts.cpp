#include "Alerts.h"

namespace vigil {

void Alerts::show(const QString& title, const QString& text, const QStringList& buttons,
                  Done done) {
    QString shown = text;
    // A raw server answer can be a whole error page: show its start, not all of it.
    if (shown.size() > kMaxText) shown = shown.left(kMaxText) + QStringLiteral("…");
    const QStringList shownButtons =
        buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    if (!done) {
        // A flood (of pushes, say) shows each kind once, not thousands of times.
        if (int(m_queue.size()) >= kMaxWaiting) return;
        for (const Alert& a : m_queue)
            if (!a.done && a.title == title && a.text == shown && a.buttons == shownButtons) return;
    }
    m_queue.push_back({title, shown, shownButtons, std::move(done)});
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
