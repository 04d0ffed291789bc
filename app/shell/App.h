#pragma once

#include "Alerts.h"
#include "AnswerWaits.h"
#include "AppState.h"
#include "BusyIndicator.h"
#include "CloudApi.h"
#include "CredentialStore.h"
#include "Dispatcher.h"
#include "FilePicker.h"
#include "FileSaver.h"
#include "HookRegistry.h"
#include "HttpTransport.h"
#include "MySocket.h"
#include "Names.h"
#include "PanelContact.h"
#include "PanelStore.h"
#include "PlatformInfo.h"
#include "QrScanner.h"
#include "Record.h"
#include "Scheduler.h"
#include "ScreenManager.h"
#include "Settings.h"
#include "Texts.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vigil {

// The one context of the app: the shared state, the record, the scheduler, the link, the cloud
// client, the screens, the alerts and the texts. Every screen gets it; nothing is a global.
class App : public QObject, public DispatchHost {
    Q_OBJECT
    // Typed, so that the views need no casts.
    Q_PROPERTY(vigil::ScreenManager* screens READ screensObject CONSTANT)
    Q_PROPERTY(vigil::BusyIndicator* busy READ busyObject CONSTANT)
    Q_PROPERTY(vigil::Alerts* alerts READ alertsObject CONSTANT)
    Q_PROPERTY(int language READ language NOTIFY languageChanged)
public:
    static const QString kResponseTag;
    static const QString kCountdownTag;

    App(Settings settings, Clock& clock, PlatformInfo& platform, CredentialStore& credentials,
        PushService& push, QObject* parent = nullptr);
    ~App() override;

    // The start-up steps; `ready` runs once the first screen has been asked for.
    void start(std::function<void()> ready = {});

