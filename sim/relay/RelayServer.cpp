#include "RelayServer.h"

#include "EventSink.h"
#include "FrameScanner.h"
#include "PanelEmulator.h"
#include "SimDatabase.h"
#include "codec.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Info is the lowest level shown by default, so the debug lines from drop() appear only when
// logging rules enable them.
Q_LOGGING_CATEGORY(lcRelay, "vigil.sim.relay", QtInfoMsg)

namespace vigil::sim {

namespace {
// As a destination this means the relay itself (login and old-style pongs), while the all-F
// identity means its services such as clock and zone.
const QString kZeroId = QStringLiteral("0000000000000000");
const QString kBroadcastId = QStringLiteral("FFFFFFFFFFFFFFFF");
const QByteArray kUnreachableLine = QByteArrayLiteral("msg:success 0\n");

// bounded() excludes its upper end, so one is added to make high a possible result.
int randomOffset(int low, int high) {
    return QRandomGenerator::global()->bounded(low, high + 1);
}

QString key(const QString& identity) {
    return identity.left(15).toUpper();
}

// One key per client address; an IPv4 address seen through IPv6 counts as itself.
QString addressOf(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : peer.toString();
}

void countDown(QHash<QString, int>& counts, const QString& address) {
    if (--counts[address] <= 0) counts.remove(address);
}
} // namespace

// Takes either a bare flag such as "garble" or a number such as "delay=250". A flag with a value,
// a number fault without one, a negative number and an unknown name all give false and leave
// faults as they were. Zero is accepted and switches that number fault off.
bool applyRelayFault(const QString& item, RelayFaults& faults) {
    const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
    const QString value = item.section(QLatin1Char('='), 1).trimmed();
    const bool hasValue = item.contains(QLatin1Char('='));
    if (!hasValue) {
        if (name == QLatin1String("unreachable"))
            faults.unreachable = true;
        else if (name == QLatin1String("garble"))
            faults.garble = true;
        else if (name == QLatin1String("bad-checksum"))
            faults.badChecksum = true;
        else
            return false;
        return true;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 0) return false;
    if (name == QLatin1String("drop-after"))
        faults.dropAfterFrames = number;
    else if (name == QLatin1String("delay"))
        faults.delayMs = number;
    else
        return false;
    return true;
}

// Counts from the first call, when the static timer is started. Only differences between readings
// mean anything.
static qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

struct RelayServer::Connection {
    QTcpSocket* socket = nullptr;
    QHostAddress peer;
    QString address; // addressOf(peer)
    qint64 openedMs = 0;
    FrameScanner scanner{kLineCap};
    QList<QByteArray> pending; // frames read but not handled yet
    QString identity;          // the user this connection serves, "" before the login
    int frames = 0;
    bool awaitingPong = false;
};

// The timers are only set up here; listen() starts them once the port is open.
RelayServer::RelayServer(SimDatabase& db, EventSink& events, QObject* parent)
    : QObject(parent), m_db(db), m_events(events), m_server(new QTcpServer(this)),
      m_pingTimer(new QTimer(this)), m_sweepTimer(new QTimer(this)), m_clock(monotonicMs) {
    connect(m_server, &QTcpServer::newConnection, this, &RelayServer::onNewConnection);
    connect(m_sweepTimer, &QTimer::timeout, this, &RelayServer::sweep);
    m_sweepTimer->setInterval(1000);
    connect(m_pingTimer, &QTimer::timeout, this, &RelayServer::pingAll);
    m_pingTimer->setInterval(kDefaultPingMs);
}

RelayServer::~RelayServer() {
    close();
}

bool RelayServer::listen(const QHostAddress& address, quint16 port) {
    // A crowd that keeps reopening its connections must not crowd newcomers out of the kernel's
    // queue before they are even seen.
    m_server->setListenBacklogSize(1024);
    if (!m_server->listen(address, port)) return false;
    // Every panel is read back (or created) at start, so its state is in the database from now on.
    for (const PanelInfo& p : m_db.panels())
        emulator(p.id);
    if (m_pingTimer->interval() > 0) m_pingTimer->start();
    m_sweepTimer->start();
    qCInfo(lcRelay, "relay listening on %s:%u", qPrintable(m_server->serverAddress().toString()),
           unsigned(m_server->serverPort()));
    return true;
}

quint16 RelayServer::port() const {
    return m_server->serverPort();
}
QHostAddress RelayServer::address() const {
    return m_server->serverAddress();
}
QString RelayServer::errorString() const {
    return m_server->errorString();
}
// Takes effect from the next frame or line. Frames already counted on open connections count
// towards a new drop-after limit, and lines already being held keep their old delay.
void RelayServer::setFaults(const RelayFaults& faults) {
    m_faults = faults;
}

void RelayServer::close() {
    m_pingTimer->stop();
    m_sweepTimer->stop();
    m_server->close();
    const QList<Connection*> all = m_connections;
    m_connections.clear();
    m_ready.clear();
    m_perAddress.clear();
    m_unloggedPerAddress.clear();
    for (Connection* c : all) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
        delete c;
    }
}

