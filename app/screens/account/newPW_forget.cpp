#include "newPW_forget.h"

#include "AccountForms.h"
#include "App.h"

namespace vigil {

newPW_forget::newPW_forget(App& app) : Screen(app) {}

// Held to what sign-in keeps, or the new password could never be typed in full there.
void newPW_forget::setPassword(const QString& v) {
    m_password = account::cutPassword(v);
    Q_EMIT changed();
}
void newPW_forget::setPassword2(const QString& v) {
    m_password2 = account::cutPassword(v);
    Q_EMIT changed();
}

void newPW_forget::ok() {
    if (m_wait.isOn()) return;
    if (m_password != m_password2) return app().alert("confirm_password_wrong"_tk);
    if (m_password.size() < kMinLength) return app().alert("password_too_short"_tk);
    m_wait.set(true);
    app().cloud().setPassword(
        m_password,
        [this, password = m_password](const ServiceAnswer& answer) {
            m_wait.set(false);
            if (!answer.isObject()) return app().alertText(account::answerText(answer.text()));
            if (answer.code() != 200) return;
            Record& r = app().record();
            if (account::replaceSavedPassword(r, r.myForgetEmail, password)) app().saveRecord();
            app().state().doneNote = app().text("done_password"_tk);
            app().goTo(page::sign_login, Transition::SlideRight);
        },
        this);
}

void newPW_forget::back() {
    app().goTo(page::forget, Transition::SlideRight);
}

} // namespace vigil
