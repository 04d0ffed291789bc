/*
 * These tests run a RelayServer on a loopback port, backed by a database file, and talk to it over
 * TCP as the app would. Client encodes and sends frames, collects the incoming lines and decodes
 * them; the tests compare the decoded text, the panel's state and the events in RecordingSink.
 * init() gives each test its own copy of a database seeded once, a fixed clock and a new relay,
 * and cleanup() takes them down in the opposite order. Because delivery is asynchronous, a test
 * first drains the clients that only listen, so that the relay knows them before another client
 * causes a report.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "EventSink.h"
#include "FrameScanner.h"
#include "PanelEmulator.h"
#include "RelayServer.h"
#include "SimDatabase.h"
#include "codec.h"

#include <memory>

using namespace vigil;
using namespace vigil::sim;

namespace {

// The destination of a login frame, which is addressed to no panel.
const QString kZero = QStringLiteral("0000000000000000");
// The relay's own address: time requests go to it, and the relay's own messages carry it as their
// source.
const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");
// Both the demo and the member account use this panel, so it is the one for checking who receives
// a report.
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kCabin = QStringLiteral("01B1B2C3D4E5F602");
// No account is bound to this panel, so frames to it have to be dropped.
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");
const qint64 kNow = 1715958249000; // 2024-05-17 15:04:09 UTC

class RecordingSink : public EventSink {
public:
    // Id and text are joined into one string, so a test can compare the whole history, order
    // included, with a single list.
    void panelEvent(const QString& panelId, const QString& text) override {
        events.append(panelId + QLatin1Char(' ') + text);
    }
    QStringList events;
};

// A client as the app is one: frames out with no line end, lines in.
class Client {
public:
    // Connecting only starts here; waitConnected() waits for it. The handler captures this, so a
    // Client must stay at one address, which is why the tests hold it by unique_ptr.
    explicit Client(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            qsizetype end;
            // TCP keeps no message borders: one read may bring several lines or half of one. Whole
            // lines are taken off the front and the rest waits in buffer for the next read.
            while ((end = buffer.indexOf('\n')) >= 0) {
                lines.append(QString::fromLatin1(buffer.left(end)).remove(QLatin1Char('\r')));
                buffer.remove(0, end + 1);
            }
        });
    }
    // The state is checked first, because a spy made after the connected signal has fired would
    // wait the full five seconds and report a failure.
    bool waitConnected() {
        if (socket.state() == QAbstractSocket::ConnectedState) return true;
        QSignalSpy spy(&socket, &QTcpSocket::connected);
        return spy.wait(5000);
    }
    void sendText(const QString& text) {
        // bounded() leaves out its upper end, so the +1 is needed to make high itself a possible
        // result.
        const QString frame = codec::encodeFunc(text, [](int low, int high) {
            return QRandomGenerator::global()->bounded(low, high + 1);
        });
        // In a helper this macro only returns from the helper: the failure is recorded, but the
        // calling test goes on.
        QVERIFY(!frame.isEmpty());
        socket.write(frame.toLatin1());
    }
    // The identity is kept because toPanel(), drain() and nextFrom() build or check frames with
    // it; a client that skips login() can only use sendText() with a full text.
    void login(const QString& id) {
        identity = id;
        sendText(id + kZero + QStringLiteral("770100"));
    }
    // A message is 16 digits of source, 16 digits of destination, then the code, a length byte and
    // the data.
    void toPanel(const QString& panel, const QString& codeAndData) {
        sendText(identity + panel + codeAndData);
    }
    // The next line, waiting for it as long as the event loop needs; "" when none came.
    QString nextLine() {
        // qWaitFor() keeps the event loop running, which the readyRead handler needs in order to
        // fill lines.
        if (!QTest::qWaitFor([this] { return !lines.isEmpty(); }, 5000)) return {};
        return lines.takeFirst();
    }
    // The message text of the next frame (without the two trailing bytes), "" for none.
    QString next() {
        const QString line = nextLine();
        const qsizetype yy = line.indexOf(QLatin1String("YY"));
        if (yy < 0 || !line.endsWith(QLatin1String("ZZ"))) return {};
        // The body lies between the markers: yy + 2 skips "YY", and the 4 taken off the length are
        // the two markers. Plain text such as "msg:success 0" has no markers and gives "".
        const QString m = codec::decodeFunc(line.mid(yy + 2, line.size() - yy - 4));
        return m.size() >= 4 ? m.left(m.size() - 4) : QString();
    }
    // The next frame's code and data, after checking that it comes from `source` and is for us.
    QString nextFrom(const QString& source) {
        // Only 15 of the 16 destination digits are compared, since the last digit of an identity
        // may differ. On a mismatch the whole message comes back behind a "?", so the failed
        // comparison prints what really arrived.
        const QString m = next();
        if (m.left(16) != source || m.mid(16, 15) != identity.left(15))
            return QStringLiteral("?") + m;
        return m.mid(32);
    }
    // Asks the relay for its time and returns everything that arrived before its answer: since a
    // connection's frames are handled in order, whatever an earlier frame caused is in the list.
    QStringList drain() {
        sendText(identity + kBroadcast + QStringLiteral("800100"));
        QStringList before;
        for (int i = 0; i < 50; ++i) {
            const QString m = next();
            if (m.isEmpty()) return before << QStringLiteral("(timeout)");
            // The time answer is recognised by its source alone. A ping has the same source and
            // would end the drain too early, so none may be outstanding when this is called.
            if (m.left(16) == kBroadcast) return before;
            before.append(m.mid(32));
        }
        return before;
    }

    // Public so that tests can write raw bytes, flush or abort without going through the encoder.
    QTcpSocket socket;
    QByteArray buffer;
    QStringList lines;
    QString identity;
};

} // namespace

// Each test starts from the state that init() builds. The members are declared in order of
// dependence, directory, database, relay, so that destruction in reverse order takes the relay
// down first.
class TestRelay : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_template;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimDatabase> m_db;
    std::unique_ptr<RelayServer> m_relay;
    RecordingSink m_sink;
    // The database reads its clock from here, so a test moves time forward by adding to it.
    qint64 m_now = kNow;
    QString m_demo, m_member, m_cabin, m_shed, m_new;

    // With ping interval 0 and learn delay -1 the relay sends nothing by timer, so each frame a
    // test sees has a cause in that test. Tests that need either feature trigger it themselves.
    void startRelay() {
        m_relay = std::make_unique<RelayServer>(*m_db, m_sink);
        m_relay->setPingInterval(0);
        m_relay->setLearnDelay(-1);
        QVERIFY(m_relay->listen(QHostAddress::LocalHost, 0));
    }
    // The clock is a callback that reads m_now each time, so later changes take effect without
    // reopening.
    void openDatabase() {
        m_db = std::make_unique<SimDatabase>();
        QString error;
        QVERIFY2(m_db->open(m_dir->path(), &error), qPrintable(error));
        m_db->setClock([this] { return m_now; });
    }
    // Returns as soon as the login is written, without waiting for the relay to handle it. That is
    // enough for a client that sends next, since its frames are handled in order; one that only
    // listens needs a drain() first.
    std::unique_ptr<Client> client(const QString& identity = {}) {
        auto c = std::make_unique<Client>(m_relay->port());
        // QVERIFY returns without a value, which would not compile in a function that returns a
        // pointer, so it sits in a lambda of its own.
        [&] { QVERIFY(c->waitConnected()); }();
        if (!identity.isEmpty()) c->login(identity);
        return c;
    }

private Q_SLOTS:
    void initTestCase() {
        // Seeding hashes every demo password; do it once and copy the database for each test.
        m_template = std::make_unique<QTemporaryDir>();
        SimDatabase db;
        QString error;
        QVERIFY2(db.open(m_template->path(), &error), qPrintable(error));
        // The identities are looked up once and hold in every test, because each one works on a
        // copy of this same database.
        m_demo = db.identityOfEmail("demo@vigil.test");
        m_member = db.identityOfEmail("member@vigil.test");
        m_cabin = db.identityOfEmail("cabin@vigil.test");
        m_shed = db.identityOfEmail("shed@vigil.test");
        m_new = db.identityOfEmail("new@vigil.test");
        // The last digit tells the accounts apart: 1 for the master, 2 for a member, 0 for an
        // account with no panel.
        QCOMPARE(m_demo.right(1), "1");
        QCOMPARE(m_member.right(1), "2");
        QCOMPARE(m_new.right(1), "0");
        // Closed before init() copies the files, so that the copies are complete.
        db.close();
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // SQLite may keep recent writes in a -wal file, with its index in -shm. Where they exist
        // they must be copied along with the main file.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const QString name = QStringLiteral("/vigil-sim.sqlite") + suffix;
            if (QFile::exists(m_template->path() + name))
                QVERIFY(QFile::copy(m_template->path() + name, m_dir->path() + name));
        }
        // A test may have moved the clock, and the sink outlives the relay, so both are reset
        // here.
        m_now = kNow;
        m_sink.events.clear();
        openDatabase();
        startRelay();
    }

    void cleanup() {
        // The relay works on the database by reference and the database has its file open in the
        // directory, so they must go in this order.
        m_relay.reset();
        m_db.reset();
        m_dir.reset();
    }

    void frameScanner_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("frames");
        using L = QList<QByteArray>;
        // Expected frames are written without their YY and ZZ markers.
        QTest::newRow("one") << L{"YY0102ZZ"} << L{"0102"};
        QTest::newRow("two, no line ends") << L{"YY01ZZYY02ZZ"} << L{"01", "02"};
        // The breaks fall inside both markers as well as inside the data, so the scanner has to
        // carry its state from one piece to the next.
        QTest::newRow("split") << L{"Y", "Y01", "0", "2Z", "Z"} << L{"0102"};
        QTest::newRow("junk around") << L{"hello\r\nYY0a0bZZ\njunk"} << L{"0a0b"};
        QTest::newRow("stray Y before start") << L{"YYY0102ZZ"} << L{"0102"};
        // A new start marker discards the unfinished frame: only "0304" comes out.
        QTest::newRow("broken off by a start") << L{"YY0102YY0304ZZ"} << L{"0304"};
        // A character that is not a hex digit ends the frame without a result, and the scanner
        // picks up again at the next YY.
        QTest::newRow("broken off by junk") << L{"YY01x02ZZYY05ZZ"} << L{"05"};
        QTest::newRow("single Z") << L{"YY01Z02ZZYY06ZZ"} << L{"06"};
        // All the digits are valid, so only the length can be the reason for dropping this frame.
        QTest::newRow("too long") << L{"YY" + QByteArray(70000, 'A') + "ZZYY07ZZ"} << L{"07"};
        QTest::newRow("too long, line end")
            << L{"YY" + QByteArray(70000, '1'), "\nYY08ZZ"} << L{"08"};
    }
    void frameScanner() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, frames);
        FrameScanner scanner;
        QList<QByteArray> got;
        for (const QByteArray& p : pieces) {
            // feed() returns just the frames that this piece completed, so the results are
            // gathered over all the pieces.
            got += scanner.feed(p);
            // Checked after every piece, so the limit has to hold in the middle of a frame too.
            QVERIFY(scanner.buffered() <= FrameScanner::kDefaultCap);
        }
        QCOMPARE(got, frames);
    }

    void armReachesEveryUserOfThePanel() {
        auto master = client(m_demo);
        auto member = client(m_member);
        auto memberPhone2 = client(m_member);
        // The answer to the drain proves that the relay has handled this login. Without it the
        // master's command could be handled first and the report would miss this client.
        QVERIFY(member->drain().isEmpty());
        QVERIFY(memberPhone2->drain().isEmpty());

        master->toPanel(kHome, "310103");
        // The request is code 31, length 01, data 03; the report is code 31, length 02, data 03
        // 03.
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("31020303"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("31020303"));
        QCOMPARE(memberPhone2->nextFrom(kHome), QStringLiteral("31020303"));
        QCOMPARE(m_sink.events, QStringList{kHome + " Armed by demo@vigil.test"});
        QCOMPARE(m_relay->panel(kHome)->state(), 3);

        // Frames sent with no line end, two in one write, are both handled.
        const auto frame = [&](const QString& t) { return codec::encodeFunc(t, 0x42).toLatin1(); };
        member->socket.write(frame(m_member + kHome + "B100") + frame(m_member + kHome + "E301FF"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("310103"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("6307FF030303030303"));
    }

    void framesOnTheWireAreRandomAndValid() {
        auto master = client(m_demo);
        QSet<QString> offsets;
        for (int i = 0; i < 8; ++i) {
            master->toPanel(kHome, "B100");
            const QString line = master->nextLine();
            QVERIFY(line.startsWith("YY") && line.endsWith("ZZ"));
            int sum = 0;
            // Adds up the hex pairs between the markers, from digit 2 to the closing ZZ. A valid
            // frame adds up to a multiple of 256.
            for (int k = 2; k < line.size() - 2; k += 2)
                sum += line.mid(k, 2).toInt(nullptr, 16);
            QCOMPARE(sum % 256, 0);
            // The offset is the pair before the last one: counted from the end, ZZ takes two
            // digits, the last byte two more, and the offset the two before that, hence size - 6.
            const int offset = line.mid(line.size() - 6, 2).toInt(nullptr, 16);
            QVERIFY(offset >= 2 && offset <= 255);
            offsets.insert(line.mid(line.size() - 6, 2));
        }
        // One pair of different offsets among the eight frames is enough to rule out a fixed one.
        QVERIFY(offsets.size() > 1);
    }

    void isolationBetweenAccounts() {
        auto master = client(m_demo);
        auto cabin = client(m_cabin);
        auto newcomer = client(m_new);
        auto anonymous = client();
        QSignalSpy dropped(m_relay.get(), &RelayServer::frameDropped);

        cabin->toPanel(kHome, "310103");                // another account's panel
        newcomer->toPanel(kHome, "B100");               // bound to nothing
        newcomer->toPanel(kOffice, "310103");           // the unbound panel
        anonymous->sendText(m_demo + kHome + "310103"); // never logged in
        cabin->sendText(m_demo + kHome + "310103");     // speaking for somebody else
        // The five frames travel on four connections in no set order, so the test waits for the
        // total and not for a particular frame.
        QTRY_COMPARE(dropped.count(), 5);
        QCOMPARE(cabin->drain(), QStringList());
        QCOMPARE(newcomer->drain(), QStringList());
        // A dropped frame must also have had no effect: both panels are still in state 1.
        QCOMPARE(m_relay->panel(kHome)->state(), 1);
        QCOMPARE(m_relay->panel(kOffice)->state(), 1);

        // Home's reports do not leak to the other accounts.
        master->toPanel(kHome, "310103");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("31020303"));
        cabin->toPanel(kCabin, "B100");
        QCOMPARE(cabin->nextFrom(kCabin), QStringLiteral("310101"));
        QCOMPARE(newcomer->drain(), QStringList());
        // This client has no identity to drain with, so its list is read directly, after the
        // others' answers have kept the event loop running.
        QVERIFY(anonymous->lines.isEmpty());
        QCOMPARE(m_sink.events, QStringList{kHome + " Armed by demo@vigil.test"});
    }

    void resultsGoOnlyToTheRequester() {
        auto master = client(m_demo);
        auto member = client(m_member);
        member->drain();
        master->toPanel(kHome, "F0039999FF");
        // A wrong code is answered with AE as the data byte, the right one below with AC.
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AE"));
        master->toPanel(kHome, "F0031234FF");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AC"));
        // The member never saw either result, so its own screens are left alone.
        QCOMPARE(member->drain(), QStringList());
        // The master's change is a report that both see.
        master->toPanel(kHome, "780103");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("780103"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("780103"));
    }

    void memberRemovalNotice() {
        auto master = client(m_demo);
        auto member = client(m_member);
        auto cabin = client(m_cabin);
        member->drain();
        QSignalSpy dropped(m_relay.get(), &RelayServer::frameDropped);

        // Only the master of the member's panel may send it, and only the notice.
        cabin->sendText(m_cabin + m_member + "5F02FFFF");
        member->sendText(m_member + m_demo + "5F02FFFF");
        master->sendText(m_demo + m_member + "310103");
        QTRY_COMPARE(dropped.count(), 3);

        const std::optional<Account> account = m_db->accountByEmail("member@vigil.test");
        QVERIFY(account);
        // The member stays connected while the binding is removed in the database, so its next
        // frame has to be judged by the current binding and not by the one it had at login.
        QVERIFY(m_db->unbind(account->id, true));
        // Removed: frames to the panel are dropped and its reports no longer reach the member...
        member->toPanel(kHome, "310103");
        QTRY_COMPARE(dropped.count(), 4);
        master->toPanel(kHome, "310102");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("31020203"));
        // ...but the master's notice still does, from the master, even to a digit-16 variant.
        master->sendText(m_demo + m_member.left(15) + "0" + "5F02FFFF");
        // The notice arrives with the home panel as its source, although it was sent under the
        // master's identity.
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("5F02FFFF"));
        QCOMPARE(member->drain(), QStringList());
        QCOMPARE(m_relay->panel(kHome)->state(), 2);

        // Ten minutes later the removal is forgotten.
        m_now += SimDatabase::kRemovalMemoryMs + 1000;
        master->sendText(m_demo + m_member + "5F02FFFF");
        QTRY_COMPARE(dropped.count(), 5);
        QCOMPARE(member->drain(), QStringList());
    }

    void junkNeverStopsTheRelay() {
        auto junk = client(m_demo);
        junk->socket.write(QByteArrayLiteral("GET / HTTP/1.1\r\n\r\n\x00\x01\xff YYZZ YYnotZZ\n"));
        // Valid digits but no start marker closed by ZZ, so the scanner has to give the line up by
        // its length and still find the frame that follows.
        junk->socket.write("YY" + QByteArray(1024 * 1024, '7') + "\n"); // a 1 MB line
        junk->socket.write(codec::encodeFunc(m_demo + kHome + "B100", 0x10).toLatin1());
        QCOMPARE(junk->nextFrom(kHome), QStringLiteral("310101")); // it still gets its answer
        auto partial = client(m_demo);
        partial->socket.write("YY0102030405");
        // abort() throws away unsent data, so the half frame is flushed first to give it a chance
        // to reach the relay.
        partial->socket.flush();
        partial->socket.abort();
        auto huge = client();
        huge->socket.write(QByteArray(2 * 1024 * 1024, 'Y'));
        huge->socket.flush();
        huge->socket.abort();
        auto shortFrame = client(m_demo);
        shortFrame->sendText(m_demo + kHome);          // no code
        shortFrame->sendText(m_demo + kHome + "31");   // no length
        // The length byte announces five bytes and none follow.
        shortFrame->sendText(m_demo + kHome + "3105"); // length beyond the data
        // An empty list without "(timeout)" says two things: the short frames got no answer, and
        // the connection still works.
        QCOMPARE(shortFrame->drain(), QStringList());

        auto normal = client(m_member);
        normal->toPanel(kHome, "310103");
        QCOMPARE(normal->nextFrom(kHome), QStringLiteral("31020303"));
        // Left are junk, shortFrame and normal; the two aborted connections must have been
        // removed.
        QTRY_COMPARE(m_relay->connectionCount(), 3);
    }

    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("unreachable") << "unreachable";
        QTest::newRow("garble") << "garble";
        QTest::newRow("bad checksum") << "bad-checksum";
        QTest::newRow("drop after 2") << "drop-after";
        QTest::newRow("delay") << "delay";
    }
    void faults() {
        QFETCH(QString, fault);
        // Each row switches on one fault and leaves the others at their neutral value.
        RelayFaults faults;
        faults.unreachable = fault == "unreachable";
        faults.garble = fault == "garble";
        faults.badChecksum = fault == "bad-checksum";
        faults.dropAfterFrames = fault == "drop-after" ? 2 : 0;
        // Far longer than the five seconds nextLine() waits, so the held report cannot arrive in
        // time to be mistaken for the later answer.
        faults.delayMs = fault == "delay" ? 60000 : 0;
        // Set before the client connects, so the login is already under the fault. With drop-after
        // at 2 the login is frame one and the arming command frame two, at which the connection
        // closes.
        m_relay->setFaults(faults);
        auto master = client(m_demo);
        master->toPanel(kHome, "310103");

        if (fault == "unreachable") {
            // The sender gets this plain line in place of a frame, and the command never reaches
            // the panel.
            QCOMPARE(master->nextLine(), QStringLiteral("msg:success 0"));
            QCOMPARE(m_relay->panel(kHome)->state(), 1);
        } else if (fault == "garble") {
            const QString line = master->nextLine();
            QVERIFY(line.startsWith("YY") && line.endsWith("ZZ"));
            QCOMPARE(codec::decodeFunc(line.mid(2, line.size() - 4)), QString());
        } else if (fault == "bad-checksum") {
            const QString line = master->nextLine();
            int sum = 0;
            for (int k = 2; k < line.size() - 2; k += 2)
                sum += line.mid(k, 2).toInt(nullptr, 16);
            QVERIFY(sum % 256 != 0);
            // The decoder does not check the sum, so the text can still be read and only the sum
            // gives the fault away.
            const QString m = codec::decodeFunc(line.mid(2, line.size() - 4));
            QCOMPARE(m.mid(32, 8), QStringLiteral("31020303")); // still readable
        } else if (fault == "drop-after") {
            QSignalSpy closed(&master->socket, &QTcpSocket::disconnected);
            QVERIFY(closed.wait(5000));
            QVERIFY(master->lines.isEmpty());
            QCOMPARE(m_relay->panel(kHome)->state(), 1); // the second frame was not handled
        } else if (fault == "delay") {
            // The arming is done and held; an answer sent after the fault is lifted overtakes it.
            QTRY_COMPARE(m_relay->panel(kHome)->state(), 3);
            m_relay->setFaults({});
            master->toPanel(kHome, "B100");
            QCOMPARE(master->nextFrom(kHome), QStringLiteral("310103"));
        }
        // Lifting the fault serves as before (a fresh connection for the dropped one).
        m_relay->setFaults({});
        auto again = client(m_demo);
        again->toPanel(kHome, "B100");
        // Only the code and length are compared, because the state differs by row: the panel was
        // armed under garble but not under unreachable.
        QCOMPARE(again->nextFrom(kHome).left(4), QStringLiteral("3101"));
    }

    void faultSwitches_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result"); // unreachable,drop,delay,garble,checksum
        QTest::newRow("unreachable") << "unreachable" << true << "1,0,0,0,0";
        QTest::newRow("drop-after") << "drop-after=3" << true << "0,3,0,0,0";
        // Blanks around the name, the equals sign and the value are ignored.
        QTest::newRow("delay") << " delay = 250 " << true << "0,0,250,0,0";
        QTest::newRow("garble") << "garble" << true << "0,0,0,1,0";
        QTest::newRow("bad-checksum") << "bad-checksum" << true << "0,0,0,0,1";
        // A refused item must leave the faults as they were, hence the zeros.
        QTest::newRow("negative") << "delay=-5" << false << "0,0,0,0,0";
        QTest::newRow("not a number") << "drop-after=x" << false << "0,0,0,0,0";
        QTest::newRow("value on a flag") << "garble=1" << false << "0,0,0,0,0";
        // Not a relay fault, so it is refused here.
        QTest::newRow("http switch") << "http-down" << false << "0,0,0,0,0";
    }
    void faultSwitches() {
        QFETCH(QString, item);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        RelayFaults f;
        QCOMPARE(applyRelayFault(item, f), accepted);
        // The five fields are joined in the order given above, so a switch that sets a second
        // field by mistake fails as well.
        const QString got =
            QStringList{QString::number(f.unreachable), QString::number(f.dropAfterFrames),
                        QString::number(f.delayMs), QString::number(f.garble),
                        QString::number(f.badChecksum)}
                .join(',');
        QCOMPARE(got, result);
    }

    void pingsAreSentAndChecked() {
        auto answering = client(m_demo);
        auto silent = client(m_member);
        answering->drain();
        silent->drain();
        QSignalSpy answered(m_relay.get(), &RelayServer::pingAnswered);
        QSignalSpy missed(m_relay.get(), &RelayServer::pingMissed);
        m_relay->pingAll();
        // The relay's own messages come from the broadcast identity, so that they never extend
        // the app's installer countdown; the app answers to the source.
        QCOMPARE(answering->nextFrom(kBroadcast), QStringLiteral("5E00"));
        QCOMPARE(silent->nextFrom(kBroadcast), QStringLiteral("5E00"));
        // Only this client answers, which sets up the difference that the next round reports.
        answering->sendText(m_demo + kBroadcast + "550166");
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered[0][0].toString(), m_demo);
        // A ping counts as missed when the next round starts without an answer. The signal comes
        // during the call itself, so the count is compared without waiting.
        m_relay->pingAll();
        QCOMPARE(missed.count(), 1);
        QCOMPARE(missed[0][0].toString(), m_member);
        // An answer to the zero identity still counts.
        QCOMPARE(answering->nextFrom(kBroadcast), QStringLiteral("5E00"));
        answering->sendText(m_demo + kZero + "550166");
        QTRY_COMPARE(answered.count(), 2);
    }

    void relayTimeService() {
        auto master = client(m_demo);
        master->sendText(m_demo + kBroadcast + "800100");
        // Code 00, length 08, then 2024 05 17 15 04 09 for the time in kNow, 15:04:09 UTC, and one
        // more byte, 00.
        QCOMPARE(master->nextFrom(kBroadcast), QStringLiteral("00082024051715040900"));
        master->sendText(m_demo + kBroadcast + "800185");
        // The zone is stored for the user and is also passed on to that user's panel.
        QTRY_COMPARE(m_relay->userZone(m_demo), QStringLiteral("85"));
        QCOMPARE(m_relay->panel(kHome)->relayZone(), QStringLiteral("85"));
        QCOMPARE(m_relay->userZone(m_member), QString()); // kept per user
        // Nobody without a panel can set one's zone.
        auto newcomer = client(m_new);
        QSignalSpy dropped(m_relay.get(), &RelayServer::frameDropped);
        newcomer->sendText(m_new + kBroadcast + "800108");
        QTRY_COMPARE(dropped.count(), 1);
    }

    void learningThroughTheRelay() {
        // With 0 the sensor transmits as soon as learning starts, so the report follows right
        // after the acknowledgement.
        m_relay->setLearnDelay(0);
        auto master = client(m_demo);
        master->toPanel(kHome, "F0031234FF");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AC"));
        master->toPanel(kHome, "6003020101"); // zone 2 row 1, slot 9
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AC"));
        const QString report = master->nextFrom(kHome);
        // Length 41 is hex for 65: one leading byte and 64 slots of one byte each.
        QCOMPARE(report.left(4), QStringLiteral("6141"));
        // Skip 4 digits of code and length and 2 for the leading byte; slot 9 then starts at (9 -
        // 1) * 2 = 16.
        QCOMPARE(report.mid(4 + 2 + 16, 2), PanelEmulator::demoSensorType(9));

        // Never on its own: the sensor transmits when the test says so, with the test's type.
        m_relay->setLearnDelay(-1);
        master->toPanel(kHome, "6003020201"); // slot 10
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AC"));
        // With -1 nothing is enrolled until enrolSensor() is called, so learning stays open and
        // silent.
        QCOMPARE(master->drain(), QStringList());
        QVERIFY(m_relay->enrolSensor(kHome, "7F"));
        QCOMPARE(master->nextFrom(kHome).mid(4 + 2 + 18, 2), QStringLiteral("7F"));
    }

    void seededSensorsAreStored() {
        QVERIFY(m_relay->seedSensors(kHome, {{12, "11", ""}, {13, "23", "12"}}));
        // All or nothing.
        QVERIFY(!m_relay->seedSensors(kHome, {{14, "20", ""}, {65, "20", ""}}));
        QVERIFY(!m_relay->seedSensors("0000000000000009", {{1, "20", ""}}));
        // The database stays open while the relay is replaced, so the new relay can know the seeds
        // only from what the old one stored.
        m_relay.reset();
        startRelay();
        auto master = client(m_demo);
        master->toPanel(kHome, "E101FF");
        // Slot 12 starts at (12 - 1) * 2 = 22, and six digits cover slots 12 to 14: 11, 23 and 00.
        // The 00 shows that slot 14 from the refused list was not kept.
        QCOMPARE(master->nextFrom(kHome).mid(4 + 2 + 22, 6), QStringLiteral("112300"));
        master->toPanel(kHome, "E202FFFF");
        // Two more digits come before the slots in this answer. Slot 12 was seeded without an
        // action and reads 02; slot 13 has its 12.
        QCOMPARE(master->nextFrom(kHome).mid(4 + 4 + 22, 4), QStringLiteral("0212"));
    }

    void panelEventsReachEveryone() {
        auto master = client(m_demo);
        auto member = client(m_member);
        member->drain();
        QVERIFY(m_relay->armFromKeypad(kHome, 3));
        // Arming at the keypad is reported with code 51, where a command from the app is reported
        // with 31.
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("51020303"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("51020303"));
        QVERIFY(m_relay->triggerSensor(kHome, 3));
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("5102090A"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("5102090A"));
        // One entry per event, although two users received each report.
        QCOMPARE(m_sink.events, (QStringList{kHome + " Armed at the keypad",
                                             kHome + " #Alarm! Zone 3 Back door"}));
        QVERIFY(m_relay->sendPanelNotice(kHome, "5F0100"));
        QCOMPARE(member->nextFrom(kHome), QStringLiteral("5F0100"));
        // Three digits do not make whole bytes, so the notice is refused.
        QVERIFY(!m_relay->sendPanelNotice(kHome, "5F0"));
        QVERIFY(!m_relay->triggerSensor("0000000000000009", 1));
        QVERIFY(!m_relay->enrolSensor(kHome, "20")); // not learning
    }

    void stateSurvivesARestart() {
        {
            // The inner block ends these connections before the relay is destroyed.
            auto master = client(m_demo);
            master->toPanel(kHome, "F0031234FF");
            QCOMPARE(master->nextFrom(kHome), QStringLiteral("AC01AC"));
            master->toPanel(kHome, "30020302");
            QCOMPARE(master->nextFrom(kHome).left(4), QStringLiteral("300D"));
            master->toPanel(kHome, "310103");
            QCOMPARE(master->nextFrom(kHome), QStringLiteral("31020303"));
            auto cabin = client(m_cabin);
            cabin->toPanel(kCabin, "F0031234FF");
            QCOMPARE(cabin->nextFrom(kCabin), QStringLiteral("AC01AC"));
            cabin->toPanel(kCabin, "780105");
            QCOMPARE(cabin->nextFrom(kCabin), QStringLiteral("780105"));
        }
        // Here the database object goes too, so the state has to come back from the file.
        m_relay.reset();
        m_db.reset();
        openDatabase();
        startRelay();

        auto master = client(m_demo);
        master->toPanel(kHome, "B100");
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("310103"));
        master->toPanel(kHome, "B001FF");
        // Skip 6 digits, then two per option: option 3 starts at (3 - 1) * 2 = 4 and holds the 02
        // set before the restart.
        QCOMPARE(master->nextFrom(kHome).mid(4 + 2 + 4, 2), QStringLiteral("02")); // option 03
        auto cabin = client(m_cabin);
        cabin->toPanel(kCabin, "F800");
        QCOMPARE(cabin->nextFrom(kCabin), QStringLiteral("780105"));
    }

    void damagedStoredStateStartsAfresh() {
        // The relay is stopped first, so that its panel in memory cannot replace the damaged text
        // before the new relay reads it.
        m_relay.reset();
        QVERIFY(m_db->setPanelState(kHome, "{not json"));
        startRelay();
        auto master = client(m_demo);
        master->toPanel(kHome, "B100");
        // State 1 is what a new panel reports, so unreadable state neither stops the relay nor
        // takes the panel out of service.
        QCOMPARE(master->nextFrom(kHome), QStringLiteral("310101"));
        QVERIFY(m_db->panelState(kHome).startsWith('{'));
        // The damaged text began with a brace as well; that restore() succeeds shows it has been
        // replaced by a state that can be read back.
        QVERIFY(PanelEmulator(kHome, "T").restore(m_db->panelState(kHome)));
    }
};

// Sockets and timers need an event loop but no display, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestRelay)
#include "tst_sim_relay.moc"
