#pragma once

// What the simulator's HTTP tests share: a client that talks to the services as the app does
// (one session cookie kept by hand, redirects not followed), raw TCP for what no HTTP client would
// send, and a seeded data folder copied per test.

#include "Simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace simtest {

struct Reply {
    bool answered = false; // false: no HTTP answer at all
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    bool isJson() const {
        QJsonParseError e{};
        QJsonDocument::fromJson(body, &e);
        return e.error == QJsonParseError::NoError;
    }
    int code() const { return json().value(QStringLiteral("code")).toInt(-1); }
    QString msg() const { return json().value(QStringLiteral("msg")).toString(); }
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        return {};
    }
};

class NoCookies : public QNetworkCookieJar {
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Keeps the whole value of the last Set-Cookie header and sends it back as Cookie, like the app.
class Client {
public:
    explicit Client(const QString& base) : m_base(base) { m_nam.setCookieJar(new NoCookies); }

    QByteArray cookie;

    Reply send(const QByteArray& method, const QString& path, const QByteArray& body = {},
               bool json = true) {
        QNetworkRequest request(QUrl(m_base + path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (json) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        QNetworkReply* reply = m_nam.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) finished.wait(20000);
        Reply r;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.answered = reply->isFinished() && status.isValid();
        r.status = status.toInt();
        r.body = reply->readAll();
        r.headers = reply->rawHeaderPairs();
        const QByteArray set = r.header("Set-Cookie");
        if (!set.isEmpty()) cookie = set;
        reply->deleteLater();
        return r;
    }
    Reply post(const QString& path, const QJsonObject& body) {
        return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    Reply put(const QString& path, const QJsonObject& body) {
        return send("PUT", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    Reply get(const QString& path) { return send("GET", path, {}, false); }

    Reply login(const QString& email, const QString& password) {
        return post(QStringLiteral("/login"),
                    {{"email", email}, {"password", password}, {"apnsId", ""}, {"gcmId", ""}});
    }

private:
    QString m_base;
    QNetworkAccessManager m_nam;
};

// Sends bytes on a fresh connection and collects what comes back until the server closes or
// answers one whole response.
// From: a client address of the loopback net (Linux answers on all of 127/8), for limits per
// client address.
inline QByteArray rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 20000,
                              const QHostAddress& from = {}) {
    QTcpSocket socket;
    if (!from.isNull() && !socket.bind(from)) return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    if (socket.state() != QAbstractSocket::ConnectedState && !connected.wait(timeoutMs)) return {};
    socket.write(bytes);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    auto complete = [&got] {
        const int end = got.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = got.left(end).toLower();
        const int at = head.indexOf("content-length:");
        if (at < 0) return false;
        const int eol = head.indexOf("\r\n", at);
        const int length = head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toInt();
        return got.size() >= end + 4 + length;
    };
    while (t.elapsed() < timeoutMs && !complete()) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState) break;
            QSignalSpy ready(&socket, &QTcpSocket::readyRead);
            ready.wait(100);
        }
        got += socket.readAll();
    }
    got += socket.readAll();
    return got;
}

// A JSON POST from a given client address, and its answer.
inline Reply rawPost(quint16 port, const QHostAddress& from, const QString& path,
                     const QJsonObject& body) {
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QByteArray got = rawExchange(
        port,
        "POST " + path.toLatin1() + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
            "Content-Length: " + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" +
            json,
        20000, from);
    Reply r;
    const int end = got.indexOf("\r\n\r\n");
    r.answered = got.startsWith("HTTP/1.1 ") && end > 0;
    r.status = got.mid(9, 3).toInt();
    r.body = end > 0 ? got.mid(end + 4) : QByteArray();
    return r;
}

// A seeded data folder, made once per test program and copied for each simulator. Its
// passwords are hashed at the minimal cost: the suite signs in hundreds of times.
class SeededData {
public:
    bool make() {
        if (!m_dir.isValid()) return false;
        vigil::sim::SimDatabase db;
        db.setPasswordCost(vigil::sim::PasswordCost::Minimal);
        if (!db.open(m_dir.path())) return false;
        db.close();
        return true;
    }
    bool copyTo(const QString& dir) const {
        const QString name = QStringLiteral("/vigil-sim.sqlite");
        return QFile::copy(m_dir.path() + name, dir + name);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// One simulator on loopback, its own data folder, a manual clock and a client per account.
struct Fixture {
    QTemporaryDir dir;
    vigil::sim::Simulator sim;
    qint64 now = QDateTime::currentMSecsSinceEpoch();

    bool start(const SeededData& seed) {
        if (!dir.isValid() || !seed.copyTo(dir.path())) return false;
        vigil::sim::SimulatorOptions options;
        options.dataDir = dir.path();
        options.accountLimits.passwordCost = vigil::sim::PasswordCost::Minimal;
        if (!sim.start(options)) return false;
        sim.database().setClock([this] { return now; });
        return true;
    }
    QString api() const { return sim.apiUrl(); }
    QString web() const { return sim.webUrl(); }
    std::unique_ptr<Client> client() { return std::make_unique<Client>(api()); }
    // For tests of the hashing itself: the account's password hashed as for people (slow).
    bool slowPasswordOf(const QString& email, const QString& password) {
        const auto a = sim.database().accountByEmail(email);
        return a && sim.database().setPasswordHash(a->id, vigil::sim::hashPassword(password));
    }
    std::unique_ptr<Client> signedIn(const QString& email, const QString& password) {
        auto c = client();
        const Reply r = c->login(email, password);
        if (r.code() != 200)
            qWarning("sign-in of %s failed: %s", qPrintable(email), r.body.constData());
        return c;
    }
};

} // namespace simtest
