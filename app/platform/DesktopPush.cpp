#include "DesktopPush.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrlQuery>
#include <algorithm>

namespace vigil {

namespace {
// 32 lower-case hexadecimal digits.
bool isToken(const QString& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}
} // namespace

DesktopPushService::DesktopPushService(QUrl serviceBase, QString dataDir, QObject* parent)
    : QObject(parent), m_base(std::move(serviceBase)), m_dataDir(std::move(dataDir)) {}

DesktopPushService::~DesktopPushService() {
    // The scheduler may be gone already (the app is torn down first); a pending retry finds this
    // object gone and does nothing.
    m_stopping = true;
    if (m_socket) m_socket->disconnect(this);
}

QString DesktopPushService::loadOrMakeToken(const QString& dataDir) {
    const QString path = QDir(dataDir).filePath(kFileName);
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        QString stored = QString::fromLatin1(in.read(64)).trimmed();
        if (isToken(stored)) return stored;
    }
    QString token;
    for (int i = 0; i < 4; ++i)
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16,
                                          QLatin1Char('0'));
    QDir().mkpath(dataDir);
    QSaveFile out(path);
    const QByteArray bytes = token.toLatin1();
    // Unsaved, the token still works for this run; the next run makes another.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush())
        out.commit();
    return token;
}

QUrl DesktopPushService::channelUrl() const {
    QUrl url = m_base;
    url.setScheme(m_base.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                            : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/push"));
    url.setQuery(QUrlQuery{{QStringLiteral("token"), m_token}});
    return url;
}

QString DesktopPushService::alertOf(const QString& message) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return doc.object().value(QLatin1String("alert")).toString().left(kMaxAlertText);
}

void DesktopPushService::registerForNotifications() {
    if (m_token.isEmpty()) {
        m_token = loadOrMakeToken(m_dataDir);
        deliverToken(m_token);
    }
    if (!m_deferred) open();
}

void DesktopPushService::open() {
    if (m_stopping) return;
    if (!m_socket) {
        m_socket = std::make_unique<WebSocketClient>(
            WsFrameDecoder::Limits{kMaxMessageBytes, kMaxMessageBytes, kMaxFragments});
        connect(m_socket.get(), &WebSocketClient::connected, this, [this] {
            if (m_scheduler) m_scheduler->cancel(kHandshakeTag);
            qCDebug(lcPush, "channel open");
            m_connected = true;
            // A channel that was closed for a flood keeps its growing pause.
            if (!m_breached) m_retryMs = kFirstRetryMs;
            Q_EMIT connectedChanged();
        });
        connect(m_socket.get(), &WebSocketClient::closed, this, &DesktopPushService::onClosed);
        connect(m_socket.get(), &WebSocketClient::otherFrameReceived, this,
                [this] { withinRate(); });
        connect(m_socket.get(), &WebSocketClient::textMessageReceived, this,
                [this](const QString& message) {
                    if (!withinRate()) return;
                    const QString alert = alertOf(message);
                    qCDebug(lcPush) << "message of" << message.size() << "characters";
                    if (!alert.isEmpty()) deliverNotification(alert);
                });
    }
    if (m_socket->isActive()) return;
    ++m_openings;
    m_frameTimes.clear();
    if (m_scheduler) {
        // A server that accepts the connection but never completes the handshake.
        m_scheduler->cancel(kHandshakeTag);
        m_scheduler->after(kHandshakeMs, kHandshakeTag,
                           [self = QPointer<DesktopPushService>(this)] {
                               if (self && self->m_socket && !self->m_socket->isOpen())
                                   self->m_socket->abort(QStringLiteral("no handshake in time"));
                           });
    }
    m_socket->open(channelUrl());
}

bool DesktopPushService::withinRate() {
    if (!m_scheduler || !m_socket) return true;
    const qint64 now = m_scheduler->nowMs();
    while (!m_frameTimes.empty() && now - m_frameTimes.front() >= kFloodWindowMs)
        m_frameTimes.pop_front();
    m_frameTimes.push_back(now);
    if (int(m_frameTimes.size()) <= kMaxFramesPerWindow) return true;
    m_socket->abort(QStringLiteral("more than %1 messages in %2 s")
                        .arg(kMaxFramesPerWindow)
                        .arg(kFloodWindowMs / 1000));
    return false;
}

void DesktopPushService::onClosed() {
    const bool was = m_connected;
    m_connected = false;
    if (m_scheduler) m_scheduler->cancel(kHandshakeTag);
    // A channel closed for a bound the peer broke (not a plain loss) keeps its pause growing.
    m_breached = m_socket && m_socket->closedForCause();
    m_lastBreach = m_breached ? m_socket->error() : QString();
    qCDebug(lcPush) << "channel closed" << m_lastBreach << "- again in" << m_retryMs << "ms";
    if (was) Q_EMIT connectedChanged();
    if (m_stopping || !m_scheduler) return;
    // Try again after a pause that doubles up to a minute, so a service that is down is not
    // hammered; a successful opening starts the pauses again from one second.
    m_scheduler->cancel(kRetryTag);
    m_scheduler->after(m_retryMs, kRetryTag, [self = QPointer<DesktopPushService>(this)] {
        if (self) self->open();
    });
    m_retryMs = std::min(m_retryMs * 2, kMaxRetryMs);
}

} // namespace vigil
