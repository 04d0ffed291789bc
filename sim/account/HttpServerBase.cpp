#include "HttpServerBase.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vigil::sim {

namespace {

// A status not listed here still gets a word, so the status line keeps its three parts.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method) {
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    case M::Connect:
        return "CONNECT";
    case M::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// One key per client address; an IPv4 address seen through IPv6 counts as itself.
QString addressOf(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : peer.toString();
}

// Matches the trimmed first line. The longest line it accepts has 16 + 1 + 8000 + 1 + 8 = 8026
// characters, which fits the 8192 bytes guardRead() peeks at; raising one bound means checking the
// other.
const QRegularExpression& requestLinePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{1,16} [!-~]{1,8000} HTTP/1\\.[01]$"));
    return re;
}

} // namespace

// The first pair with the name wins, and the value starts after the first '=' so it may contain
// more of them: "vsid=a=b" gives "a=b". A missing cookie and one without a value both come back
// empty.
QString HttpRequest::cookie(const QByteArray& name) const {
    const QList<QByteArray> parts = header("cookie").split(';');
    for (const QByteArray& part : parts) {
        const QByteArray p = part.trimmed();
        const int eq = p.indexOf('=');
        if (eq > 0 && p.left(eq).trimmed() == name)
            return QString::fromLatin1(p.mid(eq + 1).trimmed());
    }
    return {};
}

HttpReply HttpReply::json(const QJsonObject& object, int status) {
    return {status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact), {}};
}

HttpReply HttpReply::json(const QJsonArray& array, int status) {
    return {status, "application/json", QJsonDocument(array).toJson(QJsonDocument::Compact), {}};
}

HttpReply HttpReply::text(const QByteArray& text, int status, const QByteArray& type) {
    return {status, type, text, {}};
}

