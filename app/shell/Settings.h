#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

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

    // Reads --relay HOST:PORT, --api URL, --web URL, --data DIR, --drive; an error text or nothing.
    std::optional<QString> parse(const QStringList& arguments);
    static QString help();
};

} // namespace vigil
