/*
 * Registers a new account with one request at a time. registered() checks the entries, raises the
 * waiting flag and starts a time limit; either answered() or that limit lowers the flag again and
 * tells the user the outcome. The screen stays open after success, and login() is the way back to
 * sign-in.
 */
#include "sign_register.h"

#include "AccountForms.h"
#include "App.h"

namespace vigil {

sign_register::sign_register(App& app) : Screen(app) {}

sign_register::~sign_register() {
    // The pending time-out captures this screen, so it must not fire once the screen is gone.
    app().scheduler().cancel(kWaitTag);
}

void sign_register::setEmail(const QString& v) {
    m_email = v;
    Q_EMIT changed();
}
void sign_register::setPassword(const QString& v) {
    // Sign-in cuts at the same length, so a password registered here can be entered there
    // unchanged.
    m_password = account::cutPassword(v);
    Q_EMIT changed();
}
void sign_register::setPassword2(const QString& v) {
    m_password2 = account::cutPassword(v);
    Q_EMIT changed();
}

QString sign_register::version() const {
    return app().state()._nowVer;
}

void sign_register::setWaiting(bool on) {
    // The signal goes out only on a real change, so lowering a flag that is already down does
    // nothing.
    if (on == m_waiting) return;
    m_waiting = on;
    Q_EMIT waitingChanged();
}

void sign_register::registered() {
    if (m_waiting) return; // the overlay takes touches; the door could still call
    if (!account::emailLooksValid(m_email)) return app().alert("email_format_wrong"_tk);
    if (m_password != m_password2) return app().alert("confirm_password_wrong"_tk);
    setWaiting(true);
    // The service gives no answer at all when the network fails: without this the overlay would
    // stay up for good.
    later(kAnswerWaitMs, kWaitTag, [this] {
        setWaiting(false);
        app().alert("server_time_out"_tk);
    });
    app().cloud().registerAccount(
        m_email, m_password, CloudApi::localeFor(app().state()._l),
        [this](const ServiceAnswer& answer) { answered(answer); }, this);
}

void sign_register::answered(const ServiceAnswer& answer) {
    // Cancelled first, or the time-out alert would follow an answer that did arrive.
    app().scheduler().cancel(kWaitTag);
    setWaiting(false);
    if (!answer.isObject()) return app().alertText(account::answerText(answer.text()));
    if (answer.code() == 200) return app().alert("serverCode_register_200"_tk);
    if (answer.code() == 304) return app().alert("serverCode_register_304"_tk);
    // Codes without a text of their own show the service's message, shortened to fit an alert.
    app().alertText(account::answerText(answer.msg()));
}

void sign_register::login() {
    app().goTo(page::sign_login, Transition::SlideRight);
}

} // namespace vigil
