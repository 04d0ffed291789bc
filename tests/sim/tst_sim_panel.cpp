/*
 * Drives an emulated alarm panel through the hex frames the app would send and checks what comes
 * back: answer texts, event texts, the changed flag and the panel's own state. A frame is a
 * command byte, a length byte and that many data bytes. A typical test builds a fresh panel with
 * makePanel, opens installer mode where settings are to be written, calls handle with a user, a
 * frame and an explicit time, and inspects the PanelOutput. Paired _data functions supply the
 * rows, so one test body covers several families, commands or edge cases.
 */
#include <QTest>

#include "PanelEmulator.h"

using namespace vigil::sim;

namespace {

// In milliseconds. The tests hand the time to the panel themselves, so timeouts and clock runs are
// checked by adding to this value and nothing has to wait.
const qint64 kT0 = 1715958249000; // 2024-05-17 15:04:09 UTC
// User identities are 15 characters long, while the panel ids used below have 16. The panel tells
// installers and code guessers apart by this string.
const QString kMaster = QStringLiteral("ABCDEF012345678");
const QString kMember = QStringLiteral("123456789ABCDEF");
const QString kWho = QStringLiteral("demo@vigil.test");

// The nicknames the tests' panels start with: slot 1 door, 2 motion, 3 door, 4 motion,
// 5 window, 6 garage door, 7 smoke, 8 key fob; the rest empty.
QStringList nicknames() {
    // Starts with 64 empty names, one for each sensor slot the reports carry.
    QStringList n(64);
    const QStringList named = {"Front door",     "Hallway", "Back door",     "Living room",
                               "Kitchen window", "Garage",  "Kitchen smoke", "Key fob"};
    // List index i is slot i + 1, so "Front door" at index 0 names slot 1 and "Key fob" at index 7
    // names slot 8.
    for (int i = 0; i < named.size(); ++i)
        n[i] = named[i];
    return n;
}

// The inverse of familyOf for the three families. PN7214 has no test of its own and falls through
// to "T", so a misspelt family name in a row would silently run as a PN7214.
QString deviceTypeOf(const QString& family) {
    if (family == QLatin1String("RL940")) return QStringLiteral("S");
    if (family == QLatin1String("S1")) return QStringLiteral("S1");
    return QStringLiteral("T");
}

// A panel of the family, with its identity's customer prefix "01".
PanelEmulator makePanel(const QString& family) {
    PanelEmulator p(QStringLiteral("01A1B2C3D4E5F601"), deviceTypeOf(family));
    // The nicknames decide the starting sensor types and actions, so the expected reports below
    // depend on this call and on the names in nicknames().
    p.initialise(nicknames(), kT0);
    return p;
}

// The characters the app reads at 1-based positions of the whole message text (the two
// identities take positions 1-32).
QString field(const QString& answer, int position, int length) {
    // The answer text begins after the identities, at position 33, which is index 0 here.
    // Positions 33-36 hold the code and length bytes, so data starts at position 37: in "310101"
    // position 37 is index 4 and reads "01". Reports whose data begins with an FF byte have their
    // first value at position 39.
    return answer.mid(position - 33, length);
}

// A precondition for tests that write settings: the panel must be disarmed and still use the
// installer code 1234. A failing QCOMPARE returns from this helper only, so the calling test is
// marked failed but carries on.
void enterInstaller(PanelEmulator& p, const QString& user = kMaster, qint64 now = kT0) {
    // The code travels as three bytes, six digits padded at the end with F, so 1234 is sent as
    // "1234FF" after the command F0 and the length 03.
    const PanelOutput out = p.handle(user, 1, kWho, QStringLiteral("F0031234FF"), now);
    QCOMPARE(out.texts(), QStringList{"AC01AC"});
}

// Every answer's length byte must cover its data exactly, or the app reads fields off by bytes.
void checkLengths(const PanelOutput& out) {
    // The second byte of the text is the number of data bytes, in hex. For "6141" that is 0x41 =
    // 65 bytes, an FF and 64 sensor types, so the text must have 4 + 2 * 65 = 134 characters.
    for (const auto& a : out.answers) {
        const int n = a.text.mid(2, 2).toInt(nullptr, 16);
        QCOMPARE(a.text.size(), 4 + 2 * n);
    }
}

} // namespace

