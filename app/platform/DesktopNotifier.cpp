#include "DesktopNotifier.h"

#include "Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace vigil {

namespace {
// The "urgency" hint a notification server reads: normal for every note, critical for an alarm.
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;
const QString kDefaultAction = QStringLiteral("default");
} // namespace

DesktopNotifier::DesktopNotifier(Identity identity, QObject* parent)
    : SystemNotifier(parent), m_identity(std::move(identity)) {}

DesktopNotifier::DesktopNotifier(Identity identity, const QDBusConnection& bus, QObject* parent)
    : SystemNotifier(parent), m_identity(std::move(identity)), m_bus(bus) {}

void DesktopNotifier::reachBus() {
    if (m_reached) return;
    m_reached = true;
    if (!m_bus) m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected()) {
        m_lastError = QStringLiteral("no session bus");
        qCInfo(lcNotify, "no session bus: notifications stay in the window");
        return;
    }
    // The slots by their normalized signatures, which clang-format would space out.
    // clang-format off
    m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint,QString)));
    m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onClosed(uint,uint)));
    // clang-format on
}

void DesktopNotifier::askCapabilities() {
    if (m_asking) return;
    m_asking = true;
    // What the service can do decides how a note is sent: whether the body is read as markup
    // (then a text from outside is escaped) and whether it offers actions.
    const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                            QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            m_lastError = reply.error().message();
            qCInfo(lcNotify, "no notification service: %s", qPrintable(m_lastError));
        } else {
            qCDebug(lcNotify) << "the service can" << reply.value();
        }
        m_capabilities = reply.isError() ? QStringList() : reply.value();
        // The bus may still start a service for the note itself.
        while (!m_waiting.empty()) {
            send(m_waiting.front());
            m_waiting.pop_front();
        }
        // A service that comes later is asked again at the next note.
        if (reply.isError()) m_capabilities.reset();
    });
}

void DesktopNotifier::show(const Note& note) {
    reachBus();
    if (!m_bus->isConnected()) return;
    if (m_capabilities) return send(note);
    askCapabilities();
    // Notes come at the channel's pace at most; the oldest goes when the service is slow.
    if (int(m_waiting.size()) >= kMaxWaiting) m_waiting.pop_front();
    m_waiting.push_back(note);
}

void DesktopNotifier::send(const Note& note) {
    const bool markup = m_capabilities->contains(QLatin1String("body-markup"));
    QStringList actions;
    if (m_capabilities->contains(QLatin1String("actions")) && !note.action.isEmpty())
        actions << kDefaultAction << note.action;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(note.alarm ? kCritical : kNormal));
    if (!m_identity.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_identity.desktopEntry);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << m_identity.appName << uint(0) << m_identity.icon << note.title
         << (markup ? note.text.toHtmlEscaped() : note.text) << actions << hints
         << int(-1); // the service's own time: an alarm at critical urgency stays until seen
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            m_lastError = reply.error().message();
            qCInfo(lcNotify, "the note was not shown: %s", qPrintable(m_lastError));
            return;
        }
        ++m_accepted;
        if (m_open.size() >= kMaxOpen) m_open.removeFirst();
        m_open.append(reply.value());
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // Other programs' notes come through the same signal.
    if (!m_open.contains(id)) return;
    qCDebug(lcNotify) << "note" << id << "action" << action;
    if (action == kDefaultAction) Q_EMIT activated();
}

void DesktopNotifier::onClosed(uint id, uint) {
    m_open.removeOne(id);
}

} // namespace vigil
