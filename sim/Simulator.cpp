/*
 * Runs the account service, push channel, web server and relay over one shared database, as a unit
 * that starts and stops together. start() opens the database, builds the servers, hands them their
 * limits and makes three of them listen; a failure on the way goes through stop(), which takes
 * everything down again. Faults and the learn delay are kept here and passed on, since the servers
 * are built anew at each start. Two parsers turn fault switches and sensor lists into values and
 * reject the whole text when one item is bad.
 */
#include "Simulator.h"

#include "AccountService.h"
#include "PushChannel.h"
#include "WebServer.h"

#include "RelayServer.h"

#include <QRegularExpression>

namespace vigil::sim {

// Carries over only the relay's five switches; the HTTP ones reach the account service and the web
// server through Simulator::setFaults().
RelayFaults SimFaults::relay() const {
    RelayFaults r;
    r.unreachable = unreachable;
    r.dropAfterFrames = dropAfterFrames;
    r.delayMs = delayMs;
    r.garble = garble;
    r.badChecksum = badChecksum;
    return r;
}

// All or nothing: one bad item gives no faults at all. A repeated HTTP switch simply overwrites,
// so "http-slow=5,http-slow=9" ends with 9, and an empty text gives the default, fault-free value.
std::optional<SimFaults> SimFaults::parse(const QString& switches, QString* error) {
    SimFaults f;
    RelayFaults relay;
    const QStringList items = switches.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        // The relay's own switches are the relay's to read; the rest belong to the HTTP side.
        if (applyRelayFault(item, relay)) continue;
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        const bool hasValue = item.contains(QLatin1Char('='));
        bool ok = false;
        // Takes everything after the first '=', so "http-slow=5=6" yields "5=6", which is no
        // number and is refused.
        const int value = item.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        bool accepted = false;
        // The delay runs from 0 to 3,600,000 ms, one hour. The two switches below take no value,
        // so "http-down=1" is refused.
        if (name == QLatin1String("http-slow") && hasValue && ok && value >= 0 &&
            value <= 3600 * 1000) {
            f.httpSlowMs = value;
            accepted = true;
        } else if (name == QLatin1String("http-down") && !hasValue) {
            accepted = f.httpDown = true;
        } else if (name == QLatin1String("http-nonjson") && !hasValue) {
            accepted = f.httpNonJson = true;
        }
        if (!accepted) {
            if (error)
                *error = QStringLiteral("unknown or malformed fault \"%1\"").arg(item.trimmed());
            return std::nullopt;
        }
    }
    // The relay's switches were gathered in a RelayFaults of their own, because applyRelayFault()
    // writes to that type; they are merged once every item has been accepted.
    f.unreachable = relay.unreachable;
    f.dropAfterFrames = relay.dropAfterFrames;
    f.delayMs = relay.delayMs;
    f.garble = relay.garble;
    f.badChecksum = relay.badChecksum;
    return f;
}

// Numbers of 0 count as not set and are left out, so "http-slow=0" parses but comes back as "".
QString SimFaults::text() const {
    QStringList items;
    if (unreachable) items << QStringLiteral("unreachable");
    if (dropAfterFrames > 0) items << QStringLiteral("drop-after=%1").arg(dropAfterFrames);
    if (delayMs > 0) items << QStringLiteral("delay=%1").arg(delayMs);
    if (garble) items << QStringLiteral("garble");
    if (badChecksum) items << QStringLiteral("bad-checksum");
    if (httpSlowMs > 0) items << QStringLiteral("http-slow=%1").arg(httpSlowMs);
    if (httpDown) items << QStringLiteral("http-down");
    if (httpNonJson) items << QStringLiteral("http-nonjson");
    return items.join(QLatin1Char(','));
}

Simulator::Simulator(QObject* parent) : QObject(parent) {}

Simulator::~Simulator() {
    stop();
}

// Safe to call while running: the old servers go first. The options are stored before anything can
// fail, because host() and address() read them.
bool Simulator::start(const SimulatorOptions& options, QString* error) {
    stop();
    m_options = options;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        stop();
        return false;
    };
    m_db.setPasswordCost(options.accountLimits.passwordCost);
    if (!m_db.open(options.dataDir, error)) {
        stop();
        return false;
    }
    // The account service comes first, since the push channel and the relay are both built on a
    // reference to it.
    m_account = std::make_unique<AccountService>(m_db);
    m_account->setLimits(options.httpLimits);
    m_account->setAccountLimits(options.accountLimits);
    m_push = std::make_unique<PushChannel>(*m_account, m_db);
    m_push->setLimits(options.pushLimits);
    m_web = std::make_unique<WebServer>(m_db.directory() + QStringLiteral("/qr"));
    m_web->setLimits(options.httpLimits);
    m_relay = std::make_unique<RelayServer>(m_db, *m_account);
    m_relay->setLimits(options.relayLimits);
    if (!m_relay->listen(options.address, options.relayPort))
        return fail(QStringLiteral("the relay cannot listen on %1:%2")
                        .arg(options.address.toString())
                        .arg(options.relayPort));
    if (!m_account->listen(options.address, options.apiPort))
        return fail(QStringLiteral("the account service cannot listen on %1:%2")
                        .arg(options.address.toString())
                        .arg(options.apiPort));
    if (!m_web->listen(options.address, options.webPort))
        return fail(QStringLiteral("the web server cannot listen on %1:%2")
                        .arg(options.address.toString())
                        .arg(options.webPort));
    // Has to follow listen(): with apiPort 0 the real port is known only now, and the links in
    // mails are built on this URL.
    m_account->setPublicBaseUrl(apiUrl());
    m_running = true;
    // The servers are new and know nothing of what was set before start(), so the kept faults and
    // learn delay are applied again here.
    setFaults(m_faults);
    m_relay->setLearnDelay(m_learnDelayMs);
    return true;
}

