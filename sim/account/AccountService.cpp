/*
 * Answers the account service's HTTP requests: dispatch() makes a Call of each one, route() reads
 * its body and session and picks the handler, and the handler works on the database and returns a
 * reply. Password hashing would block the event loop, so offload() runs it on a thread pool; the
 * handler then returns later(), and a queued call gives the answer after checking the stored state
 * again, which may have changed meanwhile. Wrong passwords are counted by account and kind of
 * client, recovery codes by account and address. Mails go out through sendMail().
 */
#include "AccountService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cmath>

Q_LOGGING_CATEGORY(lcAccount, "vigil.sim.account")

namespace vigil::sim {

namespace {

constexpr qint64 kOutboxFileMax = 1024 * 1024; // then it is rotated to outbox.txt.1

const QString kCode = QStringLiteral("code");
const QString kMsg = QStringLiteral("msg");

// `code` and `msg` go in last and so win over members of the same name in extra. A code of 409 is
// also the HTTP status, while the service's own codes 1 and 2 travel with status 200. So does 304,
// because an HTTP 304 has no body and the client would never see the JSON.
HttpReply answer(int code, const QString& msg, QJsonObject extra = {}) {
    extra.insert(kCode, code);
    extra.insert(kMsg, msg);
    // The app judges by `code`; the status follows it where it is an HTTP status.
    const int status = (code >= 200 && code < 600 && code != 304) ? code : 200;
    return HttpReply::json(extra, status);
}

// Every 429 says in whole seconds when to ask again, in the body (`retryAfter`, which the app
// shows) and in the header a browser or a library reads.
HttpReply tooMany(const QString& msg, qint64 waitMs) {
    // Rounds up, so that nobody is told to come back too early: 1200 ms gives 2 s. A wait of zero
    // or less gives 1 s, and the longest is a day, 86,400 s.
    const int seconds = int(qBound(qint64(1), (waitMs + 999) / 1000, qint64(24 * 3600)));
    HttpReply reply = answer(429, msg, {{QStringLiteral("retryAfter"), seconds}});
    reply.headers.append({"Retry-After", QByteArray::number(seconds)});
    return reply;
}

HttpReply notSignedIn() {
    return answer(401, QStringLiteral("not login"));
}
HttpReply notBound() {
    return answer(404, QStringLiteral("you are not bound to a panel."));
}
HttpReply badRequest(const QString& msg) {
    return answer(400, msg);
}

// The length is tested first, so the expression never runs on a longer text. The part after the
// last dot needs at least two characters.
bool validEmail(const QString& email) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z0-9]{2,}$"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// Anything not in the list, including the empty text of a request without a locale, becomes "en".
QString knownLocale(const QString& locale) {
    static const QStringList known = {QStringLiteral("en"), QStringLiteral("de"),
                                      QStringLiteral("es"), QStringLiteral("fr"),
                                      QStringLiteral("it"), QStringLiteral("zh-TW")};
    return known.contains(locale) ? locale : QStringLiteral("en");
}

// Tabs and line breaks are control characters; the two Unicode separators are not, but they break
// a line as well and so are named one by one.
bool hasControl(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// A JSON number that is a whole number in [low, high].
std::optional<int> wholeNumber(const QJsonValue& value, int low, int high) {
    // A missing member is not a double either, so it gives nothing, just as a text does.
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // JSON knows only one kind of number: 3.0 passes as 3 and 3.5 does not. The range is tested
    // before the cast, since casting a double that does not fit an int is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
    return int(d);
}

// UTF-8 that decodes without error and whose \u escapes pair their surrogates: a JSON parser
// would otherwise store a lone surrogate as something else.
bool validUnicode(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return false;
    auto unit = [&text](qsizetype at) -> int {
        if (at + 6 > text.size() || text.at(at) != QLatin1Char('\\') ||
            text.at(at + 1) != QLatin1Char('u'))
            return -1;
        bool ok = false;
        const int u = text.mid(at + 2, 4).toInt(&ok, 16);
        return ok ? u : -1;
    };
    // Backslashes mean something only inside a JSON string, so quotes are followed to know when
    // the scan is in one. Broken JSON is left for the parser to refuse.
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!inString) {
            inString = c == QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = false;
        } else if (c == QLatin1Char('\\')) {
            const int u = unit(i);
            if (u < 0) {
                ++i; // an escape of one character
            } else if (QChar::isLowSurrogate(char32_t(u))) {
                // The second half of a pair is consumed together with its first half below, so one
                // met here stands alone.
                return false;
            } else if (QChar::isHighSurrogate(char32_t(u))) {
                if (!QChar::isLowSurrogate(char32_t(unit(i + 6)))) return false;
                // A pair is 12 characters long: 11 are skipped here and the loop's own step does
                // the last. A single escape below is 6, hence 5.
                i += 11;
            } else {
                i += 5;
            }
        }
    }
    return true;
}

// One key per client address; an IPv4 address seen through IPv6 counts as itself.
QString addressKey(const QHostAddress& peer) {
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : peer.toString();
}

// Key for maps that must not hold the token itself. Upper case first, so a link works whichever
// case its hex digits arrive in; storing and looking up must both go through here.
QString secretHash(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUpper().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// In UTC whatever the machine's zone is, because the texts around it say "(UTC)".
QString clockText(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("HH:mm"));
}

const QString kWrongPassword = QStringLiteral("password is wrong.");

// Sign-in, registering as master and joining as member all describe a panel with these same
// members.
QJsonObject panelMembers(const PanelInfo& panel) {
    return {{QStringLiteral("deviceID"), panel.id},
            {QStringLiteral("deviceName"), panel.name},
            {QStringLiteral("deviceType"), panel.deviceType}};
}

} // namespace

// What one request carries from route() to its handler. It lives on dispatch()'s stack and is gone
// once the handler returns, so a lambda that answers later must copy what it needs, respond
// included, and never capture the Call.
struct AccountService::Call {
    const HttpRequest& request;
    Respond respond;
    std::optional<QJsonObject> body; // nullopt: the body is not a JSON object
    std::optional<Account> account;  // the signed-in account, if the cookie names a live session
    // The cookie's value as sent, empty without one. password() needs it to keep this very session
    // while it ends the others.
    QString token;
    bool deferred = false; // the answer comes later, through respond

    // Lets work run on a hashing thread and answers with what then returns.
    HttpReply later() {
        // The empty reply is only there to have something to return: dispatch() sees deferred and
        // does not send it. Whoever calls this must make sure that respond is called exactly once.
        deferred = true;
        return {};
    }

    // A text member; sets *error when it is missing or not a text.
    QString text(const QString& name, HttpReply* error, bool required = true) const {
        // Needs a body, which route() has put in place before a handler runs. *error is written
        // only on failure, so several reads can share one and be checked once at the end by its
        // status.
        const QJsonValue v = body->value(name);
        // Optional means the member may be missing. If it is there it must still be a text, so an
        // explicit null is refused.
        if (v.isUndefined() && !required) return {};
        if (!v.isString()) {
            *error = badRequest(QStringLiteral("%1 is missing or not a text.").arg(name));
            return {};
        }
        return v.toString();
    }
};

AccountService::AccountService(SimDatabase& db, QObject* parent)
    : HttpServerBase(parent), m_db(db) {
    // Sets the pool's thread count from the default limits, so that hashing is bounded even if
    // nobody ever calls setAccountLimits().
    setAccountLimits(m_limits);
}

AccountService::~AccountService() {
    // Hashes still running hold nothing of ours but their result, which is then dropped.
    m_hashPool.clear();
    // A hash under way still uses this object to post its result, so the destructor must not go on
    // before the last one has ended. Clearing the queue first keeps this wait to the hashes
    // already running.
    m_hashPool.waitForDone();
}

void AccountService::setAccountLimits(const AccountLimits& limits) {
    m_limits = limits;
    // Without a set number, half the processor's threads are used, from 1 to 4: 1 thread gives 0
    // and is raised to 1, 6 give 3, and 16 give 8, which is cut to 4.
    const int threads =
        limits.hashThreads > 0 ? limits.hashThreads : qBound(1, QThread::idealThreadCount() / 2, 4);
    m_hashPool.setMaxThreadCount(threads);
}

