#include "HttpTransport.h"

#include "Logging.h"

#include <QFile>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstdio>
#include <utility>

namespace vigil {

namespace {

constexpr qint64 kReadChunk = 16 * 1024;
// What the socket may hold unread; the parser's caps bound the rest.
constexpr qint64 kSocketBuffer = 64 * 1024;

bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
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
    // The body cap differs by use: kMaxBodyBytes for request(), the caller's maxBytes for
    // downloadFile(). noBody is set for HEAD, whose answer may announce a length but carries no
    // body.
    Exchange(qint64 cap, bool noBody) : parser({kMaxHeadBytes, cap, 128}, noBody) {}

    QTcpSocket* socket = nullptr; // a child of the transport
    Scheduler::Id deadline = 0;
    HttpAnswerParser parser;
    QByteArray wire;   // the request, sent once connected
    bool sent = false; // the request was handed to the connection

    // request()
    Done done;
    Failed failed;
    // downloadFile()
    QString destPath;
    // Being set is what marks the exchange as a download: end() tests it first and then uses
    // neither done nor failed.
    std::function<void(bool)> downloaded;
};

HttpTransport::HttpTransport(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

HttpTransport::~HttpTransport() {
    // The sockets are children and go with this object, without any callback; nothing was
    // written to disk yet.
    for (const auto& ex : std::as_const(m_active)) {
        // The scheduler outlives this object and the deadline's handler captures this, so a
        // deadline left running would call into a destroyed transport.
        m_scheduler.cancelId(ex->deadline);
        if (ex->socket) ex->socket->disconnect(this);
    }
    m_active.clear();
}

void HttpTransport::start(std::unique_ptr<Exchange> owned, const QByteArray& method,
                          const QUrl& url, const HttpHeaders& headers, const QByteArray& body) {
    const quint64 id = m_nextId++;
    // The path only: a query or a body may hold what is not for a log.
    qCDebug(lcCloud) << id << method << url.host() << url.path();
    std::shared_ptr<Exchange> ex(std::move(owned));
    m_active.insert(id, ex);
    const bool secure = url.scheme() == QLatin1String("https");
    // TLS is loaded only for an https address.
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    ex->socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kSocketBuffer);
    ex->wire = httpRequestBytes(method, url, headers, body);

    ex->deadline = m_scheduler.after(m_timeoutMs, kDeadlineTag, [this, id] {
        end(id, QStringLiteral("no answer within the time limit"), true);
    });

    auto send = [this, id] {
        const auto it = m_active.constFind(id);
        if (it == m_active.cend()) return;
        it.value()->sent = true;
        QTcpSocket* out = it.value()->socket;
        out->write(std::exchange(it.value()->wire, {}));
        // Out in this turn of the event loop, not in a wake-up of its own (TLS sends its own way).
        if (!qobject_cast<QSslSocket*>(out)) out->flush();
    };
    connect(socket, &QAbstractSocket::readyRead, this, [this, id] { readFrom(id); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, id] { closed(id); });
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, id, socket](QAbstractSocket::SocketError error) {
                // A close by the peer may end a body that runs until the close.
                if (error == QAbstractSocket::RemoteHostClosedError) return closed(id);
                end(id, socket->errorString());
            });
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        connect(tls, &QSslSocket::encrypted, this, send);
        tls->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, send);
        socket->connectToHost(url.host(), port);
    }
}

int HttpTransport::workingCount() const {
    int n = 0;
    // An exchange counts while its socket is not connected, its request is unsent, or written
    // bytes still wait in the socket. During a TLS handshake the socket is already connected, but
    // wire is not empty yet, so the exchange still counts.
    for (const auto& ex : std::as_const(m_active))
        if (ex->socket && (ex->socket->state() != QAbstractSocket::ConnectedState ||
                           !ex->wire.isEmpty() || ex->socket->bytesToWrite() > 0))
            ++n;
    return n;
}

void HttpTransport::readFrom(quint64 id) {
    const auto it = m_active.constFind(id);
    if (it == m_active.cend()) return;
    // A copy, not a reference: it keeps the exchange alive when end() takes it out of m_active.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::shared_ptr<Exchange> ex = it.value();
    char chunk[kReadChunk];
    // Reads until the buffer is empty, since readyRead comes again only for new data. Bytes after
    // a complete answer are dropped with the socket.
    while (ex->socket && ex->socket->bytesAvailable() > 0) {
        const qint64 n = ex->socket->read(chunk, sizeof chunk);
        if (n <= 0) break;
        const auto state = ex->parser.feed(QByteArrayView(chunk, n));
        if (state == HttpAnswerParser::State::Done) return end(id, {});
        if (state == HttpAnswerParser::State::Failed) return end(id, ex->parser.error());
    }
}

