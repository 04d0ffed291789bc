// The record file load: whatever the file holds, load() gives an object within the depth bound
// or nothing, and an object it gives saves and loads back the same. The app's record read from
// that file keeps its members within their bounds, moves an unreadable file aside before writing,
// and reads back what it writes as it wrote it.
#include "CredentialStore.h"
#include "FuzzSupport.h"
#include "Record.h"
#include "RecordFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace vigil;

namespace {
int depthOf(const QJsonValue& v) {
    int d = 0;
    if (v.isObject())
        for (const QJsonValue& c : v.toObject())
            d = std::max(d, depthOf(c));
    else if (v.isArray())
        for (const QJsonValue& c : v.toArray())
            d = std::max(d, depthOf(c));
    else
        return 0;
    return d + 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.json"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        fuzz::ensureApplication();
        QFile::remove(dir.filePath(Record::kFileName));
        QFile::copy(path, dir.filePath(Record::kFileName));
        MemoryCredentialStore credentials;
        Record record(dir.path(), credentials);
        bool done = false;
        Record::LoadResult result = Record::LoadResult::Absent;
        record.load([&](Record::LoadResult r) {
            result = r;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        // As the app does: an unreadable file goes aside before anything is written in its place.
        if (result == Record::LoadResult::Unreadable)
            FUZZ_CHECK(record.keepUnreadable(QDateTime(QDate(2026, 12, 23), QTime(9, 30, 15))));
        FUZZ_CHECK(record.myUser.size() <= Record::kMaxAccounts);
        for (const QString& member : Record::snapshotMembers())
            FUZZ_CHECK(record.snapshotValue(member).size() <= Record::kMaxText);
        const QJsonObject written = record.toJson();
        FUZZ_CHECK(record.save());
        Record again(dir.path(), credentials);
        done = false;
        again.load([&](Record::LoadResult r) {
            result = r;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        FUZZ_CHECK(again.toJson() == written);
        // What the record wrote reads back as it is: nothing to write back at the next start.
        FUZZ_CHECK(result == Record::LoadResult::Loaded);
    }
    RecordFile file(path);
    const auto loaded = file.load();
    if (!loaded) return 0;
    FUZZ_CHECK(depthOf(*loaded) <= RecordFile::kMaxDepth + 1);
    RecordFile copy(dir.filePath(QStringLiteral("copy.json")));
    FUZZ_CHECK(copy.save(*loaded));
    const auto again = copy.load();
    FUZZ_CHECK(again && *again == *loaded);
    return 0;
}
