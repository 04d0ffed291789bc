#include "sign_login.h"

#include "AccountForms.h"
#include "App.h"
#include "DeviceCommon.h"

#include <QJsonObject>

namespace vigil {

using device::familyOf;

sign_login::sign_login(App& app)
    : Screen(app, QStringLiteral("sign_login")), m_savePW(MyCheck::Options{24, {}}) {}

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
         save = m_savePW.checked()](const QString& answer) {
            if (a.state().signInGeneration == generation)
                answered(a, email, password, save, answer);
        },
        &a);
}

void sign_login::answered(App& app, const QString& email, const QString& password, bool save,
                          const QString& answer) {
    app.scheduler().cancel(App::kResponseTag);
    app.busy().endless_spin(QStringLiteral("gg"));
    const auto decoded = UrlRequest::decode_back(answer);
    if (!decoded || !decoded->isObject()) {
        app.alertText(account::answerText(answer));
        return;
    }
    const QJsonObject o = decoded->toObject();
    const int code = o.value(QLatin1String("code")).toInt(-1);
    if (code == 1) return app.alert("serverCode_1"_tk);
    if (code == 2) return app.alert("serverCode_2"_tk);
    if (code != 200 && code != 3)
        return app.alertText(account::answerText(o.value(QLatin1String("msg")).toString()));

    AppState& s = app.state();
    Record& r = app.record();
    s._myPW = password;
    s._myStatus = o.value(QLatin1String("identity")).toString();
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

    s._myID = o.value(QLatin1String("myID")).toString();
    s._myDeviceID = o.value(QLatin1String("deviceID")).toString();
    s._myDeviceName = o.value(QLatin1String("deviceName")).toString();
    const QString deviceType = o.value(QLatin1String("deviceType")).toString();
    if (o.contains(QLatin1String("deviceID")))
        s._myCustomerType = deviceType + s._myDeviceID.left(2);
    s._myDeviceType = familyOf(deviceType);
    app.manageTime();
    // An earlier answer may already have moved on.
    if (s.loginInInIn == 0)
        app.goTo(s._myStatus == QLatin1String("nothing") ? QStringLiteral("device_menu")
                                                         : QStringLiteral("mainMenu"));
}

void sign_login::openAccounts() {
    if (!accountsShown()) return;
    app().goTo(QStringLiteral("userChange"), Transition::SlideLeft);
}

void sign_login::openForget() {
    app().goTo(QStringLiteral("forget"), Transition::SlideLeft);
}

void sign_login::openRegister() {
    app().goTo(QStringLiteral("sign_register"), Transition::SlideLeft);
}

} // namespace vigil
