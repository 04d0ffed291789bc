/*
 * Sends an account's stored notifications as JSON text over open WebSocket channels.
 * acceptPending() takes upgraded sockets from the service and files them in m_channels with their
 * token, deliver() matches an account's tokens against that table, and sweep() pings and ends
 * channels by the settable clock. The table also settles ownership: the code that takes a socket
 * out of it disposes of that socket, so a close and a later disconnected signal cannot both do so.
 */
#include "PushChannel.h"

#include "AccountService.h"
#include "SimDatabase.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace vigil::sim {

namespace {
bool isToken(const QString& token) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9._:-]{8,%1}$").arg(PushChannel::kMaxTokenLength));
    return re.match(token).hasMatch();
}

// The static timer starts on the first call, so values count from then and have meaning only as
// differences.
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

PushChannel::PushChannel(AccountService& service, SimDatabase& db, QObject* parent)
    : QObject(parent), m_service(service), m_db(db), m_clock(monotonicMs),
      m_sweep(new QTimer(this)) {
    m_sweep->setInterval(1000);
    connect(m_sweep, &QTimer::timeout, this, &PushChannel::sweep);
    m_sweep->start();
    connect(&service, &QAbstractHttpServer::newWebSocketConnection, this,
            &PushChannel::acceptPending);
    connect(&service, &AccountService::notificationStored, this, &PushChannel::deliver);
}

PushChannel::~PushChannel() {
    // The table is emptied and the signals cut before abort(), so no disconnected handler runs on
    // an object half destroyed.
    const auto sockets = m_channels.keys();
    m_channels.clear();
    for (QWebSocket* s : sockets) {
        s->disconnect(this);
        s->abort();
        delete s;
    }
}

QString PushChannel::alertTextOf(const QString& message) {
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    const auto m = stamp.match(message);
    return (m.hasMatch() ? message.mid(m.capturedLength()) : message).left(kMaxAlertText);
}

// An empty function brings the real clock back. Open channels are restamped because times read on
// the old clock cannot be compared with the new one.
void PushChannel::setDeadlineClock(std::function<qint64()> nowMs) {
    m_clock = nowMs ? std::move(nowMs) : monotonicMs;
    for (Channel& c : m_channels)
        c.openedMs = c.pingedMs = m_clock();
}

bool PushChannel::linked(const QString& token) const {
    return m_db.accountOfPushToken(QStringLiteral("apns"), token) ||
           m_db.accountOfPushToken(QStringLiteral("gcm"), token);
}

// Does nothing for a socket already removed. deleteLater() leaves the socket alive until control
// is back in the event loop.
void PushChannel::end(QWebSocket* socket, QWebSocketProtocol::CloseCode code) {
    if (!m_channels.remove(socket)) return;
    socket->disconnect(this);
    socket->close(code);
    socket->deleteLater();
}

// With the default limits a silent client is pinged after 60 s and closed at 120 s. The doomed
// sockets are gathered first because end() removes from the hash being walked.
void PushChannel::sweep() {
    const qint64 now = m_clock();
    QList<QWebSocket*> unlinked, silent;
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        Channel& c = it.value();
        // Once true, linked is not looked up again, which spares a database query per sweep.
        if (!c.linked) c.linked = linked(c.token);
        if (!c.linked && now - c.openedMs > m_limits.unlinkedMs) {
            unlinked << it.key();
        } else if (now - c.pingedMs >= m_limits.pingMs) {
            if (c.awaitingPong) {
                silent << it.key();
                continue;
            }
            c.awaitingPong = true;
            c.pingedMs = now;
            it.key()->ping();
        }
    }
    for (QWebSocket* s : std::as_const(unlinked))
        end(s, QWebSocketProtocol::CloseCodePolicyViolated);
    for (QWebSocket* s : std::as_const(silent))
        end(s, QWebSocketProtocol::CloseCodeGoingAway);
}

void PushChannel::acceptPending() {
    while (m_service.hasPendingWebSocketConnections()) {
        // release() hands the socket over to this code, so every path below must delete it or file
        // it.
        QWebSocket* socket = m_service.nextPendingWebSocketConnection().release();
        if (!socket) break;
        const QUrl url = socket->requestUrl();
        const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
        const QHostAddress peer = socket->peerAddress();
        // Comes before the checks, so refused sockets leave the request guard too.
        m_service.handedOver(peer, socket->peerPort());
        int sameToken = 0, sameAddress = 0;
        for (const Channel& c : std::as_const(m_channels)) {
            sameToken += c.token == token ? 1 : 0;
            sameAddress += c.peer.isEqual(peer) ? 1 : 0;
        }
        const bool full = m_channels.size() >= m_limits.maxChannels ||
                          sameToken >= m_limits.maxPerToken ||
                          sameAddress >= m_limits.maxPerAddress;
        if (url.path() != QLatin1String("/push") || !isToken(token) || full) {
            socket->close(full ? QWebSocketProtocol::CloseCodeTooMuchData
                               : QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        socket->setParent(nullptr);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncoming);
        socket->setMaxAllowedIncomingFrameSize(kMaxIncoming);
        const qint64 now = m_clock();
        m_channels.insert(socket, {token, peer, now, now, false, linked(token)});
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            const auto it = m_channels.find(socket);
            if (it != m_channels.end()) it->awaitingPong = false;
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            if (m_channels.remove(socket)) socket->deleteLater();
        });
    }
}

void PushChannel::deliver(qint64 accountId, const QString& message) {
    if (m_channels.isEmpty()) return;
    const QString alert = alertTextOf(message);
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("alert"), alert}})
                              .toJson(QJsonDocument::Compact));
    const QList<PushToken> tokens = m_db.pushTokens(accountId);
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        for (const PushToken& t : tokens) {
            // The break further down keeps a token listed twice for the account from sending the
            // same text twice on one channel.
            if (t.token != it.value().token) continue;
            it.key()->sendTextMessage(text);
            Q_EMIT delivered(it.value().token, alert);
            break;
        }
    }
}

} // namespace vigil::sim
