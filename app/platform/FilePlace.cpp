/*
 * Turns what a user typed into a local path, picks the starting folder, and holds the last problem
 * with its English wording.
 */
#include "FilePlace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vigil::filePlace {

QString startFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist, hence the check.
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString pathFor(const QString& typed, const QString& folder) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return QString();
    if (name.startsWith(QLatin1String("file:"))) return QUrl(name).toLocalFile();
    if (QDir::isAbsolutePath(name)) return name;
    return QDir(folder).filePath(name);
}

bool Problem::set(int newKind, const QString& newDetail, const QString& newWhy) {
    // False for an unchanged problem lets the caller skip its change signal.
    if (newKind == kind && newDetail == detail && newWhy == why) return false;
    kind = newKind;
    detail = newDetail;
    why = newWhy;
    return true;
}

QString noNameText() {
    return QStringLiteral("No file name");
}

QString isFolderText(const QString& path) {
    return QStringLiteral("%1 is a folder").arg(path);
}

} // namespace vigil::filePlace
