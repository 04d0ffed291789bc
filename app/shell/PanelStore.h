#pragma once

#include "Record.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace vigil {

class Scheduler;

// What the panels confirmed, one answer per settings group: the answer's message text (whose
// first 16 digits are the panel that sent it) and when it came. The answers live in the record's
// snapshot members, as they always have; the store is the one way in and out, so that no screen
// draws an answer that the panel it shows did not send (the install defaults name no panel).
class PanelStore : public QObject {
    Q_OBJECT
public:
    PanelStore(Record& record, Scheduler& scheduler, QObject* parent = nullptr);

    // The last answer of `member` that `panel` sent; nothing when the stored one is another
    // panel's, the install default, or there is none.
    std::optional<QString> confirmed(const QString& member, const QString& panel) const;
    // When that answer arrived in this run (scheduler clock); nothing for one read from the file.
    std::optional<qint64> confirmedAt(const QString& member, const QString& panel) const;
    // Whatever is stored for `member`, whoever sent it (for what draws its own defaults).
    QString stored(const QString& member) const { return m_record.snapshotValue(member); }

    // Keeps m as the answer of `member`. True when the record changed and must be written.
    bool confirm(const QString& member, const QString& m);

Q_SIGNALS:
    void changed(const QString& member);

private:
    Record& m_record;
    Scheduler& m_scheduler;
    QHash<QString, qint64> m_at;
};

} // namespace vigil
