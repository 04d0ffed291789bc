#pragma once

#include "EventRow.h"
#include "FileSaver.h"
#include "RowItem.h"
#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>

namespace vigil {

// The stored event notifications, page by page: the first page on opening, the next one each
// time the list is dragged past its end, until the service says it sent the last page. A row
// shows the date and time on its first line and the event on its second, filled while unread.
class eventList : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(EventListScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool backEnabled READ backEnabled NOTIFY backEnabledChanged)
    Q_PROPERTY(bool lastPage READ lastPage NOTIFY rowsChanged)
    // The service answered with a page and there is no note at all: the view says so.
    Q_PROPERTY(bool empty READ isEmpty NOTIFY rowsChanged)
    // "all", "alarms", "arming" or "other"; and the text every row shown contains.
    Q_PROPERTY(QString filter READ filter NOTIFY rowsChanged)
    Q_PROPERTY(QString search READ search NOTIFY rowsChanged)
    Q_PROPERTY(vigil::FileSaver* saver READ saver CONSTANT)
public:
    // Nothing a server sends grows the list without bound.
    static constexpr int kMaxRows = 2000;
    static constexpr int kMaxMessage = 500;
    // One busy turn: a request unanswered by then counts as failed for the back arrow.
    static constexpr int kTurnMs = 1000;

    explicit eventList(App& app);
    void create() override;

    // The rows shown: the loaded notes that pass the filter and the search.
    QQmlListProperty<RowItem> rows() { return {this, &m_shown}; }
    // Every note loaded, shown or not.
    const QList<RowItem*>& rowItems() const { return m_rows; }
    const QList<RowItem*>& shownRows() const { return m_shown; }
    QString filter() const { return m_filter; }
    QString search() const { return m_search; }
    FileSaver* saver() const;
    bool backEnabled() const { return m_loaded || m_firstTurnOver; }
    bool lastPage() const { return m_lastPage; }
    bool isEmpty() const { return m_pageSeen && m_rows.isEmpty(); }
    int nextPage() const { return m_page; }
    bool isAsking() const { return m_asking; }

    // The list was dragged beyond its bottom end.
    Q_INVOKABLE void dragPastEnd();
    Q_INVOKABLE void back();
    Q_INVOKABLE void setFilter(const QString& filter);
    Q_INVOKABLE void setSearch(const QString& text);
    // The notes loaded so far as CSV, through the platform's file saver.
    Q_INVOKABLE void exportCsv();

Q_SIGNALS:
    void rowsChanged();
    void backEnabledChanged();

private:
    void ask();
    void onAnswer(int page, const ServiceAnswer& answer);
    void applyFilter();

    QList<RowItem*> m_rows;
    QList<RowItem*> m_shown;
    QString m_filter = QStringLiteral("all");
    QString m_search;
    int m_page = 1;
    bool m_lastPage = false;
    bool m_loaded = false;
    bool m_pageSeen = false;
    bool m_firstTurnOver = false;
    bool m_asking = false;
    quint64 m_askSerial = 0;
};

} // namespace vigil
