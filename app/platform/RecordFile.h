#pragma once

#include <QDateTime>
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

    enum class Status {
        Read,      // object holds the stored object
        Missing,   // no file: nothing was ever written
        Unreadable // there is a file, but it cannot be opened, is too large, is not JSON, is not
                   // an object or is nested deeper than kMaxDepth
    };
    struct Contents {
        Status status = Status::Missing;
        QJsonObject object;
    };
    Contents read() const;
    // The stored object; nothing when the file is missing or unreadable.
    std::optional<QJsonObject> load() const;
    // Moves the file to "<name>.unreadable-<yyyyMMdd-HHmmss>" beside it (the time given), then
    // removes any earlier such copy: a file that keeps breaking leaves one copy, not one per start.
    // The path of the copy, or empty when the file could not be moved (errorString() says why;
    // earlier copies are then kept).
    QString setAside(const QDateTime& when);
    // True when the whole object reached the disk. On failure the previous file is untouched and
    // errorString() says why.
    bool save(const QJsonObject& object);
    const QString& errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
};

} // namespace vigil
