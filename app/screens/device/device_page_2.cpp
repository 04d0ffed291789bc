#include "device_page_2.h"

#include "App.h"
#include "DeviceCommon.h"

#include <QFile>

namespace vigil {

device_page_2::device_page_2(App& app) : Screen(app) {}

// m_qrPicture is set only once a picture has been accepted; while it is empty, isLocalFile() is
// false and no file is removed.
device_page_2::~device_page_2() {
    // Each visit fetches a fresh invitation; the old picture is of no more use.
    if (m_qrPicture.isLocalFile()) QFile::remove(m_qrPicture.toLocalFile());
}

QrScanner* device_page_2::scanner() const {
    return &app().scanner();
}

void device_page_2::create() {
    AppState& s = app().state();
    s._nowPage = page::device_page_2;
    m_master = s._myStatus == QLatin1String("master");
    if (m_master) {
        m_wait.set(true);
        app().cloud().getQrCode(
            [this](const ServiceAnswer& answer) { showInvitation(answer.text()); }, this);
        return;
    }
    if (s._myStatus == QLatin1String("nothing")) later(kScanDelayMs, kTag, [this] { scan(); });
}

void device_page_2::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_2::scan() {
    if (m_master || m_wait.isOn()) return;
    app().scanner().scan([this](const QString& text) { scanned(text); }, this);
}

void device_page_2::scanned(const QString& text) {
    if (text.isEmpty()) return;
    m_wait.set(true);
    later(kScanDelayMs, kTag, [this, text] { join(text); });
}

void device_page_2::join(const QString& text) {
    app().cloud().registerMember(
        text, [this, text](const ServiceAnswer& answer) { joined(text, answer); }, this);
}

void device_page_2::joined(const QString& text, const ServiceAnswer& answer) {
    m_wait.set(false);
    if (!answer.isObject()) {
        app().alertText(answer.text());
        return;
    }
    const QString& msg = answer.msg();
    if (msg != QLatin1String("insert member successfully")) {
        app().alertText(msg.isEmpty() ? answer.text() : msg);
        return;
    }
    AppState& s = app().state();
    // The user's identity on the relay changes with the binding: log the link in again.
    s._myID = answer.string(QLatin1String("userId"));
    app().loginFuncAuto();
    s._myStatus = QStringLiteral("member");
    s._myDeviceName = answer.string(QLatin1String("deviceName"));
    s._myDeviceID = text.left(16);
    const QString deviceType = answer.string(QLatin1String("deviceType"));
    s._myDeviceType = device::familyOf(deviceType);
    s._myCustomerType = deviceType + answer.string(QLatin1String("deviceID")).left(2);
    s.doneNote = app().text("done_joined"_tk);
    app().goTo(page::device_menu, Transition::SlideRight);
}

bool device_page_2::isInvitation(const QString& answer) {
    return answer.size() > 16 && answer.size() <= kMaxInvitation &&
           device::isHexIdentity(answer.left(16));
}

void device_page_2::showInvitation(const QString& answer) {
    if (answer == QLatin1String("notLogin")) {
        m_wait.set(false);
        app().goTo(page::sign_login);
        app().alertText(QStringLiteral("notLogin"));
        return;
    }
    // Only an invitation becomes a picture; anything else is the service's word, shown as such.
    if (!isInvitation(answer)) {
        m_wait.set(false);
        const QString shown = answer.trimmed().left(300);
        if (!shown.isEmpty()) app().alertText(shown);
        return;
    }
    app().cloud().qrPictureName(
        answer,
        [this](const QString& name) {
            app().cloud().downloadQrPicture(
                name, app().platform().temporaryDirectory(),
                [this](const QString& path) {
                    m_wait.set(false);
                    // Drawn only when it is a picture of a sensible size; otherwise nothing shows,
                    // as for a failed download.
                    if (path.isEmpty() ||
                        QrDecoder::checkPicture(path, CloudApi::kMaxQrPictureBytes,
                                                kMaxPictureSide) != QrDecoder::Failure::None)
                        return;
                    m_qrPicture = QUrl::fromLocalFile(path);
                    Q_EMIT qrPictureChanged();
                },
                this);
        },
        this);
}

} // namespace vigil
