#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace vigil::sim {

class EventSink;
class PanelEmulator;
class SimDatabase;
struct PanelOutput;
struct SensorSeed;

struct RelayFaults {
    bool unreachable = false; // every frame to a panel is answered by the line "msg:success 0"
    int dropAfterFrames = 0;  // >0: close a client connection after it sent this many frames
    int delayMs = 0;          // hold every answer this long
    bool garble = false;      // answers with non-hex junk in the body
    bool badChecksum = false; // answers with a wrong checksum byte (the app must still use them)
};

// What one client may hold of the relay. Times are in milliseconds of the relay's deadline clock.
// A full relay still takes a newcomer: the oldest connection that has not logged in makes room, if
// its address holds at least two such connections more than the newcomer's. A logged-in user is
// never dropped for a newcomer.
struct RelayLimits {
    int maxConnections = 1024;
    int maxPerAddress = 256;         // connections from one client address
    int maxUnloggedPerAddress = 128; // of those, not logged in yet
    qint64 loginMs = 10000;          // a connection logs in this long after it opened, or goes
    int framesPerTurn = 32;          // frames of one connection before the others get a turn
};

// One switch of the command line's fault list ("unreachable", "drop-after=N", "delay=MS",
// "garble", "bad-checksum") applied to faults. False when item is not a relay switch or its number
// is not a whole number of at least 0 (faults is then unchanged).
bool applyRelayFault(const QString& item, RelayFaults& faults);

// The relay: TCP clients log in as a user with "770100" and talk to the panel they are bound to.
// Bindings are read from the database on every frame, so a change made by the account service
// takes effect on the next frame. One thread, the one that created it.
class RelayServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kLineCap = 64 * 1024;        // one frame from a client
    static constexpr qint64 kWriteBacklogCap = 1024 * 1024; // answers a client has not read
    static constexpr qint64 kReadBuffer = 64 * 1024; // unread input a connection may park here
    static constexpr int kDefaultPingMs = 60 * 1000;
    static constexpr int kDefaultLearnMs = 3000;

    RelayServer(SimDatabase& db, EventSink& events, QObject* parent = nullptr);
    ~RelayServer() override;

    bool listen(const QHostAddress& address, quint16 port); // 0 = any free port
    quint16 port() const;
    QHostAddress address() const;
    QString errorString() const;
    void setFaults(const RelayFaults& faults);
    RelayFaults faults() const { return m_faults; }
    void close();

    void setLimits(const RelayLimits& limits) { m_limits = limits; }
    RelayLimits limits() const { return m_limits; }
    // Deadlines are read on this clock (milliseconds, monotonic); the default is the real one.
    // Tests move their own clock and call sweep().
    void setDeadlineClock(std::function<qint64()> nowMs);
    // Closes the connections that did not log in in time; the relay also does this every second.
    void sweep();

    // --- things that happen at a panel (tests, demo) ---
    // A sensor trips: an alarm, a fire, a panic or only an event, by its type, action and the
    // panel's state. False for an unknown panel.
    bool triggerSensor(const QString& panelId, int slot);
    // Someone uses the panel's keypad: 1 disarm, 2 home, 3 arm, 9 panic.
    bool armFromKeypad(const QString& panelId, int state);
    // The sensor the panel is learning transmits with this type code; false when not learning.
    bool enrolSensor(const QString& panelId, const QString& typeCode);
    // Puts sensors into a panel's slots and stores its state; nobody is told (the app reads them
    // when it asks). All or nothing: false for an unknown panel or any bad seed.
    bool seedSensors(const QString& panelId, const QList<SensorSeed>& seeds);
    // A message of the panel's own ("5F00", "500100", ...) to every user bound to it.
    bool sendPanelNotice(const QString& panelId, const QString& codeAndData);
    // The zone byte this user last told the relay with "8001" ("" when none since the relay
    // started); the first 15 digits of the identity count.
    QString userZone(const QString& identity) const;
    // The panel's emulator (loaded from the database on first use), or nullptr.
    const PanelEmulator* panel(const QString& panelId);

    // --- link upkeep ---
    // Sends "5E00" from the broadcast identity to every logged-in connection now; connections that
    // left the last one unanswered are reported first (pingMissed). The relay also does this on its
    // own.
    void pingAll();
    void setPingInterval(int ms); // 0: only on pingAll()
    // How long after "learn" the simulated sensor transmits; <0: only through enrolSensor().
    void setLearnDelay(int ms) { m_learnDelayMs = ms; }
    int learnDelay() const { return m_learnDelayMs; }
    int connectionCount() const;

Q_SIGNALS:
    void pingAnswered(const QString& identity);
    void pingMissed(const QString& identity);
    // A frame or line the relay threw away, and why (tests wait on it).
    void frameDropped(const QString& reason);

private:
    struct Connection;

    void onNewConnection();
    void onReadyRead(Connection* c);
    // One turn of a connection: at most framesPerTurn frames, then the others' turn.
    void serve(Connection* c);
    void serveReady();
    // Whether a newcomer from address gets a place, making room for it when the relay is full.
    bool admit(const QString& address);
    void onDisconnected(Connection* c);
    void loggedIn(Connection* c, const QString& identity);
    void logCrowd();
    void handleFrame(Connection* c, const QByteArray& body);
    void handleService(Connection* c, const QString& codeAndData);
    void pongReceived(Connection* c);
    void handleUserFrame(Connection* c, const QString& destination, const QString& codeAndData);
    void drop(Connection* c, const QString& reason);

    PanelEmulator* emulator(const QString& panelId);
    void deliver(const QString& panelId, const PanelOutput& out, const QString& requesterKey);
    void watchLearning(const QString& panelId);
    void sendFrame(Connection* c, const QString& text);
    void sendLine(Connection* c, const QByteArray& line);
    void writeLine(Connection* c, const QByteArray& line);

    SimDatabase& m_db;
    EventSink& m_events;
    QTcpServer* m_server = nullptr;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_sweepTimer = nullptr;
    QList<Connection*> m_connections; // in the order they opened
    QHash<QString, int> m_perAddress; // connections by client address
    QHash<QString, int> m_unloggedPerAddress;
    // What the crowd cost since the last sweep, logged once a sweep rather than once a socket.
    int m_refused = 0;
    int m_madeRoom = 0;
    int m_loginLate = 0;
    QList<Connection*> m_ready; // connections with input left over from their last turn
    bool m_turnScheduled = false;
    RelayLimits m_limits;
    std::function<qint64()> m_clock;
    std::map<QString, std::unique_ptr<PanelEmulator>> m_panels;
    RelayFaults m_faults;
    std::map<QString, QString> m_userZones; // user key -> zone byte of "8001"
    int m_learnDelayMs = kDefaultLearnMs;
};

} // namespace vigil::sim
