#pragma once

#include "HttpTransport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace vigil {

// `_urlRequest`: JSON requests to the account service and the relay's web pages, with the one
// session cookie. Answers go to the callback as text whatever their HTTP status; an exchange that
// fails below HTTP calls nothing back. A callback given a context object is dropped when that
// object is gone by the time the answer arrives.
class UrlRequest : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& answer)>;
    static constexpr int kMaxRedirects = 10;

    explicit UrlRequest(HttpTransport& transport, QObject* parent = nullptr);

    // Where the cookie may go and come from: scheme, host and port of each address.
    void setCookieOrigins(const QList<QUrl>& origins) { m_origins = origins; }
    bool isCookieOrigin(const QUrl& url) const;
    static bool sameOrigin(const QUrl& a, const QUrl& b);

    void post_back(const QJsonObject& table, const QUrl& url, Callback callback,
                   const QObject* context = nullptr);
    void put_back(const QJsonObject& table, const QUrl& url, Callback callback,
                  const QObject* context = nullptr);
    void get_back(const QUrl& url, Callback callback, const QObject* context = nullptr);

    // The JSON value of text; nothing when text is not one JSON value (the empty text is not).
    static std::optional<QJsonValue> decode_back(const QString& text);

    // The whole value of the last Set-Cookie header received, as it came; empty before any.
    QByteArray cookie() const { return m_cookie; }
    // Signing out: later requests carry no session until the service sends a new one.
    void forgetCookie() { m_cookie.clear(); }

private:
    struct Pending {
        Callback callback;
        QPointer<const QObject> context;
        bool guarded = false;
    };
    void send(const QByteArray& method, const QUrl& url, const QByteArray& body, Pending pending,
              int hops);
    void answered(const QUrl& url, const HttpResponse& response, Pending pending, int hops);

    HttpTransport& m_transport;
    QList<QUrl> m_origins;
    QByteArray m_cookie;
};

} // namespace vigil
