#pragma once

#include "AccountService.h"
#include "PanelEmulator.h"
#include "PushChannel.h"
#include "RelayServer.h"
#include "SimDatabase.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace vigil::sim {

class AccountService;
class PushChannel;
class WebServer;

struct SimulatorOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 relayPort = 0; // 0 = any free port
    quint16 apiPort = 0;
    quint16 webPort = 0;
    QString dataDir; // holds vigil-sim.sqlite, outbox.txt and the QR pictures
    // What one client may hold or ask for; the defaults suit a service and the tests alike.
    HttpLimits httpLimits;       // account service and web server
    AccountLimits accountLimits; // password hashing, recovery codes
    PushLimits pushLimits;
    RelayLimits relayLimits;
};

// Every way the simulator can be told to misbehave, for the app's fault tests.
struct SimFaults {
    // relay
    bool unreachable = false; // frames to a panel get "msg:success 0"
    int dropAfterFrames = 0;  // >0: close a client after it sent this many frames
    int delayMs = 0;          // hold every relay answer
    bool garble = false;      // answers with junk in the frame body
    bool badChecksum = false; // answers with a wrong checksum byte
    // account service and relay web server
    int httpSlowMs = 0;       // hold every HTTP answer
    bool httpDown = false;    // close every HTTP connection at once
    bool httpNonJson = false; // the account service answers an HTML error page

    // "unreachable,drop-after=N,delay=MS,garble,bad-checksum,http-slow=MS,http-down,http-nonjson"
    static std::optional<SimFaults> parse(const QString& switches, QString* error = nullptr);
    // The switches in force as parse() reads them, in the order above; "" when none is set.
    QString text() const;
    RelayFaults relay() const;
    bool operator==(const SimFaults&) const = default;
};

// The relay, the panels behind it, the account service and the relay web server on one event
// loop, over one database.
class Simulator : public QObject {
    Q_OBJECT
public:
    explicit Simulator(QObject* parent = nullptr);
    ~Simulator() override;

    // Opens the database in options.dataDir and starts the three servers; on failure nothing runs.
    bool start(const SimulatorOptions& options, QString* error = nullptr);
    // Stops the servers and closes the database; everything stored stays stored.
    void stop();
    bool isRunning() const { return m_running; }

    quint16 relayPort() const;
    quint16 apiPort() const;
    quint16 webPort() const;
    QHostAddress address() const { return m_options.address; }
    // "ready relay=ADDR:PORT api=http://ADDR:PORT web=http://ADDR:PORT"
    QString readyLine() const;
    QString apiUrl() const;
    QString webUrl() const;

    SimDatabase& database() { return m_db; }
    RelayServer* relay() const { return m_relay.get(); }
    AccountService* account() const { return m_account.get(); }
    WebServer* web() const { return m_web.get(); }
    PushChannel* push() const { return m_push.get(); }

    // The clock that connection deadlines are read on (monotonic milliseconds), for all servers.
    void setDeadlineClock(const std::function<qint64()>& nowMs);
    // Closes every connection that is past its deadline now.
    void sweep();

    void setFaults(const SimFaults& faults);
    SimFaults faults() const { return m_faults; }

    // How long after an enrolment starts the simulated sensor transmits: 0 at once (on the next
    // turn of the event loop), N after N ms of real time, <0 never (a test then decides the moment
    // with relay()->enrolSensor()). Kept across start(); --learn-delay of the program.
    void setLearnDelay(int ms);
    int learnDelay() const { return m_learnDelayMs; }
    // Puts sensors of any type (and action) into a panel's slots and stores the panel's state, as
    // --sensors does. All or nothing; false with error for a stopped simulator, an unknown panel
    // or a bad seed.
    bool seedSensors(const QString& panelId, const QList<SensorSeed>& seeds,
                     QString* error = nullptr);
    // One --sensors value: "PANEL:SLOT=TYPE[/ACTION],SLOT=TYPE[/ACTION]...", e.g.
    // "01A1B2C3D4E5F601:12=11,13=23/12". Nothing (and error) when it is not of that form.
    static std::optional<std::pair<QString, QList<SensorSeed>>>
    parseSensorSeeds(const QString& text, QString* error = nullptr);
    QList<OutboxMail> outbox() const { return m_db.outbox(); }

private:
    QString host() const;

    SimulatorOptions m_options;
    SimFaults m_faults;
    int m_learnDelayMs = RelayServer::kDefaultLearnMs;
    SimDatabase m_db;
    std::unique_ptr<AccountService> m_account;
    std::unique_ptr<WebServer> m_web;
    std::unique_ptr<RelayServer> m_relay;
    std::unique_ptr<PushChannel> m_push; // desktop apps' notifications
    bool m_running = false;
};

} // namespace vigil::sim
