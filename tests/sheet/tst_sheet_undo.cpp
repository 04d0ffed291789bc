// The undo of the last apply, kept in the record across a restart, on real files.
#include "Record.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vigil;

namespace {
struct Stored {
    QTemporaryDir dir;
    MemoryCredentialStore credentials;
    void write(const QByteArray& bytes) {
        QFile f(dir.filePath(Record::kFileName));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A fresh start: the record as the file gives it.
    std::pair<Record::LoadResult, QString> load() {
        Record r(dir.path(), credentials);
        std::optional<Record::LoadResult> result;
        r.load([&](Record::LoadResult l) { result = l; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000)) return {};
        return {*result, r.lastApplyUndo()};
    }
};
const QByteArray kOlder = R"({"myLanguage":2,"myEmail":"a@b.cd","myForgetEmail":"","myGCM":"",)"
                          R"("myAPNS":"","myUser":[],"mySave_page_mM":"","mySave_page_1":"",)"
                          R"("mySave_page_2":"","mySave_page_3":"","mySave_page_4":"",)"
                          R"("mySave_page_5":"","mySave_page_6_1":"","mySave_page_6_2":"",)"
                          R"("mySave_page_7":"","mySave_page_8":"","mySave_page_9":""})";
} // namespace

class TestSheetUndo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoSurvivesARestart() {
        Stored s;
        // A record written before there was an undo reads as it is, and has none.
        s.write(kOlder);
        QCOMPARE(s.load(), std::pair(Record::LoadResult::Loaded, QString()));

        const QString undo = R"({"format":"vigil-programming-sheet","settings":{"delay.exit":30}})";
        {
            Record r(s.dir.path(), s.credentials);
            bool loaded = false;
            r.load([&](Record::LoadResult) { loaded = true; });
            QVERIFY(QTest::qWaitFor([&] { return loaded; }, 5000));
            r.setLastApplyUndo(undo);
            QVERIFY(r.save());
        }
        QCOMPARE(s.load(), std::pair(Record::LoadResult::Loaded, undo));
        // The rest of the record is as it was.
        QFile f(s.dir.filePath(Record::kFileName));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        o.remove("lastApplyUndo");
        QCOMPARE(o, QJsonDocument::fromJson(kOlder).object());
    }

    // What the file holds in its place is not trusted: anything but a text of a sane length is
    // dropped and the record written back without it.
    void aBadUndoIsDropped_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("a number") << QByteArray("5");
        QTest::newRow("an object") << QByteArray(R"({"settings":{}})");
        QTest::newRow("too long") << "\"" + QByteArray(Record::kMaxUndoLength + 1, 'x') + "\"";
    }
    void aBadUndoIsDropped() {
        QFETCH(QByteArray, value);
        Stored s;
        QByteArray file = kOlder;
        file.insert(1, "\"lastApplyUndo\":" + value + ",");
        s.write(file);
        QCOMPARE(s.load(), std::pair(Record::LoadResult::Repaired, QString()));
    }
};

QTEST_GUILESS_MAIN(TestSheetUndo)
#include "tst_sheet_undo.moc"
