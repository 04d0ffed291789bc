#include "App.h"

#include "Logging.h"
#include "Screen.h"
#include "codec.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vigil {

VIGIL_NAMES_FIRST const QString App::kResponseTag = QStringLiteral("transTag_code_time");
VIGIL_NAMES_FIRST const QString App::kCountdownTag = QStringLiteral("timeTag_timeout");
VIGIL_NAMES_FIRST const QString App::kReconnectTag = QStringLiteral("linkReconnect");

namespace {
// Screens that the installer countdown keeps built between visits.
QStringList settingScreensOf(const QString& deviceType) {
    QStringList names;
    if (deviceType == QLatin1String("PN7214")) {
        for (int z = 1; z <= 5; ++z)
            names << QStringLiteral("setting_page_1_zone_%1").arg(z);
        for (int z = 1; z <= 4; ++z)
            names << QStringLiteral("setting_page_8_zone_%1").arg(z);
    }
    names << page::setting_page_2;
    return names;
}
} // namespace

App::App(Settings settings, Clock& clock, PlatformInfo& platform, CredentialStore& credentials,
         PushService& push, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_scheduler(clock), m_platform(platform),
      m_credentials(credentials), m_push(push), m_record(m_settings.dataDir, credentials),
      m_soc(m_scheduler), m_dispatcher(*this), m_http(m_scheduler), m_cloud(m_http),
      m_screens(*this, m_scheduler), m_busy(m_scheduler, m_state.mainMenuWaiting) {
    m_waits.onIdle([this] { m_busy.endless_spin(QStringLiteral("gg")); });
    m_cloud.setSettings({m_settings.api.toString(QUrl::StripTrailingSlash),
                         m_settings.web.toString(QUrl::StripTrailingSlash)});
    m_record.onSaveFailed([this](const QString& why) {
        if (m_reportingSaveFailure) return;
        m_reportingSaveFailure = true;
        qCWarning(lcFiles).noquote() << "the record could not be saved:" << why;
        m_alerts.show(text("message"_tk), text("record_save_failed"_tk) + QLatin1Char('\n') + why,
                      {text("ok"_tk)}, [this](int) { m_reportingSaveFailure = false; });
    });
    // The record itself is saved; only the password is not kept. The store's own words (often an
    // English system message) go to the log, the user reads the app's.
    m_record.onSecretNotKept([this](const QString& why) {
        qCWarning(lcDevice).noquote() << "the credential store did not keep a password:" << why;
        if (m_reportingSaveFailure) return;
        m_reportingSaveFailure = true;
        m_alerts.show(text("message"_tk), text("password_not_kept"_tk), {text("ok"_tk)},
                      [this](int) { m_reportingSaveFailure = false; });
    });
}

App::~App() {
    m_waits.endAll();
    m_scheduler.cancel(kResponseTag);
}

// ---------------------------------------------------------------- start-up

void App::start(std::function<void()> ready) {
    // 1-2: settings and fixed values.
    m_state._l = 1;
    m_state._nowVer = QStringLiteral("v1.05");
    m_state._serverVer.clear();
    // 3: the record.
    m_record.load([this, ready = std::move(ready)](Record::LoadResult result) {
        if (result == Record::LoadResult::Unreadable) {
            // Kept beside the new record, and said once: the next start reads the new one.
            m_record.keepUnreadable(m_platform.localTime());
            m_alerts.show(text("message"_tk), text("record_unreadable"_tk), {text("ok"_tk)});
        }
        if (result != Record::LoadResult::Loaded) saveRecord();
        // 4-5: language and shared state.
        m_state._l = m_record.myLanguage == 0 ? 1 : m_record.myLanguage;
        m_state._myPlatform = m_platform.name();
        // The busy indicator is one of the hooks every screen calls.
        m_hooks.set(hook::_spin_spin_spin, this, [this](const QStringList& args) {
            bool ok = false;
            const int n = args.value(0).toInt(&ok);
            m_busy._spin_spin_spin(ok ? n : 1);
        });
        // 6: open the link; nobody is signed in, so nothing is sent.
        manageTime();
        // 7: the zone tables start at their defaults (AppState's initial values).
        // 8: push registration.
        m_push.onToken([this](const QString& token) { onPushToken(token); });
        m_push.onNotification([this](const QString& t) { onPushNotification(t); });
        m_push.registerForNotifications();
        // 9: the first screen.
        showFirstScreen();
        if (ready) ready();
    });
}

void App::showFirstScreen() {
    if (m_state._myPlatform == QLatin1String("Mac OS X"))
        m_screens.goTo(m_record.myLanguage == 0 ? page::firstLanguage : page::sign_login);
    else
        m_screens.goTo(page::theTitle_turnBack);
}

void App::saveRecord() {
    m_record.save();
}

// ---------------------------------------------------------------- texts

QString App::text(TextKey key) const {
    return m_texts.text(key.name, m_state._l);
}
QString App::text(const QString& key) const {
    return m_texts.text(key, m_state._l);
}

QStringList App::languageNames() const {
    const TextKey keys[] = {"setting_menu_list_9_L1"_tk, "setting_menu_list_9_L2"_tk,
                            "setting_menu_list_9_L3"_tk, "setting_menu_list_9_L4"_tk,
                            "setting_menu_list_9_L5"_tk, "setting_menu_list_9_L6"_tk};
    QStringList names;
    for (int k = 1; k <= 6; ++k)
        names << m_texts.text(keys[k - 1], k);
    return names;
}

void App::setLanguage(int l) {
    if (l < 1 || l > 6 || l == m_state._l) return;
    m_state._l = l;
    Q_EMIT languageChanged();
}

// ---------------------------------------------------------------- link

void App::manageTime() {
    m_scheduler.cancel(kReconnectTag);
    m_soc.connect(m_settings.relayHost, m_settings.relayPort,
                  [this](const QString& a, const QString& b) {
                      if (b == QLatin1String("closed") || a == QLatin1String("msg:success 0"))
                          m_contact.lost();
                      if (b == QLatin1String("closed")) linkClosed();
                      m_dispatcher.SocCallBack(a, b);
                  });
    loginFuncAuto();
    if (!m_state._myID.isEmpty()) Q_EMIT linkReopened();
}

void App::linkClosed() {
    // Nobody signed in: nothing to keep open until the next sign-in opens the link.
    if (m_state._myID.isEmpty()) return;
    const int pause = m_reconnectMs;
    m_reconnectMs = std::min(m_reconnectMs * 2, int(kLastReconnectMs));
    m_scheduler.cancel(kReconnectTag);
    m_scheduler.after(pause, kReconnectTag, [this] {
        if (!m_state._myID.isEmpty()) manageTime();
    });
}

void App::loginFuncAuto() {
    if (m_state._myID.isEmpty()) return;
    sendMessage(m_state._myID + Dispatcher::kZero + QStringLiteral("770100"));
}

void App::sendMessage(const QString& text) {
    const QString frame =
        codec::encodeFunc(text, [this](int a, int b) { return m_platform.random(a, b); });
    if (frame.isEmpty()) {
        qCWarning(lcLink).noquote() << "not a message text, nothing sent:" << text.left(80);
        return;
    }
    m_soc.send(frame);
    noteQuestion(text);
}

void App::noteQuestion(const QString& message) {
    // Only the questions a state answers: the state question and the state controls.
    if (Dispatcher::field(message, 17, 32).compare(m_state._myDeviceID, Qt::CaseInsensitive) != 0)
        return;
    const QString code = Dispatcher::field(message, 33, 36);
    if (code == QLatin1String("B100") || code == QLatin1String("3101") ||
        code == QLatin1String("3201"))
        m_contact.asked();
}

void App::heardFrom(const QString& source) {
    // The link carries frames again: the next loss starts with the shortest pause.
    m_reconnectMs = kFirstReconnectMs;
    m_contact.heard(source, m_state._myDeviceID);
}

QString App::panelMessage(const QString& codeAndData) const {
    return m_state._myID + m_state._myDeviceID + codeAndData;
}

App::Asked App::askPanel(const QString& codeAndData, const QStringList& answers, int turns,
                         int timeoutMs, std::function<void()> onTimeout) {
    const QString message = panelMessage(codeAndData);
    Asked asked;
    asked.frame =
        codec::encodeFunc(message, [this](int a, int b) { return m_platform.random(a, b); });
    if (!asked.frame.isEmpty()) {
        m_soc.send(asked.frame);
        noteQuestion(message);
    }
    m_busy._spin_spin_spin(turns);
    asked.wait = m_waits.open(m_state._myDeviceID, answers);
    if (onTimeout)
        m_waits.after(asked.wait, timeoutMs, AnswerWaits::Deadline::Last, std::move(onTimeout));
    return asked;
}

void App::answerArrived(const QString& m) {
    // With no wait open, any message ends the busy turns (a read's); an open wait keeps them
    // until its own answer or its deadline (onIdle).
    if (m_waits.count() == 0)
        m_busy.endless_spin(QStringLiteral("gg"));
    else
        m_waits.answer(m);
}

void App::answerDispatched() {
    m_waits.drawn();
}

void App::standardTimeout(const QString& snapshotMember) {
    manageTime();
    // Only what the bound panel confirmed is drawn again: never the install default.
    if (const auto stored = m_store.confirmed(snapshotMember, m_state._myDeviceID))
        m_dispatcher.setValueFunc(*stored);
    alert("response_time_out"_tk);
}

// ---------------------------------------------------------------- record snapshots

QString App::snapshot(const QString& member) const {
    return m_record.snapshotValue(member);
}

void App::storeSnapshot(const QString& member, const QString& message) {
    if (m_store.confirm(member, message)) saveRecord();
}

// ---------------------------------------------------------------- installer countdown

void App::settingTimer(std::function<void(QString)> label) {
    if (m_state._myOnlyRead != 0) return;
    m_scheduler.cancel(kCountdownTag);
    m_countdownLabel = std::move(label);
    countdownTick();
}

void App::countdownTick() {
    if (m_state.codeTime_sss >= 0) {
        if (m_countdownLabel) m_countdownLabel(QString::number(m_state.codeTime_sss));
        m_scheduler.after(1000, kCountdownTag, [this] { countdownTick(); });
        --m_state.codeTime_sss;
        return;
    }
    m_countdownLabel = {};
    goTo(page::mainMenu);
    alert("code_time_out"_tk, [this] { discardSettingScreens(); });
}

void App::discardSettingScreens() {
    for (const QString& name : settingScreensOf(m_state._myDeviceType))
        m_screens.discard(name);
}

void App::settingTimer_cancel() {
    m_scheduler.cancel(kCountdownTag);
    m_countdownLabel = {};
    discardSettingScreens();
}

// ---------------------------------------------------------------- login check

void App::func_checklogin() {
    m_cloud.checkLogin(
        [this](const ServiceAnswer& answer) {
            if (answer.code() != 401) return;
            if (m_state._nowPage == page::sign_login) return;
            m_state._myID.clear();
            m_alerts.show(text("message"_tk), text("serverCode_401"_tk), {text("ok"_tk)},
                          [this](int button) { onComplete_logOut(button); });
        },
        this);
}

void App::onComplete_logOut(int button) {
    if (button == 0 && m_state._nowPage != page::sign_login) goTo(page::sign_login);
}

void App::signOut() {
    // No identity: frames still on their way are no longer dispatched.
    m_state._myID.clear();
    m_state._myPW.clear();
    m_state.loginInInIn = 0;
    m_waits.endAll();
    m_scheduler.cancel(kResponseTag);
    m_scheduler.cancel(kReconnectTag);
    m_busy.hide();
    m_cloud.urlRequest().forgetCookie();
    m_soc.close();
    m_contact.reset();
    goTo(page::sign_login); // also stops the installer countdown
}

// ---------------------------------------------------------------- push and background

void App::onPushToken(const QString& token) {
    // Android tokens are GCM tokens; the Apple platforms (and this desktop build, which names
    // itself "Mac OS X") use APNS.
    if (m_state._myPlatform == QLatin1String("Android")) {
        m_state._myGCM = token;
        m_state._myAPNS.clear();
    } else {
        m_state._myAPNS = token;
        m_state._myGCM.clear();
    }
    m_record.myGCM = m_state._myGCM;
    m_record.myAPNS = m_state._myAPNS;
    saveRecord();
    m_state._pushGOT = 1;
}

void App::onPushNotification(const QString& alertText) {
    const bool alarm = alertText.startsWith(QLatin1Char('#'));
    if (alarm) this->alertText(alertText);
    Q_EMIT pushNotified(alertText, alarm);
    // Every notification is a new unread event: the main menu's unread line asks again. A frame
    // later: the relay's answer to the same event usually arrives at once and is drawn first.
    if (m_state._nowPage == page::mainMenu)
        m_scheduler.after(1000 / Scheduler::kFramesPerSecond, QStringLiteral("pushUnread"), [this] {
            if (m_state._nowPage == page::mainMenu) m_hooks.call(hook::setValueFunc_mM_unread);
        });
}

void App::returnFromBackground() {
    if (m_state._pushGOT != 1 || m_state.loginInInIn != 1) return;
    if (m_state._nowPage == page::device_page_2 || m_state._nowPage == page::device_page_6) return;
    settingTimer_cancel();
    manageTime();
    if (m_state._nowPage != page::sign_login) {
        m_state._nowPage = page::sign_login;
        // The sign-in screen may be showing already with another page name left by a sub-screen.
        if (m_screens.currentName() != page::sign_login) m_screens.goTo(page::sign_login);
    }
}

void App::showEventsFromOutside() {
    const bool withPanel = m_state._myStatus == QLatin1String("master") ||
                           m_state._myStatus == QLatin1String("member");
    // The two screens that have handed the camera to the scanner are not left from outside.
    if (m_state.loginInInIn != 1 || !withPanel || m_state._nowPage == page::eventList ||
        m_state._nowPage == page::device_page_2 || m_state._nowPage == page::device_page_6)
        return;
    // As the main menu's events tab does; an installer session ends as on leaving its menu.
    settingTimer_cancel();
    sendMessage(panelMessage(QStringLiteral("AC01AD")));
    goTo(page::eventList, Transition::SlideLeft);
}

// ---------------------------------------------------------------- alerts and navigation

void App::alert(TextKey key, std::function<void()> onOk) {
    alertText(text(key), std::move(onOk));
}

void App::alertText(const QString& message, std::function<void()> onOk) {
    // Without a continuation the alert may be merged with an identical one already waiting.
    Alerts::Done done;
    if (onOk)
        done = [onOk = std::move(onOk)](int button) {
            if (button == 0) onOk();
        };
    m_alerts.show(text("message"_tk), message, {text("ok"_tk)}, std::move(done));
}

void App::confirm(TextKey key, TextKey first, TextKey second, std::function<void(bool)> done) {
    m_alerts.show(text("message"_tk), text(key), {text(first), text(second)},
                  [done = std::move(done)](int button) {
                      if (done) done(button == 0);
                  });
}

void App::goTo(const QString& page, Transition transition) {
    // A signed-out user must not be brought back to the main menu by the installer countdown.
    if (page == page::sign_login) settingTimer_cancel();
    m_screens.goTo(page, transition);
}

} // namespace vigil
