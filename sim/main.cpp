// vigil-sim: the relay, the panels, the account service and the relay web server in one program.

#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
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

} // namespace

// Exits with 2 for bad arguments, seeds or signal setup, 1 when the servers do not start, and
// otherwise with the event loop's status.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both names must be set before the data option is built, because its default,
    // AppDataLocation, is a path made from them.
    QCoreApplication::setApplicationName(QStringLiteral("vigil-sim"));
    QCoreApplication::setOrganizationName(QStringLiteral("vigil"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A stand-in for the relay, the alarm panels behind it, the account service and the relay "
        "web server.\nPrints one line \"ready relay=ADDR:PORT api=http://ADDR:PORT "
        "web=http://ADDR:PORT\" on stdout once all three listen; logs go to stderr."));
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
    parser.addOptions({listen, relayPort, apiPort, webPort, data, fault, learnDelay, sensors});
    // Prints and exits by itself on --help or an unknown option, so the code below sees only
    // options that parsed.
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
    // writableLocation() returns an empty string when it finds no location, and --data can be
    // given empty too.
    if (options.dataDir.isEmpty())
        return usage(QStringLiteral("no data folder; give one with --data DIR"));
    QString error;
    const auto faults = vigil::sim::SimFaults::parse(parser.value(fault), &error);
    if (!faults) return usage(error);
    int learnMs = vigil::sim::RelayServer::kDefaultLearnMs;
    if (parser.isSet(learnDelay)) {
        const QString text = parser.value(learnDelay).trimmed();
        bool ok = false;
        // The word never becomes -1. A typed -1 parses to the same number but is refused below,
        // because that check goes by the text.
        learnMs = text == QLatin1String("never") ? -1 : text.toInt(&ok);
        if (text != QLatin1String("never") && (!ok || learnMs < 0 || learnMs > 3600 * 1000))
            return usage(QStringLiteral("--learn-delay takes milliseconds 0-3600000 or never"));
    }
    // Seeds are parsed before anything starts, so a misspelt one ends the program early; they are
    // applied only once the simulator runs.
    QList<std::pair<QString, QList<vigil::sim::SensorSeed>>> seeds;
    for (const QString& value : parser.values(sensors)) {
        const auto seed = vigil::sim::Simulator::parseSensorSeeds(value, &error);
        if (!seed) return usage(error);
        seeds.append(*seed);
    }

    // The pair must exist before the handlers are installed, or an early signal would write to
    // descriptor -1. A signal during startup leaves its byte in the socket until the event loop
    // reads it.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return usage(QStringLiteral("cannot set up signal handling"));
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // Takes the byte out of the socket; left there, it would keep the notifier firing.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls cut short by the signal are resumed where the platform allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a connection the client has closed would otherwise kill the process; now the
    // write fails with an error.
    std::signal(SIGPIPE, SIG_IGN);

    vigil::sim::Simulator sim;
    sim.setFaults(*faults);
    sim.setLearnDelay(learnMs);
    if (!sim.start(options, &error)) {
        std::fprintf(stderr, "vigil-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Runs before the ready line, so a script that waits for that line finds the sensors in place.
    for (const auto& [panel, list] : seeds) {
        if (!sim.seedSensors(panel, list, &error)) {
            sim.stop();
            return usage(error);
        }
    }
    std::fprintf(stdout, "%s\n", qPrintable(sim.readyLine()));
    // Standard output is fully buffered when it goes to a pipe, so without the flush a waiting
    // parent process would not see the line.
    std::fflush(stdout);
    std::fprintf(stderr, "vigil-sim: data in %s\n", qPrintable(sim.database().directory()));

    const int status = app.exec();
    // Reached after quit(), which the signal notifier calls, so the servers stop in normal code
    // and not inside a signal handler.
    sim.stop();
    std::fprintf(stderr, "vigil-sim: stopped\n");
    return status;
}
