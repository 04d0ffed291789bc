/*
 * Declares the command-line options and turns a parsed command line into settings, with the
 * header's initial values standing wherever an option is absent. parse() runs the whole path:
 * addOptions(), Qt's parser, then read(). Errors come back as text, and read() stops at the first
 * one with earlier fields already changed, so settings that returned an error are only partly
 * filled.
 */
#include "Settings.h"

#include "DataFolder.h"
#include "DesktopPush.h"
#include "Record.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace vigil {

namespace {
std::optional<QString> checkUrl(const QString& option, const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QStringLiteral("--%1 needs an http:// or https:// address with a host").arg(option);
    return std::nullopt;
}

// Shared by addOptions() and read(), which must agree on each name.
const QString kRelay = QStringLiteral("relay");
const QString kApi = QStringLiteral("api");
const QString kWeb = QStringLiteral("web");
const QString kData = QStringLiteral("data");
const QString kDrive = QStringLiteral("drive");
} // namespace

void Settings::addOptions(QCommandLineParser& parser) {
    // A fresh instance supplies the defaults shown in the help, so they follow the header's
    // initial values.
    const Settings defaults;
    parser.setApplicationDescription(QStringLiteral(
        "Watches and operates a home alarm panel through its relay server and account service."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {kRelay,
         QStringLiteral("The relay server (default %1:%2).")
             .arg(defaults.relayHost)
             .arg(defaults.relayPort),
         QStringLiteral("HOST:PORT")},
        {kApi, QStringLiteral("The account service (default %1).").arg(defaults.api.toString()),
         QStringLiteral("URL")},
        {kWeb, QStringLiteral("The relay's web server (default %1).").arg(defaults.web.toString()),
         QStringLiteral("URL")},
        {kData,
         QStringLiteral("Where the app keeps its record and push token (default: the app-data "
                        "folder, %1).")
             .arg(QDir::toNativeSeparators(defaultDataDir())),
         QStringLiteral("DIR")},
        {kDrive, QStringLiteral("Read automation commands, one JSON object a line, on standard "
                                "input, and answer each with one line on standard output.")},
    });
}

std::optional<QString> Settings::read(const QCommandLineParser& parser) {
    drive = parser.isSet(kDrive);
    if (parser.isSet(kRelay)) {
        const QString v = parser.value(kRelay);
        // The last colon splits host from port, so "[::1]:8000" gives "[::1]" and 8000. With no
        // colon, or nothing before it, ok stays false and the value is refused below.
        const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = colon > 0 ? v.mid(colon + 1).toUInt(&ok) : 0;
        // Checked while still a uint: narrowed to quint16 first, 70000 would pass as 4464.
        if (!ok || port == 0 || port > 65535) return QStringLiteral("--relay needs HOST:PORT");
        relayHost = v.left(colon);
        relayPort = quint16(port);
    }
    for (const QString& name : {kApi, kWeb}) {
        if (!parser.isSet(name)) continue;
        const QUrl url(parser.value(name));
        if (auto error = checkUrl(name, url)) return error;
        (name == kApi ? api : web) = url;
    }
    if (parser.isSet(kData)) {
        dataDir = parser.value(kData);
        if (dataDir.isEmpty()) return QStringLiteral("--data needs a folder");
    } else {
        // The files of an earlier version, which kept them in the data home itself, come along
        // the first time; where they cannot, they stay in use where they are.
        const QString earlier =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // This can move files on disk, so it comes after the other options have been accepted;
        // moveFiles() answers with the folder to use.
        dataDir = dataFolder::moveFiles(earlier, defaultDataDir(), earlierDataFiles(earlier));
    }
    return std::nullopt;
}

std::optional<QString> Settings::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    // parse() hands a bad option back as text, where QCommandLineParser::process() would end the
    // program.
    if (!parser.parse(arguments)) return parser.errorText();
    return read(parser);
}

QString Settings::defaultDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QStringList Settings::earlierDataFiles(const QString& dir) {
    // Only the app's own names: that folder is every program's.
    QStringList names{Record::kFileName, DesktopPushService::kFileName};
    // The two fixed names are listed whether or not they exist; only the ".unreadable-" copies are
    // looked up in dir. All are bare names, relative to dir.
    names += QDir(dir).entryList({Record::kFileName + QStringLiteral(".unreadable-*")},
                                 QDir::Files | QDir::System | QDir::Hidden);
    return names;
}

} // namespace vigil
