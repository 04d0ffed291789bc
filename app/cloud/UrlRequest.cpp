#include "UrlRequest.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vigil {

namespace {
int portOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https")  ? 443
                    : scheme == QLatin1String("http") ? 80
                                                      : -1);
}
ExchangeFailure::Kind kindOf(HttpFailure::Kind kind) {
    switch (kind) {
    case HttpFailure::Kind::Refused:
        return ExchangeFailure::Kind::Refused;
    case HttpFailure::Kind::TimedOut:
        return ExchangeFailure::Kind::TimedOut;
    case HttpFailure::Kind::Broken:
        break;
    }
    return ExchangeFailure::Kind::Broken;
}
} // namespace

UrlRequest::UrlRequest(HttpTransport& transport, QObject* parent)
    : QObject(parent), m_transport(transport) {}

bool UrlRequest::sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool UrlRequest::isCookieOrigin(const QUrl& url) const {
    for (const QUrl& origin : m_origins)
        if (sameOrigin(url, origin)) return true;
    return false;
}

UrlRequest::Pending UrlRequest::pending(Callback callback, const QObject* context, Failed failed) {
    return {std::move(callback), context, context != nullptr, std::move(failed)};
}

void UrlRequest::post_back(const QJsonObject& table, const QUrl& url, Callback callback,
                           const QObject* context, Failed failed) {
    send("POST", url, QJsonDocument(table).toJson(QJsonDocument::Compact),
         pending(std::move(callback), context, std::move(failed)), 0);
}

void UrlRequest::put_back(const QJsonObject& table, const QUrl& url, Callback callback,
                          const QObject* context, Failed failed) {
    send("PUT", url, QJsonDocument(table).toJson(QJsonDocument::Compact),
         pending(std::move(callback), context, std::move(failed)), 0);
}

void UrlRequest::get_back(const QUrl& url, Callback callback, const QObject* context,
                          Failed failed) {
    send("GET", url, {}, pending(std::move(callback), context, std::move(failed)), 0);
}

void UrlRequest::fail(const Pending& pending, ExchangeFailure::Kind kind, const QString& detail) {
    if (pending.failed && pending.wanted()) pending.failed({kind, detail});
}

void UrlRequest::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                      Pending pending, int hops) {
    HttpHeaders headers;
    // The session belongs to our own servers; a host that a redirect names never sees it.
    if (!m_cookie.isEmpty() && isCookieOrigin(url))
        headers.append(qMakePair(QByteArray("Cookie"), m_cookie));
    if (method != "GET")
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    QPointer<UrlRequest> self(this);
    // Only a caller that asked to hear of failures keeps its callbacks alive for the failure.
    HttpTransport::Failed failed;
    if (pending.failed)
        failed = [self, pending](const HttpFailure& failure) {
            if (!self) return;
            fail(pending, kindOf(failure.kind), failure.why);
        };
    m_transport.request(
        method, url, headers, body,
        [self, url, pending = std::move(pending), hops](const HttpResponse& response) {
            if (self) self->answered(url, response, pending, hops);
        },
        std::move(failed));
}

void UrlRequest::answered(const QUrl& url, const HttpResponse& response, Pending pending,
                          int hops) {
    // Nor may another host plant a session that we would then hand to our servers.
    if (isCookieOrigin(url))
        for (const QByteArray& value : response.values("set-cookie"))
            m_cookie = value;

    const QList<QByteArray> locations = response.values("location");
    if (!locations.isEmpty()) {
        if (hops >= kMaxRedirects)
            return fail(pending, ExchangeFailure::Kind::TooManyRedirects,
                        QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        const QUrl next = url.resolved(QUrl(QString::fromUtf8(locations.last())));
        send("GET", next, {}, std::move(pending), hops + 1);
        return;
    }
    if (!pending.wanted()) return;
    if (pending.callback) pending.callback(QString::fromUtf8(response.body));
}

std::optional<QJsonValue> UrlRequest::decode_back(const QString& text) {
    // Wrapped in an array so that a bare number, text, true, false or null decodes too; exactly
    // one element means the text was exactly one JSON value.
    QJsonParseError error{};
    // The text "1,2" becomes an array of two and empty text an array of none, so both are refused
    // by the size test below.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

} // namespace vigil
