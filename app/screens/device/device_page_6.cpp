/*
 * Registers the user as master of a panel and, on success, stores the panel in the app state and
 * opens the device menu. A typed or scanned identity goes through bind(), which raises the binding
 * flag, starts a time limit and sends the request; bound() or the time limit lowers the flag
 * again. While it is up, back(), ok() and scan() do nothing.
 */
#include "device_page_6.h"

#include "App.h"
#include "DeviceCommon.h"

namespace vigil {

device_page_6::device_page_6(App& app) : Screen(app) {}

device_page_6::~device_page_6() {
    // Both tasks call into this screen, so neither may outlive it.
    app().scheduler().cancelId(m_timeout);
    app().scheduler().cancelId(m_turning);
}

QrScanner* device_page_6::scanner() const {
    return &app().scanner();
}

void device_page_6::create() {
    app().state()._nowPage = page::device_page_6;
    app().func_checklogin();
}

void device_page_6::back() {
    if (m_binding) return;
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_6::ok(const QString& deviceId) {
    if (m_binding) return;
    // Only the length is judged here; the service judges the rest.
    if (deviceId.size() != 16) {
        app().alertText(QStringLiteral("Device格式不對"));
        return;
    }
    bind(deviceId);
}

void device_page_6::scan() {
    if (m_binding) return;
    app().scanner().scan(
        [this](const QString& text) {
            if (text.isEmpty()) return;
            // A scan of 20 characters is cut to its first 16; a shorter one is sent as it is.
            later(kScanDelayMs, kTag, [this, text] { bind(text.left(16)); });
        },
        this);
}

void device_page_6::bind(const QString& deviceId) {
    setBinding(true);
    app().scheduler().cancelId(m_timeout);
    m_timeout = later(kBindTimeoutMs, kTimeoutTag, [this] {
        setBinding(false);
        app().alert("server_time_out"_tk);
    });
    app().cloud().registerMaster(
        deviceId, [this, deviceId](const ServiceAnswer& answer) { bound(deviceId, answer); }, this);
}

void device_page_6::bound(const QString& deviceId, const ServiceAnswer& answer) {
    // Without this the time-out alert would still appear after the answer.
    app().scheduler().cancelId(m_timeout);
    setBinding(false);
    if (!answer.isObject()) {
        app().alertText(answer.text());
        return;
    }
    const int code = answer.code();
    const QString& msg = answer.msg();
    if (code == 401) {
        // The alert's handler holds the app, not this screen, so it does not depend on the screen
        // still being there.
        App* a = &app();
        a->alerts().show(a->text("message"_tk), msg, {a->text("yes"_tk)},
                         [a](int button) { a->onComplete_logOut(button); });
        return;
    }
    if (code != 200) {
        app().alertText(msg.isEmpty() ? answer.text() : msg);
        return;
    }
    AppState& s = app().state();
    s._myStatus = QStringLiteral("master");
    s._myDeviceID = deviceId;
    s._myDeviceName = answer.string(QLatin1String("deviceName"));
    const QString deviceType = answer.string(QLatin1String("deviceType"));
    s._myDeviceType = device::familyOf(deviceType);
    // With type "AB" and a deviceID beginning "1234" this gives "AB12".
    s._myCustomerType = deviceType + answer.string(QLatin1String("deviceID")).left(2);
    app().goTo(page::device_menu);
}

void device_page_6::setBinding(bool on) {
    // A repeated call with the same value changes nothing, so turns already running are not
    // restarted.
    if (m_binding == on) return;
    m_binding = on;
    Q_EMIT bindingChanged();
    app().scheduler().cancelId(m_turning);
    m_turning = 0;
    if (!on) return;
    ++m_turn;
    Q_EMIT turnStarted();
    // The busy icon turns once a second for as long as the request is out.
    m_turning = app().scheduler().repeat(kTurnMs, 0, kTurnTag, [this] {
        ++m_turn;
        Q_EMIT turnStarted();
    });
}

} // namespace vigil
