#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vigil {

namespace {
int depthOf(const QJsonValue& v, int depth) {
    if (depth > RecordFile::kMaxDepth) return depth;
    int deepest = depth;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value(), depth + 1));
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (const auto& e : a)
            deepest = std::max(deepest, depthOf(e, depth + 1));
    }
    return deepest;
}
} // namespace

RecordFile::Contents RecordFile::read() const {
    // A dangling link counts as missing: there are no bytes to keep.
    if (!QFileInfo::exists(m_path)) return {Status::Missing, {}};
    Contents unreadable{Status::Unreadable, {}};
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBytes) return unreadable;
    const QByteArray bytes = f.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) return unreadable;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return unreadable;
    QJsonObject o = doc.object();
    if (depthOf(o, 0) > kMaxDepth) return unreadable;
    return {Status::Read, std::move(o)};
}

std::optional<QJsonObject> RecordFile::load() const {
    Contents c = read();
    if (c.status != Status::Read) return std::nullopt;
    return std::move(c.object);
}

QString RecordFile::setAside(const QDateTime& when) {
    m_error.clear();
    const QFileInfo info(m_path);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    // The C locale: the name is the same whatever the phone's language.
    QString copy = info.dir().filePath(prefix + when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Renamed, not copied: a file at the size cap takes no space twice, and a link is moved as
    // the link, never followed.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(copy).constData()) !=
        0) {
        m_error = QStringLiteral("cannot move %1 aside (%2)")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Only after the new copy exists, so a failed move never costs the earlier one.
    const QStringList earlier = info.dir().entryList({prefix + QLatin1Char('*')},
                                                     QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : earlier) {
        const QString path = info.dir().filePath(name);
        if (path != copy) QFile::remove(path);
    }
    return copy;
}

bool RecordFile::save(const QJsonObject& object) {
    m_error.clear();
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    // The same folder means the same file system, which rename() needs to replace the file in one
    // step.
    const QString temp = m_path + QStringLiteral(".new-") +
                         QString::number(QRandomGenerator::global()->generate(), 16);
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = f.errorString();
        return false;
    }
    auto fail = [&](const QString& why) {
        m_error = why;
        f.close();
        QFile::remove(temp);
        return false;
    };
    // A short write is a failure (a full disk), never a half record.
    if (f.write(bytes) != bytes.size()) return fail(f.errorString());
    if (!f.flush()) return fail(f.errorString());
    // This must come before the rename, or a crash could leave the record's name on a file whose
    // data had not reached the disk.
    if (::fsync(f.handle()) != 0) return fail(QStringLiteral("fsync failed"));
    f.close();
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_path).constData()) !=
        0) {
        QFile::remove(temp);
        m_error = QStringLiteral("cannot replace %1").arg(m_path);
        return false;
    }
    return true;
}

} // namespace vigil
