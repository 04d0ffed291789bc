#include "password_check.h"

#include "App.h"

#include <QJsonObject>

namespace vigil {

password_check::password_check(App& app) : Screen(app) {}

void password_check::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void password_check::setWaiting(bool on) {
    if (on == m_waiting) return;
    m_waiting = on;
    Q_EMIT waitingChanged();
}

void password_check::ok(const QString& password) {
    if (m_waiting) return;
    if (password != app().state()._myPW) {
        app().alert("code_error"_tk);
        return;
    }
    app().confirm("r_u_sure"_tk, "yes"_tk, "no"_tk, [this](bool yes) {
        if (!yes || m_waiting) return;
        // Without any answer the user stays here, and may try again once the exchange is over.
        setWaiting(true);
        later(10000, name(), [this] { setWaiting(false); });
        app().cloud().unbindSelf(
            [this](const ServiceAnswer& answer) {
                setWaiting(false);
                // Any answer leads on; only a plain success earns the word of success.
                if (answer.isObject() && answer.code() == 200)
                    app().state().doneNote = app().text("done_unbound"_tk);
                app().goTo(page::sign_login);
            },
            this);
    });
}

} // namespace vigil