// The answer when offload() had no place left; none of the work has run then.
HttpReply AccountService::busy(Call& call) {
    return heldBack(call,
                    answer(503, QStringLiteral("the service is busy; try again in a moment.")));
}

HttpReply AccountService::heldBack(Call& call, const HttpReply& reply) {
    // Without a delay the reply goes back the ordinary way through dispatch(). Otherwise the timer
    // owns copies of respond and reply, as the Call ends long before it fires, and it is tied to
    // this object so that it cannot fire after it.
    if (m_limits.busyDelayMs <= 0) return reply;
    // Held back: a client that asks again at once would otherwise keep this thread busy with
    // refusals.
    QTimer::singleShot(m_limits.busyDelayMs, this,
                       [respond = call.respond, reply] { respond(reply); });
    return call.later();
}

bool AccountService::offload(const QHostAddress& peer, std::function<QString()> work,
                             std::function<void(const QString&)> done) {
    // Runs work on a pool thread and then done on this object's own thread. work must therefore
    // use only what it has captured, while done may use the database and the members. When false
    // comes back, neither of them will ever run and the caller has to answer.
    const QString who = addressKey(peer);
    // The total keeps the queue short, and the count per address keeps one client from taking all
    // of it. Both include hashes still waiting for a thread.
    if (m_hashing >= m_limits.hashQueue ||
        m_hashingPerAddress.value(who) >= m_limits.hashPerAddress)
        return false;
    // Both counters change only here and in the queued call below, never on the pool thread, so
    // they need no lock.
    ++m_hashing;
    ++m_hashingPerAddress[who];
    m_hashPool.start([this, work = std::move(work), done = std::move(done), who] {
        const QString result = work();
        // The queued connection is what brings the result back to this object's thread. It also
        // means that done never runs inside offload() itself, which login() relies on.
        QMetaObject::invokeMethod(
            this,
            [this, done, result, who] {
                // The place is given back before done() answers, so a client that asks again on
                // receiving the answer finds it free.
                --m_hashing;
                // Entries that reach zero are removed, so the map holds just the addresses with a
                // hash in progress.
                if (--m_hashingPerAddress[who] <= 0) m_hashingPerAddress.remove(who);
                done(result); // a closed database answers as if nothing were found
                Q_EMIT hashDone();
            },
            Qt::QueuedConnection);
    });
    return true;
}

// --- password limits ---

namespace {
// A push token shorter than this is no proof of anything.
constexpr int kOwnAppTokenMin = 16;
} // namespace

// Sorts a sign-in attempt by what it can show, strongest first. Each kind is counted at its own
// gate, so strangers who use up their tries do not lock out the owner's app or usual address.
AccountService::Client AccountService::clientOf(const Account& account, const QJsonObject& body,
                                                const QHostAddress& peer) {
    // The app sends its push token with every sign-in, and the account keeps the one it last
    // signed in with: a random text that only the owner's app knows.
    for (const PushToken& t : m_db.pushTokens(account.id)) {
        const QJsonValue sent = body.value(t.kind + QStringLiteral("Id"));
        // The app sends "" for the platform it does not run on. Without the minimum length, an
        // empty or trivial stored token would be matched by anyone who sends the same.
        if (t.token.size() >= kOwnAppTokenMin && sent.isString() && sent.toString() == t.token)
            return Client::OwnApp;
    }
    // An address counts from its last successful sign-in and for knownAddressMs after it. An older
    // entry stays in the map but no longer helps.
    const auto known = m_knownAddresses.constFind(account.id);
    if (known != m_knownAddresses.constEnd()) {
        const auto at = known->constFind(addressKey(peer));
        if (at != known->constEnd() && m_db.nowMs() - *at <= m_limits.knownAddressMs)
            return Client::KnownAddress;
    }
    return Client::Stranger;
}

int AccountService::wrongPasswordsAllowed(Client client) const {
    switch (client) {
    case Client::OwnApp:
        return m_limits.wrongPasswordsFromOwnApp;
    case Client::KnownAddress:
        return m_limits.wrongPasswordsFromKnownAddresses;
    case Client::Stranger:
        break;
    }
    // Strangers leave the switch and get this count, as would a value the switch does not list.
    return m_limits.wrongPasswordsFromStrangers;
}

// Asked before a password is hashed, so a refused attempt costs no hashing. No gate means that
// nothing has been counted for this kind of client yet.
std::optional<HttpReply> AccountService::passwordRefusal(qint64 accountId, Client client) {
    const auto it = m_passwordGates.find({accountId, int(client)});
    if (it == m_passwordGates.end()) return std::nullopt;
    PasswordGate& g = *it;
    const qint64 now = m_db.nowMs();
    // Times are appended as they happen, so the oldest is in front and the loop may stop at the
    // first one still inside the window.
    while (!g.wrong.isEmpty() && g.wrong.first() <= now - m_limits.passwordWindowMs)
        g.wrong.removeFirst();
    // Two reasons to refuse: a wait that is still running, or no place left. With 5 tries allowed,
    // 3 wrong ones in the window and 2 being checked, a sixth attempt is refused for a second, so
    // attempts sent side by side cannot exceed the count.
    qint64 until = 0;
    if (now < g.waitUntilMs)
        until = g.waitUntilMs;
    else if (g.wrong.size() + g.judging >= wrongPasswordsAllowed(client))
        until = now + 1000; // the last places are being judged; a wait may follow
    if (until == 0) return std::nullopt;
    // The text and the retryAfter of tooMany() round the same way, so a wait of 1500 ms reads as 2
    // s in both.
    return tooMany(QStringLiteral("too many wrong passwords were tried for this account; try "
                                  "again in %1 s.")
                       .arg(qMax<qint64>(1, (until - now + 999) / 1000)),
                   until - now);
}

// Closes what login() opened: each attempt counted in judging must come here once, whatever its
// outcome, or its place stays taken for good.
void AccountService::passwordJudged(qint64 accountId, Client client, const QHostAddress& peer,
                                    bool right) {
    const qint64 now = m_db.nowMs();
    // Gates of accounts long left alone do not pile up.
    if (m_passwordGates.size() > 50000) {
        // A gate may go when it holds nothing that still counts: no check under way, no wrong try
        // inside the window, and a wait that ended so long ago that its strikes would be reset
        // anyway.
        m_passwordGates.removeIf([&](decltype(m_passwordGates)::iterator it) {
            return it->judging == 0 && now - it->waitUntilMs > m_limits.passwordWaitMaxMs &&
                   (it->wrong.isEmpty() || it->wrong.last() <= now - m_limits.passwordWindowMs);
        });
    }
    PasswordGate& g = m_passwordGates[{accountId, int(client)}];
    g.judging = qMax(0, g.judging - 1);
    // A right password does not erase the wrong ones before it; they leave with the window. From
    // now on the address counts as known for this account.
    if (right) {
        rememberAddress(accountId, peer);
        return;
    }
    g.wrong.append(now);
    // With a count of 5, the first four wrong tries in a window only add up and the fifth starts a
    // wait.
    if (g.wrong.size() < wrongPasswordsAllowed(client)) return;
    // Past the count: this kind of client waits, twice as long as the last time unless that
    // wait ended long ago.
    if (now - g.waitUntilMs > m_limits.passwordWaitMaxMs) g.strikes = 0;
    // The wait starts at one window and doubles for each strike. With a window of 60 s and a
    // maximum of 3600 s, for example, the waits are 60, 120, 240, 480, 960 and 1920 s; the next
    // would be 3840 s and is cut to 3600.
    qint64 wait = m_limits.passwordWindowMs;
    for (int i = 0; i < g.strikes && wait < m_limits.passwordWaitMaxMs; ++i)
        wait *= 2;
    wait = qMin(wait, m_limits.passwordWaitMaxMs);
    // Counts this wait for the next one. The cap only keeps the number bounded, and the loop above
    // stops doubling at the maximum in any case.
    g.strikes = qMin(g.strikes + 1, 64);
    g.waitUntilMs = now + wait;
    const int tried = int(g.wrong.size());
    // After the wait this kind of client starts again with its full count. The number is taken
    // beforehand because the log line and the mail report it.
    g.wrong.clear();
    qCWarning(lcAccount, "%d wrong passwords for account %lld from %s: they wait %lld s", tried,
              accountId,
              client == Client::Stranger
                  ? "clients it does not know"
                  : (client == Client::KnownAddress ? "its known addresses" : "its own app"),
              wait / 1000);
    // One mail for a run of waits, at its first one.
    if (client == Client::Stranger && g.strikes == 1)
        guessingNotice(accountId, tried, g.waitUntilMs);
}

