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
// A page that does not come is said, can be asked for again, and is asked for again by itself
// after growing pauses while the screen shows, and at once when the link opens again.
class eventList : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(EventListScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(vigil::EventRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool backEnabled READ backEnabled NOTIFY backEnabledChanged)
    Q_PROPERTY(bool lastPage READ lastPage NOTIFY listChanged)
    // The service answered with a page and there is no note at all: the view says so.
    Q_PROPERTY(bool empty READ isEmpty NOTIFY listChanged)
    // Notes are loaded, but none passes the filter and the search.
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY listChanged)
    // A page is on its way and nothing is shown yet.
    Q_PROPERTY(bool waiting READ waiting NOTIFY listChanged)
    // The last page asked for did not come (no answer, not JSON, or no page in it).
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY listChanged)
    // "all", "alarms", "arming" or "other"; and the text every row shown contains.
    Q_PROPERTY(QString filter READ filter NOTIFY listChanged)
    Q_PROPERTY(QString search READ search NOTIFY listChanged)
    Q_PROPERTY(vigil::FileSaver* saver READ saver CONSTANT)
public:
    // Nothing a server sends grows the list without bound.
    static constexpr int kMaxRows = 2000;
    static constexpr int kMaxMessage = 500;
    // One busy turn: until then the back arrow waits for the first page.
    static constexpr int kTurnMs = 1000;
    // The pause before asking again by itself after the first failure; it doubles with each
    // further failure, up to kRetryMaxMs.
    static constexpr int kRetryFirstMs = 2000;
    static constexpr int kRetryMaxMs = 30000;

    explicit eventList(App& app);
    void create() override;
    void hide() override;

    // The rows shown: the loaded notes that pass the filter and the search.
    EventRows* rows() { return &m_shown; }
    // Every note loaded, shown or not.
    const QList<RowItem*>& rowItems() const { return m_rows; }
    const QList<RowItem*>& shownRows() const { return m_shown.rows(); }
    QString filter() const { return m_filter; }
    QString search() const { return m_search; }
    FileSaver* saver() const;
    bool backEnabled() const { return m_loaded || m_firstTurnOver; }
    bool lastPage() const { return m_lastPage; }
    bool isEmpty() const { return m_pageSeen && m_rows.isEmpty() && !m_failed; }
    bool noMatch() const {
        return !m_rows.isEmpty() && shownRows().isEmpty() && !m_asking && !m_failed;
    }
    bool waiting() const { return m_asking && shownRows().isEmpty() && !m_failed; }
    bool loadFailed() const { return m_failed; }
    int nextPage() const { return m_page; }
    bool isAsking() const { return m_asking; }

    // The list was dragged beyond its bottom end.
    Q_INVOKABLE void dragPastEnd();
    // The retry button: the page that did not come, at once.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    Q_INVOKABLE void setFilter(const QString& filter);
    Q_INVOKABLE void setSearch(const QString& text);
    // The notes loaded so far as CSV, through the platform's file saver.
    Q_INVOKABLE void exportCsv();

Q_SIGNALS:
    void listChanged();
    void backEnabledChanged();

private:
    // spin: the busy indicator turns once (a person asked; a retry of its own asks quietly).
    void ask(bool spin);
    void onAnswer(quint64 serial, const ServiceAnswer& answer);
    // The page did not come; again: ask for it again by itself after the next pause.
    void failed(bool again);
    void setLoaded();
    void cancelRetry();
    bool wanted(const EventRow* row) const;
    void applyFilter();

    QList<RowItem*> m_rows;
    EventRows m_shown;
    QString m_filter = QStringLiteral("all");
    QString m_search;
    int m_page = 1;
    bool m_lastPage = false;
    bool m_loaded = false;
    bool m_pageSeen = false;
    bool m_firstTurnOver = false;
    bool m_asking = false;
    bool m_failed = false;
    quint64 m_askSerial = 0;
    int m_retryMs = kRetryFirstMs;
    Scheduler::Id m_retryId = 0;
};

} // namespace vigil
