/*
 * Reads the command line into the settings. parse() goes through the arguments once and stops at
 * the first problem, returning its message; no value means success. Options before the problem
 * have already been applied by then. When an option is repeated, the last one wins.
 */
#include "Settings.h"

#include <QStandardPaths>

namespace vigil {

namespace {
// Returns the message for a bad address, or nothing when it will do. The option's name is passed
// in because --api and --web share this check.
std::optional<QString> checkUrl(const QString& option, const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QStringLiteral("%1 needs an http:// or https:// address with a host").arg(option);
    return std::nullopt;
}
} // namespace

QString Settings::help() {
    return QStringLiteral(
        "Usage: vigil [options]\n"
        "  --relay HOST:PORT  the relay server (default relay.vigil.example:8000)\n"
        "  --api URL          the account service (default http://relay.vigil.example:3000)\n"
        "  --web URL          the relay's web server (default http://relay.vigil.example)\n"
        "  --data DIR         where the app keeps its record (default: the documents folder)\n"
        "  --drive            read automation commands, one JSON object a line, on standard input\n"
        "  --help             this text\n");
}

std::optional<QString> Settings::parse(const QStringList& arguments) {
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Taking a value also moves i past it, so the loop does not read it as an option. At the
        // end of the list it gives nothing, and each caller words its own error.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            return arguments[++i];
        };
        if (a == QLatin1String("--drive")) {
            drive = true;
        } else if (a == QLatin1String("--relay")) {
            const auto v = value();
            // The last colon splits host from port: "host:8000" has it at 4, giving port 8000.
            // Without a colon, or with nothing before it, the port stays 0 and is refused.
            const qsizetype colon = v ? v->lastIndexOf(QLatin1Char(':')) : -1;
            bool ok = false;
            const uint port = colon > 0 ? v->mid(colon + 1).toUInt(&ok) : 0;
            // The upper limit also guarantees that the cast to quint16 below loses nothing.
            if (!ok || port == 0 || port > 65535) return QStringLiteral("--relay needs HOST:PORT");
            relayHost = v->left(colon);
            relayPort = quint16(port);
        } else if (a == QLatin1String("--api") || a == QLatin1String("--web")) {
            const auto v = value();
            if (!v) return QStringLiteral("%1 needs an address").arg(a);
            const QUrl url(*v);
            if (auto error = checkUrl(a, url)) return error;
            (a == QLatin1String("--api") ? api : web) = url;
        } else if (a == QLatin1String("--data")) {
            const auto v = value();
            if (!v || v->isEmpty()) return QStringLiteral("--data needs a folder");
            dataDir = *v;
        } else {
            return QStringLiteral("unknown option %1").arg(a);
        }
    }
    if (dataDir.isEmpty())
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::nullopt;
}

} // namespace vigil