void AccountService::rememberAddress(qint64 accountId, const QHostAddress& peer) {
    QHash<QString, qint64>& known = m_knownAddresses[accountId];
    // An address already known just gets a new time, so it does not push out another one.
    known.insert(addressKey(peer), m_db.nowMs());
    // The address unused for longest goes first. A limit of 0 empties the map again, so nobody is
    // known by address; qMax keeps a negative limit from looping on an empty map.
    while (known.size() > qMax(0, m_limits.knownAddressesPerAccount)) {
        auto oldest = known.begin();
        for (auto it = known.begin(); it != known.end(); ++it)
            if (*it < *oldest) oldest = it;
        known.remove(oldest.key());
    }
}

void AccountService::guessingNotice(qint64 accountId, int tried, qint64 untilMs) {
    // The mail needs the address, and the account may be gone by now; then there is nobody to
    // tell.
    const auto account = m_db.accountById(accountId);
    if (!account) return;
    sendMail(account->email, QStringLiteral("Vigil: many wrong passwords for your account"),
             QStringLiteral("Hello,\n\nwithin %1 seconds, %2 wrong passwords were tried for your "
                            "Vigil account %3 from devices and addresses where your app has not "
                            "signed in. Signing in with a password from those is paused until %4 "
                            "(UTC), and for longer each time this happens again. The app on your "
                            "own devices still signs in.\n\nIf this was not you, someone may be "
                            "guessing your password: choose a long one that you use nowhere "
                            "else.\n")
                 .arg(m_limits.passwordWindowMs / 1000)
                 .arg(tried)
                 .arg(account->email, clockText(untilMs)));
}

// --- recovery limits ---

int AccountService::recent(const QString& key) {
    // Counts the entries for a key that are still inside the window, and drops the older ones as
    // it goes. An entry exactly one window old no longer counts.
    auto it = m_recent.find(key);
    if (it == m_recent.end()) return 0;
    const qint64 since = m_db.nowMs() - m_limits.windowMs;
    while (!it->isEmpty() && it->first() <= since)
        it->removeFirst();
    // A key without entries is removed, so reading the counts also tidies the map.
    if (it->isEmpty()) {
        m_recent.remove(key);
        return 0;
    }
    return int(it->size());
}

void AccountService::note(const QString& key) {
    // Keys of clients long gone do not pile up.
    if (m_recent.size() > 50000) {
        // Works on a copy of the keys, because recent() removes entries from the map while the
        // loop runs.
        const QStringList keys = m_recent.keys();
        for (const QString& k : keys)
            recent(k);
    }
    m_recent[key].append(m_db.nowMs());
}

std::optional<HttpReply> AccountService::recoveryRefusal(const Account* account,
                                                         const QHostAddress& peer, bool asking) {
    // The end of the lock: when the oldest entry of every count past its limit leaves the window.
    qint64 until = 0;
    // With a limit of 3, a window of one hour and entries at 10:00, 10:05 and 10:20, the lock ends
    // at 11:00, when the first one leaves and two remain. until keeps the latest end of all the
    // counts that are past.
    auto past = [&](const QString& key, int limit) {
        if (recent(key) < limit) return false;
        until = qMax(until, m_recent.value(key).constFirst() + m_limits.windowMs);
        return true;
    };
    const QString ip = addressKey(peer);
    // Evaluated on its own before the condition below, which would otherwise stop at the first
    // count that is past; until would then miss the later end.
    const bool ipCodes = asking && past(QStringLiteral("code:ip:") + ip, m_limits.codesPerAddress);
    if (past(QStringLiteral("wrong:ip:") + ip, m_limits.wrongCodesPerAddress) || ipCodes)
        return tooMany(QStringLiteral("too many verification codes were asked for or tried "
                                      "from your address; try again after %1 (UTC).")
                           .arg(clockText(until)),
                       until - m_db.nowMs());
    // Without an account only the address can be counted, and it is within its limits here.
    if (!account) return std::nullopt;
    // Asking for codes stops past either count; trying one only past the wrong tries, so that
    // an owner who asked often can still use the last code.
    const bool codes =
        asking && past(QStringLiteral("code:acct:%1").arg(account->id), m_limits.codesPerAccount);
    // Again both counts are evaluated, codes first, so that the time given is the later of the
    // two.
    if (!past(QStringLiteral("wrong:acct:%1").arg(account->id), m_limits.wrongCodesPerAccount) &&
        !codes)
        return std::nullopt;
    // Runs at each refusal, but lockNotice() itself sends no more than one mail per window.
    lockNotice(*account);
    return tooMany(QStringLiteral("recovery by verification code is locked for this account "
                                  "until %1 (UTC): too many codes were asked for or tried. A mail "
                                  "to the account's address tells its owner how to get a code "
                                  "now.")
                       .arg(clockText(until)),
                   until - m_db.nowMs());
}

void AccountService::lockNotice(const Account& account) {
    // Mails the owner a link that lifts the lock. Without it, anyone who asks for codes in the
    // owner's name could keep the owner from recovering the account.
    const qint64 now = m_db.nowMs();
    const auto mailed = m_lockMailed.constFind(account.id);
    if (mailed != m_lockMailed.constEnd() && now - *mailed < m_limits.windowMs) return;
    m_lockMailed.insert(account.id, now);
    // An account has one live link at a time: a new one replaces the old. Expired links of other
    // accounts are cleared out on the same occasion.
    m_unlocks.removeIf([&](decltype(m_unlocks)::iterator it) {
        return it->accountId == account.id || it->expiresMs < now;
    });
    const QString token = randomHex(16);
    // Only the hash is kept; the token itself exists in the mail alone. The link lasts one window,
    // as long as the lock that it can lift.
    m_unlocks.insert(secretHash(token), {account.id, now + m_limits.windowMs});
    const QString codes = QStringLiteral("code:acct:%1").arg(account.id);
    const QString wrong = QStringLiteral("wrong:acct:%1").arg(account.id);
    sendMail(account.email, QStringLiteral("Vigil: recovery of your account is locked"),
             QStringLiteral("Hello,\n\nwithin the last %1 minutes, %2 verification codes were "
                            "asked for and %3 wrong codes were tried for your Vigil account %4. "
                            "Recovery by code is locked until %5 (UTC); your password has not "
                            "changed.\n\nIf it was you, open this link to lift the lock and get "
                            "a new code now:\n\n%6\n\nIf it was not you, ignore this mail: "
                            "until then nobody can sign in with a code.\n")
                 .arg(m_limits.windowMs / 60000)
                 .arg(recent(codes))
                 .arg(recent(wrong))
                 .arg(account.email, clockText(now + m_limits.windowMs),
                      m_baseUrl + QStringLiteral("/recovery/unlock?token=") + token));
}

// Opened from the link in the lock mail, without a session: the token shows that whoever opens it
// can read the account's mail. The answers are plain text because a browser shows them.
HttpReply AccountService::unlockRecovery(Call& call) {
    const QString token = call.request.query.queryItemValue(QStringLiteral("token"));
    const auto it = m_unlocks.constFind(secretHash(token));
    // Everything needed is read through the iterator before the entry is removed, since removing
    // makes the iterator invalid.
    const bool live = it != m_unlocks.constEnd() && it->expiresMs >= m_db.nowMs();
    const auto account = live ? m_db.accountById(it->accountId) : std::nullopt;
    // The token is used up at its first opening, also when it has expired or its account is gone.
    if (it != m_unlocks.constEnd()) m_unlocks.remove(secretHash(token));
    if (!account) return HttpReply::text("This link is not valid (any more).\n", 404);
    // Clears the account's two counts but not those of the address, so an address that is past its
    // own limits stays refused.
    m_recent.remove(QStringLiteral("code:acct:%1").arg(account->id));
    m_recent.remove(QStringLiteral("wrong:acct:%1").arg(account->id));
    // Lets a later lock send a new mail at once, even within the same window.
    m_lockMailed.remove(account->id);
    const QString code = m_db.createVerificationCode(account->id);
    if (code.isEmpty()) return HttpReply::text("Cannot send a code now.\n", 500);
    // The new code is counted like any other, so unlocking starts the count at one and not at
    // zero.
    note(QStringLiteral("code:acct:%1").arg(account->id));
    sendMail(account->email, QStringLiteral("Your Vigil verification code"),
             QStringLiteral("Hello,\n\nyour verification code is %1\n\nEnter it in the app within "
                            "15 minutes to set a new password. If you did not ask for it, ignore "
                            "this mail.\n")
                 .arg(code));
    qCInfo(lcAccount, "recovery unlocked by mail: %s", qPrintable(account->email));
    return HttpReply::text(QStringLiteral("Recovery of your Vigil account %1 is open again: a new "
                                          "verification code went to this address.\n")
                               .arg(account->email)
                               .toUtf8());
}

