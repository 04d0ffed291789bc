#include "device_page_1_3.h"

#include "AccountForms.h"
#include "App.h"
#include "DeviceCommon.h"

namespace vigil {

device_page_1_3::device_page_1_3(App& app) : Screen(app) {}

QString device_page_1_3::keep(const QString& typed) const {
    return device::keepTyped(typed, kMaxLength, false);
}

void device_page_1_3::back() {
    Q_EMIT keyboardAway();
    app().goTo(app().state()._myStatus == QLatin1String("member") ? page::device_menu
                                                                  : page::device_page_1,
               Transition::SlideRight);
}

void device_page_1_3::ok(const QString& current, const QString& fresh, const QString& confirm) {
    if (m_wait.isOn()) return;
    if (current != app().state()._myPW) {
        app().alert("password_wrong"_tk);
        return;
    }
    if (fresh != confirm) {
        app().alert("confirm_password_wrong"_tk);
        return;
    }
    if (fresh.size() < kMinLength) {
        app().alert("password_too_short"_tk);
        return;
    }
    m_wait.set(true);
    app().cloud().setPassword(
        fresh,
        [this, fresh](const ServiceAnswer& answer) {
            m_wait.set(false);
            if (!answer.isJson()) {
                app().alertText(answer.text());
                return;
            }
            if (answer.code() != 200) return;
            // Where this account's password is saved, the new one takes its place.
            if (account::replaceSavedPassword(app().record(), app().record().myEmail, fresh))
                app().saveRecord();
            app().alert("change_pw_successfully"_tk);
            Q_EMIT keyboardAway();
            // The next sign-in, with the new password, sets everything afresh.
            app().goTo(page::sign_login);
        },
        this);
}

} // namespace vigil
