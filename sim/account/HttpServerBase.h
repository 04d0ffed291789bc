#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace vigil::sim {

struct HttpRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // as sent, percent-encoding kept, e.g. "/unbind/a%40b.test"
    QUrlQuery query;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QHostAddress peer;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    // A cookie's value from the Cookie header. Clients may echo a whole Set-Cookie value
    // ("vsid=...; HttpOnly; Path=/"), so attributes are skipped, not rejected.
    QString cookie(const QByteArray& name) const;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpReply json(const QJsonObject& object, int status = 200);
    static HttpReply json(const QJsonArray& array, int status = 200);
    static HttpReply text(const QByteArray& text, int status = 200,
                          const QByteArray& type = "text/plain; charset=utf-8");
};

struct HttpFaults {
    int slowMs = 0;       // hold every answer this long
    bool down = false;    // close every connection as soon as it opens
    bool nonJson = false; // the account service answers an HTML error page instead of JSON
};

// What one client may hold of a server. Times are in milliseconds of the server's deadline clock.
// A full server still takes a newcomer: the connection whose request head has waited longest
// makes room, if its address holds more places than the newcomer's would.
struct HttpLimits {
    int maxConnections = 256;
    int maxPerAddress = 64;   // connections from one client address
    qint64 headMs = 10000;    // a request's head must be in this long after its first byte
    qint64 lineMs = 5000;     // ... and each line of the head this long after the one before
    qint64 requestMs = 15000; // a request's head and body must be in this long after its first byte
    qint64 idleMs = 120 * 1000; // a kept connection with no request under way
};

// A small HTTP/1.1 server on Qt HttpServer's request parser that writes its own answers, so that
// it can hold them back (slow service) and cap what a client may send: request size, connection
// count and idle time are bounded, junk gets an error answer, and nothing a client sends can
// grow memory without end.
class HttpServerBase : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit HttpServerBase(QObject* parent = nullptr);
    ~HttpServerBase() override;

    bool listen(const QHostAddress& address, quint16 port); // 0 = any free port
    quint16 port() const;
    void close();

    // Going down also ends the connections that are open now.
    void setFaults(const HttpFaults& faults);
    HttpFaults faults() const { return m_faults; }
    int connectionCount() const;
    // Connections in the middle of a request, and how many reads the guard has looked at (tests).
    int requestsUnderWay() const;
    qint64 readsSeen() const { return m_readsSeen; }

    void setLimits(const HttpLimits& limits) { m_limits = limits; }
    HttpLimits limits() const { return m_limits; }
    // Deadlines are read on this clock (milliseconds, monotonic); the default is the real one.
    // Tests move their own clock and call sweep().
    void setDeadlineClock(std::function<qint64()> nowMs);
    // Closes the connections past their deadline; the server also does this every second.
    void sweep();
    // The connection from peer:port is a WebSocket now, the WebSocket layer's to bound: it
    // leaves the request guard and its deadlines.
    void handedOver(const QHostAddress& peer, quint16 port);

    static constexpr qint64 kMaxBody = 64 * 1024;
    static constexpr qint64 kMaxRequest = kMaxBody + 16 * 1024; // body plus headers
    static constexpr qint64 kMaxDiscard = 64LL * 1024 * 1024;   // read past a too large request
    static constexpr int kSweepMs = 1000;
    static constexpr int kMaxAnswersWaiting = 32;        // requests of one connection under way
    static constexpr qint64 kWriteBacklog = 1024 * 1024; // answers a client has not read

protected:
    using Respond = std::function<void(const HttpReply&)>;
    virtual HttpReply handle(const HttpRequest& request) {
        Q_UNUSED(request);
        return errorReply(404, QStringLiteral("not found."));
    }
    // Answers a request at once or later, through respond (once). The answers on one connection
    // go out in the order of its requests whatever order they are ready in.
    virtual void dispatch(const HttpRequest& request, const Respond& respond) {
        respond(handle(request));
    }
    // The answer when the request is too large or not HTTP.
    virtual HttpReply errorReply(int status, const QString& message) const;

    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class Listener;
    struct Connection;
    struct Answer;
    // Whether a newcomer from peer gets a place, making room for it when the server is full.
    bool admit(const QHostAddress& peer);
    void forget(QTcpSocket* socket);
    void noteHeadBytes(Connection* c, const QByteArray& bytes);
    void accept(QTcpSocket* socket);
    void flush(QTcpSocket* socket);
    void guardRead(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QString& message, qint64 discard);
    void write(QTcpSocket* socket, const HttpReply& reply, bool close);
    void abortAll();
    qint64 now() const { return m_clock(); }

    Listener* m_listener = nullptr;
    QTimer* m_sweep = nullptr;
    HttpFaults m_faults;
    HttpLimits m_limits;
    qint64 m_readsSeen = 0;
    std::function<qint64()> m_clock;
    QHash<QTcpSocket*, Connection*> m_connections;
    QHash<QString, int> m_perAddress; // places held, by client address
};

} // namespace vigil::sim
