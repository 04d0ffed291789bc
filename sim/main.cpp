// vigil-sim: the relay, the panels, the account service and the relay web server in one program.

#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair, global because a signal handler gets no context argument: onSignal()
// writes to end 0 and the notifier in main() reads end 1.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: wake the event loop, which stops the servers.
void onSignal(int) {
    const char byte = 1;
    // The result is dropped, since a handler has no good way to report a failed write.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// Leaves *port alone on failure. The range check matters because of the cast: 65536 would wrap to
// 0, which means any free port.
bool parsePort(const QString& text, quint16* port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) return false;
    *port = quint16(value);
    return true;
}

// A closed standard descriptor would be handed to the next file or socket opened (the database,
// the signal pipe), and the ready line or the commands would go there.
void fillStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        [[maybe_unused]] const int opened =
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

// The caps (1024 relay connections, 256 for each web server, push channels, the database) need
// more descriptors than a login shell's usual 1024; without them a crowd would make accept() fail
// before any cap is reached.
void raiseFileLimit() {
    constexpr rlim_t kWanted = 4096;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= kWanted) return;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? kWanted : std::min(files.rlim_max, kWanted);
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// Fault switches at run time: one command a line on standard input, one answer line on stdout for
// each ("ok", the switches, or "error REASON"). The end of the input ends only the commands: a
// service manager gives the program /dev/null and it keeps serving.
class Commands {
public:
    static constexpr qsizetype kLineCap = 4096; // bytes of one line, its end not counted

    explicit Commands(vigil::sim::Simulator& sim)
        : m_sim(sim), m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
        m_retry.setSingleShot(true);
        m_retry.setInterval(1000);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier,
                         [this] { readSome(); });
        QObject::connect(&m_retry, &QTimer::timeout, &m_retry,
                         [this] { m_notifier.setEnabled(true); });
    }

private:
    // One read per wake-up: the descriptor is shared with whoever started us, so it stays blocking.
    void readSome() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0 && errno == EIO && ::isatty(STDIN_FILENO)) {
            // A background job's terminal (SIGTTIN is ignored): it may come to the front later.
            m_notifier.setEnabled(false);
            m_retry.start();
            return;
        }
        if (n <= 0) {
            // Without this the notifier would fire for ever at the end of a pipe or a file.
            m_notifier.setEnabled(false);
            if (!m_skipping && !m_line.isEmpty()) handle(m_line); // a last line without its end
            m_line.clear();
            return;
        }
        const char* at = chunk;
        const char* const end = chunk + n;
        while (at < end) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* const stop = newline ? newline : end;
            if (!m_skipping) {
                if (m_line.size() + (stop - at) > kLineCap) {
                    // Refused once, at once; the rest of the line is read into nothing.
                    m_skipping = true;
                    m_line.clear();
                    answer(QStringLiteral("error line longer than %1 bytes").arg(kLineCap));
                } else {
                    m_line.append(at, stop - at);
                }
            }
            if (!newline) break;
            if (!m_skipping) handle(m_line);
            m_line.clear();
            m_skipping = false;
            at = newline + 1;
        }
    }

    void handle(const QByteArray& raw) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) return;
        static const QRegularExpression space(QStringLiteral("\\s"));
        const qsizetype gap = line.indexOf(space);
        const QString command = gap < 0 ? line : line.left(gap);
        const QString rest = gap < 0 ? QString() : line.mid(gap).trimmed();
        if (command == QLatin1String("faults")) {
            if (!rest.isEmpty()) return answer(QStringLiteral("error faults takes nothing"));
            const QString now = m_sim.faults().text();
            return answer(now.isEmpty() ? QStringLiteral("none") : now);
        }
        if (command != QLatin1String("fault"))
            return answer(QStringLiteral("error unknown command \"%1\"").arg(command.left(64)));
        // Commas alone are no list: "fault ," would otherwise clear every switch unasked.
        if (rest.split(QLatin1Char(','), Qt::SkipEmptyParts).isEmpty())
            return answer(QStringLiteral("error fault takes a list of switches, or none"));
        vigil::sim::SimFaults faults;
        if (rest != QLatin1String("none")) {
            QString error;
            const auto parsed = vigil::sim::SimFaults::parse(rest, &error);
            if (!parsed) return answer(QStringLiteral("error ") + error);
            faults = *parsed;
        }
        m_sim.setFaults(faults);
        const QString now = faults.text();
        std::fprintf(stderr, "vigil-sim: faults now %s\n",
                     qPrintable(now.isEmpty() ? QStringLiteral("none") : now));
        answer(QStringLiteral("ok"));
    }

    // An answer repeats words of the input: whatever is not printable (a terminal's escapes, a
    // line end) is shown as "?", so that every answer stays one plain line.
    static void answer(QString text) {
        for (QChar& c : text)
            if (!c.isPrint()) c = QLatin1Char('?');
        const QByteArray line = text.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }

    vigil::sim::Simulator& m_sim;
    QSocketNotifier m_notifier;
    QTimer m_retry;
    QByteArray m_line;
    bool m_skipping = false; // inside a line that was refused
};

} // namespace