// An HTTP error in the form in force: JSON as a rule, or the HTML page of a broken gateway while
// the nonJson fault is set.
HttpReply AccountService::errorReply(int status, const QString& message) const {
    if (faults().nonJson)
        return HttpReply::text("<html><body><h1>502 Bad Gateway</h1></body></html>", 502,
                               "text/html");
    return answer(status, message);
}

// Each request is answered once: here with the handler's reply or, when the call is deferred,
// later through the copy of respond that the handler handed on.
void AccountService::dispatch(const HttpRequest& request, const Respond& respond) {
    // The fault comes before everything else, so no handler runs and nothing is stored while it is
    // set.
    if (faults().nonJson) return respond(errorReply(502, {}));
    if (!m_db.isOpen())
        return respond(answer(503, QStringLiteral("the service is not available.")));
    Call call{request, respond, std::nullopt, std::nullopt, {}};
    const HttpReply reply = route(call);
    if (!call.deferred) respond(reply);
}

HttpReply AccountService::route(Call& call) {
    // Works in a fixed order: text encoding, body, session, path, method, then the handler. A body
    // that cannot be read is only noted at first, so an unknown path still gets 404 and a wrong
    // method 405, not a complaint about the body.
    const HttpRequest& request = call.request;
    using S = AccountService;
    // One method for each path. POST /confirm and /unbind/EMAIL do not fit this shape and are
    // handled outside the table.
    static const QHash<QString, QPair<QByteArray, HttpReply (S::*)(Call&)>> routes = {
        {QStringLiteral("/login"), {"POST", &S::login}},
        {QStringLiteral("/register"), {"POST", &S::registerAccount}},
        {QStringLiteral("/confirm"), {"GET", &S::confirm}},
        {QStringLiteral("/recovery/unlock"), {"GET", &S::unlockRecovery}},
        {QStringLiteral("/verification-code"), {"POST", &S::verificationCode}},
        {QStringLiteral("/password"), {"PUT", &S::password}},
        {QStringLiteral("/checklogin"), {"POST", &S::checkLogin}},
        {QStringLiteral("/pushnote"), {"GET", &S::pushNotes}},
        {QStringLiteral("/pushnote/unread"), {"GET", &S::unread}},
        {QStringLiteral("/getqrcode"), {"GET", &S::qrCode}},
        {QStringLiteral("/register/master"), {"POST", &S::registerMaster}},
        {QStringLiteral("/register/member"), {"POST", &S::registerMember}},
        {QStringLiteral("/unbind-self"), {"POST", &S::unbindSelf}},
        {QStringLiteral("/device/members"), {"GET", &S::members}},
        {QStringLiteral("/getSensorList"), {"GET", &S::sensorList}},
        {QStringLiteral("/updateSensorNickname"), {"POST", &S::updateNickname}},
        {QStringLiteral("/getPushNotificationConfig"), {"GET", &S::pushConfig}},
        {QStringLiteral("/updateDevice"), {"POST", &S::updateDevice}},
    };

    QString path = request.path;
    // "/login/" is served like "/login", while the bare "/" stays as it is.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);

    if (!validUnicode(request.body))
        return badRequest(QStringLiteral("the body is not valid Unicode text."));
    // An empty body stands for an empty object; anything else must be a JSON object.
    const QByteArray trimmed = request.body.trimmed();
    const bool confirmForm = path == QLatin1String("/confirm") && request.method == "POST";
    // A body that starts with '{' is read as JSON further down, so the confirmation works from the
    // page's form and from a program alike.
    if (confirmForm && !trimmed.startsWith('{')) {
        // The confirmation page's form.
        QJsonObject form;
        // In a form '+' stands for a space, which QUrlQuery does not decode, so it is turned into
        // %20 first. A real plus arrives as %2B and survives: "a+b%2B" becomes "a b+".
        const QUrlQuery fields(QString::fromUtf8(QByteArray(trimmed).replace('+', "%20")));
        for (const auto& [name, value] : fields.queryItems(QUrl::FullyDecoded))
            form.insert(name, value);
        call.body = form;
    } else if (trimmed.isEmpty()) {
        call.body = QJsonObject();
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed, &error);
        // On any failure the body stays unset, and the checks below decide whether that matters.
        if (error.error == QJsonParseError::NoError && doc.isObject()) call.body = doc.object();
    }
    call.token = request.cookie(kCookieName);
    // A missing or dead session is no error here. It leaves account empty, and each handler that
    // needs a signed-in user checks for that itself.
    if (!call.token.isEmpty())
        if (const auto id = m_db.touchSession(call.token)) call.account = m_db.accountById(*id);

    static const QString unbindPrefix = QStringLiteral("/unbind/");
    // Needs something after the prefix. "/unbind/" alone has already lost its slash above and gets
    // 404.
    const bool isUnbind = path.startsWith(unbindPrefix) && path.size() > unbindPrefix.size();
    if (confirmForm) {
        if (!call.body) return badRequest(QStringLiteral("the body is not a JSON object."));
        return confirmWithPassword(call);
    }
    const auto found = routes.constFind(path);
    if (found == routes.constEnd() && !isUnbind)
        return answer(404, QStringLiteral("no such endpoint."));
    // found is past the end for an unbind path, so it must not be read in that case.
    const QByteArray method = isUnbind ? QByteArray("POST") : found->first;
    if (request.method != method) return answer(405, QStringLiteral("method not allowed."));
    if (method != "GET" && !call.body)
        return badRequest(QStringLiteral("the body is not a JSON object."));
    // Reached only by GET requests, whose body plays no part. With an empty object in place,
    // handlers can read *call.body without asking.
    if (!call.body) call.body = QJsonObject();

    if (isUnbind) {
        // The slash is looked for before decoding, so a further path segment is refused here.
        // Decoding then turns "%40" into the "@" of the member's address.
        const QString segment = path.mid(unbindPrefix.size());
        if (segment.contains(QLatin1Char('/')))
            return answer(404, QStringLiteral("no such endpoint."));
        return unbindMember(call, QUrl::fromPercentEncoding(segment.toLatin1()));
    }
    return (this->*(found->second))(call);
}

// --- sign-in, registration, recovery ---

HttpReply AccountService::signedIn(const Account& account, const QString& token) {
    // The reply to a successful sign-in by password or by code: who the user is, the panel if
    // there is one, and the session cookie.
    QJsonObject members{{QStringLiteral("email"), account.email},
                        {QStringLiteral("myID"), m_db.identityOf(account)}};
    const auto binding = m_db.bindingOfAccount(account.id);
    const auto panel = binding ? m_db.panel(binding->panelId) : std::nullopt;
    // Without a binding, or with one whose panel cannot be found, the identity is "nothing". Slot
    // 1 is the master and every other slot a member.
    if (binding && panel) {
        members.insert(QStringLiteral("identity"),
                       binding->slot == 1 ? QStringLiteral("master") : QStringLiteral("member"));
        const QJsonObject p = panelMembers(*panel);
        for (auto it = p.begin(); it != p.end(); ++it)
            members.insert(it.key(), it.value());
    } else {
        members.insert(QStringLiteral("identity"), QStringLiteral("nothing"));
    }
    HttpReply reply = answer(200, QStringLiteral("login successfully"), members);
    // Path=/ makes the client send the cookie to all endpoints, and HttpOnly hides it from
    // scripts. route() reads it back under the same name.
    reply.headers.append(
        {"Set-Cookie", QByteArray(kCookieName) + '=' + token.toLatin1() + "; HttpOnly; Path=/"});
    return reply;
}

