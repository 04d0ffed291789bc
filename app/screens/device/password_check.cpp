/*
 * Lets the user leave the panel once the typed password equals the one in the app state and the
 * question is answered yes; the answer to the unbind request then opens sign-in, whatever it says.
 */
#include "password_check.h"

#include "App.h"

namespace vigil {

password_check::password_check(App& app) : Screen(app) {}

void password_check::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void password_check::ok(const QString& password) {
    if (password != app().state()._myPW) {
        app().alert("code_error"_tk);
        return;
    }
    app().confirm("r_u_sure"_tk, "yes"_tk, "no"_tk, [this](bool yes) {
        if (!yes) return;
        app().cloud().unbindSelf([this](const ServiceAnswer&) { app().goTo(page::sign_login); },
                                 this);
    });
}

} // namespace vigil