int RelayServer::connectionCount() const {
    return int(m_connections.size());
}

// Zero or less turns pings off. Before listen() the interval is only stored, and listen() starts
// the timer.
void RelayServer::setPingInterval(int ms) {
    m_pingTimer->stop();
    m_pingTimer->setInterval(qMax(0, ms));
    if (ms > 0 && m_server->isListening()) m_pingTimer->start();
}

// --- connections ---

void RelayServer::setDeadlineClock(std::function<qint64()> nowMs) {
    // An empty function brings back the monotonic clock. Open connections get a fresh start time,
    // since a reading of the old clock cannot be compared with the new one.
    m_clock = nowMs ? std::move(nowMs) : monotonicMs;
    for (Connection* c : std::as_const(m_connections))
        c->openedMs = m_clock();
}

bool RelayServer::admit(const QString& address) {
    const int unlogged = m_unloggedPerAddress.value(address);
    if (m_perAddress.value(address) >= m_limits.maxPerAddress ||
        unlogged >= m_limits.maxUnloggedPerAddress)
        return false;
    if (m_connections.size() < m_limits.maxConnections) return true;
    // Full: the oldest connection that has not logged in makes room, from an address with at
    // least two of them more than the newcomer's, so that crowded addresses end up sharing the
    // places instead of pushing each other out for ever. Logged-in users stay.
    bool crowded = false;
    for (auto it = m_unloggedPerAddress.cbegin(); it != m_unloggedPerAddress.cend() && !crowded;
         ++it)
        crowded = it.value() > unlogged + 1;
    if (!crowded) return false;
    for (Connection* c : std::as_const(m_connections)) {
        if (!c->identity.isEmpty() || m_unloggedPerAddress.value(c->address) <= unlogged + 1)
            continue;
        ++m_madeRoom;
        c->socket->abort();
        if (m_connections.contains(c)) onDisconnected(c);
        return true;
    }
    return false;
}

void RelayServer::sweep() {
    const qint64 now = m_clock();
    const QList<Connection*> all = m_connections;
    for (Connection* c : all) {
        if (!m_connections.contains(c) || !c->identity.isEmpty() ||
            now - c->openedMs <= m_limits.loginMs)
            continue;
        ++m_loginLate;
        c->socket->abort();
        if (m_connections.contains(c)) onDisconnected(c);
    }
    logCrowd();
}

void RelayServer::logCrowd() {
    if (m_loginLate > 0)
        qCInfo(lcRelay, "relay: closed %d connections that did not log in in time", m_loginLate);
    if (m_refused > 0 || m_madeRoom > 0)
        qCWarning(lcRelay,
                  "relay: refused %d connections (too many from one address), closed %d that "
                  "had not logged in to make room",
                  m_refused, m_madeRoom);
    m_loginLate = m_refused = m_madeRoom = 0;
}

void RelayServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString address = addressOf(socket->peerAddress());
        if (!admit(address)) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* c = new Connection;
        c->socket = socket;
        c->peer = socket->peerAddress();
        c->address = address;
        c->openedMs = m_clock();
        ++m_perAddress[address];
        ++m_unloggedPerAddress[address];
        // Input that waits for its turn stays in the kernel, where it slows its sender only.
        socket->setReadBufferSize(kReadBuffer);
        // Lines are short and each one is waited for: a line written right behind another must
        // not wait for the client's acknowledgement of the first.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { onDisconnected(c); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, c] {
            if (c->socket->state() != QAbstractSocket::ConnectedState) onDisconnected(c);
        });
    }
}

void RelayServer::onDisconnected(Connection* c) {
    if (!m_connections.removeOne(c)) return;
    countDown(m_perAddress, c->address);
    if (c->identity.isEmpty()) countDown(m_unloggedPerAddress, c->address);
    m_ready.removeAll(c);
    c->socket->disconnect(this);
    c->socket->deleteLater();
    delete c;
}

void RelayServer::onReadyRead(Connection* c) {
    // A connection with input left over waits for its turn like everyone else.
    if (!m_ready.contains(c)) serve(c);
}

// Gives one connection one turn. With framesPerTurn at 8, a client that sent 20 frames at once is
// served 8, 8 and 4, and the others get their turns in between. Handling a frame can delete c, so
// the socket and the list are checked before c is used again.
void RelayServer::serve(Connection* c) {
    QPointer<QTcpSocket> socket = c->socket;
    int handled = 0;
    while (handled < m_limits.framesPerTurn && socket && m_connections.contains(c)) {
        if (c->pending.isEmpty()) {
            if (socket->bytesAvailable() <= 0) break;
            // Read in bounded pieces: the scanner keeps at most one frame's worth of them.
            const QByteArray chunk = socket->read(4 * 1024);
            const int droppedBefore = c->scanner.dropped();
            // Replacing the list loses nothing, as this point is reached only when pending is
            // empty.
            c->pending = c->scanner.feed(chunk);
            // One signal per piece read, however many frames were dropped in it.
            if (c->scanner.dropped() != droppedBefore) Q_EMIT frameDropped(QStringLiteral("junk"));
            continue;
        }
        const QByteArray body = c->pending.takeFirst();
        ++handled;
        handleFrame(c, body); // may close the connection
    }
    if (!socket || !m_connections.contains(c)) return;
    if (!c->pending.isEmpty() || socket->bytesAvailable() > 0) {
        if (!m_ready.contains(c)) m_ready.append(c);
        // One queued call serves the whole waiting list, so a second is not posted while one is
        // outstanding.
        if (!m_turnScheduled) {
            m_turnScheduled = true;
            // Queued, so that the other sockets' input is read before the next turn.
            QMetaObject::invokeMethod(this, &RelayServer::serveReady, Qt::QueuedConnection);
        }
    }
}

void RelayServer::serveReady() {
    // Reset before the turns, so that a connection with input left over can schedule the next
    // round from inside serve().
    m_turnScheduled = false;
    // Everyone waiting gets one turn, in order; those with more go to the back again.
    const QList<Connection*> round = m_ready;
    // Cleared before serving, because serve() puts connections back into this list.
    m_ready.clear();
    for (Connection* c : round)
        if (m_connections.contains(c)) serve(c);
}

// Discards the frame only; the connection stays open. Tests and other listeners learn the reason
// from the signal.
void RelayServer::drop(Connection* c, const QString& reason) {
    qCDebug(lcRelay, "relay: dropped a frame from %s: %s",
            qPrintable(c->identity.isEmpty() ? QStringLiteral("a client") : c->identity),
            qPrintable(reason));
    Q_EMIT frameDropped(reason);
}

// --- frames ---

