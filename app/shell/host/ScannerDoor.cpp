/*
 * Adds two commands that feed the app's QR scanner without a camera. One hands over a given text,
 * polling on a timer until the scanner is open or a deadline passes; the other has a picture
 * decoded and answers from the callback. Either may therefore reply after its handler has
 * returned, so the closures carry their own copies of reply and the texts.
 */
#include "ScannerDoor.h"

#include "App.h"
#include "DriveDoor.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace vigil {

namespace {
QJsonObject failure(const QString& why) {
    return {{"ok", false}, {"error", why}};
}
} // namespace

void addScannerCommands(DriveDoor& door, App& app) {
    door.addCommand(QStringLiteral("scan"), [&app, &door](const QJsonObject& command,
                                                          const DriveDoor::Reply& reply) {
        const QString text = command.value("text").toString();
        if (text.isEmpty()) return reply(failure(QStringLiteral("scan needs a text")));
        if (text.size() > QrScanner::kMaxText)
            return reply(failure(QStringLiteral("no QR code holds that much text")));
        // A missing or non-integer ms gives 3000; 90000 becomes 60000, and -5 becomes 0, which
        // leaves a single attempt.
        const int ms = std::clamp(command.value("ms").toInt(3000), 0, 60000);
        // The scanner may open a moment later (the member's screen opens it after 500 ms).
        auto* timer = new QTimer(&door);
        const auto deadline = std::make_shared<QDeadlineTimer>(ms);
        // Returns true once it has replied. The scanner is checked before the deadline, so one
        // that opens just in time still counts.
        auto attempt = [&app, timer, deadline, text, reply] {
            if (app.scanner().isOpen()) {
                timer->deleteLater();
                app.scanner().report(text);
                reply({{"ok", true}, {"text", text}});
                return true;
            }
            if (deadline->hasExpired()) {
                timer->deleteLater();
                reply(failure(QStringLiteral("the scanner is not open")));
                return true;
            }
            return false;
        };
        // An open scanner is served at once; the timer then never starts, and attempt has already
        // scheduled its deletion.
        if (attempt()) return;
        // With the timer as context, deleting it also drops this connection and its captures.
        QObject::connect(timer, &QTimer::timeout, timer, [attempt] { attempt(); });
        timer->start(20);
    });

    door.addCommand(QStringLiteral("scanfile"), [&app, &door](const QJsonObject& command,
                                                              const DriveDoor::Reply& reply) {
        const QString path = command.value("path").toString();
        if (path.isEmpty()) return reply(failure(QStringLiteral("scanfile needs a path")));
        // Answered once the scanner's thread has decoded it; the report goes to whatever scan is
        // open by then.
        app.scanner().decodePictureLater(
            path, &door, [&app, path, reply](const QrDecoder::Outcome& outcome) {
                if (!outcome.text) {
                    const QString reason = outcome.failure == QrDecoder::Failure::TooLarge
                                               ? QStringLiteral("too large")
                                           : outcome.failure == QrDecoder::Failure::Unreadable
                                               ? QStringLiteral("not a picture")
                                               : QStringLiteral("no QR code");
                    // Both values go in by one arg call, so a path holding "%2" is kept as it is.
                    return reply(failure(QStringLiteral("%1: %2").arg(path, reason)));
                }
                // Here ok means the picture was decoded; reported carries separately what the
                // scanner's report returned.
                const bool reported = app.scanner().report(*outcome.text);
                reply({{"ok", true}, {"text", *outcome.text}, {"reported", reported}});
            });
    });
}

} // namespace vigil
