/*
 * Matches incoming message text against a list of open waits, each holding its timers and
 * callbacks. Answers, final deadlines and explicit ends all remove a wait through erase(), which
 * cancels its remaining timers. An answered wait's drawn callback moves to m_drawn and stays there
 * until drawn() is called, so that call must follow answer().
 */
#include "AnswerWaits.h"

#include <utility>

namespace vigil {

// The timers capture this, so none may outlive the object; the scheduler must still exist here.
AnswerWaits::~AnswerWaits() {
    for (const Wait& w : m_waits)
        for (Scheduler::Id d : w.deadlines)
            m_scheduler.cancelId(d);
}

AnswerWaits::Id AnswerWaits::open(const QString& panel, const QStringList& answers) {
    const Id id = m_next++;
    m_waits.push_back({id, panel.toUpper(), answers, {}, {}, {}});
    return id;
}

void AnswerWaits::after(Id id, qint64 ms, Deadline kind, std::function<void()> fn) {
    for (Wait& w : m_waits) {
        if (w.id != id) continue;
        // Tagged like every response timeout, so that cancelling the tag stops these too.
        w.deadlines.push_back(m_scheduler.after(ms, m_tag, [this, id, kind, fn = std::move(fn)] {
            if (!isOpen(id)) return;
            // Ending first means fn already finds the wait closed, and the idle callback runs
            // before fn.
            if (kind == Deadline::Last) end(id);
            if (fn) fn();
        }));
        return;
    }
}

void AnswerWaits::whenAnswered(Id id, std::function<void(const QString&)> fn) {
    for (Wait& w : m_waits)
        if (w.id == id) {
            w.answered = std::move(fn);
            return; // ids are unique: fn is moved once
        }
}

bool AnswerWaits::answers(const QString& m, const QStringList& answers) {
    // Only m is upper-cased, so the listed answers must be in upper case. With "AC01AE" at offset
    // 32, both "AC01" and "AC01AE" match, but "AC01AC" does not.
    const QString code = m.mid(32, 4).toUpper();
    const QString result = m.mid(32, 6).toUpper();
    for (const QString& a : answers)
        if ((a.size() == 4 && a == code) || (a.size() == 6 && a == result)) return true;
    return false;
}

bool AnswerWaits::answer(const QString& m) {
    const QString source = m.left(16).toUpper();
    bool ended = false;
    std::vector<std::function<void(const QString&)>> answered;
    for (std::size_t i = 0; i < m_waits.size();) {
        if (m_waits[i].panel == source && answers(m, m_waits[i].answers)) {
            if (m_waits[i].answered) answered.push_back(std::move(m_waits[i].answered));
            if (m_waits[i].drawn) m_drawn.push_back(std::move(m_waits[i].drawn));
            // The next wait moves into slot i, so i stays put.
            erase(i);
            ended = true;
        } else {
            ++i;
        }
    }
    // Run once the list is settled: a callback may open a new wait.
    for (const auto& fn : answered)
        fn(m);
    // Checked after the callbacks, since a wait opened by one of them means the list is not idle.
    if (ended && m_waits.empty() && m_idle) m_idle();
    return ended;
}

void AnswerWaits::whenDrawn(Id id, std::function<void()> fn) {
    for (Wait& w : m_waits)
        if (w.id == id) {
            w.drawn = std::move(fn);
            return;
        }
}

void AnswerWaits::drawn() {
    // Emptied before running, so answers queued by a callback are kept for the next call.
    auto pending = std::exchange(m_drawn, {});
    for (const auto& fn : pending)
        fn();
}

void AnswerWaits::end(Id id) {
    for (std::size_t i = 0; i < m_waits.size(); ++i) {
        if (m_waits[i].id != id) continue;
        erase(i);
        if (m_waits.empty() && m_idle) m_idle();
        return;
    }
}

// Unlike end(), this does not run the idle callback.
void AnswerWaits::endAll() {
    while (!m_waits.empty())
        erase(m_waits.size() - 1);
}

bool AnswerWaits::isOpen(Id id) const {
    for (const Wait& w : m_waits)
        if (w.id == id) return true;
    return false;
}

void AnswerWaits::erase(std::size_t index) {
    for (Scheduler::Id d : m_waits[index].deadlines)
        m_scheduler.cancelId(d);
    m_waits.erase(m_waits.begin() + std::ptrdiff_t(index));
}

} // namespace vigil