void RelayServer::handleFrame(Connection* c, const QByteArray& body) {
    const QString decoded = codec::decodeFunc(QString::fromLatin1(body));
    // Two identities, command and length, then the two bytes every decoded frame ends with.
    if (decoded.size() < 40) return drop(c, QStringLiteral("not a frame"));
    const QString m = decoded.left(decoded.size() - 4);
    const QString source = m.left(16);
    const QString destination = m.mid(16, 16);
    bool ok = false;
    const int length = m.mid(34, 2).toInt(&ok, 16);
    if (!ok || m.size() < 36 + 2 * length) return drop(c, QStringLiteral("short frame"));
    const QString codeAndData = m.mid(32, 4 + 2 * length);

    ++c->frames;
    if (m_faults.dropAfterFrames > 0 && c->frames >= m_faults.dropAfterFrames) {
        qCInfo(lcRelay, "relay: dropping a connection after %d frames (fault)", c->frames);
        c->socket->abort(); // emits disconnected, which forgets the connection
        if (m_connections.contains(c)) onDisconnected(c);
        return;
    }

    if (destination == kZeroId) {
        if (codeAndData == QLatin1String("770100")) {
            if (!m_db.accountByIdentity(source)) return drop(c, QStringLiteral("unknown user"));
            loggedIn(c, source);
            c->awaitingPong = false;
            qCInfo(lcRelay, "relay: a connection logged in as %s", qPrintable(source));
        } else if (codeAndData == QLatin1String("550166") && !c->identity.isEmpty() &&
                   key(source) == key(c->identity)) {
            pongReceived(c); // from an app that still answers the zero identity
        } else {
            drop(c, QStringLiteral("unknown message to the relay"));
        }
        return;
    }
    if (c->identity.isEmpty()) return drop(c, QStringLiteral("not logged in"));
    // The login carries no secret, but a connection at least speaks only for its own user.
    if (key(source) != key(c->identity)) return drop(c, QStringLiteral("foreign source"));
    if (destination == kBroadcastId) return handleService(c, codeAndData);

    const std::optional<PanelInfo> target = m_db.panel(destination);
    if (!target) return handleUserFrame(c, destination, codeAndData);
    const std::optional<Binding> binding = m_db.bindingOf(c->identity);
    if (!binding || binding->panelId.compare(target->id, Qt::CaseInsensitive) != 0)
        return drop(c, QStringLiteral("not bound to that panel"));
    if (m_faults.unreachable) return sendLine(c, kUnreachableLine);

    PanelEmulator* panel = emulator(target->id);
    if (!panel) return drop(c, QStringLiteral("no such panel"));
    const PanelOutput out =
        panel->handle(key(c->identity), binding->slot, binding->email, codeAndData, m_db.nowMs());
    deliver(target->id, out, key(c->identity));
    watchLearning(target->id);
}

void RelayServer::loggedIn(Connection* c, const QString& identity) {
    if (c->identity.isEmpty()) countDown(m_unloggedPerAddress, c->address);
    c->identity = identity;
}

void RelayServer::pongReceived(Connection* c) {
    c->awaitingPong = false;
    Q_EMIT pingAnswered(c->identity);
}

void RelayServer::handleService(Connection* c, const QString& codeAndData) {
    // The app answers "5E00" to its source, which is this identity.
    if (codeAndData == QLatin1String("550166")) return pongReceived(c);
    // Must come before the zone test below, which "800100" would also satisfy, being read as zone
    // "00".
    if (codeAndData == QLatin1String("800100")) {
        // The relay's own clock is UTC; the app works out the zone from the difference.
        const QString now = QDateTime::fromMSecsSinceEpoch(m_db.nowMs(), Qt::UTC)
                                .toString(QStringLiteral("yyyyMMddHHmmss"));
        // Command 00 with length 08: the 14 digits of the time make seven bytes and the closing
        // "00" is the eighth.
        sendFrame(c,
                  kBroadcastId + c->identity + QStringLiteral("0008") + now + QStringLiteral("00"));
        return;
    }
    // Command 80, length 01 and one byte of zone: "800105" sets zone "05".
    if (codeAndData.startsWith(QLatin1String("8001")) && codeAndData.size() == 6) {
        const std::optional<Binding> binding = m_db.bindingOf(c->identity);
        PanelEmulator* panel = binding ? emulator(binding->panelId) : nullptr;
        if (!panel) return drop(c, QStringLiteral("zone from a user without a panel"));
        const QString zone = codeAndData.mid(4, 2).toUpper();
        if (!codec::isHex(zone)) return drop(c, QStringLiteral("zone that is not a byte"));
        // Remembered for each user, while the panel holds a single zone that the next user to send
        // one replaces.
        m_userZones[key(c->identity)] = zone;
        panel->setRelayZone(zone);
        // Setting the zone yields no PanelOutput, so deliver() is not involved and the state has
        // to be stored here.
        m_db.setPanelState(panel->panelId(), panel->save());
        return;
    }
    drop(c, QStringLiteral("unknown relay service"));
}