void Simulator::stop() {
    m_running = false;
    // The relay holds on to the database and the account service: it goes first.
    if (m_relay) m_relay->close();
    // Reset in reverse order of dependence: the relay and the push channel refer to the account
    // service, and it refers to the database. The null checks let stop() run twice, or after a
    // start() that failed halfway.
    m_relay.reset();
    m_push.reset();
    if (m_account) m_account->close();
    if (m_web) m_web->close();
    m_account.reset();
    m_web.reset();
    m_db.close();
}

quint16 Simulator::relayPort() const {
    return m_relay ? m_relay->port() : 0;
}

quint16 Simulator::apiPort() const {
    return m_account ? m_account->port() : 0;
}

quint16 Simulator::webPort() const {
    return m_web ? m_web->port() : 0;
}

// An IPv6 address needs brackets before a port can follow it: "::1" becomes "[::1]".
QString Simulator::host() const {
    const QString a = m_options.address.toString();
    return m_options.address.protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + a + QLatin1Char(']')
               : a;
}

QString Simulator::apiUrl() const {
    return QStringLiteral("http://%1:%2").arg(host()).arg(apiPort());
}

QString Simulator::webUrl() const {
    return QStringLiteral("http://%1:%2").arg(host()).arg(webPort());
}

QString Simulator::readyLine() const {
    return QStringLiteral("ready relay=%1:%2 api=%3 web=%4")
        .arg(host())
        .arg(relayPort())
        .arg(apiUrl(), webUrl());
}

// Reaches only servers that exist and is not kept, so it must be called after start(), and again
// after each later one.
void Simulator::setDeadlineClock(const std::function<qint64()>& nowMs) {
    if (m_account) m_account->setDeadlineClock(nowMs);
    if (m_web) m_web->setDeadlineClock(nowMs);
    if (m_push) m_push->setDeadlineClock(nowMs);
    if (m_relay) m_relay->setDeadlineClock(nowMs);
}

void Simulator::sweep() {
    if (m_account) m_account->sweep();
    if (m_web) m_web->sweep();
    if (m_push) m_push->sweep();
    if (m_relay) m_relay->sweep();
}

// Works before start() too: the value is stored first, and start() passes it on.
void Simulator::setFaults(const SimFaults& faults) {
    m_faults = faults;
    if (m_relay) m_relay->setFaults(faults.relay());
    HttpFaults http;
    http.slowMs = faults.httpSlowMs;
    http.down = faults.httpDown;
    http.nonJson = faults.httpNonJson;
    if (m_account) m_account->setFaults(http);
    if (m_web) {
        HttpFaults web = http;
        web.nonJson = false; // the web server's answers are not JSON anyway
        m_web->setFaults(web);
    }
}

void Simulator::setLearnDelay(int ms) {
    // Every negative delay becomes -1, so learnDelay() has a single value for "never".
    m_learnDelayMs = ms < 0 ? -1 : ms;
    if (m_relay) m_relay->setLearnDelay(m_learnDelayMs);
}

bool Simulator::seedSensors(const QString& panelId, const QList<SensorSeed>& seeds,
                            QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!m_relay) return fail(QStringLiteral("the simulator is not running"));
    if (!m_db.panel(panelId)) return fail(QStringLiteral("no panel %1").arg(panelId));
    if (!m_relay->seedSensors(panelId, seeds))
        return fail(QStringLiteral("the sensors for panel %1 do not fit its slots").arg(panelId));
    return true;
}

// Reads "01a1b2c3d4e5f601:12=11,13=23/12" as panel 01A1B2C3D4E5F601 with slot 12 of type "11" and
// no action, and slot 13 of type "23" with action "12". Letters may be in either case.
std::optional<std::pair<QString, QList<SensorSeed>>>
Simulator::parseSensorSeeds(const QString& text, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("bad sensors \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return fail(QStringLiteral("PANEL:SLOT=TYPE[/ACTION],... expected"));
    const QString panel = text.left(colon).trimmed().toUpper();
    static const QRegularExpression identity(QStringLiteral("^[0-9A-F]{16}$"));
    if (!identity.match(panel).hasMatch()) return fail(QStringLiteral("a panel is 16 hex digits"));
    QList<SensorSeed> seeds;
    for (const QString& item : text.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        SensorSeed seed;
        bool ok = false;
        seed.slot = item.section(QLatin1Char('='), 0, 0).trimmed().toInt(&ok);
        const QString value = item.section(QLatin1Char('='), 1).trimmed().toUpper();
        seed.type = value.section(QLatin1Char('/'), 0, 0);
        seed.action = value.section(QLatin1Char('/'), 1);
        // A missing '=' leaves the type empty and a second '/' would end up inside the action, so
        // both are refused here; the ranges are left to isSensorSeed().
        if (!ok || !item.contains(QLatin1Char('=')) || value.count(QLatin1Char('/')) > 1 ||
            !PanelEmulator::isSensorSeed(seed))
            return fail(QStringLiteral("\"%1\" is not SLOT=TYPE[/ACTION] with a slot 1-64, a "
                                       "type byte and an action 00-02 or 10-12")
                            .arg(item.trimmed()));
        seeds.append(seed);
    }
    // Empty items are skipped by the split, so "PANEL:" and "PANEL:,," arrive here without a seed.
    if (seeds.isEmpty()) return fail(QStringLiteral("no slot given"));
    return std::pair{panel, seeds};
}

} // namespace vigil::sim
