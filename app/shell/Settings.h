#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QCommandLineParser;

namespace vigil {

// Deployment settings: where the relay, the account service and the relay's web server are, and
// where the app keeps its record. The product's defaults can be overridden on the command line.
struct Settings {
    QString relayHost = QStringLiteral("relay.vigil.example"); // `sip`
    quint16 relayPort = 8000;
    QUrl api = QUrl(QStringLiteral("http://relay.vigil.example:3000")); // `_ip`
    QUrl web = QUrl(QStringLiteral("http://relay.vigil.example"));
    QString dataDir;
    QUrl appStorePage = QUrl(QStringLiteral("https://apps.apple.com/app/vigil/id0000000000"));
    QUrl playStorePage =
        QUrl(QStringLiteral("https://play.google.com/store/apps/details?id=example.vigil"));
    bool drive = false;

    // The app's options (--relay HOST:PORT, --api URL, --web URL, --data DIR, --drive) with
    // --help and --version. The application's names must be set: the help names the data folder.
    static void addOptions(QCommandLineParser& parser);
    // Reads them from a parser that has parsed the command line; an error text or nothing.
    // Without --data the record goes to the app-data folder (defaultDataDir).
    std::optional<QString> read(const QCommandLineParser& parser);
    // The same from a whole argument list, the program's name first.
    std::optional<QString> parse(const QStringList& arguments);

    // The application's data folder ($XDG_DATA_HOME/<organisation>/<application> on Linux),
    // once the application's names are set.
    static QString defaultDataDir();
    // The files an earlier version kept in the data home itself (~/.local/share), before the
    // application's names were set, for defaultDataDir.
    static QStringList earlierDataFiles(const QString& dir);
};

} // namespace vigil