HttpReply AccountService::signInWithPassword(const Account& account, const QJsonObject& body) {
    // The caller must have checked the password already. Only then is the user told that the
    // address is still unconfirmed, and no session is created.
    if (!account.confirmed)
        return answer(403, QStringLiteral("please confirm your email first: open the link "
                                          "in the mail we sent you."));
    const QString token = m_db.createSession(account.id);
    if (token.isEmpty()) return answer(500, QStringLiteral("cannot sign in now."));
    // The app sends the token of its own platform and "" for the other one.
    for (const QString& kind : {QStringLiteral("apns"), QStringLiteral("gcm")}) {
        // A member that is missing leaves the stored token alone, while "" or null stores an empty
        // one. login() has already refused other types and overlong texts.
        const QJsonValue v = body.value(kind + QStringLiteral("Id"));
        if (!v.isUndefined()) m_db.setPushToken(account.id, kind, v.isString() ? v.toString() : "");
    }
    qCInfo(lcAccount, "signed in: %s", qPrintable(account.email));
    return signedIn(account, token);
}

HttpReply AccountService::login(Call& call) {
    // Signs in with a password or with a verification code. If both are sent the password decides,
    // and the code is not looked at.
    HttpReply error;
    const QString email = call.text(QStringLiteral("email"), &error);
    if (error.status != 200) return error;
    const QJsonObject& body = *call.body;
    const QJsonValue passwordValue = body.value(QStringLiteral("password"));
    const QJsonValue codeValue = body.value(QStringLiteral("verification_code"));
    if ((!passwordValue.isUndefined() && !passwordValue.isString()) ||
        (!codeValue.isUndefined() && !codeValue.isString()))
        return badRequest(QStringLiteral("password and verification_code must be texts."));

    if (passwordValue.isString()) {
        // Checked before hashing, since the tokens are stored only after a right password and it
        // would be late to refuse them then.
        for (const QString& name : {QStringLiteral("apnsId"), QStringLiteral("gcmId")}) {
            const QJsonValue v = body.value(name);
            if (v.isUndefined() || v.isNull()) continue;
            if (!v.isString() || v.toString().size() > kTokenMax)
                return badRequest(QStringLiteral("%1 must be a text of at most %2 characters.")
                                      .arg(name)
                                      .arg(kTokenMax));
        }
        const auto account = m_db.accountByEmail(email);
        if (!account) return answer(2, QStringLiteral("the email did not exist."));
        const QHostAddress peer = call.request.peer;
        const Client client = clientOf(*account, body, peer);
        // The refusal is held back, so a client in a loop gets its next answer no sooner than the
        // delay allows.
        if (const auto refusal = passwordRefusal(account->id, client))
            return heldBack(call, *refusal);
        const QString password = passwordValue.toString();
        // A text this long is called wrong without being hashed, and it does not count at the
        // gate.
        if (password.size() > kPasswordMax * 4) return answer(1, kWrongPassword);
        // Copied out of the account and the Call, because both are gone by the time the hash is
        // done.
        const qint64 id = account->id;
        const QString hash = account->passwordHash;
        const Respond respond = call.respond;
        const bool started = offload(
            peer,
            [hash, password] {
                // offload() carries a text, so "1" stands for a match and the empty text for none.
                return verifyPassword(hash, password) ? QStringLiteral("1") : QString();
            },
            [this, id, hash, body, respond, client, peer](const QString& ok) {
                const auto now = m_db.accountById(id);
                // A password changed while this one was checked counts, not the old one.
                const bool right = !ok.isEmpty() && now && now->passwordHash == hash;
                // Comes before either answer and also when the account has vanished, so that the
                // place in judging is always given back.
                passwordJudged(id, client, peer, right);
                if (!right) return respond(answer(1, kWrongPassword));
                respond(signInWithPassword(*now, body));
            });
        // When offload() refuses, nobody will call passwordJudged(), so judging may only be raised
        // after this line. That is still early enough, since the result has to come through the
        // event loop.
        if (!started) return busy(call);
        // Counted from now on, so that the hashes under way never take more than the count.
        ++m_passwordGates[{id, int(client)}].judging;
        return call.later();
    }

    const QString code = codeValue.toString();
    if (code.isEmpty())
        return answer(1, QStringLiteral("you didn't enter password or verification code."));
    auto account = m_db.accountByEmail(email);
    // An account that was never confirmed is treated like an unknown one: a code cannot stand in
    // for the confirmation.
    if (account && !account->confirmed) account.reset();
    if (const auto refusal =
            recoveryRefusal(account ? &*account : nullptr, call.request.peer, false))
        return *refusal;
    // An unknown address, an overlong code and a wrong code all end in the same answer. The
    // database is asked last, since useVerificationCode() may spend a code.
    if (!account || code.size() > 16 || !m_db.useVerificationCode(account->id, code)) {
        // The address is charged even when there is no such account, so trying many accounts from
        // one place adds up as well.
        note(QStringLiteral("wrong:ip:") + addressKey(call.request.peer));
        if (account) note(QStringLiteral("wrong:acct:%1").arg(account->id));
        return answer(1, QStringLiteral("verification code is wrong."));
    }
    const QString token = m_db.createSession(account->id);
    if (token.isEmpty()) return answer(500, QStringLiteral("cannot sign in now."));
    // A right code is as good as a right password here: later password tries from this address are
    // counted as KnownAddress.
    rememberAddress(account->id, call.request.peer);
    qCInfo(lcAccount, "signed in with a verification code: %s", qPrintable(account->email));
    return signedIn(*account, token);
}

HttpReply AccountService::registerAccount(Call& call) {
    // Creates an unconfirmed account and mails its confirmation link. The three reads share one
    // error, checked once after the last.
    HttpReply error;
    const QString email = call.text(QStringLiteral("email"), &error).trimmed();
    const QString pw = call.text(QStringLiteral("password"), &error);
    const QString locale = knownLocale(call.text(QStringLiteral("locale"), &error, false));
    if (error.status != 200) return error;
    if (!validEmail(email)) return badRequest(QStringLiteral("the email address is not valid."));
    // Answered before hashing to save the work. The lookup is repeated afterwards, because only
    // that one is current when the account is written.
    const auto existing = m_db.accountByEmail(email);
    if (existing && existing->confirmed) return answer(304, QStringLiteral("Already auth."));
    // Counted in UTF-16 units, so a character outside the basic plane, such as an emoji, counts as
    // two.
    if (pw.size() < kPasswordMin || pw.size() > kPasswordMax)
        return badRequest(QStringLiteral("the password must have %1 to %2 characters.")
                              .arg(kPasswordMin)
                              .arg(kPasswordMax));
    const Respond respond = call.respond;
    // The cost is copied into the lambda, so the pool thread never reads m_limits, which
    // setAccountLimits() may change at the same time.
    const bool started = offload(
        call.request.peer, [pw, cost = m_limits.passwordCost] { return hashPassword(pw, cost); },
        [this, email, locale, respond](const QString& hash) {
            // An empty hash means that hashing failed; it must never be stored as a password.
            if (hash.isEmpty()) return respond(answer(500, QStringLiteral("cannot register now.")));
            // Looked up again: the address may have been registered meanwhile.
            const auto existing = m_db.accountByEmail(email);
            if (existing && existing->confirmed)
                return respond(answer(304, QStringLiteral("Already auth.")));
            qint64 id = 0;
            if (existing) {
                // Registering again before confirming: the newer password is the one the
                // confirmation page asks for, and the earlier link is void.
                id = existing->id;
                // The account stays unconfirmed and keeps its id; only the hash and the locale are
                // replaced.
                if (!m_db.setPasswordHash(id, hash, locale))
                    return respond(answer(500, QStringLiteral("cannot register now.")));
            } else {
                id = m_db.createAccount(email, hash, locale);
                if (id == 0) return respond(answer(500, QStringLiteral("cannot register now.")));
            }
            const QString token = m_db.createConfirmation(id);
            const QString link = m_baseUrl + QStringLiteral("/confirm?token=") + token;
            // The address and the link are filled in by one arg() call. validEmail() allows '%',
            // and with separate calls a "%2" inside an address would be taken for the place of the
            // link.
            sendMail(email, QStringLiteral("Confirm your Vigil account"),
                     QStringLiteral("Hello,\n\nplease confirm your Vigil account %1 by opening "
                                    "this link and entering the password you chose when you "
                                    "registered:\n\n%2\n\nThe link is valid for 48 hours. If "
                                    "you did not register, ignore this mail.\n")
                         .arg(email, link));
            respond(answer(200, QStringLiteral("This email has registered. Please click the url "
                                               "in your email.")));
        });
    return started ? call.later() : busy(call);
}

