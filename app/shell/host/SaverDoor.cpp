/*
 * Adds two commands to the automation door that act for a person choosing a path in a file dialog.
 * Both handlers check in the same order (path given, dialog open, operation succeeded) and answer
 * once, at the first check that fails.
 */
#include "SaverDoor.h"

#include "App.h"
#include "DriveDoor.h"

#include <QJsonObject>

namespace vigil {

// The handlers stay in the door's table and hold app by reference, so app must outlive every
// command the door still runs.
void addSaverCommands(DriveDoor& door, App& app) {
    door.addCommand(QStringLiteral("savefile"),
                    [&app](const QJsonObject& command, const DriveDoor::Reply& reply) {
                        // A missing path, or one that is not a string, also reads as empty and
                        // gets the same answer.
                        const QString path = command.value("path").toString();
                        if (path.isEmpty())
                            return reply({{"ok", false}, {"error", "savefile needs a path"}});
                        FileSaver& saver = app.saver();
                        if (!saver.isOpen())
                            return reply({{"ok", false}, {"error", "no save dialog is open"}});
                        // Resolved before the save runs, while the dialog is known to be open.
                        const QString target = saver.pathFor(path);
                        if (!saver.saveTo(path))
                            return reply({{"ok", false}, {"error", saver.error()}});
                        reply({{"ok", true}, {"path", target}});
                    });
    door.addCommand(QStringLiteral("openfile"),
                    [&app](const QJsonObject& command, DriveDoor::Reply reply) {
                        const QString path = command.value("path").toString();
                        if (path.isEmpty())
                            return reply({{"ok", false}, {"error", "openfile needs a path"}});
                        FilePicker& picker = app.picker();
                        if (!picker.isOpen())
                            return reply({{"ok", false}, {"error", "no open dialog is open"}});
                        const QString source = picker.pathFor(path);
                        if (!picker.openFrom(path))
                            return reply({{"ok", false}, {"error", picker.error()}});
                        reply({{"ok", true}, {"path", source}});
                    });
}

} // namespace vigil
