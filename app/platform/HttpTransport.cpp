#include "HttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace vigil {

namespace {

// The session cookie is the cloud layer's business; Qt must neither keep nor replay one.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Qt turns 4xx/5xx statuses into reply errors; those are still answers. Only errors below the
// HTTP layer (connection, proxy, broken framing, cancellation) mean there was no answer.
bool isHttpAnswer(QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
    const int e = reply->error();
    return e == QNetworkReply::NoError || (e >= 201 && e <= 299) ||
           e == QNetworkReply::ProtocolInvalidOperationError || (e >= 401 && e <= 499);
}

HttpHeaders headersOf(QNetworkReply* reply) {
    HttpHeaders out;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with line feeds (which no header value holds).
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& one : value.split('\n'))
                out.append({name, one});
        } else {
            out.append({name, value});
        }
    }
    return out;
}

} // namespace

QList<QByteArray> HttpResponse::values(QByteArrayView name) const {
    QList<QByteArray> out;
    for (const auto& [n, v] : headers)
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) out.append(v);
    return out;
}

bool HttpResponse::has(QByteArrayView name) const {
    for (const auto& h : headers)
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

struct HttpTransport::Exchange {
    qint64 cap = kMaxBodyBytes;
    qint64 received = 0;
    QString failure; // set when we stopped the exchange ourselves
    QTimer* timer = nullptr;

    // request()
    QByteArray body;
    Done done;
    Failed failed;

    // downloadFile()
    std::unique_ptr<QFile> file;
    QString destPath;
    std::function<void(bool)> downloaded;

    // Takes what has arrived; false once the exchange must stop.
    bool consume(QNetworkReply* reply) {
        if (!failure.isEmpty()) return false;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return true;
        if (received + chunk.size() > cap) {
            failure = QStringLiteral("answer larger than %1 bytes").arg(cap);
            return false;
        }
        received += chunk.size();
        if (file) {
            if (file->write(chunk) != chunk.size()) {
                failure = QStringLiteral("cannot write %1").arg(file->fileName());
                return false;
            }
        } else {
            body += chunk;
        }
        return true;
    }
};

HttpTransport::HttpTransport(QObject* parent)
    : QObject(parent), m_nam(new QNetworkAccessManager(this)) {
    m_nam->setCookieJar(new NoCookieJar(m_nam));
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpTransport::~HttpTransport() {
    const auto active = std::exchange(m_active, {});
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        QNetworkReply* reply = it.key();
        reply->disconnect();
        reply->abort();
        delete reply;
        if (const auto& file = it.value()->file) {
            file->close();
            QFile::remove(file->fileName());
        }
    }
}

QNetworkReply* HttpTransport::send(const QByteArray& method, const QUrl& url,
                                   const HttpHeaders& headers, const QByteArray& body) {
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers)
        req.setRawHeader(name, value);
    if (method == "GET" && body.isEmpty()) return m_nam->get(req);
    if (method == "POST") return m_nam->post(req, body);
    if (method == "PUT") return m_nam->put(req, body);
    return m_nam->sendCustomRequest(req, method, body);
}

void HttpTransport::watch(QNetworkReply* reply, const std::shared_ptr<Exchange>& ex) {
    m_active.insert(reply, ex);
    Exchange* e = ex.get();
    e->timer = new QTimer(reply);
    e->timer->setSingleShot(true);
    connect(e->timer, &QTimer::timeout, reply, [reply, e] {
        e->failure = QStringLiteral("no answer within the time limit");
        reply->abort();
    });
    e->timer->start(m_timeoutMs);
    // A declared length over the cap fails before any of the body is read.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, e] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > e->cap && e->failure.isEmpty()) {
            e->failure = QStringLiteral("answer larger than %1 bytes").arg(e->cap);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, e] {
        if (!e->consume(reply)) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void HttpTransport::finished(QNetworkReply* reply) {
    const auto it = m_active.constFind(reply);
    if (it == m_active.cend()) return;
    const std::shared_ptr<Exchange> ex = it.value();
    m_active.erase(it);
    ex->timer->stop();
    reply->disconnect(this);
    reply->deleteLater();

    if (ex->failure.isEmpty()) ex->consume(reply);
    QString why = ex->failure;
    if (why.isEmpty() && !isHttpAnswer(reply)) why = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

    if (ex->downloaded) {
        bool ok = why.isEmpty() && status >= 200 && status <= 299 && ex->received > 0;
        ok = ok && ex->file->flush();
        ex->file->close();
        const QString temp = ex->file->fileName();
        if (ok)
            ok = std::rename(QFile::encodeName(temp).constData(),
                             QFile::encodeName(ex->destPath).constData()) == 0;
        if (!ok) QFile::remove(temp);
        ex->downloaded(ok);
        return;
    }

    if (!why.isEmpty()) {
        if (ex->failed) ex->failed(why);
        return;
    }
    HttpResponse response;
    response.status = status;
    response.headers = headersOf(reply);
    response.body = std::move(ex->body);
    ex->done(std::move(response));
}

void HttpTransport::request(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                            const QByteArray& body, Done done, Failed failed) {
    if (!isHttpUrl(url)) {
        // Only HTTP: a server must not make us read local files or other schemes.
        QMetaObject::invokeMethod(
            this,
            [failed = std::move(failed), url] {
                if (failed) failed(QStringLiteral("not an HTTP address: %1").arg(url.toString()));
            },
            Qt::QueuedConnection);
        return;
    }
    auto ex = std::make_shared<Exchange>();
    ex->done = std::move(done);
    ex->failed = std::move(failed);
    watch(send(method, url, headers, body), ex);
}

void HttpTransport::downloadFile(const QByteArray& method, const QUrl& url, const QString& destPath,
                                 qint64 maxBytes, std::function<void(bool)> done) {
    auto ex = std::make_shared<Exchange>();
    ex->cap = maxBytes;
    ex->destPath = destPath;
    ex->downloaded = std::move(done);
    ex->file =
        std::make_unique<QFile>(destPath + QStringLiteral(".part-") +
                                QString::number(QRandomGenerator::global()->generate64(), 16));
    // NewOnly: never write through something that already sits at the temporary name.
    if (!isHttpUrl(url) || !ex->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QMetaObject::invokeMethod(
            this, [ex] { ex->downloaded(false); }, Qt::QueuedConnection);
        return;
    }
    watch(send(method, url, {}, {}), ex);
}

} // namespace vigil
