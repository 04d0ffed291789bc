#pragma once

#include "EventCsv.h"
#include "RowItem.h"

#include <QAbstractListModel>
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

// The rows the event list shows, for its view: a page that arrives is appended, so the rows
// before it stay the same items and the view keeps its place; a new filter or search replaces
// them all. The screen owns the rows.
class EventRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the event list")
public:
    enum Role { NoteRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != NoteRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
        return QVariant::fromValue(static_cast<QObject*>(m_rows.at(index.row())));
    }
    QHash<int, QByteArray> roleNames() const override { return {{NoteRole, "note"}}; }

    const QList<RowItem*>& rows() const { return m_rows; }
    void append(const QList<RowItem*>& rows) {
        if (rows.isEmpty()) return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows << rows;
        endInsertRows();
    }
    void replace(const QList<RowItem*>& rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

private:
    QList<RowItem*> m_rows;
};

} // namespace vigil
