#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace vigil {

// The source of time for the scheduler. The real clock wakes the scheduler with a Qt timer; the
// manual clock lets tests move time forward exactly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // The scheduler's next due time changed (-1: nothing pending).
    virtual void wakeAt(qint64 dueMs) = 0;
    void setWakeHandler(std::function<void()> handler) { m_wake = std::move(handler); }

protected:
    void wake() {
        if (m_wake) m_wake();
    }

private:
    std::function<void()> m_wake;
};

class RealClock final : public QObject, public Clock {
public:
    RealClock();
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void wakeAt(qint64 dueMs) override;
    int wakeUps() const { return m_wakeUps; }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    int m_wakeUps = 0;
};

class Scheduler;

class ManualClock final : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    void wakeAt(qint64 dueMs) override { m_due = dueMs; }
    // Moves time forward by ms, running everything that falls due on the way, in time order.
    void advance(qint64 ms);
    // Told of every step of time before what falls due then runs: something that must keep the
    // same time (the tests' animations) follows.
    void setFollower(std::function<void(qint64 nowMs)> follower) {
        m_follower = std::move(follower);
    }

private:
    void step(qint64 now);

    qint64 m_now = 0;
    qint64 m_due = -1;
    std::function<void(qint64)> m_follower;
};

// One-shot, repeating and per-frame callbacks, each carrying a tag; cancelling a tag cancels every
// pending callback that carries it. Everything runs on the thread that owns the scheduler.
class Scheduler {
public:
    using Id = quint64;
    static constexpr int kFramesPerSecond = 60;

    explicit Scheduler(Clock& clock);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    Id after(qint64 ms, const QString& tag, std::function<void()> fn);
    // Runs fn every ms, count times (count <= 0: until cancelled).
    Id repeat(qint64 ms, int count, const QString& tag, std::function<void()> fn);
    // Runs fn once per displayed frame until cancelled.
    Id everyFrame(const QString& tag, std::function<void()> fn);

    void cancel(const QString& tag);
    void cancelId(Id id);
    bool isPending(Id id) const;
    int pendingCount(const QString& tag) const;
    qint64 nowMs() const { return m_clock.nowMs(); }
    Clock& clock() { return m_clock; }

    // Runs everything due at or before the clock's present time.
    void runDue();
    qint64 nextDue() const;
    // Entries held, pending ones and cancelled ones not yet dropped.
    int heldCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        Id id;
        QString tag;
        qint64 due;
        qint64 interval; // 0: one-shot
        int remaining;   // runs left for a repeat; -1 unbounded
        bool frame;
        bool cancelled;
        std::shared_ptr<std::function<void()>> fn;
    };
    Id add(Entry e);
    void reschedule();
    void dropCancelled();
    static qint64 nextFrameAfter(qint64 t);

    Clock& m_clock;
    std::vector<Entry> m_entries;
    Id m_nextId = 1;
    bool m_running = false;
};

} // namespace vigil
