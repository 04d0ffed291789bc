#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace vigil::sim {

struct PanelInfo {
    QString id; // 16 upper-case hex digits
    QString name;
    QString deviceType; // "T" (PN7214), "S" (RL940), "S1"
};

// A user's place on a panel. userId is the user's relay identity in that slot: the account's
// 15-digit base followed by the slot digit.
struct Binding {
    QString panelId;
    int slot = 0; // 1 master, 2-6 member
    QString userId;
    QString email;
};

struct Account {
    qint64 id = 0;
    QString email;
    QString passwordHash;
    bool confirmed = false;
    QString identityBase; // 15 upper-case hex digits, random
    QString locale;
};

struct Notification {
    qint64 id = 0;
    QString message; // "yyyy-MM-dd HH:mm:ss" + " " + text
    bool read = false;
};

struct PushConfig {
    bool repeat = false;
    int times = 3;    // 1-10
    int interval = 5; // minutes, 3-10
};

struct OutboxMail {
    qint64 id = 0;
    QString recipient;
    QString subject;
    QString body;
    qint64 createdMs = 0;
};

// A push token an app sent at sign-in: kind is "apns" or "gcm".
struct PushToken {
    qint64 accountId = 0;
    QString kind;
    QString token;
};

// The simulator's SQLite store: accounts, panels, bindings, sessions, notifications, invitations,
// nicknames, the outbox and the panel emulators' state. One connection, used on the thread that
// opened it. Every time-dependent rule reads the injectable clock, so tests never wait.
// How costly a new password hash is. A hash keeps its cost in its text, so checking one takes
// what making it took.
enum class PasswordCost {
    Interactive, // libsodium's interactive limits (~130 ms): what people's accounts get
    Minimal,     // the library's minimum (well under 1 ms), for test runs that sign in hundreds
                 // of times; never for an account a person uses
};

class SimDatabase {
public:
    SimDatabase();
    ~SimDatabase();
    SimDatabase(const SimDatabase&) = delete;
    SimDatabase& operator=(const SimDatabase&) = delete;

    // Opens (creating and seeding on first open) the SQLite database "vigil-sim.sqlite" in dir.
    bool open(const QString& dir, QString* error = nullptr);
    void close();
    bool isOpen() const;
    QString directory() const { return m_dir; }
    QSqlDatabase connection() const; // same thread only

    // Milliseconds since the epoch; the real clock unless a test sets its own.
    void setClock(std::function<qint64()> nowMs);
    qint64 nowMs() const;
    // The cost of the demo accounts' password hashes when open() seeds a new database.
    void setPasswordCost(PasswordCost cost) { m_passwordCost = cost; }

    // --- panels and bindings (read by the relay on every frame) ---
    QList<PanelInfo> panels() const;
    std::optional<PanelInfo> panel(const QString& panelId) const;
    // Users are told apart by the first 15 hex digits of their relay identity; the 16th is the
    // slot.
    std::optional<Binding> bindingOf(const QString& identity) const; // uses identity.left(15)
    QList<Binding> bindingsOf(const QString& panelId) const;         // slot order
    // True for a user removed from this panel within the last 10 minutes (the master's removal
    // notice frame must still reach them).
    bool wasRecentlyRemoved(const QString& identity, const QString& panelId) const;
    // Opaque JSON blob per panel that the panel emulator keeps its state in.
    QByteArray panelState(const QString& panelId) const;
    bool setPanelState(const QString& panelId, const QByteArray& json);

    // The relay identity of an account: base + slot digit when bound, base + "0" otherwise.
    QString identityOf(const Account& account) const;
    QString identityOfEmail(const QString& email) const; // "" for an unknown e-mail

    // --- accounts ---
    std::optional<Account> accountByEmail(const QString& email) const; // case-insensitive
    std::optional<Account> accountById(qint64 id) const;
    std::optional<Account> accountByIdentity(const QString& identity) const; // uses left(15)
    // A new unconfirmed account with a fresh random identity base; 0 on failure.
    qint64 createAccount(const QString& email, const QString& passwordHash, const QString& locale);
    bool setPasswordHash(qint64 accountId, const QString& passwordHash, const QString& locale = {});
    bool setConfirmed(qint64 accountId);

