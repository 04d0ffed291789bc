#pragma once

#include <QString>
#include <QStringList>

namespace vigil::dataFolder {

// Moves the named files of folder `from` into folder `to` (made when missing), all of them or
// none, and returns the folder to use: `to`, or `from` when a file could not be moved, where the
// files then all still are (the next start tries again). A folder `to` that holds any of the
// names already is the one in use: nothing is moved, and the earlier files stay as they are.
QString moveFiles(const QString& from, const QString& to, const QStringList& names);

} // namespace vigil::dataFolder
