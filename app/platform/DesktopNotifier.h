#pragma once

#include "SystemNotifier.h"

#include <QDBusConnection>
#include <QList>
#include <QStringList>
#include <deque>
#include <optional>

namespace vigil {

// The freedesktop notification service (org.freedesktop.Notifications on the session bus):
// each note with the app's name and icon, an alarm at critical urgency, and a default action
// that brings the app forward. The bus is reached at the first note, not at start-up. With no
// service (or no bus) the calls fail quietly: the app's own alert is there either way.
class DesktopNotifier final : public SystemNotifier {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    // Notes that wait for the service's first answer, and open notes whose activation counts.
    static constexpr int kMaxWaiting = 16;
    static constexpr int kMaxOpen = 64;

    struct Identity {
        QString appName;      // as the service shows it
        QString icon;         // an icon name of the theme, or an absolute file path
        QString desktopEntry; // the desktop file's name without ".desktop"
    };
    explicit DesktopNotifier(Identity identity, QObject* parent = nullptr);
    // For tests: a bus of their own.
    DesktopNotifier(Identity identity, const QDBusConnection& bus, QObject* parent = nullptr);

    void show(const Note& note) override;

    // Notes the service took, and the last failure ("" while none).
    int accepted() const { return m_accepted; }
    QString lastError() const { return m_lastError; }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void reachBus();
    void askCapabilities();
    void send(const Note& note);

    Identity m_identity;
    std::optional<QDBusConnection> m_bus;
    bool m_reached = false;
    bool m_asking = false;
    std::optional<QStringList> m_capabilities; // known once the service answered (or failed to)
    std::deque<Note> m_waiting;
    QList<uint> m_open;
    int m_accepted = 0;
    QString m_lastError;
};

} // namespace vigil
