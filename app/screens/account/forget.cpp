#include "forget.h"

#include "AccountForms.h"
#include "App.h"

namespace vigil {

forget::forget(App& app) : Screen(app) {}

void forget::create() {
    m_email = app().record().myForgetEmail;
}

void forget::setEmail(const QString& v) {
    m_email = v;
    Q_EMIT changed();
}
void forget::setCode(const QString& v) {
    m_code = v;
    Q_EMIT changed();
}

void forget::getCode() {
    // One mail at a time: a second one would make the first code useless.
    if (m_wait.isOn()) return;
    if (!account::emailLooksValid(m_email)) return app().alert("email_format_wrong"_tk);
    m_wait.set(true);
    app().cloud().verificationCode(
        m_email, CloudApi::localeFor(app().state()._l),
        [this, email = m_email](const ServiceAnswer& answer) {
            m_wait.set(false);
            if (!answer.isObject()) return app().alertText(account::answerText(answer.text()));
            if (answer.code() == 200) {
                app().record().myForgetEmail = email;
                app().saveRecord();
                app().alert("serverCode_forget_200"_tk);
            } else if (answer.code() == 304) {
                app().alert("serverCode_forget_304"_tk);
            }
        },
        this);
}

void forget::submit() {
    // The code itself is for the service to judge.
    if (m_wait.isOn()) return;
    if (!account::emailLooksValid(m_email)) return app().alert("no_enter"_tk);
    m_wait.set(true);
    app().cloud().loginWithCode(
        m_email, m_code,
        [this](const ServiceAnswer& answer) {
            m_wait.set(false);
            if (!answer.isObject()) return app().alertText(account::answerText(answer.text()));
            const int code = answer.code();
            const QString& msg = answer.msg();
            if (code == 200) {
                app().goTo(page::newPW_forget, Transition::SlideLeft);
            } else if (code == 1 && msg == kNothingEntered) {
                app().alert("no_enter"_tk);
            } else if (code == 1 && msg == kCodeWrong) {
                app().alert("verification_wrong"_tk);
            }
        },
        this);
}

void forget::back() {
    app().goTo(page::sign_login, Transition::SlideRight);
}

} // namespace vigil