    std::optional<Binding> bindingOfAccount(qint64 accountId) const;
    // Binds the account to the panel in the given slot (1 master, 2-6 member).
    bool bind(qint64 accountId, const QString& panelId, int slot);
    // Removes the account's binding; recordRemoval marks it for wasRecentlyRemoved. The account's
    // notifications from that panel go with it.
    bool unbind(qint64 accountId, bool recordRemoval);
    // The lowest free member slot (2-6), or 0 when the panel already has five members.
    int freeMemberSlot(const QString& panelId) const;

    // --- sessions (the token itself is never stored, only its hash) ---
    QString createSession(qint64 accountId); // the new token, 32 hex digits
    // The session's account when the token is known and used within the idle limit; refreshes it.
    std::optional<qint64> touchSession(const QString& token);
    void dropSession(const QString& token);
    void dropOtherSessions(qint64 accountId, const QString& keepToken);

    // --- confirmation links and verification codes ---
    QString createConfirmation(qint64 accountId);                // token, valid 48 h
    std::optional<qint64> useConfirmation(const QString& token); // the account; single use
    std::optional<qint64> confirmationAccount(const QString& token) const; // a live link's account
    QString createVerificationCode(qint64 accountId);                      // 6 digits, valid 15 min
    // Checks a code; wrong tries count, and after five the code is void.
    bool useVerificationCode(qint64 accountId, const QString& code);

    // --- member invitations ---
    QString createInvitation(const QString& panelId, qint64 masterId); // 32 hex digits, 10 min
    // Takes an unused, unexpired invitation for the panel; true when it was valid.
    bool invitationValid(const QString& panelId, const QString& token) const;
    bool consumeInvitation(const QString& panelId, const QString& token);

    // --- notifications ---
    // Stores "yyyy-MM-dd HH:mm:ss text" (local time of the clock) for every user bound to the
    // panel.
    int addPanelEvent(const QString& panelId, const QString& text);
    // Newest first; marks the returned entries read (the answer shows how they were before).
    QList<Notification> notificationPage(qint64 accountId, int page, int pageSize, bool* isLast);
    int unreadCount(qint64 accountId) const;

    // --- sensor nicknames (64 per panel) ---
    QStringList nicknames(const QString& panelId) const; // always 64 entries
    bool setNickname(const QString& panelId, int num, const QString& nickname);

    // --- push settings of a panel and push tokens of an account ---
    PushConfig pushConfig(const QString& panelId) const;
    bool setPushConfig(const QString& panelId, const PushConfig& config);
    bool setPushToken(qint64 accountId, const QString& kind, const QString& token);
    QList<PushToken> pushTokens(qint64 accountId) const;
    std::optional<qint64> accountOfPushToken(const QString& kind, const QString& token) const;

    // --- outbox: the mails the service "sent" ---
    bool addMail(const QString& recipient, const QString& subject, const QString& body);
    QList<OutboxMail> outbox() const;

    static constexpr int kNicknameMax = 32;
    static constexpr qint64 kSessionIdleMs = 24LL * 3600 * 1000;
    static constexpr qint64 kRemovalMemoryMs = 10LL * 60 * 1000;
    static constexpr qint64 kInvitationMs = 10LL * 60 * 1000;
    static constexpr qint64 kVerificationMs = 15LL * 60 * 1000;
    static constexpr qint64 kConfirmationMs = 48LL * 3600 * 1000;

private:
    bool createSchema(QString* error);
    bool seed(QString* error);
    QString newIdentityBase() const;

    QString m_dir;
    QString m_connectionName;
    std::function<qint64()> m_clock;
    PasswordCost m_passwordCost = PasswordCost::Interactive;
};

QString hashPassword(const QString& password, PasswordCost cost = PasswordCost::Interactive);
bool verifyPassword(const QString& hash, const QString& password);
// n random bytes from the system's secure source, as upper-case hex.
QString randomHex(int bytes);

} // namespace vigil::sim
