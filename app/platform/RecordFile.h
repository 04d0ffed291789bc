#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vigil {

// A JSON object kept in one file, read and written whole. Writing goes to a file beside it that
// is checked, flushed and then renamed over the old one, so a failed write keeps the old file.
class RecordFile {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    explicit RecordFile(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The stored object; nothing when the file is missing, too large, not JSON, not an object or
    // nested deeper than kMaxDepth.
    std::optional<QJsonObject> load() const;
    // True when the whole object reached the disk. On failure the previous file is untouched and
    // errorString() says why.
    bool save(const QJsonObject& object);
    const QString& errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

} // namespace vigil
