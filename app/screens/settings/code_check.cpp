#include "code_check.h"

#include "App.h"

#include <QPointer>

namespace vigil {

code_check::code_check(App& app) : Screen(app) {}

void code_check::create() {
    // The main menu's question left the busy indicator turning.
    app().busy().hide();
    app().state()._nowPage = name();
    app().state()._myOnlyRead = 1;
    app().func_checklogin();
}

QString code_check::keep(const QString& typed) const {
    QString digits;
    for (const QChar c : typed) {
        if (digits.size() == kMaxDigits) break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    return digits;
}

QString code_check::filled(const QString& code) {
    return code.left(kMaxDigits) +
           QString(kMaxDigits - qMin(code.size(), qsizetype(kMaxDigits)), QLatin1Char('F'));
}

void code_check::back() {
    app().goTo(page::mainMenu);
}

void code_check::ok(const QString& code) {
    if (app().state()._myStatus != QLatin1String("master")) {
        app().alert("master_only"_tk);
        return;
    }
    // Only digits reach the wire: anything else would not be a hex message.
    const QString digits = keep(code);
    App* a = &app();
    // Accepted, refused, or the state report of a panel that is not disarmed.
    a->askPanel(QStringLiteral("F003") + filled(digits),
                {QStringLiteral("AC01AC"), QStringLiteral("AC01AE"), QStringLiteral("3101")},
                kTurns, kTimeoutMs, [a, self = QPointer<code_check>(this)] {
                    if (!self) return;
                    // Nothing to redraw: reopen the link, tell the user, back to the main menu.
                    a->manageTime();
                    a->alert("response_time_out"_tk);
                    a->goTo(page::mainMenu);
                });
}

void code_check::skipRead() {
    app().state()._myOnlyRead = 1;
    app().goTo(page::setting_menu);
}

} // namespace vigil
