/*
 * Tests how a sheet of panel settings becomes JSON bytes and comes back, which file name it is
 * offered under, and which settings a panel family has. home() supplies a good sheet for the round
 * trip, while file() builds the JSON by hand, so that fromJson() also meets input toJson() would
 * not write. fromJson() takes the bytes and the family in use and gives back a sheet or a fault.
 * QtTest runs a test slot once per row of the slot of the same name ending in _data; the slots
 * share no state.
 */
#include "SheetFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace vigil::sheet;

namespace {
// Mixes whole numbers, switches and text, all within what PN7214 accepts: the round trip compares
// the entire map, and a value out of range would make fromJson() refuse the sheet.
Sheet home() {
    Sheet s;
    s.family = "PN7214";
    s.panelName = "Home";
    s.identity = "01A1B2C3D4E5F601";
    s.readAt = QDateTime(QDate(2027, 1, 4), QTime(18, 30), Qt::UTC);
    s.values = {{"delay.exit", 38},     {"option.chime", true}, {"push.interval", 5},
                {"phone.3", "*12#"},    {"siren.mode", "all"},  {"siren.ringTime", 8},
                {"input.smoke", false}, {"language", "fr"}};
    return s;
}

// A sheet file as a person might have edited it.
QByteArray file(const QJsonObject& settings, const QString& family = "PN7214", int version = 1) {
    // The defaults form a header that loads as PN7214, so a row that changes one argument or
    // setting fails for that reason alone. QJsonObject sorts its keys, so the settings come out in
    // name order however the caller lists them.
    return QJsonDocument(QJsonObject{{"format", "vigil-programming-sheet"},
                                     {"version", version},
                                     {"family", family},
                                     {"panel", "Home"},
                                     {"identity", "01A1B2C3D4E5F601"},
                                     {"read", "2027-01-04T18:30:00Z"},
                                     {"settings", settings}})
        .toJson();
}
} // namespace

class TestSheetFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedSheetReadsBackTheSame() {
        const QByteArray text = toJson(home());
        const Loaded loaded = fromJson(text, "PN7214");
        // QVERIFY leaves the slot when it fails, so the lines below do not dereference an empty
        // optional.
        QVERIFY(loaded.sheet);
        QCOMPARE(loaded.sheet->values, home().values);
        QCOMPARE(loaded.sheet->identity, home().identity);
        QCOMPARE(loaded.sheet->readAt, home().readAt);
        // Nothing that names a code is ever written, whatever the sheet was given.
        Sheet withCode = home();
        withCode.values.insert("installerCode", "1234");
        QVERIFY(!toJson(withCode).contains("installerCode"));
    }

    // Each family has its own settings; a sheet of one is no sheet for the other.
    // The offered name never picks a folder or a kind of file, whatever the panel is called.
    void offeredNameIsPlain_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Home_2-a"
                               << "sheet-Home_2-a-20270104.json";
        // The two spaces and the "(" are one run and give one dash; the ")" at the end leaves none
        // behind.
        QTest::newRow("runs become one dash") << "Ma maison  (2)"
                                              << "sheet-Ma-maison-2-20270104.json";
        // The leading "../../" vanishes without a dash, and the slash between "etc" and "x"
        // becomes one, so no separator or dot from the panel's name survives.
        QTest::newRow("path") << "../../etc/x"
                              << "sheet-etc-x-20270104.json";
        // The "ü" is replaced, not transliterated. The emoji is two UTF-16 units in a QString, yet
        // with the spaces around it it still makes a single dash.
        QTest::newRow("not ASCII") << "Büro 😀 1"
                                   << "sheet-B-ro-1-20270104.json";
        QTest::newRow("nothing left") << "../.."
                                      << "sheet-panel-20270104.json";
        QTest::newRow("empty") << ""
                               << "sheet-panel-20270104.json";
        QTest::newRow("cut at 40")
            << QString(50, 'a') << "sheet-" + QString(40, 'a') + "-20270104.json";
    }
    void offeredNameIsPlain() {
        QFETCH(QString, panel);
        QFETCH(QString, name);
        // The time is local and late in the evening: a name built from the UTC date would say
        // 20270105 on a machine far enough west of Greenwich.
        QCOMPARE(fileNameFor(panel, QDateTime(QDate(2027, 1, 4), QTime(23, 0))), name);
    }

    void familiesHaveTheirOwnSettings() {
        QVERIFY(namesOf("PN7214").contains("siren.mode"));
        QVERIFY(!namesOf("RL940").contains("siren.mode"));
        QVERIFY(!namesOf("RL940").contains("phone.1"));
        QVERIFY(namesOf("RL940").contains("input.burglary1"));
        QVERIFY(namesOf("S1").isEmpty());
        for (const QString& name : namesOf("PN7214"))
            QVERIFY2(!name.contains("code", Qt::CaseInsensitive), qPrintable(name));
    }

    void faultsNameTheFirstProblem_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("setting");
        using K = Fault::Kind;
        // Blanks alone are not JSON either, so getting TooLarge here shows that the size is
        // checked before the bytes are parsed.
        QTest::newRow("larger than 1 MiB")
            << QByteArray(kMaxFileBytes + 1, ' ') << int(K::TooLarge) << "";
        QTest::newRow("not JSON") << QByteArray("delay.exit=30") << int(K::NotASheet) << "";
        QTest::newRow("an array") << QByteArray("[1,2]") << int(K::NotASheet) << "";
        QTest::newRow("another JSON file")
            << QByteArray(R"({"code":200,"settings":{}})") << int(K::NotASheet) << "";
        QTest::newRow("a later version") << file({}, "PN7214", 2) << int(K::UnknownVersion) << "";
        QTest::newRow("the other family")
            << file({{"delay.exit", 30}}, "RL940") << int(K::OtherFamily) << "";
        QTest::newRow("a code") << file({{"installerCode", "1234"}}) << int(K::UnknownSetting)
                                << "installerCode";
        // delay.exit is good and sorts first, yet the whole sheet is refused: one bad setting is
        // enough, and no partial sheet comes back.
        QTest::newRow("a name the sheet lacks") << file({{"delay.exit", 30}, {"zz.unknown", 1}})
                                                << int(K::UnknownSetting) << "zz.unknown";
        // The panel reports a delay as two hex digits, which end at FF, 255; 256 is the first
        // value that does not fit.
        QTest::newRow("a delay of 256 s")
            << file({{"delay.exit", 256}}) << int(K::OutOfRange) << "delay.exit";
        QTest::newRow("half a second")
            << file({{"delay.entry", 2.5}}) << int(K::OutOfRange) << "delay.entry";
        QTest::newRow("no repeat count 0")
            << file({{"push.count", 0}}) << int(K::OutOfRange) << "push.count";
        // Letters are refused, but "*" and "#" belong to a number, as phone.3 in home() shows.
        QTest::newRow("a letter in a number")
            << file({{"phone.1", "12a"}}) << int(K::OutOfRange) << "phone.1";
        // One digit more than the 16 places a phone slot has in the panel's answer.
        QTest::newRow("seventeen digits")
            << file({{"phone.1", "12345678901234567"}}) << int(K::OutOfRange) << "phone.1";
        QTest::newRow("a language it does not speak")
            << file({{"language", "xx"}}) << int(K::OutOfRange) << "language";
        QTest::newRow("a switch as a word")
            << file({{"option.chime", "on"}}) << int(K::OutOfRange) << "option.chime";
        // Both values are out of range. The row lists siren.ringTime first, but the fault must
        // name delay.alarm, which sorts before it.
        QTest::newRow("the first in name order")
            << file({{"siren.ringTime", 99}, {"delay.alarm", -1}}) << int(K::OutOfRange)
            << "delay.alarm";
    }
    void faultsNameTheFirstProblem() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, setting);
        const Loaded loaded = fromJson(bytes, "PN7214");
        QVERIFY(!loaded.sheet);
        QVERIFY(loaded.fault);
        QCOMPARE(int(loaded.fault->kind), kind);
        // For faults of the file as a whole the expected name is "", which also equals a null
        // QString.
        QCOMPARE(loaded.fault->setting, setting);
    }

    // A setting of the other family in a sheet of this one is refused, not ignored.
    void aSettingTheFamilyLacks() {
        // The same value loads for PN7214 in home(), and here the file and the caller agree on
        // RL940, so the family check passes and the setting itself is what gets refused.
        QJsonObject rl940{{"siren.mode", "all"}};
        const Loaded loaded = fromJson(file(rl940, "RL940"), "RL940");
        QVERIFY(loaded.fault);
        QCOMPARE(loaded.fault->kind, Fault::Kind::UnknownSetting);
        QCOMPARE(loaded.fault->setting, QString("siren.mode"));
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheet_file.moc"
