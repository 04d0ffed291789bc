#pragma once

#include "EventCsv.h"
#include "RowItem.h"

#include <QtQml/qqml.h>

namespace vigil {

// One note of the event list: its date and time, its text, and what it tells of.
class EventRow : public vigil::RowItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the event list")
    Q_PROPERTY(bool alarm READ alarm CONSTANT)
public:
    EventRow(QString id, QString message, QObject* parent)
        : RowItem(std::move(id), parent), m_message(std::move(message)),
          m_kind(events::kindOf(m_message.mid(20))) {}

    const QString& message() const { return m_message; }
    events::Kind kind() const { return m_kind; }
    bool alarm() const { return m_kind == events::Kind::Alarm; }

private:
    QString m_message;
    events::Kind m_kind;
};

} // namespace vigil
