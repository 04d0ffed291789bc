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

// Why an exchange brought no answer at all (an answer of any HTTP status is an answer).
struct ExchangeFailure {
    enum class Kind {
        Refused,          // the request never reached a server: refused, unknown host, not HTTP
        Broken,           // it left, but no whole answer came: reset, closed early, too large
        TimedOut,         // no whole answer within the transport's time limit
        TooManyRedirects, // more than UrlRequest::kMaxRedirects hops
    };
    Kind kind = Kind::Broken;
    QString detail; // the transport's words, for a log
};

// `_urlRequest`: JSON requests to the account service and the relay's web pages, with the one
// session cookie. Answers go to the callback as text whatever their HTTP status. An exchange that
// brings no answer calls `failed` once if the caller gave one, else nothing; exactly one of the
// two is called. A caller given a context object hears nothing, answer or failure, once that
// object is gone.
class UrlRequest : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& answer)>;
    using Failed = std::function<void(const ExchangeFailure& failure)>;
    static constexpr int kMaxRedirects = 10;

    explicit UrlRequest(HttpTransport& transport, QObject* parent = nullptr);

    // Where the cookie may go and come from: scheme, host and port of each address.
    void setCookieOrigins(const QList<QUrl>& origins) { m_origins = origins; }
    bool isCookieOrigin(const QUrl& url) const;
    static bool sameOrigin(const QUrl& a, const QUrl& b);

    void post_back(const QJsonObject& table, const QUrl& url, Callback callback,
                   const QObject* context = nullptr, Failed failed = {});
    void put_back(const QJsonObject& table, const QUrl& url, Callback callback,
                  const QObject* context = nullptr, Failed failed = {});
    void get_back(const QUrl& url, Callback callback, const QObject* context = nullptr,
                  Failed failed = {});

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
        Failed failed;
        // The caller still wants to hear: no context was given, or it is still there.
        bool wanted() const { return !guarded || context; }
    };
    static Pending pending(Callback callback, const QObject* context, Failed failed);
    void send(const QByteArray& method, const QUrl& url, const QByteArray& body, Pending pending,
              int hops);
    void answered(const QUrl& url, const HttpResponse& response, Pending pending, int hops);
    static void fail(const Pending& pending, ExchangeFailure::Kind kind, const QString& detail);

    HttpTransport& m_transport;
    QList<QUrl> m_origins;
    QByteArray m_cookie;
};

} // namespace vigil