// Hands every new socket to the server before Qt's parser sees it, so that the guard's read
// handler runs first on every chunk.
class HttpServerBase::Listener : public QTcpServer {
public:
    explicit Listener(HttpServerBase* owner) : QTcpServer(owner), m_owner(owner) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        // No other object knows the socket yet, so it can be deleted directly instead of through
        // the event loop.
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // The new socket is not in m_connections yet, so admit() counts just the others. A
        // turned-away client gets no HTTP answer, only a dropped connection.
        if (m_owner->m_faults.down || !m_owner->admit(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_owner->accept(socket);
        addPendingConnection(socket);
    }

private:
    HttpServerBase* m_owner;
};

// One request's place in the queue. The connection and the respond callback share it, so a late
// reply still has somewhere to go after the connection's entry is gone.
struct HttpServerBase::Answer {
    bool ready = false;
    bool close = false;
    HttpReply reply;
};

struct HttpServerBase::Connection {
    QPointer<QTcpSocket> socket; // guards against a socket that went without telling us
    QHostAddress peer;
    QString address; // addressOf(peer)
    // Deadlines: bytes do not move them, only a whole request or answer does, and the end of a
    // line of the head moves the line's.
    qint64 requestStartMs = -1; // the first byte of the request under way
    qint64 lineStartMs = 0;     // the end of the head's last line, or its first byte
    bool headDone = false;      // the head of the request under way is in
    QByteArray headTail;        // its last bytes so far, to find its end across reads
    qint64 quietSinceMs = 0;    // since then nothing was under way
    qint64 requestBytes = 0;
    qint64 expectedTotal = -1; // head plus Content-Length, once known
    QByteArray rawTarget;
    bool upgrading = false; // a WebSocket head went to the WebSocket layer
    bool discarding = false;
    qint64 discardLeft = 0;
    HttpReply refusal;
    QList<std::shared_ptr<Answer>> answers; // in the order of the requests
};

namespace {
// Counts up from the first call and ignores changes of the wall clock. Its values are never
// negative, which leaves -1 free to mean "no request under way".
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

HttpServerBase::HttpServerBase(QObject* parent) : QAbstractHttpServer(parent) {
    m_sweep = new QTimer(this);
    m_clock = monotonicMs;
    m_sweep->setInterval(kSweepMs);
    connect(m_sweep, &QTimer::timeout, this, &HttpServerBase::sweep);
}

HttpServerBase::~HttpServerBase() {
    close();
    qDeleteAll(m_connections);
    m_connections.clear();
    m_perAddress.clear();
}

bool HttpServerBase::listen(const QHostAddress& address, quint16 port) {
    close();
    m_listener = new Listener(this);
    // A crowd that keeps reopening its connections must not crowd newcomers out of the kernel's
    // queue before they are even seen.
    m_listener->setListenBacklogSize(1024);
    if (!m_listener->listen(address, port)) {
        delete m_listener;
        m_listener = nullptr;
        return false;
    }
    bind(m_listener);
    m_sweep->start();
    return true;
}

// Gives the real port when listen() was asked for port 0 and the system picked one; 0 means not
// listening.
quint16 HttpServerBase::port() const {
    return m_listener && m_listener->isListening() ? m_listener->serverPort() : 0;
}

// The listener stops first, so that no new connection slips in while the open ones are aborted.
void HttpServerBase::close() {
    if (m_listener) m_listener->close();
    m_sweep->stop();
    abortAll();
}

void HttpServerBase::abortAll() {
    // A copy, because abort() emits disconnected at once and its handlers must not disturb the
    // loop. The entries stay valid meanwhile: accept() answers that signal with deleteLater, so
    // removal waits for the event loop.
    const auto connections = m_connections.values();
    for (Connection* c : connections)
        if (c->socket) c->socket->abort();
}

void HttpServerBase::setDeadlineClock(std::function<qint64()> nowMs) {
    m_clock = nowMs ? std::move(nowMs) : monotonicMs;
    for (Connection* c : std::as_const(m_connections)) {
        c->quietSinceMs = now();
        c->lineStartMs = now();
        if (c->requestStartMs >= 0) c->requestStartMs = now();
    }
}

bool HttpServerBase::admit(const QHostAddress& peer) {
    const int mine = m_perAddress.value(addressOf(peer));
    if (mine >= m_limits.maxPerAddress) return false;
    if (m_connections.size() < m_limits.maxConnections) return true;
    // Full: the connection whose head has waited longest makes room (one that sent nothing yet
    // waits since it opened or was last answered; one being answered is not waiting). It must
    // come from an address that holds at least two places more than the newcomer's, so that
    // crowded addresses end up sharing the places instead of pushing each other out for ever.
    Connection* oldest = nullptr;
    qint64 since = 0;
    for (Connection* c : std::as_const(m_connections)) {
        if (!c->socket || !c->answers.isEmpty() || m_perAddress.value(c->address) <= mine + 1)
            continue;
        const qint64 waiting = c->requestStartMs >= 0 ? c->requestStartMs : c->quietSinceMs;
        if (!oldest || waiting < since) {
            oldest = c;
            since = waiting;
        }
    }
    if (!oldest) return false;
    QTcpSocket* socket = oldest->socket;
    forget(socket);
    socket->abort();
    socket->deleteLater();
    return true;
}

void HttpServerBase::forget(QTcpSocket* socket) {
    Connection* c = m_connections.take(socket);
    if (!c) return;
    if (--m_perAddress[c->address] <= 0) m_perAddress.remove(c->address);
    delete c;
}

// Counts requests still arriving. Once handleRequest() has one and no further bytes wait,
// requestStartMs is back at -1, even if the answer is pending.
int HttpServerBase::requestsUnderWay() const {
    int n = 0;
    for (const Connection* c : m_connections)
        n += c->socket && c->requestStartMs >= 0 ? 1 : 0;
    return n;
}

int HttpServerBase::connectionCount() const {
    int n = 0;
    for (const Connection* c : m_connections)
        n += c->socket ? 1 : 0;
    return n;
}

void HttpServerBase::setFaults(const HttpFaults& faults) {
    m_faults = faults;
    if (faults.down) abortAll();
}

void HttpServerBase::accept(QTcpSocket* socket) {
    auto* c = new Connection;
    c->socket = socket;
    c->peer = socket->peerAddress();
    c->address = addressOf(c->peer);
    c->quietSinceMs = now();
    m_connections.insert(socket, c);
    ++m_perAddress[c->address];
    connect(socket, &QIODevice::readyRead, this, [this, socket] { guardRead(socket); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
}

void HttpServerBase::noteHeadBytes(Connection* c, const QByteArray& bytes) {
    if (c->headDone || bytes.isEmpty()) return;
    const QByteArray seen = c->headTail + bytes;
    if (seen.contains("\r\n\r\n") || seen.contains("\n\n")) {
        c->headDone = true;
        c->headTail.clear();
        return;
    }
    if (bytes.contains('\n')) c->lineStartMs = now();
    c->headTail = seen.right(3);
}

void HttpServerBase::guardRead(QTcpSocket* socket) {
    Connection* c = m_connections.value(socket);
    if (!c || !socket->isOpen()) return;
    ++m_readsSeen;
    if (c->requestStartMs < 0) c->requestStartMs = now();
    if (c->discarding) {
        c->discardLeft -= socket->read(socket->bytesAvailable()).size();
        if (c->discardLeft <= 0) {
            c->discarding = false;
            write(socket, c->refusal, true);
        }
        return;
    }
    if (!socket->isTransactionStarted()) {
        // The start of a request: check its first line and note its target and size.
        c->requestBytes = 0;
        c->expectedTotal = -1;
        c->headDone = false;
        c->headTail.clear();
        c->lineStartMs = now();
        const QByteArray head = socket->peek(8192);
        const int eol = head.indexOf('\n');
        if (eol < 0 && head.size() >= 8192) {
            refuse(socket, 400, QStringLiteral("bad request."), 0);
            return;
        }
        if (eol >= 0) {
            const QByteArray line = head.left(eol).trimmed();
            if (!requestLinePattern().match(QString::fromLatin1(line)).hasMatch()) {
                refuse(socket, 400, QStringLiteral("bad request."), 0);
                return;
            }
            c->rawTarget = line.split(' ').value(1);
            // A WebSocket upgrade (the push channel) goes to the WebSocket layer once its head is
            // in. It has no body; what follows is frames, bounded by that layer, so the guard
            // only keeps counting until the handshake's deadline.
            static const QRegularExpression upgradeRe(
                QStringLiteral("\\r\\nupgrade:[ \\t]*websocket[ \\t]*\\r\\n"),
                QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression bodyRe(
                QStringLiteral("\\r\\n(content-length:[ \\t]*0*[1-9]|transfer-encoding:)"),
                QRegularExpression::CaseInsensitiveOption);
            const int headEnd = head.indexOf("\r\n\r\n");
            const QString headText =
                headEnd > 0 ? QString::fromLatin1(head.left(headEnd + 2)) : QString();
            if (headEnd > 0 && upgradeRe.match(headText).hasMatch()) {
                if (bodyRe.match(headText).hasMatch()) {
                    refuse(socket, 400, QStringLiteral("an upgrade has no body."), 0);
                    return;
                }
                c->upgrading = true;
            }
            const int end = head.indexOf("\r\n\r\n");
            if (end > 0) {
                static const QRegularExpression lengthRe(
                    QStringLiteral("\\r\\ncontent-length:[ \\t]*(\\d{1,15})[ \\t]*\\r\\n"),
                    QRegularExpression::CaseInsensitiveOption);
                const auto m = lengthRe.match(QString::fromLatin1(head.left(end + 2)));
                c->expectedTotal = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
            }
        }
    }
    if (!c->headDone) noteHeadBytes(c, socket->peek(socket->bytesAvailable()));
    c->requestBytes += socket->bytesAvailable();
    if (c->upgrading) {
        // Queued: the WebSocket layer may be reading this very chunk.
        if (c->requestBytes > kMaxRequest)
            QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        return;
    }
    if (c->expectedTotal > kMaxRequest + kMaxDiscard) {
        refuse(socket, 413, QStringLiteral("request too large."), 0);
        return;
    }
    if (c->requestBytes > kMaxRequest) {
        const qint64 left = c->expectedTotal > 0 ? c->expectedTotal - c->requestBytes : 0;
        refuse(socket, 413, QStringLiteral("request too large."), left);
    }
}

void HttpServerBase::refuse(QTcpSocket* socket, int status, const QString& message,
                            qint64 discard) {
    Connection* c = m_connections.value(socket);
    // Qt's parser must not see this request: take the socket away from it.
    disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    // Inside a transaction, bytes that were read stay buffered for a rollback; committing first
    // lets them go.
    if (socket->isTransactionStarted()) socket->commitTransaction();
    socket->read(socket->bytesAvailable());
    const HttpReply reply = errorReply(status, message);
    if (!c || discard <= 0 || discard > kMaxDiscard) {
        write(socket, reply, true);
        return;
    }
    // Read the rest of the body into nothing, then answer, so that the client hears why.
    c->discarding = true;
    c->discardLeft = discard;
    c->refusal = reply;
    // Only the guard is connected again; the parser stays cut off, and the next chunk lands in the
    // discarding branch of guardRead().
    connect(socket, &QIODevice::readyRead, this, [this, socket] { guardRead(socket); });
}

// The status appears in the body too, as in {"code":404,"msg":"not found."}. A subclass can
// override this to give errors its own shape.
HttpReply HttpServerBase::errorReply(int status, const QString& message) const {
    return HttpReply::json(
        QJsonObject{{QStringLiteral("code"), status}, {QStringLiteral("msg"), message}}, status);
}

// Returning true tells Qt that the request is taken care of, also where the connection is dropped
// or left to the WebSocket layer.
bool HttpServerBase::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    if (m_faults.down) {
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        return true;
    }
    // A WebSocket upgrade (the push channel) is answered by the WebSocket layer, not here.
    if (request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    HttpRequest r;
    r.method = methodName(request.method());
    r.peer = request.remoteAddress();
    for (const auto& [name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();

    // Qt reads a target that begins with "//" as an authority and loses its first segment, so
    // the path comes from the request line when that agrees with what Qt parsed.
    const QUrl url = request.url();
    // Left percent-encoded, like the raw target it is compared with below.
    const QString qtPath = url.path(QUrl::FullyEncoded);
    const QString qtQuery = url.query(QUrl::FullyEncoded);
    r.path = qtPath;
    QString query = qtQuery;
    // For "//a/b" Qt takes "a" as the host and reports "/b". The raw path starts with '/' and ends
    // with "/b", and the queries agree, so "//a/b" is restored. On a mismatch Qt's version stands.
    if (Connection* c = m_connections.value(socket)) {
        const QString raw = QString::fromLatin1(c->rawTarget);
        const int q = raw.indexOf(QLatin1Char('?'));
        const QString rawPath = q < 0 ? raw : raw.left(q);
        const QString rawQuery = q < 0 ? QString() : raw.mid(q + 1);
        if (rawPath.startsWith(QLatin1Char('/')) && rawPath.endsWith(qtPath) &&
            rawQuery == qtQuery) {
            r.path = rawPath;
            query = rawQuery;
        }
        // Cleared so that a further request from the same chunk is not given this target; an empty
        // one fails the test above.
        c->rawTarget.clear();
    }
    r.query = QUrlQuery(query);

    const bool close = r.header("connection").toLower().contains("close");
    auto answer = std::make_shared<Answer>();
    Connection* tracked = m_connections.value(socket);
    if (Connection* c = tracked) {
        // A client that sends request after request without waiting for the answers gets no
        // more places for them.
        if (c->answers.size() >= kMaxAnswersWaiting) {
            // Queued: Qt's parser is still reading from it.
            QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
            return true;
        }
        // The place is taken before dispatch(), so the queue follows the order of arrival however
        // long each answer takes.
        c->answers.append(answer);
        // The next request's deadline starts with its first byte.
        c->requestStartMs = socket->bytesAvailable() > 0 ? now() : -1;
        c->quietSinceMs = now();
    }
    // The reply may come long after the client has left; this pointer turns null when the socket
    // is destroyed.
    QPointer<QTcpSocket> guarded(socket);
    const int slowMs = m_faults.slowMs;
    const bool inOrder = tracked != nullptr;
    const Respond respond = [this, guarded, answer, close, slowMs,
                             inOrder](const HttpReply& reply) {
        // Once an answer is filled in, further calls are ignored. The callback uses the server and
        // its socket, so it must run on the server's thread and not after the server is gone.
        if (answer->ready) return;
        auto fill = [this, guarded, answer, close, reply, inOrder] {
            answer->ready = true;
            answer->close = close;
            answer->reply = reply;
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) return;
            if (inOrder)
                flush(guarded);
            else
                write(guarded, reply, close); // a connection the guard does not know
        };
        if (slowMs > 0)
            QTimer::singleShot(slowMs, this, fill);
        else
            fill();
    };
    // Checked after the place was reserved, so that this refusal also waits its turn behind
    // earlier answers.
    if (r.body.size() > kMaxBody)
        respond(errorReply(413, QStringLiteral("request too large.")));
    else
        dispatch(r, respond);
    return true;
}

// Sends finished answers from the front and stops at the first unfinished one. If the second of
// two requests is done first, nothing goes out until the first is filled in; then both follow in
// one pass.
void HttpServerBase::flush(QTcpSocket* socket) {
    if (socket->state() != QAbstractSocket::ConnectedState) return;
    Connection* c = m_connections.value(socket);
    if (!c) return;
    while (!c->answers.isEmpty() && c->answers.first()->ready &&
           socket->state() == QAbstractSocket::ConnectedState) {
        // Taken off the queue before writing, because write() may abort the socket; the loop tests
        // the state again for that reason.
        const std::shared_ptr<Answer> a = c->answers.takeFirst();
        c->quietSinceMs = now();
        write(socket, a->reply, a->close);
        if (a->close) {
            // The client asked to close after this request, so whatever is queued behind it is
            // dropped.
            c->answers.clear();
            return;
        }
    }
}

void HttpServerBase::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    write(socket, errorReply(404, QStringLiteral("not found.")), false);
}

void HttpServerBase::write(QTcpSocket* socket, const HttpReply& reply, bool close) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    // On a kept connection this length is how the client finds the end of the body.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    // Nor may it pile up answers it does not read.
    if (socket->bytesToWrite() > kWriteBacklog) return socket->abort();
    // Unlike abort(), this lets the bytes already queued go out before the connection closes.
    if (close) socket->disconnectFromHost();
}

void HttpServerBase::handedOver(const QHostAddress& peer, quint16 port) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        Connection* c = it.value();
        if (c->socket && c->socket->peerPort() == port && c->peer.isEqual(peer)) {
            forget(it.key());
            return;
        }
    }
}

void HttpServerBase::sweep() {
    const qint64 t = now();
    QList<QTcpSocket*> late, idle, gone;
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        Connection* c = it.value();
        // A head has a deadline of its own and one for each of its lines, besides the
        // request's: a client that sends a line now and then holds no place for long.
        const bool headLate =
            c->requestStartMs >= 0 && !c->headDone &&
            (t - c->requestStartMs > m_limits.headMs || t - c->lineStartMs > m_limits.lineMs);
        const bool pastRequest =
            (c->requestStartMs >= 0 && t - c->requestStartMs > m_limits.requestMs) || headLate;
        if (!c->socket) {
            gone << it.key();
            continue;
        }
        // Closed without its end being noticed (a parser that gave up on it), a request that
        // is late (a WebSocket handshake that no push channel took, too), or a kept connection
        // with nothing under way for too long: none of them may hold one of the places. A late
        // request has begun, a kept connection has none under way: never both.
        const bool keptIdle =
            c->requestStartMs < 0 && c->answers.isEmpty() && t - c->quietSinceMs > m_limits.idleMs;
        if (c->socket->state() == QAbstractSocket::UnconnectedState ||
            (c->upgrading && pastRequest) || keptIdle)
            idle << c->socket;
        else if (pastRequest && c->answers.isEmpty() && !c->upgrading)
            late << c->socket;
    }
    for (QTcpSocket* socket : std::as_const(gone))
        forget(socket);
    for (QTcpSocket* socket : std::as_const(late))
        refuse(socket, 408, QStringLiteral("the request took too long."), 0);
    for (QTcpSocket* socket : std::as_const(idle)) {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace vigil::sim
