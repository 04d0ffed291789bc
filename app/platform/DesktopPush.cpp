#include "DesktopPush.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>

namespace vigil {

namespace {
bool isToken(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(text).hasMatch();
}
} // namespace

DesktopPushService::DesktopPushService(QUrl serviceBase, QString dataDir, QObject* parent)
    : QObject(parent), m_base(std::move(serviceBase)), m_dataDir(std::move(dataDir)) {}

DesktopPushService::~DesktopPushService() {
    // The scheduler may be gone already (the app is torn down first); a pending retry finds this
    // object gone and does nothing.
    m_stopping = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QString DesktopPushService::loadOrMakeToken(const QString& dataDir) {
    const QString path = QDir(dataDir).filePath(kFileName);
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromLatin1(in.read(64)).trimmed();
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
        m_socket = std::make_unique<QWebSocket>();
        m_socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        m_socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(m_socket.get(), &QWebSocket::connected, this, [this] {
            m_connected = true;
            m_retryMs = kFirstRetryMs;
            Q_EMIT connectedChanged();
        });
        connect(m_socket.get(), &QWebSocket::disconnected, this, &DesktopPushService::onClosed);
        connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
                [this](const QString& message) {
                    const QString alert = alertOf(message);
                    if (!alert.isEmpty()) deliverNotification(alert);
                });
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState) return;
    ++m_openings;
    m_socket->open(channelUrl());
}

void DesktopPushService::onClosed() {
    const bool was = m_connected;
    m_connected = false;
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