namespace {
// One text for a malformed, unknown, used or expired token and for an account already confirmed,
// so the answer does not tell which it was.
const QByteArray kDeadLink = "This confirmation link is not valid (any more). Register again to "
                             "get a new one.\n";
}

HttpReply AccountService::confirm(Call& call) {
    // The link only shows a page that asks for the password chosen at registration: whoever
    // opens the mail must know it, so nobody else's password is ever confirmed from this mailbox.
    const QString token = call.request.query.queryItemValue(QStringLiteral("token"));
    // The shape is tested first, so only 32 hex digits ever reach the database or the page below.
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    const auto id = hex32.match(token).hasMatch() ? m_db.confirmationAccount(token) : std::nullopt;
    const auto account = id ? m_db.accountById(*id) : std::nullopt;
    // Opening the link changes nothing: the token is looked up but not used, so the page can be
    // opened several times until the password is entered.
    if (!account || account->confirmed) return HttpReply::text(kDeadLink, 404);
    // The address is escaped for HTML, while the token consists of hex digits and has nothing to
    // escape. It travels in a hidden field, so the form can send it back with the password.
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Confirm your Vigil "
            "account</title></head><body>\n<h1>Confirm your Vigil account</h1>\n<p>To confirm "
            "%1, enter the password you chose when you registered.</p>\n<form method=\"post\" "
            "action=\"/confirm\"><input type=\"hidden\" name=\"token\" value=\"%2\">\n"
            "<input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
            "required autofocus>\n<button "
            "type=\"submit\">Confirm</button></form>\n</body></html>\n")
            .arg(account->email.toHtmlEscaped(), token.toUpper());
    HttpReply reply = HttpReply::text(page.toUtf8(), 200, "text/html; charset=utf-8");
    // The page contains a live token, so no cache may keep it.
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    // The page needs no script, style or picture, so none may load; its form may post only to this
    // service, and no other site may show it in a frame.
    reply.headers.append(
        qMakePair(QByteArray("Content-Security-Policy"),
                  QByteArray("default-src 'none'; form-action 'self'; frame-ancestors 'none'")));
    return reply;
}

// The second half of confirm(): takes the token and the password, and confirms the account if the
// password is the one stored at registration.
HttpReply AccountService::confirmWithPassword(Call& call) {
    const QJsonObject& body = *call.body;
    QString token = body.value(QStringLiteral("token")).toString();
    // The page sends the token in the form; a request without it there may carry it in the URL as
    // the link does.
    if (token.isEmpty()) token = call.request.query.queryItemValue(QStringLiteral("token"));
    const QJsonValue passwordValue = body.value(QStringLiteral("password"));
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex32.match(token).hasMatch()) return HttpReply::text(kDeadLink, 404);
    const auto id = m_db.confirmationAccount(token);
    const auto account = id ? m_db.accountById(*id) : std::nullopt;
    if (!account || account->confirmed) return HttpReply::text(kDeadLink, 404);
    const QString password = passwordValue.toString();
    // A password that is missing or not a text gets a hint and does not count as a wrong try.
    // Neither does an overlong one.
    if (!passwordValue.isString() || password.size() > kPasswordMax * 4)
        return HttpReply::text("Enter the password you chose when you registered.\n", 400);
    const qint64 accountId = account->id;
    const QString hash = account->passwordHash;
    const Respond respond = call.respond;
    const bool started = offload(
        call.request.peer,
        [hash, password] {
            return verifyPassword(hash, password) ? QStringLiteral("1") : QString();
        },
        [this, accountId, hash, token, respond](const QString& ok) {
            const auto now = m_db.accountById(accountId);
            // While the hash ran, someone may have registered the address again or used the link.
            // The checked password then belongs to the past, so the link is treated as dead even
            // if it matched.
            if (!now || now->confirmed || now->passwordHash != hash ||
                m_db.confirmationAccount(token) != accountId)
                return respond(HttpReply::text(kDeadLink, 404));
            if (ok.isEmpty()) {
                // Misses are counted by link and not by client, so changing the address gives no
                // further tries.
                const QString key = secretHash(token);
                // With a limit of 5, four wrong passwords get the hint below and the fifth uses up
                // the token. The count goes with it, as the link can no longer be tried.
                if (++m_confirmMisses[key] >= m_limits.wrongConfirmPasswords) {
                    m_confirmMisses.remove(key);
                    m_db.useConfirmation(token);
                    return respond(HttpReply::text(
                        "That is not the password chosen at registration, too many times: this "
                        "link is void now. Register again to get a new one.\n",
                        403));
                }
                return respond(HttpReply::text(
                    "That is not the password chosen at registration. If you did not register "
                    "this address again yourself, register it again now: the newest "
                    "registration's password counts.\n",
                    403));
            }
            m_confirmMisses.remove(secretHash(token));
            // The token is used up first; only if that works is the account confirmed. So one link
            // confirms at most once.
            if (!m_db.useConfirmation(token) || !m_db.setConfirmed(accountId))
                return respond(HttpReply::text(kDeadLink, 404));
            qCInfo(lcAccount, "confirmed: %s", qPrintable(now->email));
            respond(HttpReply::text(QStringLiteral("Your Vigil account %1 is confirmed. You can "
                                                   "now sign in with the app.\n")
                                        .arg(now->email)
                                        .toUtf8()));
        });
    return started ? call.later() : busy(call);
}

HttpReply AccountService::verificationCode(Call& call) {
    // Mails a code that login() accepts in place of the password. The new password is then set
    // through password(), in the session which that opens.
    HttpReply error;
    const QString email = call.text(QStringLiteral("email"), &error).trimmed();
    // Read only for the check that a locale, if sent, is a text; the value is not used.
    call.text(QStringLiteral("locale"), &error, false);
    if (error.status != 200) return error;
    auto account = m_db.accountByEmail(email);
    // As in login(), an unconfirmed account is treated as none, so no code goes to an address that
    // nobody has confirmed.
    if (account && !account->confirmed) account.reset();
    if (const auto refusal =
            recoveryRefusal(account ? &*account : nullptr, call.request.peer, true))
        return *refusal;
    // Counted before the account is looked at, so asking for addresses without an account uses up
    // the limit too.
    note(QStringLiteral("code:ip:") + addressKey(call.request.peer));
    if (!account) return answer(304, QStringLiteral("Wrong email to generate verification code."));
    const QString code = m_db.createVerificationCode(account->id);
    if (code.isEmpty()) return answer(500, QStringLiteral("cannot send a code now."));
    // Counted against the account only once a code exists; a failure in the database does not
    // bring the owner closer to a lock.
    note(QStringLiteral("code:acct:%1").arg(account->id));
    sendMail(account->email, QStringLiteral("Your Vigil verification code"),
             QStringLiteral("Hello,\n\nyour verification code is %1\n\nEnter it in the app within "
                            "15 minutes to set a new password. If you did not ask for it, ignore "
                            "this mail.\n")
                 .arg(code));
    return answer(200, QStringLiteral("the verification code has been sent."));
}

