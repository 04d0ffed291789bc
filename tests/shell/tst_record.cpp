// The record at start-up when its file cannot be read, against real files in a temporary folder.
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTest>

#include "TestApp.h"

using namespace vigil;
using vigil::test::TestApp;

class TestRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file that cannot be read is moved aside (one copy, named with the phone's local time) and
    // said once; a readable file keeps its valid members, however bad the others are, and is
    // written back with them. A remembered password stays only beside its address.
    void unreadableRecordIsKeptAndSaidOnce_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("remembered"); // the remembered password at the next start
        const QByteArray good =
            R"({"myLanguage":3,"myEmail":"a@b.cd","myUser":[{"mail":"a@b.cd"}]})";
        QByteArray random(4096, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), 1024);
        QByteArray huge = good;
        huge.insert(1, QByteArray(RecordFile::kMaxBytes, ' '));
        const QStringList none;
        const QString forgotten;
        QTest::newRow("truncated") << good.left(good.size() - 3) << true << 0 << none << forgotten;
        QTest::newRow("random bytes") << random << true << 0 << none << forgotten;
        QTest::newRow("an array") << QByteArray("[" + good + "]") << true << 0 << none << forgotten;
        QTest::newRow("NUL bytes") << QByteArray(512, '\0') << true << 0 << none << forgotten;
        QTest::newRow("empty") << QByteArray("") << true << 0 << none << forgotten;
        QTest::newRow("over the size cap") << huge << true << 0 << none << forgotten;
        QTest::newRow("too deep") << QByteArray(R"({"myLanguage":3,"x":)") + QByteArray(20, '[') +
                                         QByteArray(20, ']') + "}"
                                  << true << 0 << none << forgotten;
        QTest::newRow("readable, bad members")
            << QByteArray(R"({"myLanguage":3,"myEmail":"a@b.cd","myGCM":[1],"mySave_page_1":"zz",)"
                          R"("myUser":[{"mail":"a@b.cd"},5,{"mail":[]},"x"],"unknown":{}})")
            << false << 3 << QStringList{"a@b.cd"} << "remembered";
        QTest::newRow("readable, accounts not a list")
            << QByteArray(R"({"myLanguage":3,"myEmail":"a@b.cd","myUser":{"mail":"a@b.cd"}})")
            << false << 3 << none << "remembered";
        QTest::newRow("readable, the address damaged")
            << QByteArray(R"({"myLanguage":3,"myEmail":7,"myUser":[{"mail":"a@b.cd"}]})") << false
            << 3 << QStringList{"a@b.cd"} << forgotten;
    }
    void unreadableRecordIsKeptAndSaidOnce() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, unreadable);
        QFETCH(int, language);
        QFETCH(QStringList, accounts);
        QFETCH(QString, remembered);
        TestApp t;
        const QString path = t.dir.filePath("rmaxd38b");
        auto writeStored = [&] {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(stored), stored.size());
        };
        auto copies = [&] { return QDir(t.dir.path()).entryList({"rmaxd38b.unreadable-*"}); };
        auto bytesOf = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto start = [&] {
            t.app.reset();
            t.build();
            t.probes({page::firstLanguage, page::sign_login});
            t->start();
        };
        t.credentials.write("myPassword", "remembered");
        t.credentials.write("PW:a@b.cd", "pw-a");

        writeStored();
        start();
        const QStringList first = copies();
        if (unreadable) {
            QCOMPARE(first, QStringList{"rmaxd38b.unreadable-20261223-093015"});
            QCOMPARE(bytesOf(t.dir.filePath(first[0])), stored);
            QVERIFY(t->alerts().isOpen());
            QCOMPARE(t->alerts().title(), t->text("message"_tk));
            QCOMPARE(t->alerts().text(), t->text("record_unreadable"_tk));
            QCOMPARE(t->alerts().buttons(), QStringList{t->text("ok"_tk)});
            QVERIFY(t->alerts().answer(0));
        } else {
            QCOMPARE(first, QStringList());
        }
        QVERIFY(!t->alerts().isOpen());
        // A new record is on disk, with what could be kept, and nothing else.
        const auto written = RecordFile(path).load();
        QVERIFY(written);
        QCOMPARE(*written, t->record().toJson());
        QCOMPARE(written->value("myLanguage").toInt(), language);
        QStringList mails;
        for (const QJsonValue& u : written->value("myUser").toArray())
            mails << u.toObject().value("mail").toString();
        QCOMPARE(mails, accounts);

        // The next start reads that record: no copy, no word. The accounts' passwords are still
        // in the store for the copy; the remembered one is not paired with a later address.
        t.platform.now = t.platform.now.addDays(12);
        start();
        QVERIFY(!t->alerts().isOpen());
        QCOMPARE(copies(), first);
        QCOMPARE(t->record().myLanguage, language);
        QCOMPARE(t.credentials.entries().value("PW:a@b.cd"), QString("pw-a"));
        QCOMPARE(t->record().myPassword, remembered);
        QCOMPARE(t.credentials.entries().contains("myPassword"), !remembered.isEmpty());
        if (!accounts.isEmpty()) QCOMPARE(t->record().myUser.first().PW, QString("pw-a"));

        // Broken again: the later copy replaces the earlier one.
        writeStored();
        start();
        if (!unreadable) return;
        QCOMPARE(copies(), QStringList{"rmaxd38b.unreadable-20270104-093015"});
        QCOMPARE(bytesOf(t.dir.filePath(copies()[0])), stored);
        QCOMPARE(t->alerts().text(), t->text("record_unreadable"_tk));
        QCOMPARE(t->alerts().waiting(), 1);
        QVERIFY(RecordFile(path).load());
    }

    // An unreadable file that cannot be moved aside is never written over: the app runs on its
    // defaults and says that it cannot save; once the way is clear, the next start keeps it.
    void unreadableRecordThatCannotBeMovedStaysInPlace() {
        TestApp t;
        const QString path = t.dir.filePath("rmaxd38b");
        const QByteArray stored = R"({"myLanguage":3,"myUser":[{"mail":"a@b.cd"})";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(stored), stored.size());
        }
        auto bytesOf = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // A folder that is not empty where the copy would go: the move fails.
        const QString copy = t.dir.filePath("rmaxd38b.unreadable-20261223-093015");
        QVERIFY(QDir().mkpath(copy + "/in-the-way"));
        t.build();
        t.probes({page::firstLanguage, page::sign_login});
        t->start();
        QCOMPARE(bytesOf(path), stored);
        QCOMPARE(t->alerts().text(), t->text("record_unreadable"_tk));
        QVERIFY(t->alerts().answer(0));
        QVERIFY(t->alerts().text().startsWith(t->text("record_save_failed"_tk)));
        QVERIFY(t->alerts().answer(0));
        // Later changes are refused too.
        t->record().myLanguage = 2;
        QVERIFY(!t->record().save());
        QCOMPARE(bytesOf(path), stored);

        QVERIFY(QDir(copy).removeRecursively());
        t.app.reset();
        t.build();
        t.probes({page::firstLanguage, page::sign_login});
        t->start();
        QCOMPARE(bytesOf(copy), stored);
        QCOMPARE(t->alerts().text(), t->text("record_unreadable"_tk));
        QCOMPARE(t->alerts().waiting(), 1);
        QVERIFY(RecordFile(path).load());
    }
};

QTEST_MAIN(TestRecord)
#include "tst_record.moc"
