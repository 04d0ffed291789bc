/*
 * Loads and saves one JSON object as a whole file. load() checks size, syntax and nesting in that
 * order and gives the object only when all three hold. save() writes a temporary file in the same
 * folder, forces it to disk and renames it into place, removing it again when a later step fails.
 */
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

namespace vigil {

namespace {
int depthOf(const QJsonValue& v, int depth) {
    // Stops one level past the limit, which bounds the recursion too. The root counts as 0 and
    // plain values count as a level: {"a":{"b":1}} gives 2.
    if (depth > RecordFile::kMaxDepth) return depth;
    int deepest = depth;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value(), depth + 1));
    } else if (v.isArray()) {
        for (const auto& e : v.toArray())
            deepest = std::max(deepest, depthOf(e, depth + 1));
    }
    return deepest;
}
} // namespace

std::optional<QJsonObject> RecordFile::load() const {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBytes) return std::nullopt;
    // The file may have grown since its size was asked; one byte more than allowed is enough to
    // show it.
    const QByteArray bytes = f.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (depthOf(o, 0) > kMaxDepth) return std::nullopt;
    return o;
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
