#include "eventList.h"

#include "App.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <utility>

namespace vigil {

namespace {
const QString kRetryTag = QStringLiteral("eventList_retry");
} // namespace

eventList::eventList(App& app) : Screen(app) {}

void eventList::create() {
    app().state()._nowPage = name();
    // The link opening again often means the network is back: a page that did not come is
    // asked for at once.
    connect(&app(), &App::linkReopened, this, [this] {
        if (m_failed && !m_asking && app().screens().current() == this) ask(false);
    });
    ask(true);
}

void eventList::hide() {
    // Nothing is asked for by a list nobody sees.
    cancelRetry();
}

void eventList::ask(bool spin) {
    cancelRetry();
    m_asking = true;
    const quint64 serial = ++m_askSerial;
    app().cloud().pushnote(
        m_page, [this, serial](const ServiceAnswer& answer) { onAnswer(serial, answer); }, this,
        [this, serial](const ExchangeFailure&) {
            if (serial == m_askSerial && app().screens().current() == this) failed(true);
        });
    if (spin) app().busy()._spin_spin_spin(1);
    // After one busy turn the user may leave, whether or not the first page has come.
    if (!m_firstTurnOver)
        later(kTurnMs, QStringLiteral("eventList_turn"), [this] {
            if (m_firstTurnOver) return;
            const bool wasEnabled = backEnabled();
            m_firstTurnOver = true;
            if (!wasEnabled) Q_EMIT backEnabledChanged();
        });
    Q_EMIT listChanged();
}

void eventList::dragPastEnd() {
    // One request at a time: a second drag would fetch the same page and repeat its rows.
    if (m_lastPage || m_asking) return;
    ask(true);
}

void eventList::retry() {
    if (m_asking) return;
    // Asked for by the user: the list says it waits until this answer.
    m_failed = false;
    ask(true);
}

void eventList::back() {
    if (!backEnabled()) return;
    app().goTo(page::mainMenu, Transition::SlideRight);
}

void eventList::setLoaded() {
    if (m_loaded) return;
    const bool wasEnabled = backEnabled();
    m_loaded = true;
    if (!wasEnabled) Q_EMIT backEnabledChanged();
}

void eventList::cancelRetry() {
    if (m_retryId) app().scheduler().cancelId(std::exchange(m_retryId, 0));
}

void eventList::failed(bool again) {
    m_asking = false;
    m_failed = true;
    // An answer or a failure ends the wait for the back arrow as well.
    setLoaded();
    cancelRetry();
    if (again) {
        m_retryId = later(m_retryMs, kRetryTag, [this] {
            m_retryId = 0;
            if (app().screens().current() == this && !m_asking) ask(false);
        });
        m_retryMs = std::min(2 * m_retryMs, kRetryMaxMs);
    }
    Q_EMIT listChanged();
}

void eventList::onAnswer(quint64 serial, const ServiceAnswer& answer) {
    if (app().screens().current() != this || serial != m_askSerial) return;

    const QJsonValue data = answer.value(QLatin1String("data"));
    if (!data.isArray()) {
        // Not a page. A lost sign-in is the login check's to handle; anything else (the
        // service's error page, a refusal) is asked again after a pause.
        const bool signedOut = answer.code() == 401;
        if (signedOut) app().func_checklogin();
        failed(!signedOut);
        return;
    }
    m_asking = false;
    m_failed = false;
    m_retryMs = kRetryFirstMs;
    setLoaded();
    ++m_page;
    m_pageSeen = true;
    if (answer.value(QLatin1String("isLastPage")).toBool()) m_lastPage = true;
    const QJsonArray entries = data.toArray();
    QList<RowItem*> shown;
    for (const auto& entry : entries) {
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
        if (wanted(row)) shown << row;
    }
    // Appended, not redrawn: the rows already shown stay where the user has them.
    m_shown.append(shown);
    Q_EMIT listChanged();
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

bool eventList::wanted(const EventRow* row) const {
    if (m_filter == QLatin1String("alarms") && row->kind() != events::Kind::Alarm) return false;
    if (m_filter == QLatin1String("arming") && row->kind() != events::Kind::Arming) return false;
    if (m_filter == QLatin1String("other") && row->kind() != events::Kind::Other) return false;
    return m_search.isEmpty() || row->message().contains(m_search, Qt::CaseInsensitive);
}

void eventList::applyFilter() {
    QList<RowItem*> shown;
    for (RowItem* r : std::as_const(m_rows))
        if (wanted(static_cast<EventRow*>(r))) shown << r;
    m_shown.replace(shown);
    Q_EMIT listChanged();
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