void HttpTransport::closed(quint64 id) {
    const auto it = m_active.constFind(id);
    if (it == m_active.cend()) return;
    // A copy, not a reference: it keeps the exchange alive when end() takes it out of m_active.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::shared_ptr<Exchange> ex = it.value();
    // The last bytes may still be in the socket when it closes, so they are parsed first. That can
    // already end the exchange, hence the second look in m_active.
    readFrom(id);
    if (!m_active.contains(id)) return;
    // Only the parser can tell whether the close completes a body without a stated length or cuts
    // the answer short.
    const auto state = ex->parser.finish();
    end(id, state == HttpAnswerParser::State::Done ? QString() : ex->parser.error());
}

void HttpTransport::end(quint64 id, const QString& failure, bool timedOut) {
    const auto it = m_active.constFind(id);
    if (it == m_active.cend()) return;
    // A copy, not a reference: it keeps the exchange alive when end() takes it out of m_active.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::shared_ptr<Exchange> ex = it.value();
    m_active.erase(it);
    m_scheduler.cancelId(std::exchange(ex->deadline, 0));
    // The socket may be the sender of the signal that runs this: it goes later.
    if (QTcpSocket* socket = std::exchange(ex->socket, nullptr)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    const int status = ex->parser.status();
    if (failure.isEmpty())
        qCDebug(lcCloud) << id << "answered" << status;
    else
        qCInfo(lcCloud) << id << "failed:" << failure;

    if (ex->downloaded) {
        const QByteArray body = ex->parser.takeBody();
        bool ok = failure.isEmpty() && status >= 200 && status <= 299 && !body.isEmpty();
        if (ok) {
            // Written to a temporary name and renamed, so destPath is never half written;
            // NewOnly never writes through something that already sits at that name.
            QFile file(ex->destPath + QStringLiteral(".part-") +
                       QString::number(QRandomGenerator::global()->generate64(), 16));
            ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                 file.write(body) == body.size() && file.flush();
            file.close();
            if (ok)
                ok = std::rename(QFile::encodeName(file.fileName()).constData(),
                                 QFile::encodeName(ex->destPath).constData()) == 0;
            if (!ok) QFile::remove(file.fileName());
        }
        ex->downloaded(ok);
        return;
    }
    if (!failure.isEmpty()) {
        const auto kind = timedOut   ? HttpFailure::Kind::TimedOut
                          : ex->sent ? HttpFailure::Kind::Broken
                                     : HttpFailure::Kind::Refused;
        if (ex->failed) ex->failed({kind, failure});
        return;
    }
    HttpResponse response;
    response.status = status;
    response.headers = ex->parser.headers();
    response.body = ex->parser.takeBody();
    ex->done(std::move(response));
}

void HttpTransport::request(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                            const QByteArray& body, Done done, Failed failed) {
    if (!isHttpUrl(url)) {
        // Only HTTP: a server must not make us read local files or other schemes.
        QMetaObject::invokeMethod(
            this,
            [failed = std::move(failed), url] {
                if (failed)
                    failed({HttpFailure::Kind::Refused,
                            QStringLiteral("not an HTTP address: %1").arg(url.toString())});
            },
            Qt::QueuedConnection);
        return;
    }
    auto ex = std::make_unique<Exchange>(kMaxBodyBytes, method == "HEAD");
    ex->done = std::move(done);
    ex->failed = std::move(failed);
    start(std::move(ex), method, url, headers, body);
}

void HttpTransport::downloadFile(const QByteArray& method, const QUrl& url, const QString& destPath,
                                 qint64 maxBytes, std::function<void(bool)> done) {
    if (!isHttpUrl(url)) {
        // A refused address is reported later too, so the caller never sees done run inside its
        // own call.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    auto ex = std::make_unique<Exchange>(maxBytes, method == "HEAD");
    ex->destPath = destPath;
    ex->downloaded = std::move(done);
    start(std::move(ex), method, url, {}, {});
}

} // namespace vigil
