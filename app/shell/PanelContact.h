#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace vigil {

class Scheduler;

// When the bound panel last answered, and whether what the app shows of it may be stale: the
// link has been down, or a state question has gone unanswered, for longer than such a question
// is given (kQuestionMs). Times are the scheduler's clock, so tests run it on the manual one.
class PanelContact : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuestionMs = 3000;

    explicit PanelContact(Scheduler& scheduler, QObject* parent = nullptr);

    // A frame from `source` reached this user.
    void heard(const QString& source, const QString& panel);
    // A state question went to the panel (the first one counts until an answer comes).
    void asked();
    // The link closed, or the relay says the panel cannot be reached.
    void lost();
    // Another user or panel: nothing known.
    void reset();

    // When `panel` last answered, in clock ms; nothing before its first answer.
    std::optional<qint64> lastHeard(const QString& panel) const;
    // Since when the app has been waiting, or the link down; nothing while all is well.
    std::optional<qint64> doubtSince() const;
    bool unconfirmed(qint64 nowMs) const;
    qint64 nowMs() const;

Q_SIGNALS:
    void changed();

private:
    Scheduler& m_scheduler;
    QString m_panel;
    std::optional<qint64> m_heard;
    std::optional<qint64> m_asked;
    std::optional<qint64> m_lost;
};

} // namespace vigil
