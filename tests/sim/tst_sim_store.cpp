// The simulator's database: demo data, identities, bindings, time limits and persistence.

#include "SimDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vigil::sim;

namespace {
// Panel IDs are sixteen hex digits. In the demo data Home is bound to a master and one member,
// Cabin to a master, and Office to nobody, so tests bind to Office when they need an empty panel.
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kCabin = QStringLiteral("01B1B2C3D4E5F602");
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");
} // namespace

// Seeding happens once, in initTestCase(), which leaves a closed database file in m_template. Each
// test then calls fresh() for a private copy, so whatever it binds, deletes or expires cannot
// reach another test. Time never passes by waiting: the copies read m_now through a callback, and
// a test adds to m_now to cross a limit. The tests state limits through the constants of
// SimDatabase, so they follow when a constant changes.
class TstSimStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_template; // seeded once: hashing the demo passwords is slow on purpose
    // Milliseconds since the epoch. The clock callback reads it at each call, so a change takes
    // effect at once in a database that is already open.
    qint64 m_now = 0;

    // A database of its own for one test, copied from the seeded template, on the manual clock.
    struct Fresh {
        // Declared before db and therefore destroyed after it: the database goes first, while its
        // folder still exists.
        QTemporaryDir dir;
        SimDatabase db;
    };
    // Returns null when the copy or the opening fails. QVERIFY returns without a value and so
    // cannot be used in here, which is why each caller checks the pointer first.
    std::unique_ptr<Fresh> fresh() {
        auto f = std::make_unique<Fresh>();
        const QString name = QStringLiteral("/vigil-sim.sqlite");
        // Only the main database file is copied. That is enough because initTestCase() has checked
        // that no data is left in the write-ahead log.
        if (!QFile::copy(m_template.path() + name, f->dir.path() + name)) return nullptr;
        // Set before open(), so that anything dated while opening already uses the manual clock.
        // The callback keeps a pointer to this test object, which outlives the database.
        f->db.setClock([this] { return m_now; });
        if (!f->db.open(f->dir.path())) return nullptr;
        return f;
    }
    // An unknown address gives 0, which no account has: createAccount() also returns 0 when it
    // refuses.
    qint64 accountId(SimDatabase& db, const char* email) {
        const auto a = db.accountByEmail(QString::fromLatin1(email));
        return a ? a->id : 0;
    }

