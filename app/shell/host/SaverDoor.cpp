#include "SaverDoor.h"

#include "App.h"
#include "DriveDoor.h"

#include <QJsonObject>

namespace vigil {

void addSaverCommands(DriveDoor& door, App& app) {
    door.addCommand(QStringLiteral("savefile"),
                    [&app](const QJsonObject& command, const DriveDoor::Reply& reply) {
                        const QString path = command.value("path").toString();
                        if (path.isEmpty())
                            return reply({{"ok", false}, {"error", "savefile needs a path"}});
                        FileSaver& saver = app.saver();
                        if (!saver.isOpen())
                            return reply({{"ok", false}, {"error", "no save dialog is open"}});
                        const QString target = saver.pathFor(path);
                        if (!saver.saveTo(path))
                            return reply({{"ok", false}, {"error", saver.error()}});
                        reply({{"ok", true}, {"path", target}});
                    });
}

} // namespace vigil
