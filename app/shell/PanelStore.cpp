#include "PanelStore.h"

#include "Scheduler.h"

namespace vigil {

PanelStore::PanelStore(Record& record, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_record(record), m_scheduler(scheduler) {}

std::optional<QString> PanelStore::confirmed(const QString& member, const QString& panel) const {
    const QString m = m_record.snapshotValue(member);
    // An answer is at least its head (source, destination, code).
    if (panel.size() != 16 || m.size() < 36 || m.left(16).compare(panel, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return m;
}

std::optional<qint64> PanelStore::confirmedAt(const QString& member, const QString& panel) const {
    if (!confirmed(member, panel)) return std::nullopt;
    const auto it = m_at.constFind(member);
    if (it == m_at.constEnd()) return std::nullopt;
    return *it;
}

bool PanelStore::confirm(const QString& member, const QString& m) {
    QString* slot = m_record.snapshot(member);
    // Drawing a stored answer again passes the same text back: nothing new.
    if (!slot || *slot == m) return false;
    *slot = m;
    m_at.insert(member, m_scheduler.nowMs());
    Q_EMIT changed(member);
    return true;
}

} // namespace vigil