// The sender must hold slot 1, and the receiver must be another user of the same panel or one
// recently removed from it. Every connection of the receiver gets the notice; if there is none, it
// is not kept for later.
void RelayServer::handleUserFrame(Connection* c, const QString& destination,
                                  const QString& codeAndData) {
    // Only the master's removal notice travels from user to user.
    if (!codeAndData.startsWith(QLatin1String("5F")))
        return drop(c, QStringLiteral("unknown destination"));
    const std::optional<Binding> sender = m_db.bindingOf(c->identity);
    if (!sender || sender->slot != 1) return drop(c, QStringLiteral("notice from a non-master"));
    const std::optional<Binding> target = m_db.bindingOf(destination);
    const bool onPanel =
        target && target->panelId.compare(sender->panelId, Qt::CaseInsensitive) == 0;
    // The removal may already have ended the receiver's binding when the notice arrives, so recent
    // removals count too.
    if (!onPanel && !m_db.wasRecentlyRemoved(destination, sender->panelId))
        return drop(c, QStringLiteral("notice to a user of another panel"));
    if (key(destination) == key(c->identity)) return drop(c, QStringLiteral("notice to oneself"));
    const QList<Connection*> all = m_connections;
    for (Connection* other : all)
        if (m_connections.contains(other) && !other->identity.isEmpty() &&
            key(other->identity) == key(destination))
            // From the panel, not from the master: a member never learns another user's
            // identity, and the app does not look at who a notice is from.
            sendFrame(other, sender->panelId + other->identity + codeAndData);
}

// --- panels ---

PanelEmulator* RelayServer::emulator(const QString& panelId) {
    // The map is keyed in upper case, so every spelling of an id leads to the same emulator. On
    // first use the panel is restored from the database, or initialised if nothing usable is
    // stored. An unknown id gives null.
    const QString id = panelId.toUpper();
    if (auto it = m_panels.find(id); it != m_panels.end()) return it->second.get();
    const std::optional<PanelInfo> info = m_db.panel(id);
    if (!info) return nullptr;
    auto panel = std::make_unique<PanelEmulator>(info->id, info->deviceType);
    const QByteArray stored = m_db.panelState(info->id);
    if (stored.isEmpty() || !panel->restore(stored)) {
        if (!stored.isEmpty())
            qCWarning(lcRelay, "relay: the stored state of panel %s is damaged; starting afresh",
                      qPrintable(info->id));
        panel->initialise(m_db.nicknames(info->id), m_db.nowMs());
    }
    m_db.setPanelState(info->id, panel->save());
    // Taken before the move empties the unique_ptr. The emulator itself stays where it is, so the
    // pointer remains good while the map owns it.
    PanelEmulator* raw = panel.get();
    m_panels.emplace(id, std::move(panel));
    return raw;
}

// Empty until the user has sent a zone.
QString RelayServer::userZone(const QString& identity) const {
    const auto it = m_userZones.find(key(identity));
    return it == m_userZones.end() ? QString() : it->second;
}

// Not const, because the first request for a panel may load or create it.
const PanelEmulator* RelayServer::panel(const QString& panelId) {
    return emulator(panelId);
}

