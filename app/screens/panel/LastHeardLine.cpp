/*
 * Keeps one line of text about the panel's silence up to date between start() and stop(). Each
 * refresh works out the text from the contact's record, signals only a real change, and books the
 * next refresh for when the text or the doubt is due to change. A change of the contact also
 * refreshes it.
 */
#include "LastHeardLine.h"

#include "App.h"

namespace vigil {

namespace {
constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 60 * kMinute;
} // namespace

LastHeardLine::LastHeardLine(App& app, QObject* parent) : QObject(parent), m_app(app) {}

LastHeardLine::~LastHeardLine() {
    stop();
}

void LastHeardLine::start() {
    if (m_running) return;
    m_running = true;
    m_watch = connect(&m_app.contact(), &PanelContact::changed, this, [this] { refresh(); });
    refresh();
}

void LastHeardLine::stop() {
    if (!m_running) return;
    m_running = false;
    disconnect(m_watch);
    m_app.scheduler().cancel(kTag);
}

QString LastHeardLine::ago(const App& app, qint64 ms) {
    if (ms < 0) return app.text("lastHeard_never"_tk);
    if (ms < kMinute) return app.text("lastHeard_now"_tk);
    if (ms < kHour) return app.text("lastHeard_min"_tk).arg(ms / kMinute);
    return app.text("lastHeard_hour"_tk).arg(ms / kHour);
}

qint64 LastHeardLine::nextChangeAfter(qint64 ms) {
    // A silence of 130000 ms reads as 2 minutes and next changes at 180000; one of 5400000 reads
    // as 1 hour until 7200000.
    if (ms < kHour) return (ms / kMinute + 1) * kMinute;
    return (ms / kHour + 1) * kHour;
}

void LastHeardLine::refresh() {
    if (!m_running) return;
    ++m_refreshes;
    // A refresh caused by the contact can find an earlier wake-up still waiting; dropping it keeps
    // a single one.
    m_app.scheduler().cancel(kTag);
    PanelContact& contact = m_app.contact();
    const qint64 now = contact.nowMs();
    const auto heard = contact.lastHeard(m_app.state()._myDeviceID);
    const qint64 silence = heard ? now - *heard : -1;
    const bool unconfirmed = contact.unconfirmed(now);

    QString text = ago(m_app, silence);
    if (unconfirmed) text = m_app.text("lastHeard_unconfirmed"_tk) + QStringLiteral(" · ") + text;
    if (text != m_text || unconfirmed != m_unconfirmed) {
        m_text = text;
        m_unconfirmed = unconfirmed;
        Q_EMIT changed();
    }

    // One wake-up, at whichever change comes first.
    qint64 due = -1;
    if (heard) due = *heard + nextChangeAfter(silence);
    if (const auto since = contact.doubtSince(); since && !unconfirmed) {
        const qint64 doubt = *since + PanelContact::kQuestionMs;
        due = due < 0 ? doubt : std::min(due, doubt);
    }
    // Heard at 1000000 and now 1130000, with no doubt: due is 1180000, so the wake-up is 50000 ms
    // away.
    if (due >= 0) m_app.scheduler().after(due - now, kTag, [this] { refresh(); });
}

} // namespace vigil
