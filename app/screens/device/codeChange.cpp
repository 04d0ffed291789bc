#include "codeChange.h"

#include "App.h"
#include "DeviceCommon.h"

namespace vigil {

codeChange::codeChange(App& app, const QString& name) : Screen(app, name) {}

QString device_page_1_1::program() const {
    return app().text("device_menu_list_1_1_program"_tk);
}

QString device_page_1_2::program() const {
    return app().text("device_menu_list_1_2_program"_tk);
}

void codeChange::create() {
    // The panel's answers find this screen by its page name.
    app().state()._nowPage = name();
}

QString codeChange::keep(const QString& typed) const {
    return device::keepTyped(typed, kMaxDigits, true);
}

QString codeChange::filled(const QString& code) {
    return code + QString(kMaxDigits - code.size(), QLatin1Char('F'));
}

void codeChange::back() {
    app().goTo(page::device_page_1, Transition::SlideRight);
}

void codeChange::ok(const QString& current, const QString& fresh, const QString& confirm) {
    if (fresh != confirm) {
        app().alert("confirm_password_wrong"_tk);
        return;
    }
    if (fresh.isEmpty()) {
        app().alert("password_too_short_2"_tk);
        return;
    }
    // The fields keep digits only; anything else would not be a hex message.
    if (current.size() > kMaxDigits || fresh.size() > kMaxDigits || !device::isDigits(current) ||
        !device::isDigits(fresh)) {
        app().alert("password_too_short_2"_tk);
        return;
    }
    App* a = &app();
    // Accepted, refused, a new code the panel will not take, or the state report of a panel
    // that is not disarmed.
    a->askPanel(command() + QStringLiteral("06") + filled(current) + filled(fresh),
                {QStringLiteral("AC01AC"), QStringLiteral("AC01AE"), QStringLiteral("AC01AB"),
                 QStringLiteral("3101")},
                kTurns, kTimeoutMs, [a] {
                    // No snapshot to redraw: reopen the link and tell the user.
                    a->manageTime();
                    a->alert("response_time_out"_tk);
                });
}

} // namespace vigil
