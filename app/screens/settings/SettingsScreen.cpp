/*
 * Carries a settings screen from creation to expiry: create() makes its page current, starts the
 * countdown, then hands over to setUp(). redraw() passes a stored answer to the dispatcher, so the
 * hooks that draw it must be registered before. Writes go through askPanel with an expiry step,
 * while reads and plain sends have none. Callbacks handed to the app hold a guarded pointer,
 * because they can outlast the screen.
 */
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
    setUp();
}

void SettingsScreen::back() {
    app().goTo(page::setting_menu, Transition::SlideRight);
}

void SettingsScreen::hook(const QString& name, std::function<void(const QStringList&)> fn) {
    app().hooks().set(
        name, [self = QPointer<SettingsScreen>(this), fn = std::move(fn)](const QStringList& args) {
            if (self) fn(args);
        });
}

void SettingsScreen::redraw(const QString& snapshotMember) {
    const QString stored = app().snapshot(snapshotMember);
    // Positions 1-16 of a message text are its source: the panel that answered.
    const QString deviceID = app().state()._myDeviceID;
    // An empty device ID needs its own test: every string starts with the empty string, so without
    // it any panel's snapshot would pass.
    if (stored.isEmpty() || deviceID.isEmpty() || !stored.startsWith(deviceID)) return;
    app().dispatcher().setValueFunc(stored);
}

void SettingsScreen::redraw(const QStringList& snapshotMembers) {
    for (const QString& member : snapshotMembers)
        redraw(member);
}

void SettingsScreen::read(const QString& codeAndData, int delayMs) {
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
                           const QStringList& replay) {
    // Capturing the bare pointer works because the overload below runs this step only while the
    // screen exists. The order is reopen, redraw, alert; AlertOnly skips the first two.
    write(codeAndData, turns, [this, expiry, replay] {
        if (expiry == Expiry::ReopenReplayAlert) app().manageTime();
        if (expiry != Expiry::AlertOnly) redraw(replay);
        app().alert("response_time_out"_tk);
    });
}

void SettingsScreen::write(const QString& codeAndData, int turns, std::function<void()> onExpiry) {
    // The timeout belongs to this screen: once it is gone, its expiry does nothing.
    app().askPanel(codeAndData, turns, kWriteTimeoutMs,
                   [self = QPointer<SettingsScreen>(this), onExpiry = std::move(onExpiry)] {
                       if (self) onExpiry();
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
