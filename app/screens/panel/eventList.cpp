#include "eventList.h"

#include "App.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vigil {

eventList::eventList(App& app) : Screen(app) {}

void eventList::create() {
    app().state()._nowPage = name();
    ask();
}

void eventList::ask() {
    m_asking = true;
    const int page = m_page;
    const quint64 serial = ++m_askSerial;
    app().cloud().pushnote(
        page, [this, page](const ServiceAnswer& answer) { onAnswer(page, answer); }, this);
    app().busy()._spin_spin_spin(1);
    // A failed exchange calls nothing back: once its busy turn is over without an answer, the
    // user may leave, and a later drag may ask again.
    later(kTurnMs, QStringLiteral("eventList_turn"), [this, serial] {
        if (serial != m_askSerial || !m_asking) return;
        m_asking = false;
        if (!m_firstTurnOver) {
            m_firstTurnOver = true;
            Q_EMIT backEnabledChanged();
        }
    });
}

void eventList::dragPastEnd() {
    // One request at a time: a second drag would fetch the same page and repeat its rows.
    if (m_lastPage || m_asking) return;
    ask();
}

void eventList::back() {
    if (!backEnabled()) return;
    app().goTo(page::mainMenu, Transition::SlideRight);
}

void eventList::onAnswer(int page, const ServiceAnswer& answer) {
    if (app().screens().current() != this) return;
    if (page == m_page) m_asking = false;
    const bool wasEnabled = backEnabled();
    m_loaded = true;
    if (!wasEnabled) Q_EMIT backEnabledChanged();
    // A late answer for a page already shown (asked again after a lost turn) adds nothing.
    if (page != m_page) return;

    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isArray()) {
        // Not a page (e.g. the sign-in has gone): the same page is asked for at the next drag.
        if (answer.code() == 401) app().func_checklogin();
        return;
    }
    ++m_page;
    m_pageSeen = true;
    if (answer.value(QLatin1String("isLastPage")).toBool()) m_lastPage = true;
    const QJsonArray entries = data.toArray();
    for (const QJsonValue& entry : entries) {
        if (m_rows.size() >= kMaxRows) {
            m_lastPage = true;
            break;
        }
        const QJsonObject note = entry.toObject();
        const QString message = note.value(QLatin1String("message")).toString().left(kMaxMessage);
        auto* row = new EventRow(QStringLiteral("row%1").arg(m_rows.size() + 1), message, this);
        // Characters 1-19 are the date and time, the event text begins at 21.
        row->setText(message.left(19))
            .setDetail(message.mid(20))
            .setMarked(note.value(QLatin1String("read")).toBool())
            .setTouchable(false);
        m_rows << row;
    }
    applyFilter();
}

// ---------------------------------------------------------------- filter, search, export

FileSaver* eventList::saver() const {
    return &app().saver();
}

void eventList::setFilter(const QString& filter) {
    static const QStringList kFilters{QStringLiteral("all"), QStringLiteral("alarms"),
                                      QStringLiteral("arming"), QStringLiteral("other")};
    if (!kFilters.contains(filter) || filter == m_filter) return;
    m_filter = filter;
    applyFilter();
}

void eventList::setSearch(const QString& text) {
    const QString search = text.trimmed().left(kMaxMessage);
    if (search == m_search) return;
    m_search = search;
    applyFilter();
}

void eventList::applyFilter() {
    const auto wanted = [this](const EventRow* row) {
        if (m_filter == QLatin1String("alarms") && row->kind() != events::Kind::Alarm) return false;
        if (m_filter == QLatin1String("arming") && row->kind() != events::Kind::Arming)
            return false;
        if (m_filter == QLatin1String("other") && row->kind() != events::Kind::Other) return false;
        return m_search.isEmpty() || row->message().contains(m_search, Qt::CaseInsensitive);
    };
    m_shown.clear();
    for (RowItem* r : std::as_const(m_rows))
        if (wanted(static_cast<EventRow*>(r))) m_shown << r;
    Q_EMIT rowsChanged();
}

void eventList::exportCsv() {
    if (m_rows.isEmpty()) {
        app().alert("export_nothing"_tk);
        return;
    }
    QStringList messages;
    for (const RowItem* r : std::as_const(m_rows))
        messages << static_cast<const EventRow*>(r)->message();
    const QString name =
        QStringLiteral("vigil-events-%1.csv")
            .arg(app().platform().localTime().toString(QStringLiteral("yyyyMMdd")));
    App* a = &app();
    const bool offered = app().saver().offer(
        name, events::csv(messages),
        [a](FileSaver::Outcome outcome, const QString& path) {
            if (outcome == FileSaver::Outcome::Saved)
                a->alertText(a->text("export_done"_tk).arg(path));
        },
        this);
    if (!offered) app().alert("export_failed"_tk);
}

} // namespace vigil