// Qt Test runs the private slots and calls a slot's _data partner first, then the slot once for
// each row. The tests create their own panels, so none depends on what another left behind.
class TestPanelEmulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The family is stored as an int, which QFETCH and failure messages handle without registering
    // the enum as a metatype.
    void familyOfDeviceType_data() {
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<int>("family");
        QTest::newRow("T") << "T" << int(PanelFamily::PN7214);
        QTest::newRow("S") << "S" << int(PanelFamily::RL940);
        QTest::newRow("S1") << "S1" << int(PanelFamily::S1);
        // A device type that matches no family is treated as a PN7214.
        QTest::newRow("other") << "X9" << int(PanelFamily::PN7214);
    }
    void familyOfDeviceType() {
        QFETCH(QString, deviceType);
        QFETCH(int, family);
        QCOMPARE(int(familyOf(deviceType)), family);
    }

    // What every family answers to the app's questions, at the positions the app reads.
    void readAnswers_data() {
        // Values are compared from the given position for their own length, so a row may check
        // just the start of a long report.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code"); // "" = no answer
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value");
        QTest::newRow("state") << "PN7214"
                               << "B100"
                               << "3101" << 37 << "01";
        // The length 07 covers an FF and six areas. The value checks the first four, which start
        // out switched on as 03.
        QTest::newRow("areas") << "PN7214"
                               << "E301FF"
                               << "6307" << 39 << "03030303";
        QTest::newRow("areas RL940") << "RL940"
                                     << "E301FF"
                                     << "6307" << 39 << "03030303";
        QTest::newRow("version PN7214") << "PN7214"
                                        << "FC00"
                                        << "7C06" << 37 << "021501030106";
        QTest::newRow("version RL940") << "RL940"
                                       << "FC00"
                                       << "7C06" << 37 << "013201020104";
        QTest::newRow("version S1") << "S1"
                                    << "FC00"
                                    << "7C06" << 37 << "030102000100";
        // Types guessed from the nicknames: door, motion, door, motion, window, garage, smoke,
        // fob; slot 9 empty.
        QTest::newRow("sensor types") << "PN7214"
                                      << "E101FF"
                                      << "6141" << 39 << "232023202124100200";
        // The RL940 gives the same 65-byte sensor report as the PN7214, so the first two types are
        // enough here.
        QTest::newRow("sensor types RL940") << "RL940"
                                            << "E101FF"
                                            << "6141" << 39 << "2320";
        // Actions follow two FF bytes instead of one, which moves slot 1 to position 41. The
        // values line up with the nicknames: both doors and the garage get 01, the motion sensors,
        // window, smoke sensor and key fob get 02.
        QTest::newRow("actions") << "PN7214"
                                 << "E202FFFF"
                                 << "6242" << 41 << "0102010202010202";
        // The PN7214 sends an FF and twelve options, which makes 13 bytes or 0D. The RL940 row
        // below has nine options and therefore the length 0A.
        QTest::newRow("options 300D") << "PN7214"
                                      << "B001FF"
                                      << "300D" << 39 << "010201010202010102010202";
        QTest::newRow("options 300A") << "RL940"
                                      << "B001FF"
                                      << "300A" << 39 << "010201010202010102";
        // One report carries three values: exit delay 1E (30), entry delay 14 (20) and alarm time
        // B4 (180), in that order.
        QTest::newRow("delays") << "PN7214"
                                << "810103"
                                << "0103" << 37 << "1E14B4";
        // Each phone number fills 8 bytes, or 16 characters, padded at the end with F. Number n
        // starts at position 39 + 16 * (n - 1), which gives 55 for the second and 119 for the
        // sixth.
        QTest::newRow("phone 1") << "PN7214"
                                 << "9001FF"
                                 << "1031" << 39 << "0912345678FFFFFF";
        QTest::newRow("phone 2") << "PN7214"
                                 << "9001FF"
                                 << "1031" << 55 << "D886223456789FFF";
        QTest::newRow("phone 6") << "PN7214"
                                 << "9001FF"
                                 << "1031" << 119 << "FFFFFFFFFFFFFFFF";
        QTest::newRow("siren mode") << "PN7214"
                                    << "9800"
                                    << "1801" << 37 << "02";
        QTest::newRow("ring time") << "PN7214"
                                   << "9900"
                                   << "1901" << 37 << "08";
        QTest::newRow("contacts") << "PN7214"
                                  << "E801FF"
                                  << "6806" << 39 << "0101020101";
        QTest::newRow("contacts RL940") << "RL940"
                                        << "E801FF"
                                        << "6806" << 39 << "0101020101";
        QTest::newRow("language") << "RL940"
                                  << "F800"
                                  << "7801" << 37 << "01";
        QTest::newRow("delays RL940") << "RL940"
                                      << "810103"
                                      << "0103" << 37 << "1E14B4";
        // The zone byte follows the 14 digits of date and time, so it sits at 37 + 14 = 51. FF
        // means that no zone has been set.
        QTest::newRow("clock zone unset") << "PN7214"
                                          << "8000"
                                          << "0008" << 51 << "FF";
        // The first data byte is 80 plus the message number and the second is the length in
        // seconds: "8108" is message 1 with 8 seconds, and "8300" in the next row is message 3
        // with nothing recorded.
        QTest::newRow("play recorded") << "PN7214"
                                       << "9C0101"
                                       << "9C02" << 37 << "8108";
        QTest::newRow("play empty") << "PN7214"
                                    << "9C0103"
                                    << "9C02" << 37 << "8300";
        // A command the family does not have gets no answer at all, not an error result, the same
        // as an unknown command.
        QTest::newRow("no phones on RL940") << "RL940"
                                            << "9001FF"
                                            << "" << 0 << "";
        QTest::newRow("no voices on RL940") << "RL940"
                                            << "9C0101"
                                            << "" << 0 << "";
        QTest::newRow("no user code on RL940") << "RL940"
                                               << "71065678FF1111FF"
                                               << "" << 0 << "";
        QTest::newRow("no settings on S1") << "S1"
                                           << "E101FF"
                                           << "" << 0 << "";
        QTest::newRow("unknown command") << "PN7214"
                                         << "4400"
                                         << "" << 0 << "";
        // The length byte announces one data byte but none follows. Such a frame must be dropped
        // without reading past its end.
        QTest::newRow("length beyond data") << "PN7214"
                                            << "3101"
                                            << "" << 0 << "";
        QTest::newRow("not hex") << "PN7214"
                                 << "B1G0"
                                 << "" << 0 << "";
        // A result code such as the panel itself sends is no question, so it must not provoke an
        // answer.
        QTest::newRow("events opened") << "PN7214"
                                       << "AC01AD"
                                       << "" << 0 << "";
    }
    // Questions are asked as an ordinary member without installer mode, because reading has to
    // work for users who may not change anything.
    void readAnswers() {
        QFETCH(QString, family);
        QFETCH(QString, command);
        QFETCH(QString, code);
        QFETCH(int, position);
        QFETCH(QString, value);
        PanelEmulator p = makePanel(family);
        const PanelOutput out = p.handle(kMember, 2, kWho, command, kT0);
        // Rows without a code expect silence. Returning here also keeps the code below from
        // indexing an empty answer list.
        if (code.isEmpty()) {
            QVERIFY(out.answers.isEmpty());
            return;
        }
        QCOMPARE(out.answers.size(), 1);
        checkLengths(out);
        const QString answer = out.answers[0].text;
        QCOMPARE(answer.left(4), code);
        QCOMPARE(field(answer, position, value.size()), value);
        QVERIFY(!out.answers[0].toRequester); // reports reach every user of the panel
        // Asking must leave the lasting state alone.
        QVERIFY(!out.changed);
    }

    // Every frame the installer's screens send, on each family, in installer mode: the code of
    // the answer ("" none). Unknown commands stay silent; a row addressed the other family's way
    // is answered with the unchanged report.
    void installerFrames_data() {
        // The test body compares only as many characters as the answer column holds: "6141" checks
        // the code and length of a long report, "AC01AC" a whole result.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("answer");
        // Turns one frame into three rows, one for each family, named like "RL940 E101FF". The
        // arguments after the frame are the expected answers of PN7214, RL940 and S1 in that
        // order.
        const auto row = [](const char* frame, const char* pn, const char* rl, const char* s1) {
            const QList<QPair<QString, QString>> answers = {
                {"PN7214", pn}, {"RL940", rl}, {"S1", s1}};
            for (const auto& [family, answer] : answers)
                QTest::addRow("%s %s", qPrintable(family), frame) << family << frame << answer;
        };
        // installer access
        row("F0031234FF", "AC01AC", "AC01AC", "AC01AC");
        // A wrong code is refused with AE even though this user is already in installer mode.
        row("F0039999FF", "AC01AE", "AC01AE", "AC01AE");
        // Leaving installer mode is not acknowledged by any family.
        row("F000", "", "", "");
        // sensor types: read, enrol (slot 9), remove (slot 1), remove a zone or all, stop learning
        row("E101FF", "6141", "6141", "");
        // Data is zone, row and operation, where operation 01 enrols. Zone 2 row 1 is slot 9 on
        // the PN7214, the first empty one, so learning starts there. The RL940 has no use for a
        // zone here and just repeats its report.
        row("6003020101", "AC01AC", "6141", "");
        // The RL940 form has FF in place of the zone and counts rows straight through the slots,
        // so row 09 is slot 9. Here the PN7214 is the one that repeats its report.
        row("6003FF0901", "6141", "AC01AC", "");
        row("6003010102", "6141", "6141", "");
        row("6003FF0102", "6141", "6141", "");
        row("600301FF02", "6141", "6141", "");
        row("6003FFFF02", "6141", "6141", "");
        // Operation 00 stops learning. No learning is running in this test, and the report is sent
        // all the same.
        row("6003FFFF00", "6141", "6141", "");
        // actions
        row("E202FFFF", "6242", "6242", "");
        row("6203010302", "6242", "6242", "");
        row("6203FF0302", "6242", "6242", "");
        // clock and delays
        row("8000", "0008", "0008", "");
        row("810103", "0103", "0103", "");
        // Seven data bytes hold year, month, day, hour, minute and second as plain decimal digits.
        // The 0008 frame in the next row adds an eighth byte for the zone.
        row("000720240517150409", "0007", "0007", "");
        row("00082024051715040908", "0008", "0008", "");
        // Commands 01, 02 and 03 each set one of the three delays, but the answer is the same 0103
        // report with all of them.
        row("01011E", "0103", "0103", "");
        row("0201FF", "0103", "0103", "");
        row("030101", "0103", "0103", "");
        // options
        row("B001FF", "300D", "300A", "");
        row("30020301", "300D", "300A", "");
        // phone numbers
        row("9001FF", "1031", "", "");
        // The data is the number's place, 03, and then the 8 bytes of the number itself, which
        // makes 09 bytes.
        row("100903A12BFFFFFFFFFFFF", "1031", "", "");
        // voice messages: play, record, stop, delete
        row("9C0101", "9C02", "", "");
        row("1C0103", "1C02", "", "");
        // Message number 00 means stop. It is answered even when nothing is being recorded or
        // played.
        row("1C0100", "1C02", "", "");
        row("1D0101", "AC01AC", "", "");
        // siren
        row("9800", "1801", "", "");
        row("180101", "1801", "", "");
        row("9900", "1901", "", "");
        row("19010F", "1901", "", "");
        // input contacts
        row("E801FF", "6806", "6806", "");
        // Contacts are numbered from 50, so 52 is the third one in the report.
        row("68025202", "6806", "6806", "");
        // panel language
        row("F800", "7801", "7801", "");
        row("780106", "7801", "7801", "");
    }
    // Installer mode is opened on each family first, so silence means that the family does not
    // know the frame, not that the user lacked the right to send it.
    void installerFrames() {
        QFETCH(QString, family);
        QFETCH(QString, frame);
        QFETCH(QString, answer);
        PanelEmulator p = makePanel(family);
        enterInstaller(p);
        const PanelOutput out = p.handle(kMaster, 1, kWho, frame, kT0);
        if (answer.isEmpty()) {
            QCOMPARE(out.texts(), QStringList());
            return;
        }
        QCOMPARE(out.answers.size(), 1);
        QCOMPARE(out.answers[0].text.left(answer.size()), answer);
        checkLengths(out);
    }

    // The options answer's length follows the family, not the customer type of the identity.
    void optionsAnswerByFamily() {
        // Both panels share an identity with the prefix "02", unlike the "01" of makePanel, so
        // just the device type can account for the different lengths.
        for (const auto& [type, code] : {std::pair{"T", "300D"}, std::pair{"S", "300A"}}) {
            PanelEmulator p(QStringLiteral("02C1B2C3D4E5F603"), type);
            p.initialise(nicknames(), kT0);
            // value(0) yields an empty string if the panel stays silent, which fails the
            // comparison instead of asserting on a missing list entry.
            QCOMPARE(p.handle(kMember, 2, kWho, "B001FF", kT0).texts().value(0).left(4), code);
        }
    }

    // "0007" sets the wall clock as given; "0008" brings the relay's UTC time and the zone, and
    // the wall clock is that time in the zone. The clock runs on from there.
    void clockRunsAndIsSet_data() {
        // The 61 seconds carry over both the seconds and the minutes, so a clock that merely stood
        // still or was echoed back would be noticed.
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("minuteLater"); // the "8000" answer 61 s later
        QTest::newRow("phone time") << "000720240517150409"
                                    << "000720240517150409"
                                    << "000820240517150510FF";
        // 15:04:09 UTC plus 8 hours is 23:04:09. The answer carries the converted wall clock and
        // not the time that was sent.
        QTest::newRow("relay time UTC+8") << "00082024051715040908"
                                          << "00082024051723040908"
                                          << "00082024051723051008";
        // In the zone byte 80 marks a negative offset and the low digit gives the hours, so 85 is
        // UTC-5. 02:00 on 1 January becomes 21:00 on 31 December of the year before.
        QTest::newRow("relay time UTC-5, day before") << "00082024010102000085"
                                                      << "00082023123121000085"
                                                      << "00082023123121010185";
        // One second before the new year plus 61 seconds is 00:01:00 on 1 January, which takes the
        // running clock over a year's end.
        QTest::newRow("relay time UTC+0") << "00082023123123595900"
                                          << "00082023123123595900"
                                          << "00082024010100010000";
        // The low digit is hexadecimal, so 0F is 15 hours. 10:00 on 28 February becomes 01:00 the
        // next day, and because 2024 is a leap year that day is the 29th.
        QTest::newRow("relay time UTC+15") << "0008202402281000000F"
                                           << "0008202402290100000F"
                                           << "0008202402290101010F";
    }
    void clockRunsAndIsSet() {
        QFETCH(QString, set);
        QFETCH(QString, answer);
        QFETCH(QString, minuteLater);
        PanelEmulator p = makePanel("PN7214");
        enterInstaller(p);
        PanelOutput out = p.handle(kMaster, 1, kWho, set, kT0);
        QCOMPARE(out.texts(), QStringList{answer});
        QVERIFY(!out.answers[0].toRequester);
        QVERIFY(out.changed);
        // The panel is not called in between. The clock must therefore follow from the time passed
        // in, not from counting calls.
        QCOMPARE(p.handle(kMaster, 1, kWho, "8000", kT0 + 61000).texts(), QStringList{minuteLater});
        // The phone's time later on keeps the zone.
        p.handle(kMaster, 1, kWho, "000720240601080000", kT0);
        // The last two characters of the expected answer are the row's zone: "FF" in the first
        // row, where none was set, and otherwise the zone that the 0008 frame brought.
        QCOMPARE(p.handle(kMaster, 1, kWho, "8000", kT0).texts(),
                 QStringList{"000820240601080000" + minuteLater.right(2)});
    }

    // Settings change only in installer mode and while disarmed; then the new value is reported
    // to everyone at the place the app reads it.
    void writes_data() {
        // The position column is where the changed value appears in the report. The command column
        // does not say where that is, so each row ties the two together.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("value");
        // The value spans all three delays, which also proves that the other two kept their
        // starting values 14 and B4.
        QTest::newRow("exit delay") << "PN7214"
                                    << "01010A"
                                    << "0103" << 37 << "0A14B4";
        // FF, 255, is accepted as a delay. The value 00 is refused, as refusedValues shows.
        QTest::newRow("entry delay") << "PN7214"
                                     << "0201FF"
                                     << "0103" << 37 << "1EFFB4";
        QTest::newRow("alarm time") << "RL940"
                                    << "03013C"
                                    << "0103" << 37 << "1E143C";
        // Option 03 is the third in the report: 39 + 2 * (3 - 1) = 43.
        QTest::newRow("option alarm off") << "PN7214"
                                          << "30020302"
                                          << "300D" << 43 << "02";
        // The option's number is not its place here: 83 is reported ninth, at position 39 + 2 * 8
        // = 55, and in the next row 08 is reported twelfth, at position 61.
        QTest::newRow("option window door") << "PN7214"
                                            << "30028301"
                                            << "300D" << 55 << "01";
        QTest::newRow("option new 3") << "PN7214"
                                      << "30020801"
                                      << "300D" << 61 << "01";
        QTest::newRow("option speaker RL940") << "RL940"
                                              << "30020102"
                                              << "300A" << 39 << "02";
        // The third number starts at 39 + 16 * 2 = 71. The letters A and B count as valid digits
        // of a number.
        QTest::newRow("phone 3") << "PN7214"
                                 << "100903A12BFFFFFFFFFFFF"
                                 << "1031" << 71 << "A12BFFFFFFFFFFFF";
        QTest::newRow("siren single") << "PN7214"
                                      << "180101"
                                      << "1801" << 37 << "01";
        QTest::newRow("ring time 15") << "PN7214"
                                      << "19010F"
                                      << "1901" << 37 << "0F";
        // Contact 52 is the third, so its value is at 39 + 2 * 2 = 43, while contact 50 in the
        // next row is at 39.
        QTest::newRow("smoke contact") << "PN7214"
                                       << "68025201"
                                       << "6806" << 43 << "01";
        QTest::newRow("arm contact") << "PN7214"
                                     << "68025002"
                                     << "6806" << 39 << "02";
        QTest::newRow("language 4") << "RL940"
                                    << "780104"
                                    << "7801" << 37 << "04";
        // Slot 3 is at 41 + 2 * (3 - 1) = 45, since actions start two characters later than sensor
        // types.
        QTest::newRow("action slot 3") << "PN7214"
                                       << "6203010302"
                                       << "6242" << 45 << "02";
        QTest::newRow("action partial") << "PN7214"
                                        << "6203010111"
                                        << "6242" << 41 << "11";
        // The row of an RL940 action is the slot itself, with FF for the zone, so slot 2 is at
        // position 43.
        QTest::newRow("action RL940 slot 2") << "RL940"
                                             << "6203FF0210"
                                             << "6242" << 43 << "10";
        QTest::newRow("remove slot 3") << "PN7214"
                                       << "6003010302"
                                       << "6141" << 43 << "00";
        // Row FF takes the whole zone. Zone 1 covers slots 1 to 8, so 16 characters turn to zero.
        QTest::newRow("remove zone 1") << "PN7214"
                                       << "600301FF02"
                                       << "6141" << 39 << "0000000000000000";
        // Zone and row both FF clear the 64 slots, which gives 128 zeros.
        QTest::newRow("remove all RL940") << "RL940"
                                          << "6003FFFF02"
                                          << "6141" << 39 << QString(128, '0');
    }
    // The same command goes through four situations: before installer mode, from another user,
    // from the installer, and while armed. Only the third may change anything.
    void writes() {
        QFETCH(QString, family);
        QFETCH(QString, command);
        QFETCH(QString, code);
        QFETCH(int, position);
        QFETCH(QString, value);
        PanelEmulator p = makePanel(family);

        PanelOutput out = p.handle(kMaster, 1, kWho, command, kT0);
        QCOMPARE(out.texts(), QStringList{"AC01AE"}); // no installer mode yet
        QVERIFY(out.answers[0].toRequester);
        QVERIFY(!out.changed);

        enterInstaller(p);
        // This must come before the installer's own write. The old value is still in place then,
        // so an unchanged panel shows a refusal and not a value that was already there.
        QVERIFY(!p.handle(kMember, 2, kWho, command, kT0).changed); // not the installer
        out = p.handle(kMaster, 1, kWho, command, kT0);
        QCOMPARE(out.answers.size(), 1);
        checkLengths(out);
        QCOMPARE(out.answers[0].text.left(4), code);
        QCOMPARE(field(out.answers[0].text, position, value.size()), value);
        QVERIFY(!out.answers[0].toRequester);
        QVERIFY(out.changed);

        // While armed the panel reports its state instead, which sends the app back home.
        p.handle(kMaster, 1, kWho, "310103", kT0);
        // Installer mode was open when the panel was armed, so the state is what blocks the write
        // here, not a missing right.
        out = p.handle(kMaster, 1, kWho, command, kT0);
        QCOMPARE(out.texts(), QStringList{"310103"});
        QVERIFY(!out.changed);
    }

    // A value the panel cannot take is answered with the unchanged report, to the requester.
    void refusedValues_data() {
        // An empty answer column means that the exact text is not compared. The other checks in
        // the test body still apply to such a row.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::newRow("zero delay") << "010100"
                                    << "01031E14B4";
        QTest::newRow("unknown option") << "30020901"
                                        << "300DFF010201010202010102010202";
        // The option itself exists, but its values are 01 and 02.
        QTest::newRow("option value 03") << "30020103"
                                         << "300DFF010201010202010102010202";
        // 10 is hexadecimal for 16, one more than the 0F that writes() has accepted.
        QTest::newRow("ring time 16") << "190110"
                                      << "190108";
        QTest::newRow("siren mode 03") << "180103"
                                       << "180102";
        QTest::newRow("language 7") << "780107"
                                    << "780101";
        // Together with the row above this fixes the range: 00 and 07 are refused, while
        // installerFrames expects 06 to be answered.
        QTest::newRow("language 0") << "780100"
                                    << "780101";
        // The report has five contacts, numbered 50 to 54, so 55 is the first number past the end.
        QTest::newRow("contact 55") << "68025501"
                                    << "6806FF0101020101";
        // The eight named slots are followed by the 56 empty ones, which are reported with action
        // 01: 8 + 56 = 64.
        const QString actions = "6242FFFF0102010202010202" + QString("01").repeated(56);
        QTest::newRow("action code 05") << "6203010305" << actions;
        // Zone 2 row 1 is slot 9, which has no sensor. The action 01 would be fine for an occupied
        // slot.
        QTest::newRow("action of empty slot") << "6203020101" << actions;
        // The report has room for six numbers, so place 7 does not exist.
        QTest::newRow("phone slot 7") << "100907A12BFFFFFFFFFFFF"
                                      << "";
        QTest::newRow("phone with E") << "100901E12BFFFFFFFFFFFF"
                                      << "";
        QTest::newRow("month 13") << "000720241317150409"
                                  << "";
        // Even in the leap year 2024 February ends on the 29th. The date has to be checked as a
        // whole, since month 02 and day 30 are each in range on their own.
        QTest::newRow("30 February") << "000720240230120000"
                                     << "";
        QTest::newRow("23:60") << "000720240517236000"
                               << "";
        QTest::newRow("24:00") << "000720240517240000"
                               << "";
        QTest::newRow("second 60") << "000720240517120060"
                                   << "";
        QTest::newRow("not digits") << "0007202405171204AB"
                                    << "";
        QTest::newRow("relay time 23:60") << "00082024051723600008"
                                          << "";
        // The zone's high digit can be 0 or 8, as the accepted zones 08 and 85 show, and 4 is
        // neither.
        QTest::newRow("zone 45") << "00082024051715040945"
                                 << "";
        // FF is what the panel reports while no zone is set, but it cannot be sent to clear one.
        QTest::newRow("zone FF") << "000820240517150409FF"
                                 << "";
        QTest::newRow("zone Auto") << "00082024051715040980"
                                   << "";
        // Zone 1 has eight rows. Slot 9 has to be addressed as zone 2 row 1, so a ninth row must
        // not run over into it.
        QTest::newRow("learn row 9 of zone 1") << "6003010901"
                                               << "";
    }
    // The user is in installer mode and the panel is disarmed, so the value alone is the reason
    // for the refusal.
    void refusedValues() {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        PanelEmulator p = makePanel("PN7214");
        enterInstaller(p);
        // Taken after installer mode was opened, so the comparison at the end covers just the
        // refused command.
        const QByteArray before = p.save();
        const PanelOutput out = p.handle(kMaster, 1, kWho, command, kT0);
        QCOMPARE(out.answers.size(), 1);
        QVERIFY(out.answers[0].toRequester);
        // A refused value is answered with a report and not with an AC result, which would tell
        // the app something about rights or success.
        QVERIFY(!out.answers[0].text.startsWith(QLatin1String("AC")));
        if (!answer.isEmpty()) QCOMPARE(out.answers[0].text, answer);
        QVERIFY(!out.changed);
        QCOMPARE(p.save(), before);
    }

    // States are 1 disarmed, 2 home armed, 3 armed and 9 alarm. Changing them takes no installer
    // mode. The state command answers with the code 3102, whereas B100 and a refused command give
    // the plain 3101 report.
    void stateCommands() {
        PanelEmulator p = makePanel("PN7214");
        PanelOutput out = p.handle(kMaster, 1, kWho, "310103", kT0);
        QCOMPARE(out.texts(), QStringList{"31020303"});
        QCOMPARE(out.events, QStringList{"Armed by demo@vigil.test"});
        QVERIFY(out.changed);
        // The same state again is reported but is no new event.
        out = p.handle(kMaster, 1, kWho, "310103", kT0);
        QCOMPARE(out.texts(), QStringList{"31020303"});
        QVERIFY(out.events.isEmpty());
        QVERIFY(!out.changed);

        out = p.handle(kMember, 2, "member@vigil.test", "310102", kT0);
        QCOMPARE(out.events, QStringList{"Home armed by member@vigil.test"});
        // Panic moves the panel from home armed to state 9, and the event starts with "#" so that
        // the app raises it as an alert. The disarm command below ends it again.
        out = p.handle(kMember, 2, "member@vigil.test", "320109", kT0);
        QCOMPARE(out.texts(), QStringList{"3102090A"});
        QCOMPARE(out.events, QStringList{"#Panic! Raised by member@vigil.test"});
        out = p.handle(kMaster, 1, kWho, "310101", kT0);
        QCOMPARE(out.events, QStringList{"Disarmed by demo@vigil.test"});
        QCOMPARE(p.state(), 1);

        // Panic is raised with its own command; the state command does not know it.
        out = p.handle(kMaster, 1, kWho, "310109", kT0);
        QCOMPARE(out.texts(), QStringList{"310101"});
        QVERIFY(out.answers[0].toRequester);
        // The reverse also holds: command 32 takes the value 09 and nothing like 03, so the panel
        // stays disarmed and says so.
        QCOMPARE(p.handle(kMaster, 1, kWho, "320103", kT0).texts(), QStringList{"310101"});

        // A change at the panel itself is sent under the code 5102 instead of 3102, and its event
        // names the keypad because no user is known.
        out = p.keypadState(3, kT0);
        QCOMPARE(out.texts(), QStringList{"51020303"});
        QCOMPARE(out.events, QStringList{"Armed at the keypad"});
        // State 5 does not exist, so nothing is sent.
        QVERIFY(p.keypadState(5, kT0).answers.isEmpty());
    }

    // Areas can be switched by a member without installer mode, but the panel has to be in state
    // 2. The frame 63020200 sets area 2 to 00, off, and 03 switches it on again.
    void areasChangeOnlyAtHome() {
        PanelEmulator p = makePanel("PN7214");
        PanelOutput out = p.handle(kMember, 2, kWho, "63020200", kT0);
        QCOMPARE(out.texts(), QStringList{"AC01AE"});
        QVERIFY(out.answers[0].toRequester);
        p.handle(kMaster, 1, kWho, "310102", kT0);
        out = p.handle(kMember, 2, kWho, "63020200", kT0);
        QCOMPARE(out.texts(), QStringList{"6307FF030003030303"});
        QVERIFY(out.changed);
        QCOMPARE(p.area(2), QStringLiteral("00"));
        out = p.handle(kMember, 2, kWho, "63020203", kT0);
        // Area 2 is the second value after the FF byte, at 39 + 2 = 41.
        QCOMPARE(field(out.answers[0].text, 41, 2), QStringLiteral("03"));
        QCOMPARE(p.handle(kMember, 2, kWho, "63020502", kT0).texts().value(0).left(4), "6307");

        // The RL940 reports areas but does not let them be changed, not even in the home state
        // where the PN7214 accepts it.
        PanelEmulator rl = makePanel("RL940");
        rl.handle(kMaster, 1, kWho, "310102", kT0);
        QCOMPARE(rl.handle(kMaster, 1, kWho, "63020100", kT0).texts(), QStringList{"AC01AE"});
    }

    // Installer mode belongs to one user at a time, and to a disarmed panel. It ends through
    // silence, through F000 or when another user gives the code.
    void installerMode() {
        PanelEmulator p = makePanel("PN7214");
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0031234FF", kT0).answers[0].toRequester, true);
        QVERIFY(p.inInstallerMode(kMaster, kT0));
        // Every word from the installer keeps it open; two minutes of silence end it.
        QCOMPARE(p.handle(kMaster, 1, kWho, "B100", kT0 + 100000).texts(), QStringList{"310101"});
        // 200 s after entering, the mode is open only because the question at 100 s restarted the
        // two minutes. The next frame comes 121 s later, at 321 s, and is too late.
        QCOMPARE(p.handle(kMaster, 1, kWho, "180101", kT0 + 200000).texts(), QStringList{"180101"});
        QCOMPARE(p.handle(kMaster, 1, kWho, "180102", kT0 + 321000).texts(), QStringList{"AC01AE"});
        QVERIFY(!p.inInstallerMode(kMaster, kT0 + 321000));

        // Leaving ends it at once; another user giving the code takes it over.
        enterInstaller(p, kMaster, kT0);
        p.handle(kMaster, 1, kWho, "F000", kT0);
        QCOMPARE(p.handle(kMaster, 1, kWho, "180101", kT0).texts(), QStringList{"AC01AE"});
        enterInstaller(p, kMaster, kT0);
        // Giving the code as a second user takes the mode from the first without any notice, so
        // the master's next write is refused.
        enterInstaller(p, kMember, kT0);
        QCOMPARE(p.handle(kMaster, 1, kWho, "180101", kT0).texts(), QStringList{"AC01AE"});

        // Not while armed: the state report answers the code.
        p.handle(kMaster, 1, kWho, "310103", kT0);
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0031234FF", kT0).texts(), QStringList{"310103"});
    }

    // The wrong codes are three digits, an empty code, six digits that begin with the right four,
    // and a digit after the padding. Comparing just the leading digits would let the last two in.
    // With 9999 they make five wrong codes.
    void wrongInstallerCodes() {
        PanelEmulator p = makePanel("PN7214");
        for (const char* code : {"F003123FFF", "F003FFFFFF", "F003123456", "F0031234F0"})
            QCOMPARE(p.handle(kMaster, 1, kWho, code, kT0).texts(), QStringList{"AC01AE"});
        // The fifth wrong code in a row makes that user wait a minute, the right code included;
        // another user gets in meanwhile.
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0039999FF", kT0).texts(), QStringList{"AC01AE"});
        // The right code at 59 s is still refused, but that try neither counts as wrong nor
        // prolongs the wait, or the same code could not succeed at 60 s.
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0031234FF", kT0 + 59000).texts(),
                 QStringList{"AC01AE"});
        QCOMPARE(p.handle(kMember, 2, kWho, "F0031234FF", kT0 + 59000).texts(),
                 QStringList{"AC01AC"});
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0031234FF", kT0 + 60000).texts(),
                 QStringList{"AC01AC"});
        // A code change's old code is a guess too: it waits the same way and counts the same.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(p.handle(kMember, 2, kWho, "70069999FF4321FF", kT0 + 61000).texts(),
                     QStringList{"AC01AE"});
        // After five wrong old codes even the right one is refused, and the check below shows that
        // the installer code stayed 1234.
        QCOMPARE(p.handle(kMember, 2, kWho, "70061234FF4321FF", kT0 + 61000).texts(),
                 QStringList{"AC01AE"});
        QCOMPARE(p.installerCode(), QStringLiteral("1234"));
        // Five wrong codes from each of the two users. The right codes tried during the waits are
        // not in the count.
        QCOMPARE(p.wrongCodesWithinHour(kT0 + 61000), 10);
    }

    // Guessers that keep to the panel's pace for an hour: two members reach the hour's bound
    // together and then wait, while the master, who guessed nothing, still gets in at once.
    void installerGuessingForAnHour() {
        PanelEmulator p = makePanel("PN7214");
        const QString other = QStringLiteral("FEDCBA987654321");
        int refusedMaster = 0;
        // Both guessers try once a second, far faster than allowed, so the panel's own waits set
        // the pace at which their guesses count.
        for (qint64 t = kT0; t < kT0 + PanelEmulator::kGuessWindowMs; t += 1000) {
            for (const QString& guesser : {kMember, other})
                p.handle(guesser, 2, kWho, "F0039999FF", t);
            // Every 300 s, twelve times in the hour, the master opens installer mode and leaves it
            // again. Leaving makes the next check a real entry and not a repeat in an open mode.
            if ((t - kT0) % 300000 == 0) {
                refusedMaster +=
                    p.handle(kMaster, 1, kWho, "F0031234FF", t).texts() != QStringList{"AC01AC"};
                p.handle(kMaster, 1, kWho, "F000", t);
            }
        }
        // One millisecond before the window ends, the first guesses at kT0 still lie within it.
        // The count must stop exactly at the bound although guessing went on.
        QCOMPARE(p.wrongCodesWithinHour(kT0 + PanelEmulator::kGuessWindowMs - 1),
                 PanelEmulator::kMaxWrongCodesPerHour);
        QCOMPARE(refusedMaster, 0);
    }

    // Command 70 changes the installer code and 71 the user code. Both carry the old and the new
    // code, three bytes each, padded with F. A new panel starts with 1234 and 5678. The results
    // are AC for done, AE for a wrong old code and AB for a new code that is not accepted.
    void codeChanges_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("user");
        QTest::newRow("installer") << "70061234FF4321FF"
                                   << "AC01AC"
                                   << "4321"
                                   << "5678";
        QTest::newRow("installer six") << "70061234FF987654"
                                       << "AC01AC"
                                       << "987654"
                                       << "5678";
        QTest::newRow("wrong old") << "70069999FF4321FF"
                                   << "AC01AE"
                                   << "1234"
                                   << "5678";
        QTest::newRow("old empty") << "7006FFFFFF4321FF"
                                   << "AC01AE"
                                   << "1234"
                                   << "5678";
        // One to six digits are allowed, and the padding fills whatever is left: 7 is sent as
        // "7FFFFF".
        QTest::newRow("installer one digit") << "70061234FF7FFFFF"
                                             << "AC01AC"
                                             << "7"
                                             << "5678";
        QTest::newRow("installer three digits") << "70061234FF123FFF"
                                                << "AC01AC"
                                                << "123"
                                                << "5678";
        QTest::newRow("user two digits") << "71065678FF12FFFF"
                                         << "AC01AC"
                                         << "1234"
                                         << "12";
        QTest::newRow("empty new") << "70061234FFFFFFFF"
                                   << "AC01AB"
                                   << "1234"
                                   << "5678";
        // The two codes must differ, as the panel could not tell installer and user apart by code
        // otherwise. The last row checks the same the other way round.
        QTest::newRow("same as user") << "70061234FF5678FF"
                                      << "AC01AB"
                                      << "1234"
                                      << "5678";
        // F may only pad the end. A digit after it makes the code malformed, so "12F4FF" is not
        // read as 12 or 124.
        QTest::newRow("F inside") << "70061234FF12F4FF"
                                  << "AC01AB"
                                  << "1234"
                                  << "5678";
        QTest::newRow("letter") << "70061234FF12A4FF"
                                << "AC01AB"
                                << "1234"
                                << "5678";
        QTest::newRow("user") << "71065678FF123456"
                              << "AC01AC"
                              << "1234"
                              << "123456";
        // 1234 is the installer code and does not serve as the old code of the user.
        QTest::newRow("user wrong old") << "71061234FF1111FF"
                                        << "AC01AE"
                                        << "1234"
                                        << "5678";
        QTest::newRow("user same as installer") << "71065678FF1234FF"
                                                << "AC01AB"
                                                << "1234"
                                                << "5678";
    }
    // No installer mode is opened first: knowing the old code is what permits the change.
    void codeChanges() {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(QString, installer);
        QFETCH(QString, user);
        PanelEmulator p = makePanel("PN7214");
        const PanelOutput out = p.handle(kMaster, 1, kWho, command, kT0);
        QCOMPARE(out.texts(), QStringList{answer});
        QVERIFY(out.answers[0].toRequester);
        QCOMPARE(out.changed, answer == QLatin1String("AC01AC"));
        QCOMPARE(p.installerCode(), installer);
        QCOMPARE(p.userCode(), user);
        // The changed installer code is the one that opens installer mode.
        const QString wire = installer + QString(6 - installer.size(), 'F');
        QCOMPARE(p.handle(kMaster, 1, kWho, "F003" + wire, kT0).texts(), QStringList{"AC01AC"});
    }

    void sensorLearning_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("learn");
        QTest::addColumn<int>("slot");
        // Zones 1 to 4 have eight rows each, so the slot is 8 * (zone - 1) + row: 8 + 3 = 11.
        QTest::newRow("zone 2 row 3") << "PN7214"
                                      << "6003020301" << 11;
        // Zone 5 holds the rest. Row 20 in hex is 32, and 8 * 4 + 32 = 64 is the last slot.
        QTest::newRow("zone 5 row 32") << "PN7214"
                                       << "6003052001" << 64;
        QTest::newRow("RL940 row 12") << "RL940"
                                      << "6003FF0C01" << 12;
    }
    void sensorLearning() {
        QFETCH(QString, family);
        QFETCH(QString, learn);
        QFETCH(int, slot);
        PanelEmulator p = makePanel(family);
        enterInstaller(p);
        PanelOutput out = p.handle(kMaster, 1, kWho, learn, kT0);
        // Learn mode starts with a result only, so the app's page stays in learn mode.
        QCOMPARE(out.texts(), QStringList{"AC01AC"});
        QCOMPARE(p.learningSlot(), std::optional<int>(slot));
        // The next transmission after the learn command fills the slot, whatever type it brings.
        // Its report is the first one since learning began, and learning is then over.
        out = p.sensorTransmits("21", kT0 + 5000);
        QCOMPARE(out.answers.size(), 1);
        // For slot 11 this is position 39 + 2 * 10 = 59.
        QCOMPARE(field(out.answers[0].text, 39 + 2 * (slot - 1), 2), QStringLiteral("21"));
        QVERIFY(out.changed);
        QVERIFY(!p.learningSlot());
        // A newly enrolled sensor gets an action that suits its type, here 02 for 21, the type of
        // a motion sensor.
        QCOMPARE(p.action(slot), QStringLiteral("02"));

        // A taken slot is not learnt again: the report shows what is there.
        out = p.handle(kMaster, 1, kWho, learn, kT0);
        QCOMPARE(out.answers[0].text.left(4), QStringLiteral("6141"));
        QVERIFY(!p.learningSlot());

        // Stopping learn mode answers the report; a transmission then enrols nothing.
        const QString other = family == "RL940" ? "6003FF1401" : "6003020101";
        QCOMPARE(p.handle(kMaster, 1, kWho, other, kT0).texts(), QStringList{"AC01AC"});
        QVERIFY(p.learningSlot());
        out = p.handle(kMaster, 1, kWho, "6003FFFF00", kT0);
        QCOMPARE(out.answers[0].text.left(4), QStringLiteral("6141"));
        QVERIFY(!p.learningSlot());
        QVERIFY(p.sensorTransmits("20", kT0).answers.isEmpty());
    }

    // Tests and demos put any sensor into a slot; the panel then reports it like an enrolled one.
    void seededSensors_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("actionAfter");
        QTest::newRow("gas, its usual action") << 12 << "11"
                                               << "" << true << "02";
        QTest::newRow("door, given action") << 13 << "23"
                                            << "12" << true << "12";
        // An unfamiliar type is kept as long as it is a byte. It is given in lower case, and the
        // test expects the report to show it in upper case.
        QTest::newRow("type the app does not know") << 64 << "7f"
                                                    << "" << true << "02";
        // Type 00 empties the slot, and the action reads 01 like that of other empty slots.
        QTest::newRow("emptied") << 1 << "00"
                                 << "" << true << "01";
        QTest::newRow("slot 0") << 0 << "20"
                                << "" << false << "";
        QTest::newRow("slot 65") << 65 << "20"
                                 << "" << false << "";
        QTest::newRow("type not a byte") << 12 << "G1"
                                         << "" << false << "";
        QTest::newRow("type of three digits") << 12 << "201"
                                              << "" << false << "";
        // The type is valid here, but an unknown action refuses the whole call, so the slot must
        // stay empty.
        QTest::newRow("action 05") << 12 << "20"
                                   << "05" << false << "";
    }
    // Seeding needs no installer mode and no frame. A refused seed has to leave the saved state
    // byte for byte the same.
    void seededSensors() {
        QFETCH(int, slot);
        QFETCH(QString, type);
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(QString, actionAfter);
        PanelEmulator p = makePanel("PN7214");
        const QByteArray before = p.save();
        QCOMPARE(p.setSensor({slot, type, action}), accepted);
        if (!accepted) {
            QCOMPARE(p.save(), before);
            return;
        }
        const QString sensors = p.handle(kMember, 2, kWho, "E101FF", kT0).texts().value(0);
        QCOMPARE(field(sensors, 39 + 2 * (slot - 1), 2), type.toUpper());
        const QString actions = p.handle(kMember, 2, kWho, "E202FFFF", kT0).texts().value(0);
        QCOMPARE(field(actions, 41 + 2 * (slot - 1), 2), actionAfter);
    }

    // If learning went on after its slot was filled from outside, the next transmission would
    // overwrite type 10 with 20.
    void seedingTheLearningSlotEndsLearning() {
        PanelEmulator p = makePanel("PN7214");
        enterInstaller(p);
        p.handle(kMaster, 1, kWho, "6003020101", kT0);
        QVERIFY(p.setSensor({9, "10", ""}));
        QVERIFY(!p.learningSlot());
        QVERIFY(p.sensorTransmits("20", kT0).answers.isEmpty());
        QCOMPARE(p.sensorType(9), QStringLiteral("10"));
    }

    // No frame arrives after the learn command, so one millisecond past the idle time the mode has
    // ended and the transmission must not fill slot 9.
    void learningEndsWithInstallerMode() {
        PanelEmulator p = makePanel("PN7214");
        enterInstaller(p);
        p.handle(kMaster, 1, kWho, "6003020101", kT0);
        QVERIFY(
            p.sensorTransmits("20", kT0 + PanelEmulator::kInstallerIdleMs + 1).answers.isEmpty());
        QCOMPARE(p.sensorType(9), QStringLiteral("00"));
    }

    void voiceMessages() {
        PanelEmulator p = makePanel("PN7214");
        QCOMPARE(p.handle(kMaster, 1, kWho, "1C0103", kT0).texts(), QStringList{"AC01AE"});
        enterInstaller(p);
        PanelOutput out = p.handle(kMaster, 1, kWho, "1C0103", kT0);
        // The answer holds the message number and the seconds available, 0F = 15. Stopping sends
        // the same message with 00.
        QCOMPARE(out.texts(), QStringList{"1C02030F"}); // recording, at most 15 s
        out = p.handle(kMaster, 1, kWho, "1C0100", kT0 + 4200);
        QCOMPARE(out.texts(), QStringList{"1C020300"});
        QVERIFY(out.changed);
        // Recording ran for 4.2 s and is reported as 4 whole seconds.
        QCOMPARE(p.handle(kMaster, 1, kWho, "9C0103", kT0 + 5000).texts(), QStringList{"9C028304"});
        // The stop frame is shared. One second into a 4 s playback it ends the playback and
        // answers under 9C. Sent again with nothing running, it answers under 1C with message 00.
        QCOMPARE(p.handle(kMaster, 1, kWho, "1C0100", kT0 + 6000).texts(), QStringList{"9C028300"});
        QCOMPARE(p.handle(kMaster, 1, kWho, "1C0100", kT0 + 6000).texts(), QStringList{"1C020000"});

        // A recording nobody stops ends at 15 s.
        p.handle(kMaster, 1, kWho, "1C0104", kT0 + 10000);
        // The question comes 30 s after recording began, yet the length is 0F, 15 s.
        QCOMPARE(p.handle(kMaster, 1, kWho, "9C0104", kT0 + 40000).texts(),
                 QStringList{"9C02840F"});

        out = p.handle(kMaster, 1, kWho, "1D0103", kT0 + 41000);
        QCOMPARE(out.texts(), QStringList{"AC01AC"});
        QVERIFY(out.answers[0].toRequester);
        // Deleting a message that is already gone gives the result AF.
        QCOMPARE(p.handle(kMaster, 1, kWho, "1D0103", kT0 + 41000).texts(), QStringList{"AC01AF"});
        QCOMPARE(p.handle(kMaster, 1, kWho, "1D0105", kT0 + 41000).texts(), QStringList{"AC01AF"});
        QCOMPARE(p.handle(kMaster, 1, kWho, "9C0103", kT0 + 41000).texts(),
                 QStringList{"9C028300"});
    }

    // The event column tells an alarm from a mere notice: an alarm starts with "#", is sent as
    // 5102090A and puts the panel in state 9, while a notice is sent as 500100 and leaves the
    // state alone.
    void sensorTriggers_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("setup"); // an installer command before arming, or ""
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("after");
        QTest::newRow("door while disarmed") << 1 << "" << 1 << "Zone 1 Front door opened"
                                             << "500100" << 1;
        QTest::newRow("door while armed") << 3 << "" << 1 << "#Alarm! Zone 1 Front door"
                                          << "5102090A" << 9;
        QTest::newRow("motion at home") << 2 << "" << 2 << "#Alarm! Zone 2 Hallway"
                                        << "5102090A" << 9;
        QTest::newRow("motion at home, area off") << 2 << "area" << 2 << "Zone 2 Hallway motion"
                                                  << "500100" << 2;
        // Action 11 leaves the door out while home armed but raises the alarm in the armed state,
        // as the next row shows.
        QTest::newRow("partial sensor at home")
            << 2 << "6203010111" << 1 << "Zone 1 Front door opened"
            << "500100" << 2;
        QTest::newRow("partial sensor armed")
            << 3 << "6203010111" << 1 << "#Alarm! Zone 1 Front door"
            << "5102090A" << 9;
        QTest::newRow("sensor off") << 3 << "6203010100" << 1 << "Zone 1 Front door opened"
                                    << "500100" << 3;
        // Smoke and the key fob raise the alarm even while the panel is disarmed.
        QTest::newRow("smoke while disarmed") << 1 << "" << 7 << "#Fire! Zone 7 Kitchen smoke"
                                              << "5102090A" << 9;
        QTest::newRow("key fob") << 1 << "" << 8 << "#Panic! Zone 8 Key fob"
                                 << "5102090A" << 9;
        QTest::newRow("empty slot") << 3 << "" << 9 << ""
                                    << "" << 3;
        QTest::newRow("slot 65") << 3 << "" << 65 << ""
                                 << "" << 3;
    }
    void sensorTriggers() {
        QFETCH(int, state);
        QFETCH(QString, setup);
        QFETCH(int, slot);
        QFETCH(QString, event);
        QFETCH(QString, answer);
        QFETCH(int, after);
        PanelEmulator p = makePanel("PN7214");
        // "area" is a marker and not a frame. Real setup frames need installer mode and a disarmed
        // panel, so they come before arming. The area frame is sent after arming because it is
        // accepted in the home state alone.
        if (!setup.isEmpty() && setup != QLatin1String("area")) {
            enterInstaller(p);
            QVERIFY(p.handle(kMaster, 1, kWho, setup, kT0).changed);
        }
        if (state != 1) p.handle(kMaster, 1, kWho, "31010" + QString::number(state), kT0);
        if (setup == QLatin1String("area")) p.handle(kMaster, 1, kWho, "63020100", kT0);
        const QStringList names = nicknames();
        // value() gives an empty name for slot 65, where indexing the 64 names would run off the
        // end.
        const PanelOutput out = p.triggerSensor(slot, names.value(slot - 1), kT0);
        QCOMPARE(out.events, event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(out.texts(), answer.isEmpty() ? QStringList() : QStringList{answer});
        QCOMPARE(p.state(), after);
        // Texts beginning with "#" are what the app raises as alerts.
        QCOMPARE(event.startsWith('#'), after == 9 && state != 9);
    }

    void stateSurvivesSaveAndRestore() {
        PanelEmulator p = makePanel("PN7214");
        enterInstaller(p);
        // Each command must really change something. A setting that kept its default would survive
        // the round trip even if save or restore forgot it.
        for (const char* c :
             {"01010A", "30020302", "100903A12BFFFFFFFFFFFF", "180101", "19010F", "68025201",
              "780104", "6203010311", "6003010602", "000720240101000000"})
            QVERIFY(p.handle(kMaster, 1, kWho, c, kT0).changed);
        p.handle(kMaster, 1, kWho, "70061234FF4321FF", kT0);
        // Arming comes after the settings, which would be refused now, and before the area change,
        // which needs the home state.
        p.handle(kMaster, 1, kWho, "310102", kT0);
        p.handle(kMaster, 1, kWho, "63020300", kT0);
        p.setRelayZone("85");

        // Not initialised from the nicknames, so whatever this panel knows has to come out of the
        // saved state.
        PanelEmulator q(p.panelId(), "T");
        QVERIFY(q.restore(p.save()));
        QCOMPARE(q.save(), p.save());
        // The reports are compared as well, since two equal saves would not reveal a field that
        // both save and restore leave out. The 8000 question also checks that the restored clock
        // runs on.
        for (const char* c : {"B100", "E301FF", "E101FF", "E202FFFF", "B001FF", "810103", "9001FF",
                              "9800", "9900", "E801FF", "F800", "8000"})
            QCOMPARE(q.handle(kMember, 2, kWho, c, kT0 + 5000).texts(),
                     p.handle(kMember, 2, kWho, c, kT0 + 5000).texts());
        QCOMPARE(q.installerCode(), QStringLiteral("4321"));
        QCOMPARE(q.relayZone(), QStringLiteral("85"));
        // Installer mode is not part of the lasting state.
        QVERIFY(!q.inInstallerMode(kMaster, kT0));
    }

    void damagedStateIsRefusedOrRepaired_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << QByteArray() << false << 1;
        QTest::newRow("not json") << QByteArray("{\"state\": 3") << false << 1;
        QTest::newRow("array") << QByteArray("[3]") << false << 1;
        // Valid JSON with an object at the top is accepted even though its fields are of the wrong
        // kind or out of range. These are dropped one by one and do not spoil the rest.
        QTest::newRow("wrong kinds") << QByteArray(R"({"state":"3","areas":"x","sensors":[1,2],)"
                                                   R"("delays":[0,5,5],"ringTime":99,)"
                                                   R"("installerCode":"12ab","phones":[1]})")
                                     << true << 1;
        QTest::newRow("state only") << QByteArray(R"({"state":3})") << true << 3;
        QTest::newRow("bad state") << QByteArray(R"({"state":4})") << true << 1;
        // The number is far beyond the range of a 64-bit integer, so it cannot be converted and
        // must not reach the clock.
        QTest::newRow("huge clock") << QByteArray(R"({"clockOffsetMs":1e300})") << true << 1;
    }
    void damagedStateIsRefusedOrRepaired() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(int, state);
        PanelEmulator p = makePanel("PN7214");
        QCOMPARE(p.restore(json), accepted);
        QCOMPARE(p.state(), state);
        // Whatever was damaged keeps its working value.
        PanelEmulator reference = makePanel("PN7214");
        // The reference panel reaches the expected state by command, so equal saves prove that
        // restoring changed the state and nothing else.
        if (state != 1) reference.handle(kMaster, 1, kWho, "31010" + QString::number(state), kT0);
        QCOMPARE(p.save(), reference.save());
        // After damaged input the panel must still work and give one answer to a frame.
        QCOMPARE(p.handle(kMaster, 1, kWho, "F0031234FF", kT0).texts().size(), 1);
    }
};

// Supplies main() with a core application and no GUI, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPanelEmulator)
#include "tst_sim_panel.moc"