    // --- parts of the context
    const Settings& settings() const { return m_settings; }
    Scheduler& scheduler() { return m_scheduler; }
    PlatformInfo& platform() { return m_platform; }
    PushService& push() { return m_push; }
    // The QR-code scanner; without a camera it reads picture files.
    QrScanner& scanner() { return *m_scanner; }
    // The platform's own scanner (main installs the camera one).
    void setScanner(std::unique_ptr<QrScanner> scanner) {
        if (scanner) m_scanner = std::move(scanner);
    }
    // Where exported files go: the desktop's own save dialog, a phone's share sheet.
    FileSaver& saver() { return *m_saver; }
    void setSaver(std::unique_ptr<FileSaver> saver) {
        if (saver) m_saver = std::move(saver);
    }
    // Where files come from: the desktop's own open dialog, a phone's document picker.
    FilePicker& picker() { return *m_picker; }
    void setPicker(std::unique_ptr<FilePicker> picker) {
        if (picker) m_picker = std::move(picker);
    }
    AppState& state() { return m_state; }
    Record& record() { return m_record; }
    HookRegistry& hooks() override { return m_hooks; }
    const Texts& texts() const { return m_texts; }
    MySocket& Soc() { return m_soc; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    ScreenManager& screens() { return m_screens; }
    BusyIndicator& busy() { return m_busy; }
    Alerts& alerts() { return m_alerts; }
    CloudApi& cloud() { return m_cloud; }
    HttpTransport& http() { return m_http; }
    PanelContact& contact() { return m_contact; }
    ScreenManager* screensObject() { return &m_screens; }
    BusyIndicator* busyObject() { return &m_busy; }
    Alerts* alertsObject() { return &m_alerts; }
    int language() const { return m_state._l; }

    // --- texts
    QString text(TextKey key) const;
    QString text(const QString& key) const;
    // Sets `_l` (1-6) and tells views built from now on.
    void setLanguage(int l);
    // Language k's own name in language k, for k = 1..6: the same list whatever `_l` is.
    QStringList languageNames() const;

    // --- the link
    void manageTime();
    void loginFuncAuto();
    // The pause before the next reopen after the link closed by itself: it grows from the first
    // to the last, and starts again once a frame arrives.
    static constexpr int kFirstReconnectMs = 1000;
    static constexpr int kLastReconnectMs = 30000;
    static const QString kReconnectTag;
    int reconnectMs() const { return m_reconnectMs; }
    void sendMessage(const QString& text) override; // encodeFunc, then Soc.send
    // `_myID` + `_myDeviceID` + code and data.
    QString panelMessage(const QString& codeAndData) const;
    // A question sent with askPanel: the frame as written, and the wait for its answer.
    struct Asked {
        QString frame;
        AnswerWaits::Id wait = 0;
    };
    // Sends a question to the panel, shows the busy indicator for `turns` and waits for one of
    // `answers` (codes such as "7801", results such as "AC01AE") from the bound panel; nothing
    // else ends the wait. onTimeout runs when none came within timeoutMs (0: the caller adds its
    // own deadlines to the wait); the busy indicator goes with the last wait.
    Asked askPanel(const QString& codeAndData, const QStringList& answers, int turns, int timeoutMs,
                   std::function<void()> onTimeout);
    AnswerWaits& waits() { return m_waits; }
    // What the panels confirmed, by settings group.
    PanelStore& store() { return m_store; }
    // What most screens do when the panel does not answer: reopen the link, redraw from the
    // snapshot, tell the user.
    void standardTimeout(const QString& snapshotMember);

    // --- shell services
    void settingTimer(std::function<void(QString)> label);
    void settingTimer_cancel();
    void discardSettingScreens();
    void func_checklogin();
    void onComplete_logOut(int button);
    // The user leaves on purpose: the session ends on this side as a lost sign-in ends it, the
    // countdown stops, the link closes, and the sign-in screen shows; saved accounts stay.
    void signOut();
    void returnFromBackground();
    // A person opened one of the app's notifications outside the window: the event list, where
    // a signed-in user with a panel may go; elsewhere the screen stays.
    void showEventsFromOutside();
    void saveRecord();

    // --- alerts
    void alert(TextKey key, std::function<void()> onOk = {}) override;
    void alertText(const QString& message, std::function<void()> onOk = {}) override;
    // Two buttons; done(true) for the first.
    void confirm(TextKey key, TextKey first, TextKey second, std::function<void(bool)> done);

    // --- DispatchHost
    QString nowPage() const override { return m_state._nowPage; }
    QString myID() const override { return m_state._myID; }
    QString myDeviceID() const override { return m_state._myDeviceID; }
    int myOnlyRead() const override { return m_state._myOnlyRead; }
    void setMyOnlyRead(int value) override { m_state._myOnlyRead = value; }
    void setCodeTime(int seconds) override { m_state.codeTime_sss = seconds; }
    int loginInInIn() const override { return m_state.loginInInIn; }
    QStringList& zoneTable() override { return m_state._zone_FF; }
    QStringList& actionTable() override { return m_state._action_FF; }
    QString snapshot(const QString& member) const override;
    void storeSnapshot(const QString& member, const QString& message) override;
    void checkLogin() override { func_checklogin(); }
    void answerArrived(const QString& m) override;
    void answerDispatched() override;
    void settingTimerCancel() override { settingTimer_cancel(); }
    void goTo(const QString& page, Transition transition = Transition::None) override;
    void heardFrom(const QString& source) override;

Q_SIGNALS:
    void languageChanged();
    // The link was opened again for a signed-in user (by itself, or after a timeout): screens
    // ask again what they show.
    void linkReopened();
    // Every push notification as it arrives, for the system's notifications; alarm: its text
    // marks it as one ("#"), and the app shows it in an alert as well.
    void pushNotified(const QString& text, bool alarm);

private:
    void onPushToken(const QString& token);
    void onPushNotification(const QString& text);
    void countdownTick();
    void showFirstScreen();
    void noteQuestion(const QString& message);
    void linkClosed();

    Settings m_settings;
    Scheduler m_scheduler;
    PlatformInfo& m_platform;
    CredentialStore& m_credentials;
    PushService& m_push;
    AppState m_state;
    Record m_record;
    HookRegistry m_hooks;
    Texts m_texts;
    MySocket m_soc;
    Dispatcher m_dispatcher;
    HttpTransport m_http;
    CloudApi m_cloud;
    ScreenManager m_screens;
    BusyIndicator m_busy;
    Alerts m_alerts;
    PanelContact m_contact{m_scheduler};
    PanelStore m_store{m_record, m_scheduler};
    AnswerWaits m_waits{m_scheduler, kResponseTag};
    std::function<void(QString)> m_countdownLabel;
    bool m_reportingSaveFailure = false;
    int m_reconnectMs = kFirstReconnectMs;
    std::unique_ptr<QrScanner> m_scanner = std::make_unique<QrScanner>();
    std::unique_ptr<FileSaver> m_saver = std::make_unique<FileSaver>();
    std::unique_ptr<FilePicker> m_picker = std::make_unique<FilePicker>();
};

} // namespace vigil