int main(int argc, char** argv) {
    fillStandardDescriptors();
    raiseFileLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vigil-sim"));
    QCoreApplication::setOrganizationName(QStringLiteral("vigil"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A stand-in for the relay, the alarm panels behind it, the account service and the relay "
        "web server.\nPrints one line \"ready relay=ADDR:PORT api=http://ADDR:PORT "
        "web=http://ADDR:PORT\" on stdout once all three listen; logs go to stderr.\nThen reads "
        "commands on stdin, one a line, and answers each with one line on stdout: \"fault LIST\" "
        "or \"fault none\" sets the fault switches, \"faults\" prints them."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to listen on."), QStringLiteral("ADDR"),
                                    QStringLiteral("127.0.0.1"));
    const QCommandLineOption relayPort(QStringLiteral("relay-port"),
                                       QStringLiteral("Relay TCP port (0 = any free port)."),
                                       QStringLiteral("N"), QStringLiteral("8000"));
    const QCommandLineOption apiPort(QStringLiteral("api-port"),
                                     QStringLiteral("Account service HTTP port (0 = any)."),
                                     QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption webPort(QStringLiteral("web-port"),
                                     QStringLiteral("Relay web server HTTP port (0 = any)."),
                                     QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption data(
        QStringLiteral("data"), QStringLiteral("Folder of the database, outbox and QR pictures."),
        QStringLiteral("DIR"), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave: a comma list of unreachable, drop-after=N, delay=MS, garble, "
                       "bad-checksum, http-slow=MS, http-down, http-nonjson."),
        QStringLiteral("LIST"));
    const QCommandLineOption learnDelay(
        QStringLiteral("learn-delay"),
        QStringLiteral("How long after an enrolment starts the simulated sensor transmits: "
                       "milliseconds (0 = at once), or \"never\". Default 3000."),
        QStringLiteral("MS"));
    const QCommandLineOption sensors(
        QStringLiteral("sensors"),
        QStringLiteral("Put sensors into a panel's slots at start (stored like any change): "
                       "PANEL:SLOT=TYPE[/ACTION],... e.g. 01A1B2C3D4E5F601:12=11,13=23/12; type "
                       "00 empties a slot. May be given once per panel."),
        QStringLiteral("SEEDS"));
    const QCommandLineOption minimalPasswordCost(
        QStringLiteral("minimal-password-cost"),
        QStringLiteral("For test runs: hash new passwords at the library's minimum cost (fast, "
                       "weak). Never for accounts people use."));
    parser.addOptions({listen, relayPort, apiPort, webPort, data, fault, learnDelay, sensors,
                       minimalPasswordCost});
    parser.process(app);

    auto usage = [](const QString& why) {
        std::fprintf(stderr, "vigil-sim: %s\n", qPrintable(why));
        return 2;
    };
    vigil::sim::SimulatorOptions options;
    if (!options.address.setAddress(parser.value(listen)))
        return usage(QStringLiteral("not an address: %1").arg(parser.value(listen)));
    if (!parsePort(parser.value(relayPort), &options.relayPort) ||
        !parsePort(parser.value(apiPort), &options.apiPort) ||
        !parsePort(parser.value(webPort), &options.webPort))
        return usage(QStringLiteral("a port is a number from 0 to 65535"));
    options.dataDir = parser.value(data);
    if (parser.isSet(minimalPasswordCost))
        options.accountLimits.passwordCost = vigil::sim::PasswordCost::Minimal;
    if (options.dataDir.isEmpty())
        return usage(QStringLiteral("no data folder; give one with --data DIR"));
    QString error;
    const auto faults = vigil::sim::SimFaults::parse(parser.value(fault), &error);
    if (!faults) return usage(error);
    int learnMs = vigil::sim::RelayServer::kDefaultLearnMs;
    if (parser.isSet(learnDelay)) {
        const QString text = parser.value(learnDelay).trimmed();
        bool ok = false;
        learnMs = text == QLatin1String("never") ? -1 : text.toInt(&ok);
        if (text != QLatin1String("never") && (!ok || learnMs < 0 || learnMs > 3600 * 1000))
            return usage(QStringLiteral("--learn-delay takes milliseconds 0-3600000 or never"));
    }
    QList<std::pair<QString, QList<vigil::sim::SensorSeed>>> seeds;
    for (const QString& value : parser.values(sensors)) {
        const auto seed = vigil::sim::Simulator::parseSensorSeeds(value, &error);
        if (!seed) return usage(error);
        seeds.append(*seed);
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return usage(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Reading a terminal from the background fails instead of stopping the whole simulator.
    std::signal(SIGTTIN, SIG_IGN);

    vigil::sim::Simulator sim;
    sim.setFaults(*faults);
    sim.setLearnDelay(learnMs);
    if (!sim.start(options, &error)) {
        std::fprintf(stderr, "vigil-sim: %s\n", qPrintable(error));
        return 1;
    }
    for (const auto& [panel, list] : seeds) {
        if (!sim.seedSensors(panel, list, &error)) {
            sim.stop();
            return usage(error);
        }
    }
    std::fprintf(stdout, "%s\n", qPrintable(sim.readyLine()));
    std::fflush(stdout);
    std::fprintf(stderr, "vigil-sim: data in %s\n", qPrintable(sim.database().directory()));
    Commands commands(sim); // answers come after the ready line, never before it

    const int status = app.exec();
    sim.stop();
    std::fprintf(stderr, "vigil-sim: stopped\n");
    return status;
}