// Sets a new password for the signed-in account. The old one is not asked for, because a user who
// came in with a verification code does not know it.
HttpReply AccountService::password(Call& call) {
    if (!call.account) return notSignedIn();
    HttpReply error;
    const QString pw = call.text(QStringLiteral("password"), &error);
    if (error.status != 200) return error;
    if (pw.size() < kPasswordMin || pw.size() > kPasswordMax)
        return badRequest(QStringLiteral("the password must have %1 to %2 characters.")
                              .arg(kPasswordMin)
                              .arg(kPasswordMax));
    const qint64 id = call.account->id;
    // The session is kept by its token, so that it can be looked up again when the hash is done.
    const QString session = call.token;
    const Respond respond = call.respond;
    const bool started = offload(
        call.request.peer, [pw, cost = m_limits.passwordCost] { return hashPassword(pw, cost); },
        [this, id, session, respond](const QString& hash) {
            // The session must still be there (and its account's) when the hash is done.
            if (m_db.touchSession(session) != id) return respond(notSignedIn());
            if (hash.isEmpty() || !m_db.setPasswordHash(id, hash))
                return respond(answer(500, QStringLiteral("cannot change the password now.")));
            // Other sign-ins end with the old password; this one goes on.
            m_db.dropOtherSessions(id, session);
            respond(answer(200, QStringLiteral("password changed.")));
        });
    return started ? call.later() : busy(call);
}

HttpReply AccountService::checkLogin(Call& call) {
    // route() has already looked up the session, so an account here means that the cookie is still
    // good.
    if (!call.account) return notSignedIn();
    return answer(200, QStringLiteral("logged in"),
                  {{QStringLiteral("email"), call.account->email}});
}

// --- notifications ---

HttpReply AccountService::pushNotes(Call& call) {
    if (!call.account) return notSignedIn();
    int page = 1;
    if (call.request.query.hasQueryItem(QStringLiteral("page"))) {
        bool ok = false;
        // Text that is no number fails like a page below 1; the upper bound keeps the page number
        // within a range the database can multiply. Without the parameter the first page is given.
        page = call.request.query.queryItemValue(QStringLiteral("page")).toInt(&ok);
        if (!ok || page < 1 || page > 1000000)
            return badRequest(QStringLiteral("page must be a whole number from 1."));
    }
    bool last = true;
    const QList<Notification> notes =
        m_db.notificationPage(call.account->id, page, kPageSize, &last);
    QJsonArray data;
    for (const Notification& n : notes)
        data.append(
            QJsonObject{{QStringLiteral("message"), n.message}, {QStringLiteral("read"), n.read}});
    return answer(200, QStringLiteral("ok"),
                  {{QStringLiteral("page"), page},
                   {QStringLiteral("isLastPage"), last},
                   {QStringLiteral("data"), data}});
}

HttpReply AccountService::unread(Call& call) {
    if (!call.account) return notSignedIn();
    return answer(200, QStringLiteral("ok"),
                  {{QStringLiteral("count"), m_db.unreadCount(call.account->id)}});
}

// Stores a panel's event and announces it to every account bound to that panel.
void AccountService::panelEvent(const QString& panelId, const QString& text) {
    if (!m_db.isOpen()) return;
    // A panel's words are short; a runaway text must not fill the store.
    const QString clipped = text.left(200);
    // The bindings are read before the event is stored. If storing fails nobody is told, so a
    // notice never announces an event that the store does not have.
    const QList<Binding> bound = m_db.bindingsOf(panelId);
    if (m_db.addPanelEvent(panelId, clipped) == 0) return;
    // The time is in the machine's local zone here, unlike the times in mails about locks, which
    // are in UTC.
    const QString message = QDateTime::fromMSecsSinceEpoch(m_db.nowMs())
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                            QLatin1Char(' ') + clipped;
    for (const Binding& b : bound)
        if (const auto account = m_db.accountByIdentity(b.userId))
            Q_EMIT notificationStored(account->id, message);
}

// --- binding ---

HttpReply AccountService::qrCode(Call& call) {
    // The replies of this endpoint are plain words and not JSON, the refusals included.
    if (!call.account) return HttpReply::text("notLogin");
    const auto binding = m_db.bindingOfAccount(call.account->id);
    // Only slot 1, the master, can invite. Members get the same word as users without a panel.
    if (!binding || binding->slot != 1) return HttpReply::text("notMaster");
    const QString token = m_db.createInvitation(binding->panelId, call.account->id);
    if (token.isEmpty()) return HttpReply::text("error", 500);
    // The app keeps the first 16 characters of a scanned invitation as the panel's identity.
    return HttpReply::text((binding->panelId + QLatin1Char(':') + token).toLatin1());
}

// Binds the account to a panel as its master, which works only while nobody at all is bound to
// that panel.
HttpReply AccountService::registerMaster(Call& call) {
    if (!call.account) return answer(401, QStringLiteral("please sign in again."));
    HttpReply error;
    // Made upper case before the test, so an ID typed in small letters is accepted and compares
    // equal to the stored form.
    const QString deviceId = call.text(QStringLiteral("deviceID"), &error).toUpper();
    if (error.status != 200) return error;
    static const QRegularExpression hex16(QStringLiteral("^[0-9A-F]{16}$"));
    if (!hex16.match(deviceId).hasMatch())
        return badRequest(QStringLiteral("the device ID must be 16 hexadecimal digits."));
    // An account has one panel at a time; registerMember() keeps the same rule.
    if (m_db.bindingOfAccount(call.account->id))
        return answer(409, QStringLiteral("you are already bound to a panel; leave it first."));
    const auto panel = m_db.panel(deviceId);
    if (!panel) return answer(404, QStringLiteral("no such device."));
    const QList<Binding> bound = m_db.bindingsOf(panel->id);
    // Any binding blocks, not just one in slot 1.
    if (!bound.isEmpty()) return answer(409, QStringLiteral("this device already has a master."));
    if (!m_db.bind(call.account->id, panel->id, 1))
        return answer(500, QStringLiteral("cannot bind now."));
    qCInfo(lcAccount, "%s is the master of %s", qPrintable(call.account->email),
           qPrintable(panel->id));
    return answer(200, QStringLiteral("bind successfully"), panelMembers(*panel));
}

// Joins a panel with the text of a QR code from qrCode(): 16 hex digits of panel, a colon and 32
// of token.
HttpReply AccountService::registerMember(Call& call) {
    if (!call.account) return answer(401, QStringLiteral("please sign in again."));
    HttpReply error;
    const QString qr = call.text(QStringLiteral("qrcode"), &error);
    if (error.status != 200) return error;
    static const QRegularExpression invitation(
        QStringLiteral("^([0-9A-Fa-f]{16}):([0-9A-Fa-f]{32})$"));
    const auto m = invitation.match(qr.trimmed());
    if (!m.hasMatch())
        return badRequest(QStringLiteral("this QR code is not a member invitation."));
    const QString panelId = m.captured(1).toUpper();
    const QString token = m.captured(2).toUpper();
    if (m_db.bindingOfAccount(call.account->id))
        return answer(409, QStringLiteral("you are already bound to a panel; leave it first."));
    const auto panel = m_db.panel(panelId);
    // This check does not use the invitation up. An unknown panel and a dead invitation get the
    // same answer.
    if (!panel || !m_db.invitationValid(panelId, token))
        return answer(404, QStringLiteral("the invitation is not valid or has expired."));
    // Looked for before the invitation is consumed, so a full panel (slot 0) does not cost the
    // guest the invitation.
    const int slot = m_db.freeMemberSlot(panelId);
    if (slot == 0) return answer(409, QStringLiteral("this panel already has five members."));
    // Has the last word on the invitation: from here on it cannot be used a second time.
    if (!m_db.consumeInvitation(panelId, token))
        return answer(404, QStringLiteral("the invitation is not valid or has expired."));
    if (!m_db.bind(call.account->id, panelId, slot))
        return answer(500, QStringLiteral("cannot join now."));
    qCInfo(lcAccount, "%s joined %s in slot %d", qPrintable(call.account->email),
           qPrintable(panelId), slot);
    QJsonObject members = panelMembers(*panel);
    // The user's identity on the panel is the account's base with the slot digit at the end, so
    // slot 3 gives the base followed by "3".
    members.insert(QStringLiteral("userId"), call.account->identityBase + QString::number(slot));
    return answer(200, QStringLiteral("insert member successfully"), members);
}

