#include "DataFolder.h"

#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vigil::dataFolder {

namespace {
bool present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool rename(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
} // namespace

QString moveFiles(const QString& from, const QString& to, const QStringList& names) {
    const QDir source(from), target(to);
    if (QDir::cleanPath(source.absolutePath()) == QDir::cleanPath(target.absolutePath())) return to;
    QStringList pending;
    for (const QString& name : names) {
        if (name.contains(QLatin1Char('/'))) continue;
        // A later version's files are there already: those are the ones in use.
        if (present(target.filePath(name))) return to;
        if (present(source.filePath(name))) pending << name;
    }
    if (pending.isEmpty()) return to;
    if (!QDir().mkpath(to)) {
        qCWarning(lcFiles, "cannot make %s; the files stay in %s", qPrintable(to),
                  qPrintable(from));
        return from;
    }
    // Renamed where both are on one file system (a link stays a link); copied, and the earlier
    // file removed only once all are there, where they are not.
    QStringList renamed, copied;
    QString failure;
    for (const QString& name : pending) {
        const QString a = source.filePath(name), b = target.filePath(name);
        if (rename(a, b)) {
            renamed << name;
            continue;
        }
        const int error = errno;
        const QString part = b + QStringLiteral(".part");
        QFile::remove(part);
        if (error == EXDEV && QFile::copy(a, part) && rename(part, b)) {
            copied << name;
            continue;
        }
        QFile::remove(part);
        failure = QStringLiteral("%1: %2").arg(a, QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    if (failure.isEmpty()) {
        for (const QString& name : std::as_const(copied))
            QFile::remove(source.filePath(name));
        qCInfo(lcFiles, "moved %s from %s to %s", qPrintable(pending.join(QStringLiteral(", "))),
               qPrintable(from), qPrintable(to));
        return to;
    }
    // One could not come: the others go back, so that the record and its token stay together.
    for (const QString& name : std::as_const(renamed))
        rename(target.filePath(name), source.filePath(name));
    for (const QString& name : std::as_const(copied))
        QFile::remove(target.filePath(name));
    qCWarning(lcFiles, "cannot move %s; the files stay in %s", qPrintable(failure),
              qPrintable(from));
    return from;
}

} // namespace vigil::dataFolder