private Q_SLOTS:
    // If a check fails in here, Qt Test runs none of the tests, so no test ever starts from a
    // half-made template.
    void initTestCase() {
        QVERIFY(m_template.isValid());
        // No clock is set here, so the demo data is seeded on the database's default clock and not
        // on m_now.
        SimDatabase db;
        QString error;
        QVERIFY2(db.open(m_template.path(), &error), qPrintable(error));
        db.close();
        // SQLite can keep committed pages in the -wal file until they are moved to the main file.
        // Were it not empty after close(), the copies made by fresh() would silently lack part of
        // the demo data.
        QVERIFY(!QFile::exists(m_template.path() + QStringLiteral("/vigil-sim.sqlite-wal")) ||
                QFile(m_template.path() + QStringLiteral("/vigil-sim.sqlite-wal")).size() == 0);
    }
    // Runs before each test and each data row, so time added by one test does not leak into the
    // next. It starts at the real time to lie after the seeded events, which notificationPages()
    // expects to be the oldest.
    void init() { m_now = QDateTime::currentMSecsSinceEpoch(); }

    // Slot 1 is the master and slots from 2 up are members. Slot 0, with an empty panel ID, stands
    // for an account without a binding.
    void demoAccounts_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("panelId");
        QTest::addColumn<int>("slot");
        QTest::newRow("master of Home") << "demo@vigil.test"
                                        << "demo1234" << kHome << 1;
        QTest::newRow("member of Home") << "member@vigil.test"
                                        << "member1234" << kHome << 2;
        QTest::newRow("master of Cabin") << "cabin@vigil.test"
                                         << "cabin1234" << kCabin << 1;
        QTest::newRow("master of Shed") << "shed@vigil.test"
                                        << "shed1234"
                                        << "02C1B2C3D4E5F603" << 1;
        QTest::newRow("no panel") << "new@vigil.test"
                                  << "new12345" << QString() << 0;
    }
    void demoAccounts() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, panelId);
        QFETCH(int, slot);
        auto f = fresh();
        QVERIFY(f);
        const auto a = f->db.accountByEmail(email.toUpper()); // addresses compare without case
        QVERIFY(a);
        QVERIFY(a->confirmed);
        QVERIFY(verifyPassword(a->passwordHash, password));
        QVERIFY(!verifyPassword(a->passwordHash, password + QLatin1Char('x')));
        QVERIFY(a->passwordHash.startsWith(QLatin1String("$argon2")));
        // A database seeded for people keeps the interactive cost (64 MiB).
        QVERIFY2(a->passwordHash.contains(QLatin1String("$m=65536,")), qPrintable(a->passwordHash));

        // An identity is the account's fixed 15-digit base followed by the slot as 16th digit, so
        // it changes when the binding does. The master of Home ends in 1, the unbound account in
        // 0.
        const QString identity = f->db.identityOf(*a);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(identity).hasMatch());
        QCOMPARE(identity.right(1), QString::number(slot));
        const auto b = f->db.bindingOf(identity.left(15) + QLatin1Char('9')); // 16th digit ignored
        // The row with slot 0 must find no binding at all, rather than one with empty fields.
        QCOMPARE(bool(b), slot != 0);
        if (b) {
            QCOMPARE(b->panelId, panelId);
            QCOMPARE(b->slot, slot);
            QCOMPARE(b->userId, identity);
            QCOMPARE(b->email, email);
        }
    }

    // Test runs may ask for cheap hashes; they still check the password, and only the runs that
    // ask get them.
    void passwordCosts() {
        // The hash text names its memory cost in KiB, so m=8 is 8 KiB against 65536 KiB for the
        // default. The comma belongs to the search text: without it, m=8192 would match as well.
        const QString cheap = hashPassword(QStringLiteral("demo1234"), PasswordCost::Minimal);
        QVERIFY2(cheap.contains(QLatin1String("$m=8,")), qPrintable(cheap));
        QVERIFY(verifyPassword(cheap, QStringLiteral("demo1234")));
        // One digit more than the real password: the whole text must count, not just its
        // beginning.
        QVERIFY(!verifyPassword(cheap, QStringLiteral("demo12345")));
        // Called without a cost, so the default argument must be the expensive one.
        QVERIFY(hashPassword(QStringLiteral("demo1234")).contains(QLatin1String("$m=65536,")));
    }

    void demoPanels() {
        auto f = fresh();
        QVERIFY(f);
        const QList<PanelInfo> panels = f->db.panels();
        QCOMPARE(panels.size(), 4);
        // Panels are found whatever the case of the ID, although the constants are in upper case.
        const auto office = f->db.panel(kOffice.toLower());
        QVERIFY(office);
        QCOMPARE(office->name, QStringLiteral("Office"));
        QCOMPARE(office->deviceType, QStringLiteral("T"));
        QVERIFY(f->db.bindingsOf(kOffice).isEmpty()); // free for binding by identity
        QCOMPARE(f->db.panel(kCabin)->deviceType, QStringLiteral("S"));

        // Bindings come in slot order, the master in slot 1 before the member in slot 2.
        const QList<Binding> home = f->db.bindingsOf(kHome);
        QCOMPARE(home.size(), 2);
        QCOMPARE(home.at(0).email, QStringLiteral("demo@vigil.test"));
        QCOMPARE(home.at(1).email, QStringLiteral("member@vigil.test"));

        const QStringList nicks = f->db.nicknames(kHome);
        // The list has 64 entries even where no name is set. It counts from 0 while setNickname()
        // counts from 1, so at(2) is number 3.
        QCOMPARE(nicks.size(), 64);
        QCOMPARE(nicks.at(2), QStringLiteral("Back door"));
        QVERIFY(nicks.at(63).isEmpty());
        QVERIFY(f->db.panelState(kHome).isEmpty()); // the panel emulator fills it
        QVERIFY(f->db.setPanelState(kHome, R"({"arm":1})"));
        QCOMPARE(f->db.panelState(kHome), QByteArray(R"({"arm":1})"));
        // State for an unknown panel is refused and reported.
        QVERIFY(!f->db.setPanelState(QStringLiteral("FFFFFFFFFFFFFFF0"), "{}"));

        // Every bound demo user has a few stored events, some of them unread.
        QVERIFY(f->db.unreadCount(accountId(f->db, "demo@vigil.test")) > 0);
        QCOMPARE(f->db.unreadCount(accountId(f->db, "new@vigil.test")), 0);
    }

    // The relay login carries no secret: identities must be random, not counted up.
    void identitiesAreUnguessable() {
        // A second, independent seeding. A copy from fresh() would not do, since it carries the
        // template's identities.
        QTemporaryDir other;
        SimDatabase second;
        QVERIFY(second.open(other.path()));
        auto f = fresh();
        QVERIFY(f);
        // The set finds equal bases; the list of numbers finds bases that are merely close, as
        // counting up would make them.
        QSet<QString> bases;
        QList<qulonglong> values;
        for (SimDatabase* db : {&f->db, &second})
            for (const char* e : {"demo@vigil.test", "member@vigil.test", "cabin@vigil.test",
                                  "shed@vigil.test", "new@vigil.test"}) {
                const QString base = db->accountByEmail(QString::fromLatin1(e))->identityBase;
                QCOMPARE(base.size(), 15);
                bases.insert(base);
                // Fifteen hex digits are 60 bits, so the conversion cannot overflow.
                values.append(base.toULongLong(nullptr, 16));
            }
        QCOMPARE(bases.size(), 10); // two seedings share nothing
        // Once sorted, the closest pair are neighbours, and the unsigned difference below cannot
        // wrap around.
        std::sort(values.begin(), values.end());
        // Counted identities would lie 1 apart. Ten random values out of 2^60, about 10^18,
        // practically never come within a million of each other, so this does not fail by chance.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values.at(i) - values.at(i - 1) > 1000000);
        // User identities and panel IDs have the same 16-digit form, so a master's identity must
        // not happen to name a panel.
        for (const QString& base : bases)
            QVERIFY(!f->db.panel(base + QLatin1Char('1')));
    }

    void bindAndUnbind() {
        auto f = fresh();
        QVERIFY(f);
        const qint64 member = accountId(f->db, "member@vigil.test");
        // Taken while the account is bound, so it ends in 2. After unbind() the same account's
        // identity ends in 0.
        const QString identity = f->db.identityOfEmail(QStringLiteral("member@vigil.test"));
        // Slots 1 and 2 of Home are taken, so the lowest free one is 3.
        QCOMPARE(f->db.freeMemberSlot(kHome), 3);

        QVERIFY(!f->db.bind(member, kOffice, 2)); // one panel per account
        // True means that the member was removed, which leaves a mark for wasRecentlyRemoved();
        // false means leaving by oneself.
        QVERIFY(f->db.unbind(member, true));
        QVERIFY(!f->db.bindingOf(identity));
        QCOMPARE(f->db.identityOfEmail(QStringLiteral("member@vigil.test")).right(1),
                 QStringLiteral("0"));
        QCOMPARE(f->db.unreadCount(member), 0); // the panel's history left with the binding
        // The slot given up is offered again before any higher one.
        QCOMPARE(f->db.freeMemberSlot(kHome), 2);

        QVERIFY(f->db.wasRecentlyRemoved(identity, kHome));
        QVERIFY(!f->db.wasRecentlyRemoved(identity, kCabin));
        // The limit is inclusive: exactly kRemovalMemoryMs after the removal the mark still
        // counts, one millisecond later it does not.
        m_now += SimDatabase::kRemovalMemoryMs;
        QVERIFY(f->db.wasRecentlyRemoved(identity, kHome));
        m_now += 1;
        QVERIFY(!f->db.wasRecentlyRemoved(identity, kHome));

        // Leaving by oneself leaves no removal mark.
        const qint64 cabin = accountId(f->db, "cabin@vigil.test");
        QVERIFY(f->db.unbind(cabin, false));
        QVERIFY(!f->db.wasRecentlyRemoved(f->db.identityOfEmail("cabin@vigil.test"), kCabin));
        // Nothing is bound any more, so a second unbind reports failure.
        QVERIFY(!f->db.unbind(cabin, false));

        // Slots 2-6 fill up; then there is no room for a sixth member.
        QVERIFY(f->db.bind(member, kHome, 2));
        // createAccount() takes a finished hash, so one existing hash serves all the new accounts
        // and the slow hashing is not repeated.
        const QString hash = f->db.accountByEmail("new@vigil.test")->passwordHash;
        // In each round the lowest free slot must be the one about to be filled: 3, then 4, 5 and
        // 6. The following check expects 0, which means that the panel is full.
        for (int slot = 3; slot <= 6; ++slot) {
            const qint64 id = f->db.createAccount(QStringLiteral("m%1@vigil.test").arg(slot), hash,
                                                  QStringLiteral("en"));
            QVERIFY(id > 0);
            QCOMPARE(f->db.freeMemberSlot(kHome), slot);
            QVERIFY(f->db.bind(id, kHome, slot));
        }
        QCOMPARE(f->db.freeMemberSlot(kHome), 0);
        QVERIFY(!f->db.bind(accountId(f->db, "new@vigil.test"), kHome, 6)); // slot taken
        QVERIFY(f->db.createAccount(QStringLiteral("M3@VIGIL.TEST"), hash, "en") == 0);
    }

    void sessionsExpireWhenIdle() {
        auto f = fresh();
        QVERIFY(f);
        const qint64 demo = accountId(f->db, "demo@vigil.test");
        const QString first = f->db.createSession(demo);
        const QString second = f->db.createSession(demo);
        QCOMPARE(first.size(), 32);
        QVERIFY(first != second);
        // Returns the session's account and also restarts its idle time, as the steps below rely
        // on.
        QCOMPARE(f->db.touchSession(first), std::optional<qint64>(demo));
        QVERIFY(!f->db.touchSession(first.toLower() + QLatin1Char('0')));

        // Both sessions start at 0. The first is used one second before the limit, so one second
        // after the limit it has been idle for only 2 s and lives on. The second has by then been
        // idle for the limit plus 1 s and is gone.
        m_now += SimDatabase::kSessionIdleMs - 1000;
        QVERIFY(f->db.touchSession(first)); // use keeps it alive
        m_now += 2000;
        QVERIFY(f->db.touchSession(first));
        QVERIFY(!f->db.touchSession(second)); // idle for longer than a day
        // The session whose token is passed must survive, so a user is not signed out by ending
        // the others.
        f->db.dropOtherSessions(demo, first);
        QVERIFY(f->db.touchSession(first));
        f->db.dropSession(first);
        QVERIFY(!f->db.touchSession(first));

        // The session table holds the tokens' hashes only.
        const QString token = f->db.createSession(demo);
        QSqlQuery q(f->db.connection());
        QVERIFY(q.exec(QStringLiteral("SELECT token_hash FROM sessions")));
        while (q.next())
            QVERIFY(q.value(0).toString() != token);
    }

    void verificationCodes() {
        auto f = fresh();
        QVERIFY(f);
        const qint64 demo = accountId(f->db, "demo@vigil.test");
        QString code = f->db.createVerificationCode(demo);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(code).hasMatch());
        QVERIFY(f->db.useVerificationCode(demo, code));
        QVERIFY(!f->db.useVerificationCode(demo, code)); // single use

        code = f->db.createVerificationCode(demo);
        // One millisecond past the lifetime, with a code that has not been tried yet, so only its
        // age can void it.
        m_now += SimDatabase::kVerificationMs + 1;
        QVERIFY(!f->db.useVerificationCode(demo, code));

        // Five wrong tries void the code.
        code = f->db.createVerificationCode(demo);
        // Must differ from the real code, which could by chance be 000000; then 000001 is used.
        const QString wrong = code == QLatin1String("000000") ? "000001" : "000000";
        for (int i = 0; i < 5; ++i)
            QVERIFY(!f->db.useVerificationCode(demo, wrong));
        // The clock has not moved since the code was made, so only the wrong tries can have voided
        // it.
        QVERIFY(!f->db.useVerificationCode(demo, code));
    }

    void invitations() {
        auto f = fresh();
        QVERIFY(f);
        const qint64 demo = accountId(f->db, "demo@vigil.test");
        const QString token = f->db.createInvitation(kHome, demo);
        QCOMPARE(token.size(), 32);
        // A token is good for its own panel only. Neither this failed check nor the successful one
        // after it uses the invitation up; consumeInvitation() does.
        QVERIFY(!f->db.invitationValid(kCabin, token));
        QVERIFY(f->db.invitationValid(kHome, token));
        QVERIFY(f->db.consumeInvitation(kHome, token));
        QVERIFY(!f->db.consumeInvitation(kHome, token));

        const QString late = f->db.createInvitation(kHome, demo);
        m_now += SimDatabase::kInvitationMs + 1;
        QVERIFY(!f->db.consumeInvitation(kHome, late));

        // An invitation dies with its master's binding.
        const QString orphan = f->db.createInvitation(kHome, demo);
        // The clock stands still here, so the invitation ends because of the unbinding and not
        // because of its age.
        QVERIFY(f->db.unbind(demo, false));
        QVERIFY(!f->db.invitationValid(kHome, orphan));
    }

    void notificationPages() {
        auto f = fresh();
        QVERIFY(f);
        const qint64 demo = accountId(f->db, "demo@vigil.test");
        const qint64 member = accountId(f->db, "member@vigil.test");
        const qint64 cabin = accountId(f->db, "cabin@vigil.test");
        // Counts are compared with what seeding left unread, so the test does not depend on that
        // number.
        const int seededDemo = f->db.unreadCount(demo);
        const int seededCabin = f->db.unreadCount(cabin);
        for (int i = 1; i <= 25; ++i) {
            // Gives each event a second of its own, so that the order by time is unambiguous.
            m_now += 1000;
            // The result is the number of users who received the event: the master and the member
            // of Home.
            QCOMPARE(f->db.addPanelEvent(kHome, QStringLiteral("Event %1").arg(i)), 2);
        }
        QCOMPARE(f->db.unreadCount(demo), seededDemo + 25);
        QCOMPARE(f->db.unreadCount(member), f->db.unreadCount(demo));
        QCOMPARE(f->db.unreadCount(cabin), seededCabin); // other panels' users get nothing

        // Starts as true, so the check below proves that the call itself set it to false.
        bool last = true;
        const QList<Notification> first = f->db.notificationPage(demo, 1, 20, &last);
        QCOMPARE(first.size(), 20);
        QVERIFY(!last);
        QVERIFY(first.at(0).message.endsWith(QLatin1String(" Event 25")));
        // A message is the local time in 19 characters, a space and then the event's text. The
        // newest event was added at the present m_now.
        QCOMPARE(first.at(0).message.left(19),
                 QDateTime::fromMSecsSinceEpoch(m_now).toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(first.at(0).message.at(19), QLatin1Char(' '));
        QVERIFY(!first.at(0).read); // shown as it was; read from now on
        // Fetching a page marks its 20 entries as read: seeded plus 25, less 20, leaves seeded
        // plus 5.
        QCOMPARE(f->db.unreadCount(demo), seededDemo + 5);

        const QList<Notification> again = f->db.notificationPage(demo, 1, 20, &last);
        QVERIFY(again.at(0).read);
        const QList<Notification> rest = f->db.notificationPage(demo, 2, 20, &last);
        QVERIFY(last);
        // 30 events in all, 20 of them on page 1. Page 2 holds the other 10: events 5 to 1 and the
        // seeded ones.
        QCOMPARE(rest.size(), 25 + 5 - 20); // the five seeded events are the oldest
        QCOMPARE(f->db.unreadCount(demo), 0);
        // A page past the end is empty and still reports itself as the last.
        QVERIFY(f->db.notificationPage(demo, 3, 20, &last).isEmpty());
        QVERIFY(last);
        QCOMPARE(f->db.unreadCount(member), seededDemo + 25); // read marks are per user
    }

    void nicknamesAndPushSettings() {
        auto f = fresh();
        QVERIFY(f);
        // Numbers run from 1 to 64, and an empty name clears an entry. Number 0, number 65, a name
        // one character over the limit and an unknown panel are all refused.
        QVERIFY(f->db.setNickname(kHome, 64, QStringLiteral("Attic")));
        QVERIFY(f->db.setNickname(kHome, 3, QString()));
        QVERIFY(!f->db.setNickname(kHome, 0, QStringLiteral("x")));
        QVERIFY(!f->db.setNickname(kHome, 65, QStringLiteral("x")));
        QVERIFY(!f->db.setNickname(kHome, 1, QString(SimDatabase::kNicknameMax + 1, 'x')));
        QVERIFY(!f->db.setNickname(QStringLiteral("0000000000000000"), 1, QStringLiteral("x")));
        QStringList nicks = f->db.nicknames(kHome);
        QCOMPARE(nicks.at(63), QStringLiteral("Attic"));
        QCOMPARE(nicks.at(2), QString());
        QCOMPARE(nicks.at(0), QStringLiteral("Front door"));
        QCOMPARE(f->db.nicknames(kCabin).at(0), QStringLiteral("Porch door"));

        QVERIFY(f->db.setPushConfig(kHome, {true, 7, 4}));
        const PushConfig c = f->db.pushConfig(kHome);
        QVERIFY(c.repeat);
        QCOMPARE(c.times, 7);
        QCOMPARE(c.interval, 4);
        // Settings are kept per panel, so Cabin does not take over what was set for Home.
        QVERIFY(!f->db.pushConfig(kCabin).repeat);

        // A token belongs to the account that signed in with it last.
        const qint64 demo = accountId(f->db, "demo@vigil.test");
        const qint64 cabin = accountId(f->db, "cabin@vigil.test");
        QVERIFY(f->db.setPushToken(demo, QStringLiteral("gcm"), QStringLiteral("tok-a")));
        // The same token registered for a second account moves to it, so the first account is left
        // with none.
        QVERIFY(f->db.setPushToken(cabin, QStringLiteral("gcm"), QStringLiteral("tok-a")));
        QCOMPARE(f->db.accountOfPushToken("gcm", "tok-a"), std::optional<qint64>(cabin));
        QVERIFY(f->db.pushTokens(demo).isEmpty());
        QVERIFY(!f->db.setPushToken(demo, QStringLiteral("sms"), QStringLiteral("x")));
    }

    void survivesReopening() {
        auto f = fresh();
        QVERIFY(f);
        const QString identity = f->db.identityOfEmail(QStringLiteral("demo@vigil.test"));
        const QString hash = f->db.accountByEmail("new@vigil.test")->passwordHash;
        const qint64 id = f->db.createAccount(QStringLiteral("later@vigil.test"), hash, "de");
        // Office starts out empty, so the single binding found after reopening can only be this
        // one.
        QVERIFY(f->db.bind(id, kOffice, 1));
        QVERIFY(f->db.setNickname(kOffice, 9, QStringLiteral("Kitchen")));
        QVERIFY(f->db.setPanelState(kOffice, "{\"arm\":3}"));
        QVERIFY(f->db.addMail(QStringLiteral("later@vigil.test"), "Hi", "Body"));
        f->db.close();
        QVERIFY(!f->db.isOpen());

        // Opening a folder that already holds a database must load it and leave its data alone.
        QVERIFY(f->db.open(f->dir.path()));
        // Identities are drawn at random, so a new seeding would show here as a different one.
        QCOMPARE(f->db.identityOfEmail(QStringLiteral("demo@vigil.test")), identity);
        QCOMPARE(f->db.accountByEmail("later@vigil.test")->locale, QStringLiteral("de"));
        QCOMPARE(f->db.bindingsOf(kOffice).size(), 1);
        // Number 9 is at index 8.
        QCOMPARE(f->db.nicknames(kOffice).at(8), QStringLiteral("Kitchen"));
        QCOMPARE(f->db.panelState(kOffice), QByteArray("{\"arm\":3}"));
        QCOMPARE(f->db.outbox().size(), 1);
        QCOMPARE(f->db.panels().size(), 4); // not seeded twice
    }

    void refusesAnUnusableFolder() {
        QTemporaryDir dir;
        // A path to an ordinary file, where open() needs a folder.
        const QString file = dir.path() + QStringLiteral("/plain-file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SimDatabase db;
        QString error;
        QVERIFY(!db.open(file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.isOpen());
        // A database that failed to open answers with an empty list, so callers need not check
        // isOpen() before reading.
        QVERIFY(db.panels().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSimStore)
#include "tst_sim_store.moc"
