#pragma once

#include "Scheduler.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vigil {

// The questions still waiting for the panel's answer. A wait names the panel it asked and the
// answers that concern it (a code such as "7801", or a result such as "AC01AE"); only a frame
// from that panel with one of them ends it. A ping, another panel's frame or a stored answer
// drawn again leaves it waiting, so a lost write always reaches its deadline.
class AnswerWaits {
public:
    using Id = quint64;
    enum class Deadline {
        Step, // runs and the wait goes on (a resend)
        Last, // the wait ends, then it runs
    };

    explicit AnswerWaits(Scheduler& scheduler, QString tag)
        : m_scheduler(scheduler), m_tag(std::move(tag)) {}
    ~AnswerWaits();
    AnswerWaits(const AnswerWaits&) = delete;
    AnswerWaits& operator=(const AnswerWaits&) = delete;

    Id open(const QString& panel, const QStringList& answers);
    // fn runs after ms unless the wait has ended by then.
    void after(Id id, qint64 ms, Deadline kind, std::function<void()> fn);
    // fn runs with the answer's message text when the wait ends by its answer (before the
    // answer is dispatched).
    void whenAnswered(Id id, std::function<void(const QString&)> fn);
    // fn runs when the wait has ended by its answer, once that answer has been dispatched (its
    // values drawn): for what the answer should have confirmed but did not.
    void whenDrawn(Id id, std::function<void()> fn);
    // The answer last handed to answer() has been dispatched: runs its whenDrawn callbacks.
    void drawn();
    // A frame's message text reached this user: ends every wait it answers; true if one ended.
    bool answer(const QString& m);
    void end(Id id);
    void endAll();
    bool isOpen(Id id) const;
    int count() const { return int(m_waits.size()); }
    // Runs when the last wait has ended, by its answer or its last deadline.
    void onIdle(std::function<void()> fn) { m_idle = std::move(fn); }

    // Whether message text m is one of the answers: a 4-digit code matches m's code, a 6-digit
    // result matches m's code and first data byte.
    static bool answers(const QString& m, const QStringList& answers);

private:
    struct Wait {
        Id id;
        QString panel;
        QStringList answers;
        std::vector<Scheduler::Id> deadlines;
        std::function<void(const QString&)> answered;
        std::function<void()> drawn;
    };
    void erase(std::size_t index);

    Scheduler& m_scheduler;
    QString m_tag;
    std::vector<Wait> m_waits;
    Id m_next = 1;
    std::function<void()> m_idle;
    std::vector<std::function<void()>> m_drawn;
};

} // namespace vigil
