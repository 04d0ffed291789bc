#pragma once

#include "HttpTransport.h"
#include "ServiceAnswer.h"
#include "UrlRequest.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace vigil {

// Deployment settings of the cloud side.
struct CloudSettings {
    // Account service base address, e.g. "http://host:3000"; endpoint addresses are this + path.
    QString _ip;
    // Relay host's web server, e.g. "http://host".
    QString webAddress;
};

// One call per account service endpoint and relay web page. Each builds exactly the members the
// server expects and hands the answer to the callback (see UrlRequest for when it runs): the
// account service's parsed once as a ServiceAnswer, the relay web pages' as their text. A screen
// that must undo or say something when no answer comes gives onFailed; without it a failed
// exchange calls nothing back.
class CloudApi : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const ServiceAnswer& answer)>;
    using TextCallback = UrlRequest::Callback;
    using Failed = UrlRequest::Failed;
    static constexpr qint64 kMaxQrPictureBytes = 2 * 1024 * 1024;
    static constexpr int kMaxQrNameLength = 100;

    explicit CloudApi(HttpTransport& transport, QObject* parent = nullptr);

    void setSettings(const CloudSettings& settings);
    const CloudSettings& settings() const { return m_settings; }
    UrlRequest& urlRequest() { return m_request; }

    // Account service.
    void login(const QString& email, const QString& password, const QString& apnsId,
               const QString& gcmId, Callback callback, const QObject* context = nullptr,
               Failed onFailed = {});
    void loginWithCode(const QString& email, const QString& verification_code, Callback callback,
                       const QObject* context = nullptr, Failed onFailed = {});
    void registerAccount(const QString& email, const QString& password, const QString& locale,
                         Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void verificationCode(const QString& email, const QString& locale, Callback callback,
                          const QObject* context = nullptr, Failed onFailed = {});
    void setPassword(const QString& password, Callback callback, const QObject* context = nullptr,
                     Failed onFailed = {});
    void checkLogin(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void pushnote(int page, Callback callback, const QObject* context = nullptr,
                  Failed onFailed = {});
    void pushnoteUnread(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void getQrCode(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void registerMaster(const QString& deviceID, Callback callback,
                        const QObject* context = nullptr, Failed onFailed = {});
    void registerMember(const QString& qrcode, Callback callback, const QObject* context = nullptr,
                        Failed onFailed = {});
    void unbindSelf(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    // Sends nothing for "." and "..", which no path can carry: only onFailed is called.
    void unbindMember(const QString& email, Callback callback, const QObject* context = nullptr,
                      Failed onFailed = {});
    void deviceMembers(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void getSensorList(Callback callback, const QObject* context = nullptr, Failed onFailed = {});
    void updateSensorNickname(int num, const QString& nickname, Callback callback,
                              const QObject* context = nullptr, Failed onFailed = {});
    void getPushNotificationConfig(Callback callback, const QObject* context = nullptr,
                                   Failed onFailed = {});
    void updateDeviceRepeat(bool isPushNotificationRepeat, Callback callback,
                            const QObject* context = nullptr, Failed onFailed = {});
    void updateDeviceTimes(int pushNotificationTimes, int pushNotificationInterval,
                           Callback callback, const QObject* context = nullptr,
                           Failed onFailed = {});

    // Relay web server.
    void appVer(TextCallback callback, const QObject* context = nullptr);
    // The name of the QR picture made for text (the answer of getQrCode).
    void qrPictureName(const QString& text, TextCallback callback,
                       const QObject* context = nullptr);
    // Fetches the picture called name into dir as name + ".png"; done gets its path, or "" when
    // the name is not a plain file name, the picture is too large, or the download fails.
    void downloadQrPicture(const QString& name, const QString& dir,
                           std::function<void(const QString& path)> done,
                           const QObject* context = nullptr);
    // name as a safe file name stem, or nothing: a plain name of [A-Za-z0-9._-], not starting
    // with a dot, at most kMaxQrNameLength characters (surrounding white space ignored).
    static std::optional<QString> qrPictureFileName(const QString& name);

    // Language code of the language index 1-6 ("en" for anything else).
    static QString localeFor(int languageIndex);

private:
    QUrl api(const QString& path) const;
    void post(const QString& path, const QJsonObject& table, Callback callback,
              const QObject* context, Failed onFailed);
    void get(const QString& path, Callback callback, const QObject* context, Failed onFailed);

    HttpTransport& m_transport;
    UrlRequest m_request;
    CloudSettings m_settings;
};

} // namespace vigil
