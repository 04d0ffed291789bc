#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QWebSocketProtocol>
#include <functional>

class QTimer;
class QWebSocket;

namespace vigil::sim {

class AccountService;
class SimDatabase;

// What one client may hold of the push channels. Times are in milliseconds of the deadline clock.
struct PushLimits {
    int maxChannels = 256;
    int maxPerToken = 4;
    int maxPerAddress = 32;
    // A token that no account has sent at sign-in by then is not worth a place: the channel
    // closes (the app opens it again later).
    qint64 unlinkedMs = 10 * 60 * 1000;
    // Every channel is pinged this often; one that did not answer the last ping closes.
    qint64 pingMs = 60 * 1000;
};

// The push channel of desktop apps: a WebSocket on the account service's port,
// `ws://<service>/push?token=T`, kept open by the app. T is the token the app sends as `apnsId`
// or `gcmId` at sign-in; every notification stored for an account goes to the open channels of
// that account's tokens as one text message {"alert": text}. A channel may open before its
// token is known (the app opens it at start, before anyone signs in).
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTokenLength = 512;
    static constexpr int kMaxAlertText = 2000;
    static constexpr qint64 kMaxIncoming = 1024; // the app has nothing to say on this channel

    PushChannel(AccountService& service, SimDatabase& db, QObject* parent = nullptr);
    ~PushChannel() override;

    int channelCount() const { return int(m_channels.size()); }
    void setLimits(const PushLimits& limits) { m_limits = limits; }
    PushLimits limits() const { return m_limits; }
    // Deadlines are read on this clock (milliseconds, monotonic); tests move their own and call
    // sweep(), which the service also does every second.
    void setDeadlineClock(std::function<qint64()> nowMs);
    void sweep();
    // The event text of a stored notification ("yyyy-MM-dd HH:mm:ss text" → "text").
    static QString alertTextOf(const QString& message);

Q_SIGNALS:
    // A notification went out on a channel (tests, logs).
    void delivered(const QString& token, const QString& alert);

private:
    void acceptPending();
    void deliver(qint64 accountId, const QString& message);

    AccountService& m_service;
    SimDatabase& m_db;
    struct Channel {
        QString token;
        QHostAddress peer;
        qint64 openedMs = 0;
        qint64 pingedMs = 0;
        bool awaitingPong = false;
        bool linked = false; // its token belongs to an account (checked until it does)
    };
    bool linked(const QString& token) const;
    void end(QWebSocket* socket, QWebSocketProtocol::CloseCode code);

    QHash<QWebSocket*, Channel> m_channels; // open channel → what it is
    PushLimits m_limits;
    std::function<qint64()> m_clock;
    QTimer* m_sweep = nullptr;
};

} // namespace vigil::sim
