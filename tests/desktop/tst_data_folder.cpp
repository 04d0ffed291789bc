// Moving the files of an earlier version into the app-data folder, on real files: all of them or
// none, never over files already in use, never outside the two folders.
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using vigil::dataFolder::moveFiles;

namespace {
bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}
const QStringList kNames{"record", "token", "record.copy"};
} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesAllOrNothing_data() {
        QTest::addColumn<QStringList>("inFrom");
        QTest::addColumn<QStringList>("inTo");
        QTest::addColumn<bool>("toMovedIn"); // the answer is `to`, and it holds what `from` held
        QTest::newRow("all of them") << kNames << QStringList{} << true;
        QTest::newRow("those there are") << QStringList{"record"} << QStringList{} << true;
        QTest::newRow("none there: nothing to do") << QStringList{} << QStringList{} << false;
        QTest::newRow("a later version's folder is left as it is")
            << kNames << QStringList{"token"} << false;
    }
    void movesAllOrNothing() {
        QFETCH(QStringList, inFrom);
        QFETCH(QStringList, inTo);
        QFETCH(bool, toMovedIn);
        QTemporaryDir home;
        const QString from = home.filePath("share"), to = home.filePath("share/Org/app");
        QVERIFY(QDir().mkpath(from));
        QVERIFY(write(from + "/unrelated", "theirs"));
        for (const QString& n : inFrom)
            QVERIFY(write(from + "/" + n, "old " + n.toLatin1()));
        if (!inTo.isEmpty()) QVERIFY(QDir().mkpath(to));
        for (const QString& n : inTo)
            QVERIFY(write(to + "/" + n, "new " + n.toLatin1()));

        QCOMPARE(moveFiles(from, to, kNames), to);
        QCOMPARE(read(from + "/unrelated"), QByteArray("theirs"));
        QVERIFY(!QFileInfo::exists(to + "/unrelated"));
        for (const QString& n : inFrom) {
            const QString now = (toMovedIn ? to : from) + "/" + n;
            QCOMPARE(read(now), "old " + n.toLatin1());
            if (toMovedIn) QVERIFY(!QFileInfo::exists(from + "/" + n));
        }
        for (const QString& n : inTo)
            QCOMPARE(read(to + "/" + n), "new " + n.toLatin1());
    }

    void failuresKeepTheFilesInUseWhereTheyAre() {
        QTemporaryDir home;
        const QString from = home.filePath("share");
        QVERIFY(QDir().mkpath(from));
        QVERIFY(write(from + "/record", "old"));
        // The folder cannot be made: a file holds its place.
        QVERIFY(write(from + "/Org", "a file"));
        QCOMPARE(moveFiles(from, from + "/Org/app", kNames), from);
        QCOMPARE(read(from + "/record"), QByteArray("old"));
        // A name that would reach out of either folder is never followed.
        QVERIFY(write(home.filePath("outside"), "outside"));
        QCOMPARE(moveFiles(from, home.filePath("to"), {"../outside"}), home.filePath("to"));
        QCOMPARE(read(home.filePath("outside")), QByteArray("outside"));
        // The same folder twice: nothing to move.
        QCOMPARE(moveFiles(from, from + "/.", kNames), from + "/.");
    }

    void aLinkMovesAsTheLink() {
        QTemporaryDir home;
        const QString from = home.filePath("share"), to = home.filePath("share/Org/app");
        QVERIFY(QDir().mkpath(from));
        QVERIFY(write(home.filePath("elsewhere"), "kept"));
        QVERIFY(QFile::link(home.filePath("elsewhere"), from + "/record"));
        QCOMPARE(moveFiles(from, to, kNames), to);
        QCOMPARE(QFileInfo(to + "/record").symLinkTarget(), home.filePath("elsewhere"));
        QCOMPARE(read(home.filePath("elsewhere")), QByteArray("kept"));
    }

    // Across file systems the files are copied, and the earlier ones removed only once all are
    // there; one that cannot be copied undoes the others.
    void acrossFileSystems() {
        QTemporaryDir shm(QStringLiteral("/dev/shm/vigil-test-XXXXXX")), home;
        struct stat a {
        }, b{};
        if (!shm.isValid() || ::stat(QFile::encodeName(shm.path()), &a) != 0 ||
            ::stat(QFile::encodeName(home.path()), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("needs two file systems (/dev/shm and the temporary folder)");
        const QString to = home.filePath("Org/app");
        QVERIFY(write(shm.filePath("record"), "old record"));
        QVERIFY(write(shm.filePath("token"), "old token"));
        QCOMPARE(moveFiles(shm.path(), to, kNames), to);
        QCOMPARE(read(to + "/record"), QByteArray("old record"));
        QCOMPARE(read(to + "/token"), QByteArray("old token"));
        QVERIFY(!QFileInfo::exists(shm.filePath("record")));
        QVERIFY(!QFileInfo::exists(shm.filePath("token")));

        // A folder where a file is expected cannot be copied: the record that came goes again.
        const QString to2 = home.filePath("Org/app2");
        QVERIFY(write(shm.filePath("record"), "old record"));
        QVERIFY(QDir().mkpath(shm.filePath("token")));
        QCOMPARE(moveFiles(shm.path(), to2, kNames), shm.path());
        QCOMPARE(read(shm.filePath("record")), QByteArray("old record"));
        QVERIFY(!QFileInfo::exists(to2 + "/record"));
        QVERIFY(QDir(to2).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

QTEST_MAIN(TestDataFolder)
#include "tst_data_folder.moc"
