#pragma once

#include "PlatformInfo.h"
#include "Scheduler.h"
#include "WebSocketClient.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <memory>

namespace vigil {

// Push notifications on the desktop, where no phone push service exists: the device token is a
// random text made once and kept in the data folder, and notifications come over a WebSocket
// that the account service keeps open for that token (`ws://<service>/push?token=T`). The
// channel reconnects by itself with a growing pause, on the app's scheduler.
class DesktopPushService final : public QObject, public PushService {
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("push-token");
    static inline const QString kRetryTag = QStringLiteral("desktopPush_retry");
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kMaxRetryMs = 60 * 1000;
    static inline const QString kHandshakeTag = QStringLiteral("desktopPush_handshake");
    static constexpr int kHandshakeMs = 10 * 1000;
    // Nothing the channel sends can grow memory: a larger frame or message closes it.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024;
    static constexpr int kMaxFragments = 64;
    static constexpr int kMaxAlertText = 2000;
    // More frames than this within the window is a flood: the channel closes and comes back
    // after the usual pause.
    static constexpr int kMaxFramesPerWindow = 20;
    static constexpr int kFloodWindowMs = 10 * 1000;

    DesktopPushService(QUrl serviceBase, QString dataDir, QObject* parent = nullptr);
    ~DesktopPushService() override;

    // The scheduler that times the reconnections; before registerForNotifications.
    void attach(Scheduler& scheduler) { m_scheduler = &scheduler; }
    void registerForNotifications() override;
    // The app opens the channel itself once its first frame is on screen, so that start-up does
    // not wait for the network stack; until then registering only makes the token.
    void deferOpening() { m_deferred = true; }
    void openNow() {
        m_deferred = false;
        open();
    }

    QString token() const { return m_token; }
    bool isConnected() const { return m_connected; }
    int openings() const { return m_openings; }
    int retryMs() const { return m_retryMs; }
    // Why this side last closed the channel ("" when the peer did or it never was).
    QString lastBreach() const { return m_lastBreach; }
    QUrl channelUrl() const;

    // The text of a channel message ({"alert": text}), or "" when it is not one.
    static QString alertOf(const QString& message);
    // A token read from the file, or a new one written to it.
    static QString loadOrMakeToken(const QString& dataDir);

Q_SIGNALS:
    void connectedChanged();

private:
    void open();
    void onClosed();
    // Counts one frame; false (and the channel closes) when frames come faster than allowed.
    bool withinRate();

    QUrl m_base;
    QString m_dataDir;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<WebSocketClient> m_socket; // made at the first opening
    std::deque<qint64> m_frameTimes;
    QString m_lastBreach;
    bool m_breached = false;
    bool m_deferred = false;
    QString m_token;
    bool m_connected = false;
    bool m_stopping = false;
    int m_openings = 0;
    int m_retryMs = kFirstRetryMs;
};

} // namespace vigil
