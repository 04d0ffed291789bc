#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QWebSocket;

namespace vigil::sim {

class AccountService;
class SimDatabase;

// The push channel of desktop apps: a WebSocket on the account service's port,
// `ws://<service>/push?token=T`, kept open by the app. T is the token the app sends as `apnsId`
// or `gcmId` at sign-in; every notification stored for an account goes to the open channels of
// that account's tokens as one text message {"alert": text}. A channel may open before its
// token is known (the app opens it at start, before anyone signs in).
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 256;
    static constexpr int kMaxPerToken = 4;
    static constexpr int kMaxTokenLength = 512;
    static constexpr int kMaxAlertText = 2000;
    static constexpr qint64 kMaxIncoming = 1024; // the app has nothing to say on this channel

    PushChannel(AccountService& service, SimDatabase& db, QObject* parent = nullptr);
    ~PushChannel() override;

    int channelCount() const { return int(m_channels.size()); }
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
    QHash<QWebSocket*, QString> m_channels; // open channel → its token
};

} // namespace vigil::sim
