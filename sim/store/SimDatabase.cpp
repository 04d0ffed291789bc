/*
 * Keeps the simulator's accounts, panels, bindings, sessions, invitations, notifications and mail
 * in one SQLite file. open() has to succeed before the other calls are of use: it makes the
 * folder, opens a named connection, creates the tables and puts in the demo data once. After that
 * a method fetches the connection by name and runs prepared statements through the small Query
 * wrapper, and a failed statement shows up as false, zero, an empty value or nullopt. Ages and
 * expiry times are taken from m_clock, so replacing the clock moves them too. Session,
 * confirmation and invitation tokens are returned in plain text once and stored as hashes.
 */
#include "SimDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <mutex>
#include <sodium.h>

namespace vigil::sim {

namespace {

constexpr int kNotificationsKept = 1000; // per account; the oldest go first
// Counts the whole outbox table, not the mails of one recipient; addMail() trims to it after an
// insert.
constexpr int kOutboxKept = 1000;
constexpr int kSessionsKept = 20;    // per account
constexpr int kInvitationsKept = 20; // live ones per panel

// sodium_init() gives 0 the first time, 1 when the library was already set up and -1 on failure,
// so both 0 and 1 count as ready. The outcome is kept: after a failure the password functions go
// on refusing until the process restarts.
bool sodiumReady() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

// The hash is unsalted on purpose of lookup: the same token has to give the same 64 hex digits to
// be found by equality. Letter case matters, since randomHex() writes capitals and a token sent
// back in small letters hashes to something else.
QString tokenHash(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The slot is read only when panelId is set; an account with a null panelId gets no row in
// bindings.
struct SeedAccount {
    const char* email;
    const char* password;
    const char* panelId; // nullptr: bound to nothing
    int slot;
};

// The pairs hold a number from 1 to 64 and its text. Numbers not listed are still stored by
// seed(), with an empty nickname.
struct SeedPanel {
    const char* id;
    const char* name;
    const char* deviceType;
    QList<QPair<int, const char*>> nicknames;
};

// The list is built on the first call and lives until the program ends, so the reference handed
// out stays valid.
const QList<SeedPanel>& seedPanels() {
    static const QList<SeedPanel> panels = {
        {"01A1B2C3D4E5F601",
         "Home",
         "T",
         {{1, "Front door"},
          {2, "Hallway"},
          {3, "Back door"},
          {4, "Living room"},
          {5, "Kitchen window"},
          {6, "Garage"}}},
        {"01B1B2C3D4E5F602", "Cabin", "S", {{1, "Porch door"}, {2, "Lounge"}, {3, "Bedroom"}}},
        {"02C1B2C3D4E5F603", "Shed", "S1", {{1, "Shed door"}, {2, "Workbench"}}},
        {"01D1B2C3D4E5F604", "Office", "T", {{1, "Entrance"}, {2, "Server room"}}},
    };
    return panels;
}

// Two accounts may share a panel but not a slot: a repeated pair of panel and slot breaks the
// UNIQUE rule of bindings and makes the whole seed roll back.
const SeedAccount kSeedAccounts[] = {
    {"demo@vigil.test", "demo1234", "01A1B2C3D4E5F601", 1},
    {"member@vigil.test", "member1234", "01A1B2C3D4E5F601", 2},
    {"cabin@vigil.test", "cabin1234", "01B1B2C3D4E5F602", 1},
    {"shed@vigil.test", "shed1234", "02C1B2C3D4E5F603", 1},
    {"new@vigil.test", "new12345", nullptr, 0},
};

// Past events per panel, oldest first, with their age in minutes; the older ones are read.
struct SeedEvent {
    const char* panelId;
    int minutesAgo;
    const char* text;
    bool read;
};
// An event is stored once for each account bound to its panel, so the five events of the first
// panel become ten rows, for slots 1 and 2. Ages count back from the moment of seeding: 2 * 24 *
// 60 - 95 is 2785 minutes ago, 95 minutes after the arming at 2880.
const SeedEvent kSeedEvents[] = {
    {"01A1B2C3D4E5F601", 2 * 24 * 60, "Armed by demo@vigil.test", true},
    {"01A1B2C3D4E5F601", 2 * 24 * 60 - 95, "Disarmed by demo@vigil.test", true},
    {"01A1B2C3D4E5F601", 26 * 60, "Home armed by member@vigil.test", true},
    {"01A1B2C3D4E5F601", 25 * 60, "#Alarm! Zone 3 Back door", false},
    {"01A1B2C3D4E5F601", 25 * 60 - 4, "Disarmed by demo@vigil.test", false},
    {"01B1B2C3D4E5F602", 3 * 24 * 60, "Armed by cabin@vigil.test", true},
    {"01B1B2C3D4E5F602", 5 * 60, "Disarmed by cabin@vigil.test", false},
    {"02C1B2C3D4E5F603", 6 * 60, "Armed by shed@vigil.test", false},
};

// Wraps QSqlQuery so that a statement that failed to prepare is remembered and exec() simply
// reports false. Values are bound by position, so the order of the bind() calls must match the
// order of the question marks. bind() returns the object itself, which lets callers chain it up to
// exec().
class Query {
public:
    // SQLite compiles the statement here, not in exec(), so the tables it names must already exist
    // when a Query is constructed.
    Query(const QSqlDatabase& db, const QString& sql) : m_query(db) { m_ok = m_query.prepare(sql); }
    Query& bind(const QVariant& value) {
        m_query.addBindValue(value);
        return *this;
    }
    bool exec() {
        if (!m_ok) return false;
        m_ok = m_query.exec();
        if (!m_ok) qWarning("vigil-sim: SQL failed: %s", qPrintable(m_query.lastError().text()));
        return m_ok;
    }
    // After exec() the query stands before the first row, so next() must return true before
    // value() may be read.
    bool next() { return m_query.next(); }
    QVariant value(int i) const { return m_query.value(i); }
    // SQLite counts the rows an UPDATE matched, even if the new value equals the old one. A test
    // for 1 therefore tells a missing row from an existing one, not a changed row from an
    // unchanged one.
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QVariant lastInsertId() const { return m_query.lastInsertId(); }

private:
    QSqlQuery m_query;
    bool m_ok = false;
};

// Qt keeps connection names in one registry for the whole process, so two open databases need
// different names: the first gets vigil-sim-1, the next vigil-sim-2. It is atomic because
// databases may be opened on different threads.
std::atomic<int> g_connectionCounter{0};

} // namespace

// Gives two capital hex digits per byte, so randomHex(16) is 32 characters long. The bytes come
// from the operating system's generator, as the result serves as a login token or an identity. The
// buffer starts uninitialized because the loop writes each byte.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex().toUpper());
}

// The result is libsodium's own text form, which holds the algorithm, the salt and the cost limits
// next to the hash. Hashing one password twice thus gives two different strings, and only
// verifyPassword() can compare them. Empty means failure, for instance too little memory for the
// chosen cost, and must not be stored as a hash.
QString hashPassword(const QString& password, PasswordCost cost) {
    if (!sodiumReady()) return {};
    const QByteArray utf8 = password.toUtf8();
    // The size includes the closing zero byte that crypto_pwhash_str() writes, which is why
    // fromLatin1() can read the array without a length.
    char out[crypto_pwhash_STRBYTES];
    const bool minimal = cost == PasswordCost::Minimal;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN
                                  : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

// Takes no cost argument because the salt and limits are read back from the hash string, so hashes
// made at either cost verify here. An empty or malformed hash matches no password.
bool verifyPassword(const QString& hash, const QString& password) {
    if (!sodiumReady() || hash.isEmpty()) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

SimDatabase::SimDatabase() : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

SimDatabase::~SimDatabase() {
    close();
}

// May be called again to switch to another folder, as it closes the current connection first. On
// failure the object is left closed and the reason is in error, if the caller passed one.
bool SimDatabase::open(const QString& dir, QString* error) {
    close();
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        close();
        return false;
    };
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create the data folder %1").arg(dir));
    // The absolute path is kept so that a later change of the working directory does not matter.
    m_dir = QDir(dir).absolutePath();
    m_connectionName = QStringLiteral("vigil-sim-%1").arg(++g_connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_dir + QStringLiteral("/vigil-sim.sqlite"));
        if (!db.open()) return fail(db.lastError().text());
        QSqlQuery q(db);
        // With a write-ahead log, readers do not block the writer and the writer does not block
        // readers. SQLite remembers this mode in the file.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // SQLite leaves foreign keys unchecked by default and the setting belongs to the
        // connection, not the file, so it is needed at each open. Without it the REFERENCES and ON
        // DELETE CASCADE clauses of the schema would have no effect.
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        // A statement that meets a lock held by another connection waits up to two seconds before
        // it fails, instead of failing at once.
        q.exec(QStringLiteral("PRAGMA busy_timeout=2000"));
    }
    // createSchema() has already written its message into error, so this path closes directly;
    // going through fail() would overwrite it.
    if (!createSchema(error)) {
        close();
        return false;
    }
    Query seeded(connection(), QStringLiteral("SELECT value FROM meta WHERE key = 'seeded'"));
    if (!seeded.exec()) return fail(QStringLiteral("cannot read the database"));
    // No 'seeded' row means a new file. seed() writes that row in the same transaction as the
    // data, so an interrupted seed leaves neither and is tried again at the next open, while
    // changes to demo accounts survive a restart.
    if (!seeded.next() && !seed(error)) {
        close();
        return false;
    }
    return true;
}

// An empty connection name stands for closed, which makes a second call, or one before open(), do
// nothing.
void SimDatabase::close() {
    if (m_connectionName.isEmpty()) return;
    {
        // The block ends the life of this handle before removeDatabase() runs; Qt warns that the
        // connection is still in use if a handle is alive then. The false argument keeps the
        // lookup from opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool SimDatabase::isOpen() const {
    return !m_connectionName.isEmpty() && connection().isOpen();
}

// Returns another handle to the one shared connection, so a transaction started through one handle
// covers statements run through the others. Qt allows a connection to be used only on the thread
// that created it, hence on the thread that called open(). False means a closed connection is not
// reopened here.
QSqlDatabase SimDatabase::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

// An empty function brings the real clock back, so nowMs() has something to call in either case.
void SimDatabase::setClock(std::function<qint64()> nowMs) {
    m_clock = nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

qint64 SimDatabase::nowMs() const {
    return m_clock();
}

// Runs at each open; IF NOT EXISTS leaves existing tables as they are. A column changed in this
// list therefore does not reach a file that already has the table. The first failing statement
// stops the run, and the tables made before it stay and are skipped next time.
bool SimDatabase::createSchema(QString* error) {
    static const char* const statements[] = {
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id INTEGER PRIMARY KEY,"
        " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        " password_hash TEXT NOT NULL,"
        " confirmed INTEGER NOT NULL DEFAULT 0,"
        " identity_base TEXT NOT NULL UNIQUE,"
        " locale TEXT NOT NULL DEFAULT 'en',"
        " created_ms INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS panels ("
        " id TEXT PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " device_type TEXT NOT NULL,"
        " state BLOB,"
        " push_repeat INTEGER NOT NULL DEFAULT 0,"
        " push_times INTEGER NOT NULL DEFAULT 3,"
        " push_interval INTEGER NOT NULL DEFAULT 5)",
        // One panel per account; one account per slot.
        "CREATE TABLE IF NOT EXISTS bindings ("
        " account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,"
        " panel_id TEXT NOT NULL REFERENCES panels(id),"
        " slot INTEGER NOT NULL CHECK (slot BETWEEN 1 AND 6),"
        " bound_ms INTEGER NOT NULL,"
        " UNIQUE (panel_id, slot))",
        "CREATE TABLE IF NOT EXISTS removals ("
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " panel_id TEXT NOT NULL,"
        " removed_ms INTEGER NOT NULL,"
        " PRIMARY KEY (account_id, panel_id))",
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_hash TEXT PRIMARY KEY,"
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " created_ms INTEGER NOT NULL,"
        " last_ms INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sessions_account ON sessions (account_id)",
        "CREATE TABLE IF NOT EXISTS confirmations ("
        " token_hash TEXT PRIMARY KEY,"
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " expires_ms INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS verification_codes ("
        " account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,"
        " code TEXT NOT NULL,"
        " expires_ms INTEGER NOT NULL,"
        " tries INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE IF NOT EXISTS invitations ("
        " token_hash TEXT PRIMARY KEY,"
        " panel_id TEXT NOT NULL REFERENCES panels(id),"
        " master_id INTEGER NOT NULL,"
        " created_ms INTEGER NOT NULL,"
        " expires_ms INTEGER NOT NULL,"
        " used INTEGER NOT NULL DEFAULT 0)",
        // delivered_ms: when a push channel last handed the notification to the account's app.
        "CREATE TABLE IF NOT EXISTS notifications ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " panel_id TEXT NOT NULL,"
        " message TEXT NOT NULL,"
        " created_ms INTEGER NOT NULL,"
        " read INTEGER NOT NULL DEFAULT 0,"
        " delivered_ms INTEGER)",
        "CREATE INDEX IF NOT EXISTS notifications_account"
        " ON notifications (account_id, created_ms, id)",
        "CREATE TABLE IF NOT EXISTS nicknames ("
        " panel_id TEXT NOT NULL REFERENCES panels(id),"
        " num INTEGER NOT NULL CHECK (num BETWEEN 1 AND 64),"
        " nickname TEXT NOT NULL,"
        " PRIMARY KEY (panel_id, num))",
        // The token an app sent at sign-in, so that a push channel can find the app of an
        // account (and the account of a token).
        "CREATE TABLE IF NOT EXISTS push_tokens ("
        " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
        " kind TEXT NOT NULL CHECK (kind IN ('apns', 'gcm')),"
        " token TEXT NOT NULL,"
        " updated_ms INTEGER NOT NULL,"
        " PRIMARY KEY (account_id, kind))",
        "CREATE INDEX IF NOT EXISTS push_tokens_token ON push_tokens (kind, token)",
        "CREATE TABLE IF NOT EXISTS outbox ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " recipient TEXT NOT NULL,"
        " subject TEXT NOT NULL,"
        " body TEXT NOT NULL,"
        " created_ms INTEGER NOT NULL)",
    };
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    for (const char* sql : statements) {
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error) *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

QString SimDatabase::newIdentityBase() const {
    // The relay login carries no secret, so a base must be unguessable and must not be taken for
    // the relay's own identities or a panel's.
    for (;;) {
        // Eight bytes give 16 digits and one is cut off, because the 16th character of an identity
        // is the slot digit that identityOf() appends. The digits are capitals, which the lookups
        // rely on when they call toUpper() on their input.
        QString base = randomHex(8).left(15);
        if (base == QLatin1String("000000000000000") || base == QLatin1String("FFFFFFFFFFFFFFF"))
            continue;
        Query taken(connection(),
                    QStringLiteral("SELECT 1 FROM accounts WHERE identity_base = ? UNION ALL "
                                   "SELECT 1 FROM panels WHERE substr(id, 1, 15) = ?"));
        // The statement has two placeholders for the same value: one is compared with the
        // accounts, the other with the first 15 characters of the panel ids.
        taken.bind(base).bind(base);
        if (taken.exec() && !taken.next()) return base;
    }
}

// Everything goes into one transaction, so the demo data is either complete or absent. After the
// first failure ok stays false and the remaining inserts are skipped, though the loops run on. The
// order matters: bindings refer to panels and accounts, and the events look up the bindings.
bool SimDatabase::seed(QString* error) {
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    bool ok = true;
    const qint64 now = nowMs();
    for (const SeedPanel& p : seedPanels()) {
        Query insert(db,
                     QStringLiteral("INSERT INTO panels (id, name, device_type) VALUES (?,?,?)"));
        ok = ok && insert.bind(p.id).bind(p.name).bind(p.deviceType).exec();
        for (int num = 1; num <= 64; ++num) {
            // Stays a null string if the panel lists no text for this number. Qt binds that as SQL
            // NULL, which the NOT NULL column would refuse, so the statement turns it into '' with
            // COALESCE.
            QString nick;
            for (const auto& [n, text] : p.nicknames)
                if (n == num) nick = QString::fromUtf8(text);
            Query setNick(db, QStringLiteral("INSERT INTO nicknames (panel_id, num, nickname) "
                                             "VALUES (?,?,COALESCE(?, ''))"));
            ok = ok && setNick.bind(p.id).bind(num).bind(nick).exec();
        }
    }
    for (const SeedAccount& a : kSeedAccounts) {
        const QString hash = hashPassword(QString::fromLatin1(a.password), m_passwordCost);
        Query insert(db, QStringLiteral("INSERT INTO accounts (email, password_hash, confirmed, "
                                        "identity_base, locale, created_ms) VALUES (?,?,1,?,?,?)"));
        // newIdentityBase() queries the same connection, so it also sees the accounts inserted
        // earlier in this uncommitted transaction. Demo accounts are stored as confirmed, unlike
        // those from createAccount().
        ok = ok && !hash.isEmpty() &&
             insert.bind(a.email).bind(hash).bind(newIdentityBase()).bind("en").bind(now).exec();
        // SQLite keeps the last row id per connection, so it has to be read before the insert into
        // bindings replaces it.
        const qint64 id = insert.lastInsertId().toLongLong();
        if (ok && a.panelId) {
            Query b(db, QStringLiteral("INSERT INTO bindings (account_id, panel_id, slot, "
                                       "bound_ms) VALUES (?,?,?,?)"));
            ok = b.bind(id).bind(a.panelId).bind(a.slot).bind(now).exec();
        }
    }
    for (const SeedEvent& e : kSeedEvents) {
        // For example, an event 5 * 60 minutes old lies 300 * 60 * 1000 = 18,000,000 ms before
        // now.
        const qint64 at = now - qint64(e.minutesAgo) * 60 * 1000;
        const QString message =
            QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
            QLatin1Char(' ') + QString::fromUtf8(e.text);
        // Finds the bindings inserted just above, though they are not committed yet. A Binding
        // carries no account id, so the insert below looks it up by email.
        for (const Binding& b : bindingsOf(QString::fromLatin1(e.panelId))) {
            Query n(db, QStringLiteral("INSERT INTO notifications (account_id, panel_id, message, "
                                       "created_ms, read) SELECT id, ?, ?, ?, ? FROM accounts "
                                       "WHERE email = ?"));
            ok = ok &&
                 n.bind(e.panelId).bind(message).bind(at).bind(e.read ? 1 : 0).bind(b.email).exec();
        }
    }
    Query mark(db, QStringLiteral("INSERT INTO meta (key, value) VALUES ('seeded', ?)"));
    ok = ok && mark.bind(QString::number(now)).exec();
    // If ok is false the commit is not even tried. A commit that fails is rolled back as well, so
    // the connection is not left inside a transaction.
    if (!ok || !db.commit()) {
        db.rollback();
        if (error) *error = QStringLiteral("cannot seed the demo data");
        return false;
    }
    return true;
}

// --- panels and bindings ---

QList<PanelInfo> SimDatabase::panels() const {
    QList<PanelInfo> out;
    Query q(connection(), QStringLiteral("SELECT id, name, device_type FROM panels ORDER BY id"));
    // A failed query gives the same empty list as a table without panels.
    if (q.exec())
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// Text ids compare by exact case in SQLite and are stored in capitals. Converting the argument
// lets callers pass small letters, and code that inserts a panel must keep to capitals.
std::optional<PanelInfo> SimDatabase::panel(const QString& panelId) const {
    Query q(connection(), QStringLiteral("SELECT id, name, device_type FROM panels WHERE id = ?"));
    q.bind(panelId.toUpper());
    if (q.exec() && q.next())
        return PanelInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return std::nullopt;
}

// Looks at the first 15 characters only, so an identity that still ends in an earlier slot digit
// finds the account's present binding. The user id in the result is rebuilt with the current slot:
// an identity sent with a final 2 comes back with a final 3 if the account now sits in slot 3.
// Shorter input gives nullopt.
std::optional<Binding> SimDatabase::bindingOf(const QString& identity) const {
    if (identity.size() < 15) return std::nullopt;
    Query q(connection(),
            QStringLiteral("SELECT b.panel_id, b.slot, a.identity_base, a.email FROM bindings b "
                           "JOIN accounts a ON a.id = b.account_id WHERE a.identity_base = ?"));
    q.bind(identity.left(15).toUpper());
    if (q.exec() && q.next())
        return Binding{q.value(0).toString(), q.value(1).toInt(),
                       q.value(2).toString() + QString::number(q.value(1).toInt()),
                       q.value(3).toString()};
    return std::nullopt;
}

// Sorted by slot, so the holder of slot 1 comes first if there is one. The table's CHECK and
// UNIQUE rules limit the list to six entries.
QList<Binding> SimDatabase::bindingsOf(const QString& panelId) const {
    QList<Binding> out;
    Query q(connection(),
            QStringLiteral("SELECT b.panel_id, b.slot, a.identity_base, a.email FROM bindings b "
                           "JOIN accounts a ON a.id = b.account_id WHERE b.panel_id = ? "
                           "ORDER BY b.slot"));
    q.bind(panelId.toUpper());
    if (q.exec())
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toInt(),
                        q.value(2).toString() + QString::number(q.value(1).toInt()),
                        q.value(3).toString()});
    return out;
}

// Reads the record that unbind() leaves when asked to and that bind() deletes when the account
// returns to the panel.
bool SimDatabase::wasRecentlyRemoved(const QString& identity, const QString& panelId) const {
    if (identity.size() < 15) return false;
    Query q(connection(), QStringLiteral("SELECT r.removed_ms FROM removals r JOIN accounts a ON "
                                         "a.id = r.account_id WHERE a.identity_base = ? AND "
                                         "r.panel_id = ?"));
    q.bind(identity.left(15).toUpper()).bind(panelId.toUpper());
    if (!q.exec() || !q.next()) return false;
    const qint64 age = nowMs() - q.value(0).toLongLong();
    // A negative age means the clock was set back since the removal, and that counts as not
    // recent. An age of exactly kRemovalMemoryMs still counts as recent.
    return age >= 0 && age <= kRemovalMemoryMs;
}

// Empty stands for an unknown panel, a panel whose state was not stored yet and a failed query
// alike.
QByteArray SimDatabase::panelState(const QString& panelId) const {
    Query q(connection(), QStringLiteral("SELECT state FROM panels WHERE id = ?"));
    q.bind(panelId.toUpper());
    if (q.exec() && q.next()) return q.value(0).toByteArray();
    return {};
}

// An unknown panel matches no row, so the count of affected rows is 0 and the result is false.
bool SimDatabase::setPanelState(const QString& panelId, const QByteArray& json) {
    Query q(connection(), QStringLiteral("UPDATE panels SET state = ? WHERE id = ?"));
    return q.bind(json).bind(panelId.toUpper()).exec() && q.rowsAffected() == 1;
}

// The slot digit is added at the moment of the call and is not stored with the account. The
// identity therefore changes when the account is bound to another slot, and it ends in 0 while the
// account is bound to nothing.
QString SimDatabase::identityOf(const Account& account) const {
    const auto b = bindingOfAccount(account.id);
    return account.identityBase + QString::number(b ? b->slot : 0);
}

QString SimDatabase::identityOfEmail(const QString& email) const {
    const auto a = accountByEmail(email);
    return a ? identityOf(*a) : QString();
}

// --- accounts ---

namespace {
// The column order is a contract with accountFrom(), which reads the values by index from 0 to 5.
// The final space is needed because callers append their WHERE clause directly.
const QString kAccountColumns = QStringLiteral(
    "SELECT id, email, password_hash, confirmed, identity_base, locale FROM accounts ");

// Reads the row the query stands on, so the caller must have had true from next().
Account accountFrom(const Query& q) {
    return Account{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                   q.value(3).toInt() != 0, q.value(4).toString(), q.value(5).toString()};
}
} // namespace

// Spaces around the address are cut here as in createAccount(), and the column ignores ASCII case,
// so any capitalization finds the account.
std::optional<Account> SimDatabase::accountByEmail(const QString& email) const {
    Query q(connection(), kAccountColumns + QStringLiteral("WHERE email = ?"));
    q.bind(email.trimmed());
    if (q.exec() && q.next()) return accountFrom(q);
    return std::nullopt;
}

std::optional<Account> SimDatabase::accountById(qint64 id) const {
    Query q(connection(), kAccountColumns + QStringLiteral("WHERE id = ?"));
    q.bind(id);
    if (q.exec() && q.next()) return accountFrom(q);
    return std::nullopt;
}

// Unlike bindingOf(), this also finds an account that is bound to no panel. It ignores the slot
// digit in the same way.
std::optional<Account> SimDatabase::accountByIdentity(const QString& identity) const {
    if (identity.size() < 15) return std::nullopt;
    Query q(connection(), kAccountColumns + QStringLiteral("WHERE identity_base = ?"));
    q.bind(identity.left(15).toUpper());
    if (q.exec() && q.next()) return accountFrom(q);
    return std::nullopt;
}

// Stores the hash as given, so the caller runs hashPassword() first and checks its result. The
// account starts unconfirmed. Returns 0 on failure, for instance when the address is taken in any
// capitalization; SQLite numbers new rows from 1, so 0 is not mistaken for an account.
qint64 SimDatabase::createAccount(const QString& email, const QString& passwordHash,
                                  const QString& locale) {
    Query q(connection(),
            QStringLiteral("INSERT INTO accounts (email, password_hash, confirmed, "
                           "identity_base, locale, created_ms) VALUES (?,?,0,?,?,?)"));
    q.bind(email.trimmed()).bind(passwordHash).bind(newIdentityBase()).bind(locale).bind(nowMs());
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

// An empty locale leaves the stored one unchanged. False means that no such account exists or the
// statement failed.
bool SimDatabase::setPasswordHash(qint64 accountId, const QString& passwordHash,
                                  const QString& locale) {
    Query q(connection(),
            locale.isEmpty()
                ? QStringLiteral("UPDATE accounts SET password_hash = ? WHERE id = ?")
                : QStringLiteral("UPDATE accounts SET password_hash = ?, locale = ? WHERE id = ?"));
    q.bind(passwordHash);
    // The binds must follow the statement chosen above: hash, locale, id in the long form and
    // hash, id in the short one. Binding the locale at any other point would shift the id to the
    // wrong placeholder.
    if (!locale.isEmpty()) q.bind(locale);
    q.bind(accountId);
    return q.exec() && q.rowsAffected() == 1;
}

// Confirming an account a second time also returns true, because the row is matched again.
bool SimDatabase::setConfirmed(qint64 accountId) {
    Query q(connection(), QStringLiteral("UPDATE accounts SET confirmed = 1 WHERE id = ?"));
    return q.bind(accountId).exec() && q.rowsAffected() == 1;
}

std::optional<Binding> SimDatabase::bindingOfAccount(qint64 accountId) const {
    Query q(connection(),
            QStringLiteral("SELECT b.panel_id, b.slot, a.identity_base, a.email FROM bindings b "
                           "JOIN accounts a ON a.id = b.account_id WHERE a.id = ?"));
    q.bind(accountId);
    if (q.exec() && q.next())
        return Binding{q.value(0).toString(), q.value(1).toInt(),
                       q.value(2).toString() + QString::number(q.value(1).toInt()),
                       q.value(3).toString()};
    return std::nullopt;
}

// A slot that is taken, or an account that already has a panel, breaks a rule of the table and
// gives false with nothing changed. To move an account, unbind() it first.
bool SimDatabase::bind(qint64 accountId, const QString& panelId, int slot) {
    if (slot < 1 || slot > 6) return false;
    QSqlDatabase db = connection();
    db.transaction();
    Query q(db,
            QStringLiteral(
                "INSERT INTO bindings (account_id, panel_id, slot, bound_ms) VALUES (?,?,?,?)"));
    bool ok = q.bind(accountId).bind(panelId.toUpper()).bind(slot).bind(nowMs()).exec();
    // The removal record goes in the same transaction as the new binding. Left in place, it would
    // make wasRecentlyRemoved() report a panel that the account has joined again.
    Query forget(db, QStringLiteral("DELETE FROM removals WHERE account_id = ? AND panel_id = ?"));
    ok = ok && forget.bind(accountId).bind(panelId.toUpper()).exec();
    if (ok && db.commit()) return true;
    db.rollback();
    return false;
}

bool SimDatabase::unbind(qint64 accountId, bool recordRemoval) {
    // Read before the delete, since the panel id is still needed afterwards for the notifications
    // and the removal record. An account without a binding gives false.
    const auto b = bindingOfAccount(accountId);
    if (!b) return false;
    QSqlDatabase db = connection();
    db.transaction();
    Query del(db, QStringLiteral("DELETE FROM bindings WHERE account_id = ?"));
    bool ok = del.bind(accountId).exec();
    // The account loses its own copies of this panel's notifications; the copies of the other
    // users stay.
    Query notes(db,
                QStringLiteral("DELETE FROM notifications WHERE account_id = ? AND panel_id = ?"));
    ok = ok && notes.bind(accountId).bind(b->panelId).exec();
    if (recordRemoval) {
        Query r(db, QStringLiteral("INSERT OR REPLACE INTO removals (account_id, panel_id, "
                                   "removed_ms) VALUES (?,?,?)"));
        ok = ok && r.bind(accountId).bind(b->panelId).bind(nowMs()).exec();
    }
    if (ok && db.commit()) return true;
    db.rollback();
    return false;
}

// Slot 1 is left out because it belongs to the master, the one invitationValid() asks for. With
// slots 1, 2 and 4 taken the answer is 3, and 0 means the panel is full. Nothing is reserved here:
// if two callers get the same slot, the UNIQUE rule lets only one bind() succeed.
int SimDatabase::freeMemberSlot(const QString& panelId) const {
    QList<int> taken;
    for (const Binding& b : bindingsOf(panelId))
        taken.append(b.slot);
    for (int slot = 2; slot <= 6; ++slot)
        if (!taken.contains(slot)) return slot;
    return 0;
}

// --- sessions ---

QString SimDatabase::createSession(qint64 accountId) {
    // The caller gets the token itself, and this is the one time it is available, since the table
    // receives its hash. An empty result means the session was not stored.
    QString token = randomHex(16);
    const qint64 now = nowMs();
    QSqlDatabase db = connection();
    Query q(db, QStringLiteral("INSERT INTO sessions (token_hash, account_id, created_ms, last_ms) "
                               "VALUES (?,?,?,?)"));
    if (!q.bind(tokenHash(token)).bind(accountId).bind(now).bind(now).exec()) return {};
    // Old and idle sessions go, so that repeated sign-ins cannot grow the table.
    Query idle(db, QStringLiteral("DELETE FROM sessions WHERE last_ms < ?"));
    // Clears idle sessions of every account, not just the one signing in.
    idle.bind(now - kSessionIdleMs).exec();
    Query old(db, QStringLiteral("DELETE FROM sessions WHERE account_id = ? AND token_hash NOT IN "
                                 "(SELECT token_hash FROM sessions WHERE account_id = ? ORDER BY "
                                 "last_ms DESC, created_ms DESC LIMIT ?)"));
    // Keeps the 20 most recently used sessions of the account. A further sign-in thus pushes out
    // the one unused for longest, not necessarily the one created first.
    old.bind(accountId).bind(accountId).bind(kSessionsKept).exec();
    return token;
}

// Checks a session and extends it in one step: a valid call moves last_ms to now, so a session
// ends after kSessionIdleMs without use, however old it is. Returns the account id, or nullopt for
// an unknown or idle token.
std::optional<qint64> SimDatabase::touchSession(const QString& token) {
    // Tokens made here are 32 characters long, so anything above 64 is turned away before it costs
    // a hash and a query.
    if (token.isEmpty() || token.size() > 64) return std::nullopt;
    const QString hash = tokenHash(token);
    Query q(connection(), QStringLiteral("SELECT account_id, last_ms FROM sessions WHERE "
                                         "token_hash = ?"));
    q.bind(hash);
    if (!q.exec() || !q.next()) return std::nullopt;
    const qint64 account = q.value(0).toLongLong();
    const qint64 now = nowMs();
    if (now - q.value(1).toLongLong() > kSessionIdleMs) {
        dropSession(token);
        return std::nullopt;
    }
    Query touch(connection(),
                QStringLiteral("UPDATE sessions SET last_ms = ? WHERE token_hash = ?"));
    touch.bind(now).bind(hash).exec();
    return account;
}

void SimDatabase::dropSession(const QString& token) {
    Query q(connection(), QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"));
    q.bind(tokenHash(token)).exec();
}

// Sessions are compared by hash, so if keepToken is not a session of this account, none of the
// account's sessions remain.
void SimDatabase::dropOtherSessions(qint64 accountId, const QString& keepToken) {
    Query q(connection(),
            QStringLiteral("DELETE FROM sessions WHERE account_id = ? AND token_hash <> ?"));
    q.bind(accountId).bind(tokenHash(keepToken)).exec();
}

// --- confirmations and verification codes ---

QString SimDatabase::createConfirmation(qint64 accountId) {
    const QString token = randomHex(16);
    QSqlDatabase db = connection();
    // A new link replaces the earlier ones of the account.
    Query del(db,
              QStringLiteral("DELETE FROM confirmations WHERE account_id = ? OR expires_ms < ?"));
    // The same statement clears expired links of other accounts, so the table does not collect
    // unused ones.
    del.bind(accountId).bind(nowMs()).exec();
    Query q(db,
            QStringLiteral(
                "INSERT INTO confirmations (token_hash, account_id, expires_ms) VALUES (?,?,?)"));
    return q.bind(tokenHash(token)).bind(accountId).bind(nowMs() + kConfirmationMs).exec()
               ? token
               : QString();
}

// Works once: the row is deleted whether the link is still fresh or has expired. It returns the
// account id but does not confirm the account; that takes a call to setConfirmed().
std::optional<qint64> SimDatabase::useConfirmation(const QString& token) {
    if (token.isEmpty() || token.size() > 64) return std::nullopt;
    const QString hash = tokenHash(token);
    Query q(
        connection(),
        QStringLiteral("SELECT account_id, expires_ms FROM confirmations WHERE token_hash = ?"));
    q.bind(hash);
    if (!q.exec() || !q.next()) return std::nullopt;
    const qint64 account = q.value(0).toLongLong();
    const bool fresh = nowMs() <= q.value(1).toLongLong();
    Query del(connection(), QStringLiteral("DELETE FROM confirmations WHERE token_hash = ?"));
    del.bind(hash).exec();
    if (!fresh) return std::nullopt;
    return account;
}

// Looks without using the link up, so it can be asked repeatedly before useConfirmation(). It
// applies the same limit, under which a link is still good in the very millisecond it expires.
std::optional<qint64> SimDatabase::confirmationAccount(const QString& token) const {
    if (token.isEmpty() || token.size() > 64) return std::nullopt;
    Query q(connection(),
            QStringLiteral("SELECT account_id FROM confirmations WHERE token_hash = ? "
                           "AND expires_ms >= ?"));
    q.bind(tokenHash(token)).bind(nowMs());
    if (!q.exec() || !q.next()) return std::nullopt;
    return q.value(0).toLongLong();
}

// The number lies between 0 and 999999 and is padded with zeros to six digits, so 42 becomes
// 000042. The account is the primary key, so a new code replaces the old one and sets the tries
// back to 0.
QString SimDatabase::createVerificationCode(qint64 accountId) {
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6,
                                                  10, QLatin1Char('0'));
    Query q(connection(), QStringLiteral("INSERT OR REPLACE INTO verification_codes (account_id, "
                                         "code, expires_ms, tries) VALUES (?,?,?,0)"));
    return q.bind(accountId).bind(code).bind(nowMs() + kVerificationMs).exec() ? code : QString();
}

// A code is spent by a match, by expiry or by the fifth wrong try; the user then needs a new one
// from createVerificationCode().
bool SimDatabase::useVerificationCode(qint64 accountId, const QString& code) {
    Query q(connection(), QStringLiteral("SELECT code, expires_ms, tries FROM verification_codes "
                                         "WHERE account_id = ?"));
    q.bind(accountId);
    if (!q.exec() || !q.next()) return false;
    const bool fresh = nowMs() <= q.value(1).toLongLong();
    const bool match = fresh && q.value(0).toString() == code.trimmed();
    // tries holds the misses before this call. With 4 stored, one more miss makes 5 and the row is
    // deleted; with 3 stored, the count goes up to 4 and the code lives on.
    if (match || !fresh || q.value(2).toInt() + 1 >= 5) {
        Query del(connection(),
                  QStringLiteral("DELETE FROM verification_codes WHERE account_id = ?"));
        del.bind(accountId).exec();
    } else {
        Query miss(connection(),
                   QStringLiteral("UPDATE verification_codes SET tries = tries + 1 WHERE "
                                  "account_id = ?"));
        miss.bind(accountId).exec();
    }
    return match;
}

// --- invitations ---

QString SimDatabase::createInvitation(const QString& panelId, qint64 masterId) {
    QString token = randomHex(16);
    const qint64 now = nowMs();
    QSqlDatabase db = connection();
    // Expired and used invitations of every panel go here, so a used row stays only until the next
    // invitation is created.
    Query purge(db, QStringLiteral("DELETE FROM invitations WHERE expires_ms < ? OR used = 1"));
    purge.bind(now).exec();
    Query q(db, QStringLiteral("INSERT INTO invitations (token_hash, panel_id, master_id, "
                               "created_ms, expires_ms) VALUES (?,?,?,?,?)"));
    if (!q.bind(tokenHash(token))
             .bind(panelId.toUpper())
             .bind(masterId)
             .bind(now)
             .bind(now + kInvitationMs)
             .exec())
        return {};
    Query old(db, QStringLiteral("DELETE FROM invitations WHERE panel_id = ? AND token_hash NOT IN "
                                 "(SELECT token_hash FROM invitations WHERE panel_id = ? ORDER BY "
                                 "created_ms DESC LIMIT ?)"));
    // Keeps the 20 newest of this panel, so a further invitation makes the oldest one stop working
    // even before it expires.
    old.bind(panelId.toUpper()).bind(panelId.toUpper()).bind(kInvitationsKept).exec();
    return token;
}

// The join requires that the inviter still holds slot 1 of the same panel. If that account is
// unbound or another one takes the slot, its open invitations stop counting without being touched.
// A token issued for a different panel is refused as well.
bool SimDatabase::invitationValid(const QString& panelId, const QString& token) const {
    if (token.isEmpty() || token.size() > 64) return false;
    Query q(connection(), QStringLiteral("SELECT i.expires_ms FROM invitations i JOIN bindings b "
                                         "ON b.account_id = i.master_id AND b.panel_id = "
                                         "i.panel_id AND b.slot = 1 WHERE i.token_hash = ? AND "
                                         "i.panel_id = ? AND i.used = 0"));
    q.bind(tokenHash(token)).bind(panelId.toUpper());
    return q.exec() && q.next() && nowMs() <= q.value(0).toLongLong();
}

// Marks the invitation as used but binds nobody; the caller does that with bind(). The condition
// used = 0 is repeated in the UPDATE, so if two callers pass the check above, one of them changes
// a row and the other gets false.
bool SimDatabase::consumeInvitation(const QString& panelId, const QString& token) {
    if (!invitationValid(panelId, token)) return false;
    Query q(connection(), QStringLiteral("UPDATE invitations SET used = 1 WHERE token_hash = ? AND "
                                         "used = 0"));
    return q.bind(tokenHash(token)).exec() && q.rowsAffected() == 1;
}

// --- notifications ---

int SimDatabase::addPanelEvent(const QString& panelId, const QString& text) {
    // One clock reading serves all copies, so each user bound to the panel gets the same text and
    // the same time. The copies are separate rows, which lets each account have its own read marks
    // and its own limit. The result is the number of copies stored, 0 if nobody is bound.
    const qint64 now = nowMs();
    const QString message =
        QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QLatin1Char(' ') + text;
    int stored = 0;
    QSqlDatabase db = connection();
    for (const Binding& b : bindingsOf(panelId)) {
        const auto account = accountByIdentity(b.userId);
        if (!account) continue;
        Query q(db, QStringLiteral("INSERT INTO notifications (account_id, panel_id, message, "
                                   "created_ms) VALUES (?,?,?,?)"));
        // A failed insert skips this account only; the others still get their copy.
        if (!q.bind(account->id).bind(panelId.toUpper()).bind(message).bind(now).exec()) continue;
        ++stored;
        // The id breaks ties between events of the same millisecond, so the later one counts as
        // newer. notificationPage() sorts in the same way.
        Query trim(db, QStringLiteral("DELETE FROM notifications WHERE account_id = ? AND id NOT "
                                      "IN (SELECT id FROM notifications WHERE account_id = ? "
                                      "ORDER BY created_ms DESC, id DESC LIMIT ?)"));
        trim.bind(account->id).bind(account->id).bind(kNotificationsKept).exec();
    }
    return stored;
}

// Pages count from 1, newest first. Fetching a page also marks its entries as read in the table,
// while the returned list still shows them as they were before, so a caller can highlight the new
// ones.
QList<Notification> SimDatabase::notificationPage(qint64 accountId, int page, int pageSize,
                                                  bool* isLast) {
    QList<Notification> out;
    // Set first, so a bad page number, a failed query and an empty page all report the end of the
    // list.
    if (isLast) *isLast = true;
    if (page < 1 || pageSize < 1) return out;
    Query q(connection(), QStringLiteral("SELECT id, message, read FROM notifications WHERE "
                                         "account_id = ? ORDER BY created_ms DESC, id DESC "
                                         "LIMIT ? OFFSET ?"));
    // Asks for one row more than the page holds, to learn whether another page follows. Page 3
    // with 20 entries reads LIMIT 21 OFFSET 40. The cast keeps the product from overflowing int
    // for large page numbers.
    q.bind(accountId).bind(pageSize + 1).bind(qint64(page - 1) * pageSize);
    if (!q.exec()) return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0});
    if (out.size() > pageSize) {
        // The extra row belongs to the next page. It has to go before the loop below, which would
        // otherwise mark an entry as read that the user has not been shown.
        out.removeLast();
        if (isLast) *isLast = false;
    }
    for (const Notification& n : out) {
        if (n.read) continue;
        Query mark(connection(), QStringLiteral("UPDATE notifications SET read = 1 WHERE id = ?"));
        mark.bind(n.id).exec();
    }
    return out;
}

int SimDatabase::unreadCount(qint64 accountId) const {
    Query q(connection(),
            QStringLiteral("SELECT COUNT(*) FROM notifications WHERE account_id = ? AND read = 0"));
    q.bind(accountId);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// --- nicknames ---

QStringList SimDatabase::nicknames(const QString& panelId) const {
    // The list has 64 entries whatever the table holds, with number 1 at index 0. Numbers without
    // a row, an unknown panel and a failed query leave empty strings.
    QStringList out(64);
    Query q(connection(),
            QStringLiteral("SELECT num, nickname FROM nicknames WHERE panel_id = ? ORDER BY num"));
    q.bind(panelId.toUpper());
    if (q.exec())
        while (q.next()) {
            const int num = q.value(0).toInt();
            if (num >= 1 && num <= 64) out[num - 1] = q.value(1).toString();
        }
    return out;
}

// Replaces the earlier nickname, if any. The length limit counts UTF-16 units, so a character
// outside the basic plane, such as most emoji, takes two. A null string is stored as '' because
// the column does not accept NULL.
bool SimDatabase::setNickname(const QString& panelId, int num, const QString& nickname) {
    if (num < 1 || num > 64 || nickname.size() > kNicknameMax || !panel(panelId)) return false;
    Query q(connection(), QStringLiteral("INSERT OR REPLACE INTO nicknames (panel_id, num, "
                                         "nickname) VALUES (?,?,COALESCE(?, ''))"));
    return q.bind(panelId.toUpper()).bind(num).bind(nickname).exec();
}

// --- push ---

PushConfig SimDatabase::pushConfig(const QString& panelId) const {
    // An unknown panel or a failed query gives a default PushConfig, which the caller cannot tell
    // from stored settings.
    Query q(connection(), QStringLiteral("SELECT push_repeat, push_times, push_interval FROM "
                                         "panels WHERE id = ?"));
    q.bind(panelId.toUpper());
    if (q.exec() && q.next())
        return PushConfig{q.value(0).toInt() != 0, q.value(1).toInt(), q.value(2).toInt()};
    return {};
}

// The values are stored as given, without a range check, so limits are up to the caller. An
// unknown panel gives false.
bool SimDatabase::setPushConfig(const QString& panelId, const PushConfig& config) {
    Query q(connection(), QStringLiteral("UPDATE panels SET push_repeat = ?, push_times = ?, "
                                         "push_interval = ? WHERE id = ?"));
    return q.bind(config.repeat ? 1 : 0)
               .bind(config.times)
               .bind(config.interval)
               .bind(panelId.toUpper())
               .exec() &&
           q.rowsAffected() == 1;
}

bool SimDatabase::setPushToken(qint64 accountId, const QString& kind, const QString& token) {
    // The same two kinds as in the CHECK clause of push_tokens; a new kind has to be added in both
    // places.
    if (kind != QLatin1String("apns") && kind != QLatin1String("gcm")) return false;
    QSqlDatabase db = connection();
    // An empty token removes the stored one, and that succeeds even if there was none.
    if (token.isEmpty()) {
        Query q(db, QStringLiteral("DELETE FROM push_tokens WHERE account_id = ? AND kind = ?"));
        return q.bind(accountId).bind(kind).exec();
    }
    // A token belongs to one app, so to the account that signed in last with it.
    Query other(db, QStringLiteral("DELETE FROM push_tokens WHERE kind = ? AND token = ? AND "
                                   "account_id <> ?"));
    other.bind(kind).bind(token).bind(accountId).exec();
    // Account and kind form the key, so an account has at most one token of each kind and a new
    // one replaces the old.
    Query q(db, QStringLiteral("INSERT OR REPLACE INTO push_tokens (account_id, kind, token, "
                               "updated_ms) VALUES (?,?,?,?)"));
    return q.bind(accountId).bind(kind).bind(token).bind(nowMs()).exec();
}

// Holds at most two entries, apns before gcm.
QList<PushToken> SimDatabase::pushTokens(qint64 accountId) const {
    QList<PushToken> out;
    Query q(connection(), QStringLiteral("SELECT account_id, kind, token FROM push_tokens WHERE "
                                         "account_id = ? ORDER BY kind"));
    q.bind(accountId);
    if (q.exec())
        while (q.next())
            out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

// Reads one row, which is enough because setPushToken() takes a token away from other accounts
// before it stores it.
std::optional<qint64> SimDatabase::accountOfPushToken(const QString& kind,
                                                      const QString& token) const {
    Query q(connection(),
            QStringLiteral("SELECT account_id FROM push_tokens WHERE kind = ? AND token = ?"));
    q.bind(kind).bind(token);
    if (q.exec() && q.next()) return q.value(0).toLongLong();
    return std::nullopt;
}

// --- outbox ---

bool SimDatabase::addMail(const QString& recipient, const QString& subject, const QString& body) {
    // The mail is put in the table and nothing is sent from here; outbox() reads it back.
    QSqlDatabase db = connection();
    Query q(db, QStringLiteral(
                    "INSERT INTO outbox (recipient, subject, body, created_ms) VALUES (?,?,?,?)"));
    if (!q.bind(recipient).bind(subject).bind(body).bind(nowMs()).exec()) return false;
    Query trim(db, QStringLiteral("DELETE FROM outbox WHERE id NOT IN (SELECT id FROM outbox "
                                  "ORDER BY id DESC LIMIT ?)"));
    trim.bind(kOutboxKept).exec();
    // The mail is stored by now, so the result is true even if trimming the old ones failed.
    return true;
}

// Oldest first, the opposite of notificationPage(), so the mail added last is at the end of the
// list.
QList<OutboxMail> SimDatabase::outbox() const {
    QList<OutboxMail> out;
    Query q(
        connection(),
        QStringLiteral("SELECT id, recipient, subject, body, created_ms FROM outbox ORDER BY id"));
    if (q.exec())
        while (q.next())
            out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toLongLong()});
    return out;
}

} // namespace vigil::sim
