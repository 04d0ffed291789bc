#pragma once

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
public:
    // Nothing a server sends grows the list without bound.
    static constexpr int kMaxRows = 2000;
    static constexpr int kMaxMessage = 500;
    // One busy turn: a request unanswered by then counts as failed for the back arrow.
    static constexpr int kTurnMs = 1000;

    explicit eventList(App& app);
    void create() override;

    QQmlListProperty<RowItem> rows() { return {this, &m_rows}; }
    const QList<RowItem*>& rowItems() const { return m_rows; }
    bool backEnabled() const { return m_loaded || m_firstTurnOver; }
    bool lastPage() const { return m_lastPage; }
    int nextPage() const { return m_page; }
    bool isAsking() const { return m_asking; }

    // The list was dragged beyond its bottom end.
    Q_INVOKABLE void dragPastEnd();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void rowsChanged();
    void backEnabledChanged();

private:
    void ask();
    void onAnswer(int page, const ServiceAnswer& answer);

    QList<RowItem*> m_rows;
    int m_page = 1;
    bool m_lastPage = false;
    bool m_loaded = false;
    bool m_firstTurnOver = false;
    bool m_asking = false;
    quint64 m_askSerial = 0;
};

} // namespace vigil