void RelayServer::deliver(const QString& panelId, const PanelOutput& out,
                          const QString& requesterKey) {
    PanelEmulator* panel = emulator(panelId);
    if (!panel) return;
    // Stored before anyone hears of it, so an answer is never ahead of what survives a restart.
    if (out.changed && !m_db.setPanelState(panel->panelId(), panel->save()))
        qCWarning(lcRelay, "relay: could not store the state of panel %s",
                  qPrintable(panel->panelId()));
    if (!out.answers.isEmpty()) {
        // Built from the current bindings at each delivery, so a user who is no longer bound gets
        // nothing, even while still connected.
        QSet<QString> bound;
        for (const Binding& b : m_db.bindingsOf(panel->panelId()))
            bound.insert(key(b.userId));
        const QList<Connection*> all = m_connections;
        for (const PanelOutput::Answer& a : out.answers) {
            for (Connection* c : all) {
                if (c->identity.isEmpty() || !m_connections.contains(c)) continue;
                const QString k = key(c->identity);
                // A result belongs to the request that caused it; reports go to everyone bound.
                const bool wanted =
                    a.toRequester ? (k == requesterKey && bound.contains(k)) : bound.contains(k);
                if (wanted) sendFrame(c, panel->panelId() + c->identity + a.text);
            }
        }
    }
    // Events are passed on even when nobody bound to the panel is connected.
    for (const QString& text : out.events)
        m_events.panelEvent(panel->panelId(), text);
}

// Plays the sensor a user would press during learning: after the delay it transmits by itself. A
// negative delay turns this off, so learning waits for enrolSensor().
void RelayServer::watchLearning(const QString& panelId) {
    PanelEmulator* panel = emulator(panelId);
    if (!panel || m_learnDelayMs < 0 || !panel->learningSlot()) return;
    const int slot = *panel->learningSlot();
    const QString id = panel->panelId();
    // The timer keeps the id and slot and looks the panel up afresh. If slot 5 was being learnt
    // and the panel has moved on to 6, the timer for 5 does nothing.
    QTimer::singleShot(m_learnDelayMs, this, [this, id, slot] {
        PanelEmulator* p = emulator(id);
        if (!p || p->learningSlot() != slot) return; // stopped, or another slot by now
        deliver(id, p->sensorTransmits(PanelEmulator::demoSensorType(slot), m_db.nowMs()), {});
    });
}

// Slots count from 1 and the name list from 0, so slot 3 takes names[2]. A slot without an entry
// gives an empty name. False means only that the panel is unknown.
bool RelayServer::triggerSensor(const QString& panelId, int slot) {
    PanelEmulator* p = emulator(panelId);
    if (!p) return false;
    const QStringList names = m_db.nicknames(p->panelId());
    deliver(p->panelId(), p->triggerSensor(slot, names.value(slot - 1), m_db.nowMs()), {});
    return true;
}

// True means that the panel exists, not that its state changed. The empty requester key marks this
// as nobody's request, so only reports for everyone are sent.
bool RelayServer::armFromKeypad(const QString& panelId, int state) {
    PanelEmulator* p = emulator(panelId);
    if (!p) return false;
    deliver(p->panelId(), p->keypadState(state, m_db.nowMs()), {});
    return true;
}

// Needs a panel that is learning a slot. The result tells whether the transmission changed the
// lasting state.
bool RelayServer::enrolSensor(const QString& panelId, const QString& typeCode) {
    PanelEmulator* p = emulator(panelId);
    if (!p || !p->learningSlot()) return false;
    const PanelOutput out = p->sensorTransmits(typeCode, m_db.nowMs());
    deliver(p->panelId(), out, {});
    return out.changed;
}

// All or nothing: the seeds go into a copy, so if the third of five is bad, the first two have not
// touched the live panel. Connected clients are sent no report.
bool RelayServer::seedSensors(const QString& panelId, const QList<SensorSeed>& seeds) {
    PanelEmulator* p = emulator(panelId);
    if (!p) return false;
    PanelEmulator seeded = *p;
    for (const SensorSeed& seed : seeds)
        if (!seeded.setSensor(seed)) return false;
    // Stored before the live panel is replaced, so a failed write leaves the emulator unchanged.
    if (!m_db.setPanelState(seeded.panelId(), seeded.save())) return false;
    *p = seeded;
    return true;
}