HttpReply AccountService::unbindSelf(Call& call) {
    // Takes the signed-in account off its panel. What else happens depends on whether it is the
    // master.
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    if (!binding) return notBound();
    if (binding->slot == 1) {
        // The master leaving frees the panel: its members go too, so that the next master never
        // inherits members it did not invite.
        for (const Binding& b : m_db.bindingsOf(binding->panelId))
            if (b.slot != 1)
                if (const auto member = m_db.accountByIdentity(b.userId))
                    m_db.unbind(member->id, true);
    }
    // The master's own binding goes last, after those of the members. The flag is false for
    // leaving oneself and true for being removed by someone else.
    if (!m_db.unbind(call.account->id, false))
        return answer(500, QStringLiteral("cannot unbind now."));
    qCInfo(lcAccount, "%s left %s", qPrintable(call.account->email), qPrintable(binding->panelId));
    return answer(200, QStringLiteral("unbind successfully"));
}

// Lets a master remove one member, named by the email address in the path.
HttpReply AccountService::unbindMember(Call& call, const QString& email) {
    if (!call.account) return notSignedIn();
    const auto mine = m_db.bindingOfAccount(call.account->id);
    if (!mine || mine->slot != 1)
        return answer(403, QStringLiteral("only the panel's master can remove members."));
    const auto member = m_db.accountByEmail(email);
    // Refused here because removing the master has to take the members along, which only
    // unbindSelf() does.
    if (member && member->id == call.account->id)
        return badRequest(QStringLiteral("the master leaves with unbind-self."));
    const auto theirs = member ? m_db.bindingOfAccount(member->id) : std::nullopt;
    // An unknown address, an account without a panel and one on another panel look the same to the
    // caller, so a master learns nothing about accounts elsewhere.
    if (!theirs || theirs->panelId != mine->panelId)
        return answer(404, QStringLiteral("no such member on this panel."));
    if (!m_db.unbind(member->id, true)) return answer(500, QStringLiteral("cannot unbind now."));
    qCInfo(lcAccount, "%s removed %s from %s", qPrintable(call.account->email),
           qPrintable(member->email), qPrintable(mine->panelId));
    // theirs was read before the binding was removed, so it still names the identity that has just
    // lost its place.
    return answer(200, QStringLiteral("unbind successfully"),
                  {{QStringLiteral("userId"), theirs->userId}});
}

HttpReply AccountService::members(Call& call) {
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    // Answers like notBound(), but with an empty list added, so that a reader of `data` finds an
    // array in this case too.
    if (!binding)
        return answer(404, QStringLiteral("you are not bound to a panel."),
                      {{QStringLiteral("data"), QJsonArray()}});
    // Only the master needs the others' relay identities (to tell a removed member); a member
    // sees its own and, of everyone else, only the slot digit its screen places them by.
    const bool master = binding->slot == 1;
    QJsonArray data;
    for (const Binding& b : m_db.bindingsOf(binding->panelId)) {
        const bool own = b.slot == binding->slot;
        // For slot 3 a member sees fifteen asterisks and "3": 16 characters, with the digit at the
        // end where a full identity has it.
        const QString userId =
            master || own ? b.userId : QString(15, QLatin1Char('*')) + QString::number(b.slot);
        data.append(
            QJsonObject{{QStringLiteral("email"), b.email}, {QStringLiteral("userId"), userId}});
    }
    return answer(200, QStringLiteral("ok"), {{QStringLiteral("data"), data}});
}

// --- panel settings kept by the service ---

HttpReply AccountService::sensorList(Call& call) {
    // The nicknames come back as a bare JSON array, without the `code` and `msg` that answer()
    // adds. Errors still have them.
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    if (!binding) return notBound();
    QJsonArray list;
    const QStringList nicks = m_db.nicknames(binding->panelId);
    // Sensors are numbered from 1, so the first nickname in the list has num 1, the same number
    // that updateNickname() takes.
    for (int i = 0; i < nicks.size(); ++i)
        list.append(
            QJsonObject{{QStringLiteral("num"), i + 1}, {QStringLiteral("nickname"), nicks.at(i)}});
    return HttpReply::json(list);
}

HttpReply AccountService::updateNickname(Call& call) {
    // Any account on the panel may rename a sensor, members as well as the master.
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    if (!binding) return notBound();
    const auto num = wholeNumber(call.body->value(QStringLiteral("num")), 1, 64);
    if (!num) return badRequest(QStringLiteral("num must be a whole number from 1 to 64."));
    HttpReply error;
    const QString nickname = call.text(QStringLiteral("nickname"), &error);
    if (error.status != 200) return error;
    // An empty nickname is allowed. Since control characters are refused, a name can never spread
    // over two lines.
    if (nickname.size() > SimDatabase::kNicknameMax || hasControl(nickname))
        return badRequest(QStringLiteral("the nickname must be at most %1 characters on one line.")
                              .arg(SimDatabase::kNicknameMax));
    if (!m_db.setNickname(binding->panelId, *num, nickname))
        return answer(500, QStringLiteral("cannot update now."));
    return answer(200, QStringLiteral("update successfully"));
}

HttpReply AccountService::pushConfig(Call& call) {
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    if (!binding) return notBound();
    // These settings belong to the panel, so all of its users read and change the same ones.
    const PushConfig c = m_db.pushConfig(binding->panelId);
    return answer(200, QStringLiteral("ok"),
                  {{QStringLiteral("isPushNotificationRepeat"), c.repeat},
                   {QStringLiteral("pushNotificationTimes"), c.times},
                   {QStringLiteral("pushNotificationInterval"), c.interval}});
}

HttpReply AccountService::updateDevice(Call& call) {
    if (!call.account) return notSignedIn();
    const auto binding = m_db.bindingOfAccount(call.account->id);
    if (!binding) return notBound();
    const QJsonObject& body = *call.body;
    // Starts from the stored settings, so whatever the request leaves out keeps its value.
    PushConfig c = m_db.pushConfig(binding->panelId);
    const QJsonValue repeat = body.value(QStringLiteral("isPushNotificationRepeat"));
    const QJsonValue times = body.value(QStringLiteral("pushNotificationTimes"));
    const QJsonValue interval = body.value(QStringLiteral("pushNotificationInterval"));
    if (repeat.isUndefined() && times.isUndefined() && interval.isUndefined())
        return badRequest(QStringLiteral("nothing to update."));
    if (!repeat.isUndefined()) {
        if (!repeat.isBool())
            return badRequest(QStringLiteral("isPushNotificationRepeat must be true or false."));
        c.repeat = repeat.toBool();
    }
    // If only one of the two is sent, the other is undefined, wholeNumber() gives nothing for it
    // and the request is refused. 3 times with an interval of 5 passes; an interval of 2 does not.
    if (!times.isUndefined() || !interval.isUndefined()) {
        const auto t = wholeNumber(times, 1, 10);
        const auto i = wholeNumber(interval, 3, 10);
        if (!t || !i)
            return badRequest(QStringLiteral("pushNotificationTimes (1-10) and "
                                             "pushNotificationInterval (3-10) go together."));
        c.times = *t;
        c.interval = *i;
    }
    // The only write, after all checks: a request with one good and one bad setting changes
    // nothing.
    if (!m_db.setPushConfig(binding->panelId, c))
        return answer(500, QStringLiteral("cannot update now."));
    return answer(200, QStringLiteral("update successfully"));
}

// --- mail ---

void AccountService::sendMail(const QString& to, const QString& subject, const QString& body) {
    // The database comes first and holds the mail even if the text file cannot be written. The
    // file, the log and the signal are further copies of it.
    m_db.addMail(to, subject, body);
    // One arg() call for all four parts, so a "%3" in a subject or body stays as it is.
    const QString text =
        QStringLiteral("To: %1\nSubject: %2\nDate: %3\n\n%4\n----\n")
            .arg(to, subject, QDateTime::fromMSecsSinceEpoch(m_db.nowMs()).toString(Qt::ISODate),
                 body);
    const QString path = m_db.directory() + QStringLiteral("/outbox.txt");
    QFile file(path);
    // Tested before writing, so the file may pass the limit by the one mail that fills it and is
    // rotated at the next. A file that does not exist yet has size 0.
    if (file.size() > kOutboxFileMax) {
        // QFile::rename() does not overwrite, so the previous outbox.txt.1 has to go first. Just
        // one old file is kept.
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(text.toUtf8());
    qCInfo(lcAccount).noquote() << "mail\n" + text;
    Q_EMIT mailSent(to, subject, body);
}

} // namespace vigil::sim
