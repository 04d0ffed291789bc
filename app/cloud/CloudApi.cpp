#include "CloudApi.h"

#include "AsciiText.h"

#include <QDir>
#include <QPointer>

namespace vigil {

namespace {
// Works on the UTF-8 bytes and leaves just letters, digits and "-._~" as they are, so "a/b+c"
// becomes "a%2Fb%2Bc". The result is pure ASCII, which is why fromLatin1 loses nothing.
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

// The transport is held by reference here and in m_request, so it must outlive this object.
CloudApi::CloudApi(HttpTransport& transport, QObject* parent)
    : QObject(parent), m_transport(transport), m_request(transport) {}

void CloudApi::setSettings(const CloudSettings& settings) {
    m_settings = settings;
    // Replaces the whole list. A cookie already held is kept, but from here on goes only to the
    // new addresses.
    m_request.setCookieOrigins({QUrl(settings._ip), QUrl(settings.webAddress)});
}

QUrl CloudApi::api(const QString& path) const {
    return QUrl(m_settings._ip + path);
}

namespace {
// Adapts a ServiceAnswer callback to the text callback of UrlRequest. An empty callback is
// accepted and the answer dropped. The ServiceAnswer is a temporary, so a callback must copy what
// it wants to keep after it returns.
UrlRequest::Callback parsed(CloudApi::Callback callback) {
    return [callback = std::move(callback)](const QString& text) {
        if (callback) callback(ServiceAnswer(text));
    };
}
} // namespace

void CloudApi::post(const QString& path, const QJsonObject& table, Callback callback,
                    const QObject* context, Failed onFailed) {
    m_request.post_back(table, api(path), parsed(std::move(callback)), context,
                        std::move(onFailed));
}

void CloudApi::get(const QString& path, Callback callback, const QObject* context,
                   Failed onFailed) {
    m_request.get_back(api(path), parsed(std::move(callback)), context, std::move(onFailed));
}

void CloudApi::login(const QString& email, const QString& password, const QString& apnsId,
                     const QString& gcmId, Callback callback, const QObject* context,
                     Failed onFailed) {
    post(QStringLiteral("/login"),
         {{"email", email}, {"password", password}, {"apnsId", apnsId}, {"gcmId", gcmId}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::loginWithCode(const QString& email, const QString& verification_code,
                             Callback callback, const QObject* context, Failed onFailed) {
    post(QStringLiteral("/login"), {{"email", email}, {"verification_code", verification_code}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::registerAccount(const QString& email, const QString& password, const QString& locale,
                               Callback callback, const QObject* context, Failed onFailed) {
    post(QStringLiteral("/register"),
         {{"email", email}, {"password", password}, {"locale", locale}}, std::move(callback),
         context, std::move(onFailed));
}

void CloudApi::verificationCode(const QString& email, const QString& locale, Callback callback,
                                const QObject* context, Failed onFailed) {
    post(QStringLiteral("/verification-code"), {{"email", email}, {"locale", locale}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::setPassword(const QString& password, Callback callback, const QObject* context,
                           Failed onFailed) {
    m_request.put_back({{"password", password}}, api(QStringLiteral("/password")),
                       parsed(std::move(callback)), context, std::move(onFailed));
}

void CloudApi::checkLogin(Callback callback, const QObject* context, Failed onFailed) {
    post(QStringLiteral("/checklogin"), {{"email", ""}}, std::move(callback), context,
         std::move(onFailed));
}

void CloudApi::pushnote(int page, Callback callback, const QObject* context, Failed onFailed) {
    get(QStringLiteral("/pushnote?page=%1").arg(page), std::move(callback), context,
        std::move(onFailed));
}

void CloudApi::pushnoteUnread(Callback callback, const QObject* context, Failed onFailed) {
    get(QStringLiteral("/pushnote/unread"), std::move(callback), context, std::move(onFailed));
}

void CloudApi::getQrCode(Callback callback, const QObject* context, Failed onFailed) {
    get(QStringLiteral("/getqrcode"), std::move(callback), context, std::move(onFailed));
}

void CloudApi::registerMaster(const QString& deviceID, Callback callback, const QObject* context,
                              Failed onFailed) {
    post(QStringLiteral("/register/master"), {{"deviceID", deviceID}}, std::move(callback), context,
         std::move(onFailed));
}

void CloudApi::registerMember(const QString& qrcode, Callback callback, const QObject* context,
                              Failed onFailed) {
    post(QStringLiteral("/register/member"), {{"qrcode", qrcode}}, std::move(callback), context,
         std::move(onFailed));
}

void CloudApi::unbindSelf(Callback callback, const QObject* context, Failed onFailed) {
    post(QStringLiteral("/unbind-self"), QJsonObject{}, std::move(callback), context,
         std::move(onFailed));
}

void CloudApi::unbindMember(const QString& email, Callback callback, const QObject* context,
                            Failed onFailed) {
    // One path segment whatever the address holds ("/", "+", "@", spaces). A segment of only
    // dots cannot be sent as such (it would name a parent path), and is no e-mail address.
    if (email == QLatin1String(".") || email == QLatin1String("..")) {
        if (!onFailed) return;
        const QPointer<const QObject> guard(context);
        QMetaObject::invokeMethod(
            this,
            [guard, guarded = context != nullptr, onFailed = std::move(onFailed)] {
                if (!guarded || guard)
                    onFailed({ExchangeFailure::Kind::Refused, QStringLiteral("no such address")});
            },
            Qt::QueuedConnection);
        return;
    }
    post(QStringLiteral("/unbind/") + encoded(email), {{"varno", "ass"}}, std::move(callback),
         context, std::move(onFailed));
}

void CloudApi::deviceMembers(Callback callback, const QObject* context, Failed onFailed) {
    get(QStringLiteral("/device/members"), std::move(callback), context, std::move(onFailed));
}

void CloudApi::getSensorList(Callback callback, const QObject* context, Failed onFailed) {
    get(QStringLiteral("/getSensorList"), std::move(callback), context, std::move(onFailed));
}

void CloudApi::updateSensorNickname(int num, const QString& nickname, Callback callback,
                                    const QObject* context, Failed onFailed) {
    post(QStringLiteral("/updateSensorNickname"), {{"num", num}, {"nickname", nickname}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::getPushNotificationConfig(Callback callback, const QObject* context,
                                         Failed onFailed) {
    get(QStringLiteral("/getPushNotificationConfig"), std::move(callback), context,
        std::move(onFailed));
}

void CloudApi::updateDeviceRepeat(bool isPushNotificationRepeat, Callback callback,
                                  const QObject* context, Failed onFailed) {
    post(QStringLiteral("/updateDevice"), {{"isPushNotificationRepeat", isPushNotificationRepeat}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::updateDeviceTimes(int pushNotificationTimes, int pushNotificationInterval,
                                 Callback callback, const QObject* context, Failed onFailed) {
    post(QStringLiteral("/updateDevice"),
         {{"pushNotificationTimes", pushNotificationTimes},
          {"pushNotificationInterval", pushNotificationInterval}},
         std::move(callback), context, std::move(onFailed));
}

void CloudApi::appVer(TextCallback callback, const QObject* context) {
    // Not passed through parsed, so the page's text arrives as it is. The web address is a cookie
    // origin too, so the session goes along.
    m_request.get_back(QUrl(m_settings.webAddress + QStringLiteral("/appVer.php")),
                       std::move(callback), context);
}

void CloudApi::qrPictureName(const QString& text, TextCallback callback, const QObject* context) {
    // The extra "/" is what the web server has always been sent; Qt 6.4 folds the double slash
    // to one on the wire.
    const QString address = m_settings.webAddress + QStringLiteral("/") +
                            QStringLiteral("/qr/qrcode.php?data=") + encoded(text);
    // Encoding keeps the text inside the one data value: "a&b#c" is sent as "a%26b%23c", where a
    // bare "&" or "#" would cut it short.
    m_request.get_back(QUrl(address), std::move(callback), context);
}

std::optional<QString> CloudApi::qrPictureFileName(const QString& name) {
    // Letters, digits, '_', '-' and (not first) '.': no folder, no hidden file.
    const QString stem = name.trimmed();
    if (stem.isEmpty() || stem.size() > kMaxQrNameLength) return std::nullopt;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const QChar c = stem[i];
        const bool plain =
            isAsciiLetterOrDigit(c) || c == u'_' || c == u'-' || (c == u'.' && i > 0);
        if (!plain) return std::nullopt;
    }
    return stem;
}

void CloudApi::downloadQrPicture(const QString& name, const QString& dir,
                                 std::function<void(const QString&)> done, const QObject* context) {
    const QPointer<const QObject> guard(context);
    // A null guard alone is ambiguous: either no context was given or it has been destroyed. This
    // flag, taken now, lets finish drop the result in the second case only.
    const bool guarded = context != nullptr;
    auto finish = [guard, guarded, done = std::move(done)](const QString& path) {
        if (guarded && !guard) return;
        if (done) done(path);
    };
    const std::optional<QString> stem = qrPictureFileName(name);
    if (!stem) {
        // Queued so that done does not run inside this call, before the caller has finished its
        // own setup. With this as the receiver, the queued call is dropped if the object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [finish] { finish(QString()); }, Qt::QueuedConnection);
        return;
    }
    // The checked stem goes unescaped into both the file path and the address; its characters need
    // no encoding in either.
    const QString path = QDir(dir).filePath(*stem + QStringLiteral(".png"));
    const QUrl url(m_settings.webAddress + QStringLiteral("/qr/temp/") + *stem +
                   QStringLiteral(".png"));
    // The lambda holds copies and no pointer to this object, so it can still run after the object
    // is gone. Beyond kMaxQrPictureBytes (2097152) the download counts as failed, and done gets an
    // empty path.
    m_transport.downloadFile("POST", url, path, kMaxQrPictureBytes,
                             [finish, path](bool ok) { finish(ok ? path : QString()); });
}

// Index 1 has no case of its own: like 0 or 7 it reaches the default and gives "en".
QString CloudApi::localeFor(int languageIndex) {
    switch (languageIndex) {
    case 2:
        return QStringLiteral("de");
    case 3:
        return QStringLiteral("es");
    case 4:
        return QStringLiteral("fr");
    case 5:
        return QStringLiteral("it");
    case 6:
        return QStringLiteral("zh-TW");
    default:
        return QStringLiteral("en");
    }
}

} // namespace vigil
