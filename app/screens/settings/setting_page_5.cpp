/*
 * Has the panel play, record or delete a voice message and follows its answers. The commands go
 * out through ask(), and m_last keeps the kind of press; the answer comes back through the hook to
 * onAnswer(), which sets the caption and may start a countdown of one-second timers. m_tick holds
 * the id of the pending timer, 0 when there is none, and back() and hide() both cancel it.
 */
#include "setting_page_5.h"

#include "App.h"

namespace vigil {

setting_page_5::setting_page_5(App& app) : SettingsScreen(app, page::setting_page_5) {}

void setting_page_5::setUp() {
    m_box1 = app().text("setting_menu_list_5_box_record"_tk);
    m_box2 = QStringLiteral("0");
    hook(hook::setValueFunc_s5, [this](const QStringList& args) { onAnswer(args); });
    app().busy()._spin_spin_spin(1);
}

QString setting_page_5::message() const {
    return QStringLiteral("0") + QString::number(m_selected);
}

void setting_page_5::select(int message) {
    // Other values are ignored, so message() stays within 01 to 04.
    if (message < 1 || message > 4) return;
    m_selected = message;
    Q_EMIT changed();
}

void setting_page_5::ask(const QString& command, const QString& data) {
    write(command + QStringLiteral("01") + data, kTurns, Expiry::AlertOnly);
}

void setting_page_5::play() {
    // Listening changes nothing: it is allowed under read-only access too.
    ask(QStringLiteral("9C"), message());
    m_box1 = app().text("setting_menu_list_5_box_play"_tk);
    m_last = Pressed::Play;
    Q_EMIT changed();
}

void setting_page_5::record() {
    if (!mayWrite()) return;
    ask(QStringLiteral("1C"), message());
    m_box1 = app().text("setting_menu_list_5_box_record"_tk);
    m_last = Pressed::Record;
    Q_EMIT changed();
}

void setting_page_5::stop() {
    if (!mayWrite()) return;
    // Stop is the record command with message 00, whichever message is selected.
    ask(QStringLiteral("1C"), QStringLiteral("00"));
    // Replaces an earlier Delete, which would keep onAnswer() from starting a countdown.
    m_last = Pressed::Play;
}

void setting_page_5::deleteMessage() {
    if (!mayWrite()) return;
    m_last = Pressed::Delete;
    app().alerts().show(app().text("message"_tk), kConfirmText,
                        {app().text("yes"_tk), app().text("no"_tk)},
                        [self = QPointer<setting_page_5>(this)](int button) {
                            // The dialog can be answered after the screen is gone, hence the
                            // QPointer; button 0 is yes.
                            if (self && button == 0)
                                self->ask(QStringLiteral("1D"), self->message());
                        });
}

void setting_page_5::onAnswer(const QStringList& args) {
    cancelCountdown();
    const QString b1 = args.value(0), b2 = args.value(1);
    if (b1.startsWith(QLatin1Char('8')))
        m_box1 = app().text("setting_menu_list_5_box_play"_tk);
    else if (b1.startsWith(QLatin1Char('0')))
        m_box1 = app().text("setting_menu_list_5_box_record"_tk);
    bool ok = false;
    // The seconds come as two hex digits: 1E starts the countdown at 30.
    const int seconds = b2.toInt(&ok, 16);
    if (!ok || b2.size() != 2) {
        Q_EMIT changed();
        return;
    }
    if (seconds == 0) {
        endCountdown();
        return;
    }
    m_busy = true;
    // After a delete the panel's answer shows stop, without a countdown.
    if (m_last != Pressed::Delete) {
        m_left = seconds;
        m_box2 = QString::number(seconds);
        m_tick = later(1000, QStringLiteral("voiceCountdown"), [this] { countdownTick(); });
    }
    Q_EMIT changed();
}

// Zero stays on show for one tick: an answer of 02 shows 2, 1, 0 and clears busy on the third
// tick.
void setting_page_5::countdownTick() {
    // The timer that led here has fired; with its id cleared, endCountdown() has nothing to
    // cancel.
    m_tick = 0;
    if (m_left <= 0) {
        endCountdown();
        return;
    }
    --m_left;
    m_box2 = QString::number(m_left);
    m_tick = later(1000, QStringLiteral("voiceCountdown"), [this] { countdownTick(); });
    Q_EMIT changed();
}

void setting_page_5::endCountdown() {
    cancelCountdown();
    m_busy = false;
    m_left = 0;
    m_box2 = QStringLiteral("0");
    Q_EMIT changed();
}

void setting_page_5::cancelCountdown() {
    if (m_tick) app().scheduler().cancelId(m_tick);
    m_tick = 0;
}

void setting_page_5::back() {
    cancelCountdown();
    SettingsScreen::back();
}

void setting_page_5::hide() {
    cancelCountdown();
}

} // namespace vigil