// Sends the text to everyone bound to the panel without asking the emulator or changing its state.
// It must be whole hex bytes, at least command and length; the length byte is not compared with
// the data.
bool RelayServer::sendPanelNotice(const QString& panelId, const QString& codeAndData) {
    PanelEmulator* p = emulator(panelId);
    if (!p || codeAndData.size() < 4 || codeAndData.size() % 2 != 0 || !codec::isHex(codeAndData))
        return false;
    PanelOutput out;
    out.all(codeAndData.toUpper());
    deliver(p->panelId(), out, {});
    return true;
}

// --- upkeep ---

void RelayServer::pingAll() {
    // A ping is judged at the following tick: one left unanswered is reported there and a new one
    // is sent. A missed ping does not close the connection.
    const QList<Connection*> all = m_connections;
    for (Connection* c : all) {
        if (c->identity.isEmpty() || !m_connections.contains(c)) continue;
        if (c->awaitingPong) {
            qCWarning(lcRelay, "relay: %s did not answer the last 5E00", qPrintable(c->identity));
            Q_EMIT pingMissed(c->identity);
        }
        // Set before sending, because the send may delete c.
        c->awaitingPong = true;
        // From the relay's services, not the zero identity: the app restarts its installer
        // countdown on every frame except state reports and the broadcast identity's.
        sendFrame(c, kBroadcastId + c->identity + QStringLiteral("5E00"));
    }
}

// --- sending ---

void RelayServer::sendFrame(Connection* c, const QString& text) {
    QString frame = codec::encodeFunc(text, randomOffset);
    // Nothing is sent when encoding gives no frame.
    if (frame.isEmpty()) return;
    // Body, offset byte, checksum byte, then "ZZ".
    if (m_faults.badChecksum) {
        // In a frame of 20 characters "ZZ" is at 18 and the checksum at 16. Adding one, with FF
        // wrapping to 00, always gives a wrong value of the same width.
        const qsizetype at = frame.size() - 4;
        const int sum = frame.mid(at, 2).toInt(nullptr, 16);
        frame.replace(
            at, 2, QStringLiteral("%1").arg((sum + 1) & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    }
    if (m_faults.garble) {
        // Every third character becomes a G, which is no hex digit; in a frame of 20 these are 2,
        // 5, 8, 11, 14 and 17. The first and last two stay, so the frame marks survive.
        for (qsizetype i = 2; i < frame.size() - 2; i += 3)
            frame[i] = QLatin1Char('G');
    }
    sendLine(c, frame.toLatin1() + '\n');
}

void RelayServer::sendLine(Connection* c, const QByteArray& line) {
    if (m_faults.delayMs > 0) {
        // Held answers go to the socket they were meant for, if it is still there by then.
        QPointer<QTcpSocket> socket = c->socket;
        // Captures the guarded socket instead of c, which may be deleted during the delay. The
        // return right after writing matters, as writeLine may change the list being walked.
        QTimer::singleShot(m_faults.delayMs, this, [this, socket, line] {
            for (Connection* target : std::as_const(m_connections))
                if (socket && target->socket == socket) return writeLine(target, line);
        });
        return;
    }
    writeLine(c, line);
}

// write() only queues the data, so bytesToWrite() shows how far the client lags behind. Above the
// cap the socket is aborted, which discards what is queued.
void RelayServer::writeLine(Connection* c, const QByteArray& line) {
    c->socket->write(line);
    // A client that does not read its answers is not allowed to pile them up here.
    if (c->socket->bytesToWrite() > kWriteBacklogCap) {
        qCWarning(lcRelay, "relay: closing a connection that does not read");
        QTcpSocket* socket = c->socket;
        socket->abort();
        if (m_connections.contains(c)) onDisconnected(c);
    }
}

} // namespace vigil::sim
