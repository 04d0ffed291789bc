#include "PushChannel.h"

#include "AccountService.h"
#include "SimDatabase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>

namespace vigil::sim {

namespace {
bool isToken(const QString& token) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9._:-]{8,%1}$").arg(PushChannel::kMaxTokenLength));
    return re.match(token).hasMatch();
}
} // namespace

PushChannel::PushChannel(AccountService& service, SimDatabase& db, QObject* parent)
    : QObject(parent), m_service(service), m_db(db) {
    connect(&service, &QAbstractHttpServer::newWebSocketConnection, this,
            &PushChannel::acceptPending);
    connect(&service, &AccountService::notificationStored, this, &PushChannel::deliver);
}

PushChannel::~PushChannel() {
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

void PushChannel::acceptPending() {
    while (m_service.hasPendingWebSocketConnections()) {
        QWebSocket* socket = m_service.nextPendingWebSocketConnection().release();
        if (!socket) break;
        const QUrl url = socket->requestUrl();
        const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
        const bool full =
            m_channels.size() >= kMaxChannels || m_channels.values().count(token) >= kMaxPerToken;
        if (url.path() != QLatin1String("/push") || !isToken(token) || full) {
            socket->close(full ? QWebSocketProtocol::CloseCodeTooMuchData
                               : QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        socket->setParent(nullptr);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncoming);
        socket->setMaxAllowedIncomingFrameSize(kMaxIncoming);
        m_channels.insert(socket, token);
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
            if (t.token != it.value()) continue;
            it.key()->sendTextMessage(text);
            Q_EMIT delivered(it.value(), alert);
            break;
        }
    }
}

} // namespace vigil::sim
