/*
 * Draws the desktop's random numbers from the system generator and asks Qt for the temporary
 * directory.
 */
#include "PlatformInfo.h"

#include <QRandomGenerator>
#include <QStandardPaths>

namespace vigil {

int DesktopPlatform::random(int low, int high) {
    // bounded() excludes its upper end, hence the + 1, done in 64 bits so the largest int cannot
    // overflow.
    return int(QRandomGenerator::system()->bounded(qint64(low), qint64(high) + 1));
}

QString DesktopPlatform::temporaryDirectory() const {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

} // namespace vigil
