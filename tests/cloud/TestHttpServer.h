#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>

// A loopback HTTP server that records every request and writes answers byte for byte: headers go
// out in the order and spelling given (QHttpServerResponse would reorder repeated ones).
class TestHttpServer : public QAbstractHttpServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Seen {
        QByteArray method;
        QString path; // percent-encoded as received
        QUrlQuery query;
        Headers headers;
        QByteArray body;

        bool has(const QByteArray& name) const {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
            return false;
        }
        QByteArray value(const QByteArray& name) const {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
            return {};
        }
    };

    // The handler answers through answer() or not at all (a silent server).
    using Handler = std::function<void(const Seen&, QTcpSocket*, const QHttpServerRequest&)>;

    TestHttpServer() { m_port = listen(QHostAddress::LocalHost, 0); }

    // For handlers that write an answer piece by piece.
    using QAbstractHttpServer::makeResponder;

    quint16 port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Writes a complete answer with a Content-Length.
    static void answer(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                       const QByteArray& body, const Headers& headers = {}) {
        QHttpServerResponder r = makeResponder(request, socket);
        r.writeStatusLine(QHttpServerResponder::StatusCode(status));
        for (const auto& [name, value] : headers)
            r.writeHeader(name, value);
        r.writeHeader("Content-Length", QByteArray::number(body.size()));
        r.writeBody(body);
    }
    // Writes an answer without a length, delimited by closing the connection.
    static void answerAndClose(const QHttpServerRequest& request, QTcpSocket* socket,
                               const QByteArray& body) {
        {
            QHttpServerResponder r = makeResponder(request, socket);
            r.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            r.writeHeader("Connection", "close");
            r.writeBody(body);
        }
        socket->disconnectFromHost();
    }

    QList<Seen> requests;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Seen seen;
        seen.method = methodName(request.method());
        seen.path = request.url().path(QUrl::FullyEncoded);
        seen.query = request.query();
        seen.headers = request.headers();
        seen.body = request.body();
        requests.append(seen);
        if (m_handler)
            m_handler(seen, socket, request);
        else
            answer(request, socket, 200, "ok");
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    static QByteArray methodName(QHttpServerRequest::Method m) {
        switch (m) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        default:
            return "OTHER";
        }
    }

    quint16 m_port = 0;
    Handler m_handler;
};
