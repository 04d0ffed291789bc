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

    static constexpr qint64 kMaxBody = 64 * 1024;
    static constexpr qint64 kMaxRequest = kMaxBody + 16 * 1024; // body plus headers
    static constexpr qint64 kMaxDiscard = 64LL * 1024 * 1024;   // read past a too large request
    static constexpr int kMaxConnections = 256;
    static constexpr int kIdleMs = 120 * 1000;

protected:
    virtual HttpReply handle(const HttpRequest& request) = 0;
    // The answer when the request is too large or not HTTP.
    virtual HttpReply errorReply(int status, const QString& message) const;

    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    class Listener;
    struct Connection;
    void accept(QTcpSocket* socket);
    void guardRead(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QString& message, qint64 discard);
    void write(QTcpSocket* socket, const HttpReply& reply, bool close);
    void sweep();
    void abortAll();

    Listener* m_listener = nullptr;
    QTimer* m_sweep = nullptr;
    HttpFaults m_faults;
    QHash<QTcpSocket*, Connection*> m_connections;
};

} // namespace vigil::sim
