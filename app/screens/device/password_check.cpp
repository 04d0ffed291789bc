#include "password_check.h"

#include "App.h"

#include <QJsonObject>

namespace vigil {

password_check::password_check(App& app) : Screen(app, QStringLiteral("password_check")) {}

void password_check::back() {
    app().goTo(QStringLiteral("device_menu"), Transition::SlideRight);
}

void password_check::ok(const QString& password) {
    if (password != app().state()._myPW) {
        app().alert("code_error"_tk);
        return;
    }
    app().confirm("r_u_sure"_tk, "yes"_tk, "no"_tk, [this](bool yes) {
        if (!yes) return;
        app().cloud().unbindSelf(
            [this](const QString& answer) {
                // Any answer leads on; only a plain success earns the word of success.
                const auto decoded = UrlRequest::decode_back(answer);
                if (decoded && decoded->isObject() &&
                    decoded->toObject().value(QLatin1String("code")).toInt() == 200)
                    app().state().doneNote = app().text("done_unbound"_tk);
                app().goTo(QStringLiteral("sign_login"));
            },
            this);
    });
}

} // namespace vigil
