#include "FilePlace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vigil::filePlace {

QString startFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString pathFor(const QString& typed, const QString& folder) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return QString();
    if (name.startsWith(QLatin1String("file:"))) return QUrl(name).toLocalFile();
    if (QDir::isAbsolutePath(name)) return name;
    return QDir(folder).filePath(name);
}

} // namespace vigil::filePlace
