/*
 * Checks the two entries against each other, sends the new password and goes back to sign-in once
 * the service answers 200. Any other code leaves the screen where it is.
 */
#include "newPW_forget.h"

#include "AccountForms.h"
#include "App.h"

namespace vigil {

newPW_forget::newPW_forget(App& app) : Screen(app) {}

void newPW_forget::setPassword(const QString& v) {
    m_password = v;
    Q_EMIT changed();
}
void newPW_forget::setPassword2(const QString& v) {
    m_password2 = v;
    Q_EMIT changed();
}

void newPW_forget::ok() {
    if (m_password != m_password2) return app().alert("confirm_password_wrong"_tk);
    // Two empty entries equal each other and pass the check above; this one stops them. With
    // kMinLength at 4, "abc" is refused and "abcd" is sent.
    if (m_password.size() < kMinLength) return app().alert("password_too_short"_tk);
    app().cloud().setPassword(
        m_password,
        [this](const ServiceAnswer& answer) {
            if (!answer.isObject()) return app().alertText(account::answerText(answer.text()));
            if (answer.code() == 200) app().goTo(page::sign_login, Transition::SlideRight);
        },
        this);
}

void newPW_forget::back() {
    app().goTo(page::forget, Transition::SlideRight);
}

} // namespace vigil
