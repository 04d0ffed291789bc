#include "SettingsScreen.h"

#include "App.h"

#include <QPointer>

namespace vigil {

SettingsScreen::SettingsScreen(App& app, QString pageName)
    : Screen(app), m_pageName(std::move(pageName)) {}

SettingsScreen::~SettingsScreen() = default;

bool SettingsScreen::readOnly() const {
    // Any nonzero value counts as read-only, not just 1.
    return app().state()._myOnlyRead != 0;
}

void SettingsScreen::create() {
    app().state()._nowPage = pageName();
    startCountdown();
    // Screens that stay in memory keep a label of their own; the main menu takes them all away.
    hook(hook::countdownLabels_remove, [this](const QStringList&) { clearCountdown(); });
    // A link that comes back may bring what was lost on the old one: read once more.
    connect(&app(), &App::linkReopened, this, [this] {
        if (m_rereadAfterReopen || m_readQuestion.isEmpty()) return;
        if (app().screens().current() != this) return;
        m_rereadAfterReopen = true;
        send(m_readQuestion);
    });
    setUp();
}

void SettingsScreen::back() {
    app().goTo(page::setting_menu, Transition::SlideRight);
}

void SettingsScreen::redraw(const QString& snapshotMember) {
    // Only what the panel now bound confirmed; another panel's answer or the install default
    // draws nothing.
    if (const auto stored = app().store().confirmed(snapshotMember, app().state()._myDeviceID))
        app().dispatcher().setValueFunc(*stored);
}

void SettingsScreen::redraw(const QStringList& snapshotMembers) {
    for (const QString& member : snapshotMembers)
        redraw(member);
}

QStringList SettingsScreen::answersTo(const QString& codeAndData) {
    const QString command = codeAndData.left(2).toUpper();
    static const struct {
        const char* command;
        std::initializer_list<const char*> answers;
    } kRoutes[] = {
        {"00", {"0007", "0008"}},             // the clock
        {"01", {"0103"}},                     // exit delay
        {"02", {"0103"}},                     // entry delay
        {"03", {"0103"}},                     // alarm time
        {"10", {"1031"}},                     // a phone number
        {"18", {"1801"}},                     // siren mode
        {"19", {"1901"}},                     // ring time
        {"1C", {"1C02"}},                     // record, stop
        {"1D", {"1C02", "AC01AC", "AC01AF"}}, // delete a voice message: its progress, its end
        {"9C", {"9C02"}},                     // play
        {"30", {"300A", "300D"}},             // an option
        {"60", {"6141", "AC01AC"}},           // enrol (learn mode accepted) or remove a sensor
        {"62", {"6242"}},                     // a sensor's action
        {"68", {"6806"}},                     // an input's contact type
        {"78", {"7801"}},                     // the panel's language
    };
    QStringList answers;
    for (const auto& r : kRoutes)
        if (command == QLatin1String(r.command))
            for (const char* a : r.answers)
                answers << QLatin1String(a);
    // Installer access has ended: the panel refuses every write.
    answers << QStringLiteral("AC01AE");
    return answers;
}

void SettingsScreen::declareSettings(const QStringList& settings) {
    for (const QString& s : settings)
        if (!m_unread.contains(s)) m_unread << s;
    Q_EMIT lookChanged();
}

void SettingsScreen::confirmSetting(const QString& setting) {
    const bool was = m_unread.removeAll(setting) + m_pending.removeAll(setting) > 0;
    if (was) Q_EMIT lookChanged();
}

void SettingsScreen::expired(const QStringList& settings) {
    bool changed = false;
    for (const QString& s : settings)
        changed = m_pending.removeAll(s) > 0 || changed;
    bool unread = false;
    for (const QString& s : settings) {
        if (!m_unread.contains(s)) continue;
        showUnread(s);
        unread = true;
    }
    if (changed || unread) Q_EMIT lookChanged();
    // Whether the panel took the change is not known, and perhaps nothing it reported is left
    // to go back to: ask it once more.
    if (!m_askedAgain && !m_readQuestion.isEmpty()) {
        m_askedAgain = true;
        send(m_readQuestion);
    }
}

void SettingsScreen::read(const QString& codeAndData, int delayMs) {
    m_readQuestion = codeAndData;
    auto ask = [this, codeAndData] {
        send(codeAndData);
        app().busy()._spin_spin_spin(1);
    };
    if (delayMs <= 0)
        ask();
    else
        later(delayMs, QStringLiteral("settingsRead"), ask);
}

bool SettingsScreen::mayWrite() {
    if (!readOnly()) return true;
    app().alert("read_only"_tk);
    return false;
}

void SettingsScreen::write(const QString& codeAndData, int turns, Expiry expiry,
                           const QStringList& replay, const QStringList& settings) {
    write(
        codeAndData, turns,
        [this, expiry, replay] {
            if (expiry == Expiry::ReopenReplayAlert) app().manageTime();
            if (expiry != Expiry::AlertOnly) redraw(replay);
            app().alert("response_time_out"_tk);
        },
        settings);
}

void SettingsScreen::write(const QString& codeAndData, int turns, std::function<void()> onExpiry,
                           const QStringList& settings) {
    for (const QString& s : settings)
        if (!m_pending.contains(s)) m_pending << s;
    if (!settings.isEmpty()) Q_EMIT lookChanged();
    // The timeout belongs to this screen: once it is gone, its expiry does nothing.
    const App::Asked asked = app().askPanel(
        codeAndData, answersTo(codeAndData), turns, kWriteTimeoutMs,
        [self = QPointer<SettingsScreen>(this), onExpiry = std::move(onExpiry), settings] {
            if (!self) return;
            onExpiry();
            if (self) self->expired(settings);
        });
    if (settings.isEmpty()) return;
    // An answer that came but did not report the setting (a refusal, a report cut short)
    // confirms nothing: the setting goes back to what the panel last reported.
    app().waits().whenDrawn(asked.wait, [self = QPointer<SettingsScreen>(this), settings] {
        if (!self) return;
        QStringList left;
        for (const QString& s : settings)
            if (self->isPending(s)) left << s;
        if (left.isEmpty()) return;
        for (const QString& s : left)
            if (!self->isUnread(s)) self->showConfirmed(s);
        self->expired(left);
    });
}

void SettingsScreen::send(const QString& codeAndData) {
    app().sendMessage(app().panelMessage(codeAndData));
}

void SettingsScreen::startCountdown() {
    m_countdownRemoved = false;
    app().settingTimer([self = QPointer<SettingsScreen>(this)](const QString& seconds) {
        if (self && !self->m_countdownRemoved) self->setCountdown(seconds);
    });
}

void SettingsScreen::clearCountdown() {
    setCountdown(QString());
    // From here on ticks of the running timer are dropped; without the flag the next one would
    // bring the label back. startCountdown() resets it.
    m_countdownRemoved = true;
}

void SettingsScreen::setCountdown(const QString& text) {
    if (text == m_countdown) return;
    m_countdown = text;
    Q_EMIT countdownChanged();
}

} // namespace vigil
