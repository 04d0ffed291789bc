// The vigil-sim program itself: command line, ready line, serving, the fault switches on standard
// input, and a clean stop on SIGTERM.

#include "tst_sim_account_client.h"

#include "PanelEmulator.h"
#include "RelayPeer.h"
#include "RelayServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <csignal>

using namespace simtest;

// Starts the simulator executable as a child process and judges it from outside: by its ready
// line, its answers over HTTP and the relay, its exit code and what it leaves in its data
// directory. The serving tests pass port 0, so the real addresses are known only from the ready
// line, which has to be read before a client can connect. They end with SIGTERM and a wait for the
// exit. Two tests, sensorSeeds and simulatorHooks, call the simulator classes directly instead,
// where refusals and single panel slots are easier to inspect.
class TstSimProgram : public QObject {
    Q_OBJECT

    QString program() const {
        // With VIGIL_BIN_DIR unset this yields "/vigil-sim", which initTestCase then reports by
        // path.
        return qEnvironmentVariable("VIGIL_BIN_DIR") + QStringLiteral("/vigil-sim");
    }

private Q_SLOTS:
    // Qt Test runs this first and skips the remaining tests if it fails, so a missing binary gives
    // one clear message instead of a start timeout in test after test.
    void initTestCase() { QVERIFY2(QFile::exists(program()), qPrintable(program())); }

    void servesAndStopsCleanly() {
        // Declared before the process, so it is destroyed after it: on an early failure the child
        // is killed before its data directory is removed.
        QTemporaryDir data;
        QProcess sim;
        // Slot 12 is seeded with a type alone, slot 13 with type and action; both forms are read
        // back from the database at the end.
        sim.start(program(),
                  {"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data", data.path(),
                   "--learn-delay", "never", "--sensors", "01A1B2C3D4E5F601:12=11,13=23/12"});
        QVERIFY(sim.waitForStarted());
        // The wait also ends when the child exits, so a failed start doesn't cost the full minute.
        // The pattern match below then fails and prints whatever line there was.
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine() || sim.state() != QProcess::Running, 60000);
        const QString line = QString::fromUtf8(sim.readLine()).trimmed();
        // Anchored at both ends, so extra text on the ready line fails. The groups are the relay
        // port alone, then the API and web addresses as complete base URLs.
        const auto m = QRegularExpression(
                           "^ready relay=127\\.0\\.0\\.1:(\\d+) api=(http://127\\.0\\.0\\.1:\\d+) "
                           "web=(http://127\\.0\\.0\\.1:\\d+)$")
                           .match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QVERIFY(m.captured(1).toInt() > 0);

