#pragma once

#include "HttpServerBase.h"
#include "SimDatabase.h"
#include "panel/EventSink.h"

#include <QHash>
#include <QJsonObject>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace vigil::sim {

// How much one client or one account may ask of the service.
struct AccountLimits {
    // Password hashes run on worker threads, never on the thread that serves the relay.
    int hashThreads = 0;    // at most this many at once; 0: half the cores, 1 to 4
    int hashQueue = 32;     // hashes waiting or running for all clients; beyond: 503
    int hashPerAddress = 4; // ... for one client address
    int busyDelayMs = 1000; // how long the 503 of a refused hash is held back
    // Recovery codes, counted over a sliding window per account and per client address. An
    // account past its limit is locked for code recovery until its window has room again; its
    // owner gets a mail with a link that lifts the lock and sends a fresh code.
    qint64 windowMs = 3600 * 1000;
    int codesPerAccount = 5;
    int wrongCodesPerAccount = 10;
    int codesPerAddress = 20;
    int wrongCodesPerAddress = 30;
    int wrongConfirmPasswords = 5; // a confirmation link dies after this many wrong passwords
    // Wrong passwords judged per account within passwordWindowMs, 100 in all, kept apart by who
    // tries them: clients the account does not know, the addresses it signed in from lately, and
    // the app that holds the account's push token. A kind past its count waits (429), a little
    // longer each time it is past it again soon after; the other kinds go on, so that a guesser
    // never locks the owner's own app out.
    qint64 passwordWindowMs = 20 * 1000;
    int wrongPasswordsFromStrangers = 80;
    int wrongPasswordsFromKnownAddresses = 10; // all of them together
    int wrongPasswordsFromOwnApp = 10;
    qint64 passwordWaitMaxMs = 3600 * 1000;
    int knownAddressesPerAccount = 8;                      // the newest are kept
    PasswordCost passwordCost = PasswordCost::Interactive; // of the hashes made from now on
    qint64 knownAddressMs = 30LL * 24 * 3600 * 1000;
};

// The account service: accounts, sign-in sessions, bindings of users to panels, invitations,
// nicknames, push settings and the panels' event notifications, as JSON over HTTP. Answers are
// judged by their `code` member; the HTTP status follows it where one fits.
class AccountService : public HttpServerBase, public EventSink {
    Q_OBJECT
public:
    explicit AccountService(SimDatabase& db, QObject* parent = nullptr);
    ~AccountService() override;

    void setAccountLimits(const AccountLimits& limits);
    AccountLimits accountLimits() const { return m_limits; }
    // Hashes waiting or running now (tests, logs).
    int hashesInFlight() const { return m_hashing; }

    // Where the confirmation links in mails point, e.g. "http://127.0.0.1:3000".
    void setPublicBaseUrl(const QString& url) { m_baseUrl = url; }
    QString publicBaseUrl() const { return m_baseUrl; }

    // Panel events become notifications of every user bound to the panel.
    void panelEvent(const QString& panelId, const QString& text) override;

    static constexpr int kPageSize = 20;
    static constexpr int kPasswordMin = 4;
    static constexpr int kPasswordMax = 64;
    static constexpr int kTokenMax = 512; // push tokens
    static constexpr const char* kCookieName = "vsid";

Q_SIGNALS:
    // A notification was stored for an account (a push channel delivers it by the account's token).
    void notificationStored(qint64 accountId, const QString& message);
    // A mail went to the outbox.
    void mailSent(const QString& recipient, const QString& subject, const QString& body);

Q_SIGNALS:
    void hashDone(); // a hash came back from a worker (tests wait on it)

protected:
    void dispatch(const HttpRequest& request, const Respond& respond) override;
    HttpReply errorReply(int status, const QString& message) const override;

private:
    struct Call;

    HttpReply route(Call& call);

    HttpReply login(Call& call);
    HttpReply registerAccount(Call& call);
    HttpReply confirm(Call& call);
    HttpReply confirmWithPassword(Call& call);
    HttpReply unlockRecovery(Call& call);
    HttpReply verificationCode(Call& call);
    HttpReply password(Call& call);
    HttpReply checkLogin(Call& call);
    HttpReply pushNotes(Call& call);
    HttpReply unread(Call& call);
    HttpReply qrCode(Call& call);
    HttpReply registerMaster(Call& call);
    HttpReply registerMember(Call& call);
    HttpReply unbindSelf(Call& call);
    HttpReply unbindMember(Call& call, const QString& email);
    HttpReply members(Call& call);
    HttpReply sensorList(Call& call);
    HttpReply updateNickname(Call& call);
    HttpReply pushConfig(Call& call);
    HttpReply updateDevice(Call& call);

    HttpReply signedIn(const Account& account, const QString& token);
    HttpReply signInWithPassword(const Account& account, const QJsonObject& body);
    // Runs work on a hashing thread and done with its result on this thread; false (and nothing
    // runs) when the client or the service has too many hashes under way.
    bool offload(const QHostAddress& peer, std::function<QString()> work,
                 std::function<void(const QString&)> done);
    HttpReply busy(Call& call);
    // The reply, held back like a busy answer.
    HttpReply heldBack(Call& call, const HttpReply& reply);

    // Password limits: who tries (PasswordGate's kinds), whether that kind must wait now, and
    // what a judged password turned out to be.
    enum class Client { Stranger, KnownAddress, OwnApp };
    Client clientOf(const Account& account, const QJsonObject& body, const QHostAddress& peer);
    std::optional<HttpReply> passwordRefusal(qint64 accountId, Client client);
    void passwordJudged(qint64 accountId, Client client, const QHostAddress& peer, bool right);
    int wrongPasswordsAllowed(Client client) const;
    void rememberAddress(qint64 accountId, const QHostAddress& peer);
    void guessingNotice(qint64 accountId, int tried, qint64 untilMs);

    // Recovery limits: a sliding window of event times per key.
    int recent(const QString& key);
    void note(const QString& key);
    // asking: a code request (else a code tried at sign-in).
    std::optional<HttpReply> recoveryRefusal(const Account* account, const QHostAddress& peer,
                                             bool asking);
    void lockNotice(const Account& account);
    void sendMail(const QString& to, const QString& subject, const QString& body);

    SimDatabase& m_db;
    QString m_baseUrl;
    AccountLimits m_limits;
    QThreadPool m_hashPool;
    int m_hashing = 0;
    QHash<QString, int> m_hashingPerAddress;
    QHash<QString, QList<qint64>> m_recent; // "kind:who" -> times within the window
    struct Unlock {
        qint64 accountId = 0;
        qint64 expiresMs = 0;
    };
    QHash<QString, Unlock> m_unlocks;    // hash of an unlock link's token
    QHash<qint64, qint64> m_lockMailed;  // account -> when its lock notice went out
    QHash<QString, int> m_confirmMisses; // hash of a confirmation token -> wrong passwords
    struct PasswordGate {
        QList<qint64> wrong; // times of wrong passwords within the window
        int judging = 0;     // hashes under way; they count until they are judged
        int strikes = 0;     // waits in a row; each one is twice as long as the one before
        qint64 waitUntilMs = 0;
    };
    QHash<QPair<qint64, int>, PasswordGate> m_passwordGates; // (account, Client)
    QHash<qint64, QHash<QString, qint64>> m_knownAddresses;  // account -> address -> last sign-in
};

} // namespace vigil::sim
