/*
 * Runs callbacks at their due times, driven by a clock that can be real or moved by hand. Adding
 * or cancelling an entry tells the clock the earliest due time through wakeAt(); when that time
 * comes the clock's wake handler calls runDue(), which runs what is due and then sets the next
 * wake-up. While runDue() is at work, sweeping and rescheduling wait for its end, so callbacks may
 * add and cancel entries freely.
 */
#include "Scheduler.h"

#include <algorithm>
#include <limits>

namespace vigil {

RealClock::RealClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_wakeUps;
        wake();
    });
}

void RealClock::wakeAt(qint64 dueMs) {
    if (dueMs < 0) {
        m_timer.stop();
        return;
    }
    // A due time already past becomes 0, a wake-up as soon as possible. One too far off for an int
    // wakes early; runDue() then finds nothing due and arms the timer again.
    m_timer.start(int(std::clamp<qint64>(dueMs - nowMs(), 0, std::numeric_limits<int>::max())));
}

void ManualClock::step(qint64 now) {
    m_now = now;
    if (m_follower) m_follower(now);
}

void ManualClock::advance(qint64 ms) {
    const qint64 target = m_now + std::max<qint64>(ms, 0);
    // Each wake() lets the scheduler set m_due anew, so the loop goes from one due time to the
    // next, including those of entries added on the way.
    while (m_due >= 0 && m_due <= target) {
        // An entry that is already overdue must not turn the clock back.
        step(std::max(m_now, m_due));
        const qint64 before = m_due;
        wake();
        if (m_due == before && m_due <= m_now) break; // nothing ran; guard against a stuck loop
    }
    step(target);
}

Scheduler::Scheduler(Clock& clock) : m_clock(clock) {
    m_clock.setWakeHandler([this] { runDue(); });
}

Scheduler::~Scheduler() {
    m_clock.setWakeHandler({});
}

qint64 Scheduler::nextFrameAfter(qint64 t) {
    // Frames fall on a fixed grid of 1000/60 ms so that every per-frame callback runs together.
    qint64 k = (t * kFramesPerSecond) / 1000 + 1;
    // Rounding down can land on t itself, hence the loop below. From t = 16, k = 1 gives 16 again,
    // so k = 2 gives 33; from 33 the next is 50.
    qint64 due = (k * 1000) / kFramesPerSecond;
    while (due <= t)
        due = (++k * 1000) / kFramesPerSecond;
    return due;
}

Scheduler::Id Scheduler::add(Entry e) {
    e.id = m_nextId++;
    const Id id = e.id;
    m_entries.push_back(std::move(e));
    reschedule();
    return id;
}

Scheduler::Id Scheduler::after(qint64 ms, const QString& tag, std::function<void()> fn) {
    return add({0, tag, nowMs() + std::max<qint64>(ms, 0), 0, 1, false, false,
                std::make_shared<std::function<void()>>(std::move(fn))});
}

Scheduler::Id Scheduler::repeat(qint64 ms, int count, const QString& tag,
                                std::function<void()> fn) {
    // An interval of 0 marks a one-shot entry in runDue(), so a repeat needs at least 1 ms.
    ms = std::max<qint64>(ms, 1);
    return add({0, tag, nowMs() + ms, ms, count <= 0 ? -1 : count, false, false,
                std::make_shared<std::function<void()>>(std::move(fn))});
}

Scheduler::Id Scheduler::everyFrame(const QString& tag, std::function<void()> fn) {
    return add({0, tag, nextFrameAfter(nowMs()), 0, -1, true, false,
                std::make_shared<std::function<void()>>(std::move(fn))});
}

void Scheduler::cancel(const QString& tag) {
    for (auto& e : m_entries)
        if (e.tag == tag) e.cancelled = true;
    dropCancelled();
}

void Scheduler::cancelId(Id id) {
    for (auto& e : m_entries)
        if (e.id == id) e.cancelled = true;
    dropCancelled();
}

// Cancelled entries go at once (outside a run, which sweeps them at its end): most timeouts are
// cancelled long before they fall due, and kept they would pile up while nothing falls due.
void Scheduler::dropCancelled() {
    if (m_running) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return e.cancelled; }),
                    m_entries.end());
    reschedule();
}

bool Scheduler::isPending(Id id) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [id](const Entry& e) { return e.id == id && !e.cancelled; });
}

int Scheduler::pendingCount(const QString& tag) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [&](const Entry& e) { return e.tag == tag && !e.cancelled; }));
}

qint64 Scheduler::nextDue() const {
    qint64 best = -1;
    for (const auto& e : m_entries)
        if (!e.cancelled && (best < 0 || e.due < best)) best = e.due;
    return best;
}

void Scheduler::runDue() {
    if (m_running) return;
    // A callback that calls runDue() again returns at once, and no entry is erased until the loop
    // ends.
    m_running = true;
    for (;;) {
        const qint64 now = nowMs();
        // Earliest due entry; ties run in the order they were added.
        auto it = m_entries.end();
        for (auto e = m_entries.begin(); e != m_entries.end(); ++e) {
            if (e->cancelled || e->due > now) continue;
            if (it == m_entries.end() || e->due < it->due || (e->due == it->due && e->id < it->id))
                it = e;
        }
        if (it == m_entries.end()) break;
        // The callback may add entries and so move the vector's storage. The function is therefore
        // held by its own pointer, and the entry is brought up to date before the call; the
        // iterator is not used after it.
        auto fn = it->fn;
        if (it->frame) {
            // Counted from now, so frames missed during a delay are skipped.
            it->due = nextFrameAfter(now);
        } else if (it->interval > 0 && it->remaining != 1) {
            // With a count of 3 this leaves 2, then 1; the third run takes the last branch and
            // ends the entry.
            if (it->remaining > 0) --it->remaining;
            // Counted from the old due time, so a repeat does not drift and makes up for missed
            // runs: due at 100 every 100 ms and reached at 350, it runs three times and is next
            // due at 400.
            it->due += it->interval;
        } else {
            it->cancelled = true;
        }
        (*fn)();
    }
    m_running = false;
    dropCancelled();
}

void Scheduler::reschedule() {
    if (m_running) return;
    m_clock.wakeAt(nextDue());
}

} // namespace vigil