        Client api(m.captured(2));
        const Reply r = api.login("demo@vigil.test", "demo1234");
        QCOMPARE(r.code(), 200);
        QCOMPARE(api.post("/updateSensorNickname", {{"num", 5}, {"nickname", "Stairs"}}).code(),
                 200);
        QCOMPARE(Client(m.captured(3)).get("/appVer.php").status, 200);

        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(30000));
        // A process killed by an unhandled SIGTERM would be reported as CrashExit, so this shows
        // that the program caught the signal and returned by itself.
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(sim.readAllStandardOutput().isEmpty()); // exactly one line on stdout
        QVERIFY(sim.readAllStandardError().contains("stopped"));

        // Nothing was lost.
        vigil::sim::SimDatabase db;
        // Opened only after the child has exited, so the checks see what was really written to
        // disk.
        QVERIFY(db.open(data.path()));
        // Sensor numbers count from 1 in the request but from 0 in this list: num 5 is index 4.
        QCOMPARE(db.nicknames("01A1B2C3D4E5F601").at(4), QStringLiteral("Stairs"));
        vigil::sim::PanelEmulator home("01A1B2C3D4E5F601", "T");
        // A fresh emulator takes over the stored state, so the values below can come only from the
        // database.
        QVERIFY(home.restore(db.panelState("01A1B2C3D4E5F601")));
        QCOMPARE(home.sensorType(12), QStringLiteral("11"));
        // The seed "12=11" named no action; the panel reports "02" for it.
        QCOMPARE(home.action(12), QStringLiteral("02"));
        QCOMPARE(home.sensorType(13), QStringLiteral("23"));
        QCOMPARE(home.action(13), QStringLiteral("12"));
    }

    // The fault switches at run time, one command a line on standard input, one answer line each
    // on stdout after the ready line; a fault set so reaches the relay at once, and the end of
    // the input stops nothing.
    void faultsOnStandardInput() {
        SeededData seed;
        QVERIFY(seed.make());
        QTemporaryDir data;
        QVERIFY(seed.copyTo(data.path()));
        QProcess sim;
        sim.start(program(), {"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data",
                              data.path(), "--fault", "garble"});
        QVERIFY(sim.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine() || sim.state() != QProcess::Running, 60000);
        const auto ready = QRegularExpression("^ready relay=(\\S+) api=(\\S+) ")
                               .match(QString::fromUtf8(sim.readLine()));
        // No end anchor here: only the relay's host and port and the API address are needed.
        QVERIFY(ready.hasMatch());
        // One line in, the next line out ("" for a line that gets no answer).
        const auto say = [&](const QByteArray& line) {
            sim.write(line + '\n');
            // "-" stands for no answer within ten seconds, which no row expects. Only the final
            // newline is cut off below, so stray blanks or a carriage return in an answer would
            // fail the comparison.
            if (!QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000)) return QString("-");
            return QString::fromUtf8(sim.readLine()).chopped(1);
        };

        // The rows run in order against one process, and each "faults" row depends on the rows
        // before it. Answers list switches in the program's own order, not the order given:
        // "http-slow=250,http-down,drop-after=3" reads back as
        // "drop-after=3,http-slow=250,http-down". The last row repeats that list to prove that the
        // refused lines between left it alone. The escape byte in "reboot" must come back as "?",
        // so that input can't send control codes to a terminal.
        const struct {
            QByteArray line;
            QString answer;
        } table[] = {
            {"faults", "garble"}, // as --fault set them
            {"fault unreachable", "ok"},
            {"faults", "unreachable"},
            {"fault delay=4000, bad-checksum", "ok"}, // a new list replaces the old one
            {"faults", "delay=4000,bad-checksum"},
            {"  fault\tnone \r", "ok"},
            {"faults", "none"},
            {"fault http-slow=250,http-down,drop-after=3", "ok"},
            {"faults", "drop-after=3,http-slow=250,http-down"},
            // Refused lines change nothing.
            {"fault", "error fault takes a list of switches, or none"},
            {"fault ,,", "error fault takes a list of switches, or none"},
            {"fault teleport", "error unknown or malformed fault \"teleport\""},
            {"fault delay=soon", "error unknown or malformed fault \"delay=soon\""},
            {"fault none,garble", "error unknown or malformed fault \"none\""},
            {"fault unreachable=1", "error unknown or malformed fault \"unreachable=1\""},
            {"faults now", "error faults takes nothing"},
            {"Fault none", "error unknown command \"Fault\""},
            {"reboot\x1b[2J", "error unknown command \"reboot?[2J\""},
            {QByteArray(5000, 'x'), "error line longer than 4096 bytes"},
            {"faults", "drop-after=3,http-slow=250,http-down"},
        };
        for (const auto& row : table)
            QCOMPARE(say(row.line), row.answer);
        // An empty line is no command: the next answer is the next line's.
        QCOMPARE(say("\n \nfaults"), QString("drop-after=3,http-slow=250,http-down"));

        // The relay: a panel behind an unreachable relay gets no question, and answers once the
        // fault is gone.
        QCOMPARE(say("fault none"), QString("ok"));
        Client api(ready.captured(2));
        // The login reply supplies the two identifiers that the peer needs to open its relay
        // connection.
        const QJsonObject me = api.login("demo@vigil.test", "demo1234").json();
        vigil::test::RelayPeer peer;
        QVERIFY(peer.open(ready.captured(1), me.value("myID").toString(),
                          me.value("deviceID").toString()));
        QVERIFY(peer.askOrRefused("8000", "0008").startsWith("0008"));
        QCOMPARE(say("fault unreachable"), QString("ok"));
        // "msg:success 0" is what the peer gets in place of the panel's "0008" answer. The same
        // peer is used throughout, so the switch has to act on a connection that is already open.
        QCOMPARE(peer.askOrRefused("8000", "0008"), QString("msg:success 0"));
        QCOMPARE(say("fault none"), QString("ok"));
        QVERIFY(peer.askOrRefused("8000", "0008").startsWith("0008"));

        // The end of the input, a last line without its end: answered, and the program serves on.
        sim.write("fault unreachable");
        // Qt closes the channel only once the buffered bytes are written, so the unfinished line
        // still arrives before the end of input. The helper above can't be used here because it
        // adds a newline.
        sim.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, 10000));
        QCOMPARE(sim.readLine(), QByteArray("ok\n"));
        QCOMPARE(peer.askOrRefused("8000", "0008"), QString("msg:success 0"));
        QCOMPARE(sim.state(), QProcess::Running);

        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(30000));
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(sim.readAllStandardOutput().isEmpty()); // one answer a line, nothing more
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown fault") << QStringList{"--fault", "teleport"};
        QTest::newRow("port out of range") << QStringList{"--api-port", "70000"};
        QTest::newRow("port not a number") << QStringList{"--relay-port", "eight"};
        QTest::newRow("not an address") << QStringList{"--listen", "localhost:1"};
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("learn delay not a number") << QStringList{"--learn-delay", "soon"};
        QTest::newRow("learn delay negative") << QStringList{"--learn-delay", "-5"};
        QTest::newRow("sensors without slots") << QStringList{"--sensors", "01A1B2C3D4E5F601"};
        QTest::newRow("sensors of an unknown panel")
            << QStringList{"--sensors", "0000000000000009:1=20"};
    }
    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        QProcess sim;
        // The rows hold only the faulty arguments; the data directory is added here. Nothing stops
        // the child, so a program that accepted the arguments would keep serving and fail the wait
        // below.
        sim.start(program(), arguments + QStringList{"--data", data.path()});
        QVERIFY(sim.waitForFinished(30000));
        QVERIFY(sim.exitCode() != 0);
        // A refusal must not print a ready line, since a caller would take it for a running
        // simulator; the reason goes to standard error.
        QVERIFY(sim.readAllStandardOutput().isEmpty());
        QVERIFY(!sim.readAllStandardError().isEmpty());
    }

    void sensorSeeds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("seeds"); // slot=type/action, ... or "" when refused
        // Lower-case panel digits come back in upper case, the blank after the comma is dropped,
        // and a missing action shows as nothing after the slash: "12=11" becomes "12=11/".
        QTest::newRow("two") << "01a1b2c3d4e5f601:12=11, 13=23/12"
                             << "01A1B2C3D4E5F601 12=11/,13=23/12";
        QTest::newRow("empty a slot") << "01A1B2C3D4E5F601:1=00"
                                      << "01A1B2C3D4E5F601 1=00/";
        QTest::newRow("no panel") << "12=11"
                                  << "";
        QTest::newRow("short panel") << "01A1:12=11"
                                     << "";
        QTest::newRow("no slots") << "01A1B2C3D4E5F601:"
                                  << "";
        QTest::newRow("slot 65") << "01A1B2C3D4E5F601:65=11"
                                 << "";
        QTest::newRow("no type") << "01A1B2C3D4E5F601:12"
                                 << "";
        QTest::newRow("bad action") << "01A1B2C3D4E5F601:12=20/03"
                                    << "";
        QTest::newRow("two actions") << "01A1B2C3D4E5F601:12=20/01/02"
                                     << "";
    }
    void sensorSeeds() {
        QFETCH(QString, text);
        QFETCH(QString, seeds);
        QString error;
        const auto parsed = vigil::sim::Simulator::parseSensorSeeds(text, &error);
        // An empty expectation means that the parser must return no value.
        QCOMPARE(parsed.has_value(), !seeds.isEmpty());
        if (!parsed) {
            // The message has to quote the whole input. The return below keeps the refused rows
            // from dereferencing an empty optional.
            QVERIFY(error.contains(text));
            return;
        }
        QStringList got;
        for (const vigil::sim::SensorSeed& s : parsed->second)
            got << QStringLiteral("%1=%2/%3").arg(s.slot).arg(s.type, s.action);
        QCOMPARE(parsed->first + ' ' + got.join(','), seeds);
    }

    // The same hooks in-process: the learn delay outlives start(), seeds are all or nothing.
    void simulatorHooks() {
        SeededData seed;
        QVERIFY(seed.make());
        Fixture f;
        f.sim.setLearnDelay(0);
        QVERIFY(f.start(seed));
        QCOMPARE(f.sim.relay()->learnDelay(), 0);
        // Any negative delay is meant to read as -1; the change also has to reach the relay that
        // is already running.
        f.sim.setLearnDelay(-7);
        QCOMPARE(f.sim.learnDelay(), -1);
        QCOMPARE(f.sim.relay()->learnDelay(), -1);

        QString error;
        // The panel id is well formed but not in the seeded data, so the refusal comes from the
        // lookup and names the id.
        QVERIFY(!f.sim.seedSensors("0000000000000009", {{1, "20", ""}}, &error));
        QVERIFY(error.contains("0000000000000009"));
        // Slot 20 is good and slot 21 has the bad action "09". Slot 20 must still read "00"
        // afterwards, and the same entry succeeds when sent alone, so slot 21 was what blocked it.
        QVERIFY(!f.sim.seedSensors("01A1B2C3D4E5F601", {{20, "12", ""}, {21, "12", "09"}}));
        QCOMPARE(f.sim.relay()->panel("01A1B2C3D4E5F601")->sensorType(20), QStringLiteral("00"));
        QVERIFY(f.sim.seedSensors("01A1B2C3D4E5F601", {{20, "12", ""}}, &error));
        QCOMPARE(f.sim.relay()->panel("01A1B2C3D4E5F601")->sensorType(20), QStringLiteral("12"));
    }

    void help() {
        QProcess sim;
        // No data directory or ports are given: help has to print to standard output and exit with
        // 0 by itself, without starting to serve.
        sim.start(program(), {"--help"});
        QVERIFY(sim.waitForFinished(30000));
        QCOMPARE(sim.exitCode(), 0);
        const QByteArray out = sim.readAllStandardOutput();
        for (const char* option : {"--listen", "--relay-port", "--api-port", "--web-port", "--data",
                                   "--fault", "--learn-delay", "--sensors"})
            QVERIFY2(out.contains(option), option);
    }
};

// The guiless main needs no display. The moc file is included because the Q_OBJECT class is
// defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TstSimProgram)
#include "tst_sim_program.moc"
