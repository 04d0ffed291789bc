// The record file load: whatever the file holds, load() gives an object within the depth bound
// or nothing, and an object it gives saves and loads back the same. The app's record read from
// that file keeps its members within their bounds and reads back what it writes.
#include "CredentialStore.h"
#include "FuzzSupport.h"
#include "Record.h"
#include "RecordFile.h"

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
        record.load([&done](Record::LoadResult) { done = true; });
        while (!done)
            QCoreApplication::processEvents();
        FUZZ_CHECK(record.myUser.size() <= Record::kMaxAccounts);
        for (const QString& member : Record::snapshotMembers())
            FUZZ_CHECK(record.snapshotValue(member).size() <= Record::kMaxText);
        const QJsonObject written = record.toJson();
        FUZZ_CHECK(record.save());
        Record again(dir.path(), credentials);
        done = false;
        again.load([&done](Record::LoadResult) { done = true; });
        while (!done)
            QCoreApplication::processEvents();
        FUZZ_CHECK(again.toJson() == written);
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
