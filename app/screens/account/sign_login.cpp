#include "sign_login.h"

#include "AccountForms.h"
#include "App.h"
#include "DeviceCommon.h"

#include <cmath>

namespace vigil {

using device::familyOf;

sign_login::sign_login(App& app) : Screen(app), m_savePW(MyCheck::Options{24, {}}) {}

void sign_login::create() {
    AppState& s = app().state();
    s._nowPage = name();
    s.loginInInIn = 0;
    m_note = std::exchange(s.doneNote, QString());
    const Record& r = app().record();
    if (!r.myEmail.isEmpty()) m_email = r.myEmail;
    if (!r.myPassword.isEmpty()) m_password = r.myPassword;
    m_savePW.setState(!r.myPassword.isEmpty());
    app().cloud().appVer(
        [this](const QString& answer) { app().state()._serverVer = answer.left(5); }, this);
}

void sign_login::setEmail(const QString& email) {
    if (email == m_email) return;
    m_email = email;
    Q_EMIT emailChanged();
}

void sign_login::setPassword(const QString& password) {
    // With the limit at 20, a pasted text of 23 characters loses its last three.
    const QString kept = account::cutPassword(password);
    // Told even when the cut text equals the old one, so that the field drops what was cut.
    m_password = kept;
    Q_EMIT passwordChanged();
}

bool sign_login::accountsShown() const {
    return app().record().myUser.size() >= 2;
}

QString sign_login::version() const {
    return app().state()._nowVer;
}

QString sign_login::forgetLabel() const {
    return app().text("forget_title"_tk) + QLatin1Char('?');
}

void sign_login::signIn() {
    if (!account::emailLooksValid(m_email)) {
        app().alert("email_format_wrong"_tk);
        return;
    }
    app().busy()._spin_spin_spin(kBusyTurns);
    // The shared response tag: a panel frame arriving meanwhile ends this wait too.
    later(kAnswerWaitMs, App::kResponseTag, [this] { app().alert("server_time_out"_tk); });
    AppState& s = app().state();
    // The answer belongs to the app, not to this screen: a success that comes after the user
    // left the screen still signs in. Only the latest attempt counts.
    const int generation = ++s.signInGeneration;
    App& a = app();
    app().cloud().login(
        m_email, m_password, s._myAPNS, s._myGCM,
        [&a, generation, email = m_email, password = m_password,
         save = m_savePW.checked()](const ServiceAnswer& answer) {
            if (a.state().signInGeneration == generation)
                answered(a, email, password, save, answer);
        },
        &a);
}

void sign_login::answered(App& app, const QString& email, const QString& password, bool save,
                          const ServiceAnswer& answer) {
    app.scheduler().cancel(App::kResponseTag);
    app.busy().endless_spin(QStringLiteral("gg"));
    if (!answer.isObject()) {
        app.alertText(account::answerText(answer.text()));
        return;
    }
    const int code = answer.code();
    if (code == 1) return app.alert("serverCode_1"_tk);
    if (code == 2) return app.alert("serverCode_2"_tk);
    if (code == 429) {
        // Too many wrong passwords: the service says in whole seconds when to try again. Without
        // a usable number its own words are shown, as for any other refusal.
        const double wait = answer.value("retryAfter").toDouble(-1);
        if (wait >= 1 && wait <= kMaxRetryAfterS && wait == std::floor(wait))
            return app.alertText(app.text("sign_login_tooMany"_tk).arg(int(wait)));
    }
    if (code != 200 && code != 3) return app.alertText(account::answerText(answer.msg()));

    AppState& s = app.state();
    Record& r = app.record();
    s._myPW = password;
    s._myStatus = answer.string(QLatin1String("identity"));
    r.myEmail = email;
    if (save) {
        r.myPassword = password;
        bool found = false;
        for (SavedAccount& a : r.myUser) {
            if (a.mail != email) continue;
            a.PW = password;
            found = true;
        }
        // The record keeps a bounded list; past it the oldest entries stay, the new one is not
        // kept.
        if (!found && r.myUser.size() < Record::kMaxAccounts) r.myUser.append({email, password});
    } else {
        r.myPassword.clear();
    }
    app.saveRecord();

    s._myID = answer.string(QLatin1String("myID"));
    s._myDeviceID = answer.string(QLatin1String("deviceID"));
    s._myDeviceName = answer.string(QLatin1String("deviceName"));
    const QString deviceType = answer.string(QLatin1String("deviceType"));
    if (answer.object().contains(QLatin1String("deviceID")))
        s._myCustomerType = deviceType + s._myDeviceID.left(2);
    s._myDeviceType = familyOf(deviceType);
    app.manageTime();
    // An earlier answer may already have moved on.
    if (s.loginInInIn == 0)
        app.goTo(s._myStatus == QLatin1String("nothing") ? page::device_menu : page::mainMenu);
}

void sign_login::openAccounts() {
    if (!accountsShown()) return;
    app().goTo(page::userChange, Transition::SlideLeft);
}

void sign_login::openForget() {
    app().goTo(page::forget, Transition::SlideLeft);
}

void sign_login::openRegister() {
    app().goTo(page::sign_register, Transition::SlideLeft);
}

} // namespace vigil
