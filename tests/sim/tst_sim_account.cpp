// The account service over HTTP on loopback, driven as the app drives it.

#include "AccountService.h"
#include "codec.h"
#include "tst_sim_account_client.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace vigil::sim;
using namespace simtest;

namespace {
// The seed data gives this panel a master and a member, while the office panel starts with no
// users. Tests that bind a panel use the office one, and it being empty also shows that a refused
// request changed nothing.
const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

// Finds the first confirmation link in a mail. Without one the result is an empty string, so
// callers check or use the link straight away.
QString linkIn(const QString& body) {
    const auto m =
        QRegularExpression(QStringLiteral("(http://\\S+/confirm\\?token=\\S+)")).match(body);
    return m.captured(1);
}
// JSON written with single quotes, to keep the tables readable.
QByteArray js(const char* text) {
    // Every single quote is replaced, so the text itself cannot contain an apostrophe. Rows that
    // append generated bytes close the string with a real double quote outside this call.
    return QByteArray(text).replace('\'', '"');
}
// Five sign-ins with `body` pipelined on one connection from `from` (any address when null),
// then a request that closes it; the code of each answer, in order.
QList<int> loginBurst(quint16 port, const QJsonObject& body, const QHostAddress& from = {}) {
    // All requests go out in one write, so the service has the later ones at hand while it is
    // still working on the first. The limits on work under way can only be seen like that.
    const QByteArray json = QJsonDocument(body).toJson();
    QByteArray burst;
    for (int i = 0; i < 5; ++i)
        burst += "POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                 "Content-Length: " +
                 QByteArray::number(json.size()) + "\r\n\r\n" + json;
    // This last request makes the service close the connection, which is how the reader knows that
    // all answers are in. It carries no cookie, so every full result ends with 401.
    burst += "POST /checklogin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
             "Content-Length: 0\r\n\r\n";
    QTcpSocket socket;
    // Binding to another loopback address makes the burst come from a different client, as the
    // limits count by address.
    if (!from.isNull()) socket.bind(from);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) return {};
    socket.write(burst);
    QByteArray got;
    // Runs the event loop while it collects, because the service lives in the same thread as the
    // test and could not answer during a blocking wait.
    QTest::qWaitFor(
        [&] {
            got += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        20000);
    // Bytes that came in together with the close may still be unread.
    got += socket.readAll();
    QList<int> codes;
    // The codes are taken from the JSON bodies, not from the status lines. The marker is 8
    // characters long, so the number starts at at + 8. From "200" the result is 200, and from "1,"
    // and a quote the part before the comma gives 1.
    for (qsizetype at = got.indexOf("{\"code\":"); at >= 0; at = got.indexOf("{\"code\":", at + 1))
        codes << got.mid(at + 8, 3).split(',').first().toInt();
    return codes;
}
// Opens a confirmation link as a person does: the page, then its form with a password.
Reply confirmLink(Client& browser, const QString& api, const QString& link,
                  const QString& password) {
    // Client takes paths, so the service's base address is cut from the front of the link.
    const Reply page = browser.get(link.mid(api.size()));
    // A link that is used up or replaced already fails here, so callers see its 404 without a
    // password being sent.
    if (page.status != 200) return page;
    const QString token = QUrlQuery(QUrl(link)).queryItemValue("token");
    // The body is a form and not JSON, which is what the last argument is for. The password is
    // percent-encoded, since a "+" or "&" in it would change the meaning of the form.
    return browser.send(
        "POST", "/confirm",
        "token=" + token.toLatin1() + "&password=" + QUrl::toPercentEncoding(password), false);
}
// Takes six digits that stand alone, so part of a longer number does not match. The result is
// empty when the mail has no code.
QString codeIn(const QString& body) {
    return QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(body).captured(1);
}
// A relay connection as the app keeps one: frames out, decoded frames and status lines in.
class RelayLink {
public:
    // The slot is connected before the socket starts to connect, so no early bytes are missed.
    // Callers may send right after construction: QTcpSocket keeps what is written while connecting
    // and sends it once the connection is up.
    explicit RelayLink(quint16 port) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
            m_buffer += m_socket.readAll();
            // TCP may split or join lines at will. Only text up to a line end is taken out, and
            // the rest waits in the buffer for more bytes.
            for (int eol; (eol = m_buffer.indexOf('\n')) >= 0;) {
                const QString line = QString::fromLatin1(m_buffer.left(eol)).trimmed();
                m_buffer.remove(0, eol + 1);
                // A frame stands between "YY" and "ZZ", possibly after other text. The 4 takes off
                // both markers: in "YYabcZZ" the length is 7, so 3 characters from position 2 are
                // decoded. Other lines are kept as status lines.
                const int yy = line.indexOf(QLatin1String("YY"));
                lines.append(yy >= 0 && line.endsWith(QLatin1String("ZZ"))
                                 ? vigil::codec::decodeFunc(line.mid(yy + 2, line.size() - yy - 4))
                                 : line);
            }
        });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QString& text) {
        m_socket.write(vigil::codec::encodeFunc(text, 16).toLatin1());
    }
    // The first received text from position 33 on (code and data) that starts with prefix.
    bool saw(const QString& prefix) const {
        // The first 32 characters are two IDs of 16 each, so the comparison starts after them.
        // Status lines have no IDs and have to match as a whole.
        for (const QString& l : lines)
            if (l.mid(32).startsWith(prefix) || l == prefix) return true;
        return false;
    }
    // Everything received since the connection was made stays here, so saw() also finds text that
    // arrived before the question was asked.
    QStringList lines;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace

// Each test starts its own simulator from the shared seed data and talks to it through Client
// objects, one for each signed-in browser or phone. Time is read from the fixture's now, so expiry
// is tested by moving that value and not by waiting.
class TstSimAccount : public QObject {
    Q_OBJECT

    SeededData m_seed;

    // Gives nullptr when the simulator does not start, so every caller checks the pointer first.
    // The check is left to the callers because QVERIFY returns without a value and cannot be used
    // in a function that returns one.
    std::unique_ptr<Fixture> started() {
        auto f = std::make_unique<Fixture>();
        if (!f->start(m_seed)) return nullptr;
        return f;
    }

private Q_SLOTS:
    // Qt Test runs this once before the others and skips them if it fails. The seed is made here
    // one time and then used to start each fixture.
    void initTestCase() { QVERIFY(m_seed.make()); }

    void signIn_data() {
        // The code is the service's own number in the JSON: 200 for a sign-in, 1 for a wrong
        // password and 2 for an unknown address. The slot is the last character of the identity: 1
        // for a master, 2 for the first member and 0 without a panel.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("deviceID");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<QString>("slot");
        QTest::newRow("master") << "demo@vigil.test"
                                << "demo1234" << 200 << "master" << kHome << "Home"
                                << "T"
                                << "1";
        QTest::newRow("member") << "member@vigil.test"
                                << "member1234" << 200 << "member" << kHome << "Home"
                                << "T"
                                << "2";
        QTest::newRow("RL940") << "cabin@vigil.test"
                               << "cabin1234" << 200 << "master"
                               << "01B1B2C3D4E5F602"
                               << "Cabin"
                               << "S"
                               << "1";
        QTest::newRow("S1") << "shed@vigil.test"
                            << "shed1234" << 200 << "master"
                            << "02C1B2C3D4E5F603"
                            << "Shed"
                            << "S1"
                            << "1";
        // An account without a panel still signs in. It gets the identity word "nothing" and slot
        // 0, and the device members are left out of the answer.
        QTest::newRow("no panel") << "new@vigil.test"
                                  << "new12345" << 200 << "nothing" << QString() << QString()
                                  << QString() << "0";
        // Addresses are compared without regard to case, so this row finds the same account as the
        // first one.
        QTest::newRow("address in capitals") << "Demo@Vigil.TEST"
                                             << "demo1234" << 200 << "master" << kHome << "Home"
                                             << "T"
                                             << "1";
        QTest::newRow("wrong password")
            << "demo@vigil.test"
            << "demo12345" << 1 << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("empty password")
            << "demo@vigil.test"
            << "" << 1 << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("unknown address")
            << "nobody@vigil.test"
            << "demo1234" << 2 << QString() << QString() << QString() << QString() << QString();
    }
    void signIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, identity);
        QFETCH(QString, deviceID);
        QFETCH(QString, deviceName);
        QFETCH(QString, deviceType);
        QFETCH(QString, slot);
        auto f = started();
        QVERIFY(f);
        auto c = f->client();
        const Reply r = c->post(
            "/login",
            {{"email", email}, {"password", password}, {"apnsId", "apns-" + email}, {"gcmId", ""}});
        QVERIFY(r.answered);
        QCOMPARE(r.code(), code);
        const QJsonObject j = r.json();
        if (code != 200) {
            // A refused sign-in must leave nothing a client could go on with: no session cookie
            // and no identity.
            QVERIFY(r.header("Set-Cookie").isEmpty());
            QVERIFY(!j.contains("myID"));
            return;
        }
        QCOMPARE(j.value("identity").toString(), identity);
        QCOMPARE(j.value("deviceID").toString(), deviceID);
        QCOMPARE(j.value("deviceName").toString(), deviceName);
        QCOMPARE(j.value("deviceType").toString(), deviceType);
        // Checks that the member is missing and not merely empty, since value() would give an
        // empty string for both.
        QCOMPARE(j.contains("deviceID"), !deviceID.isEmpty());
        const QString myID = j.value("myID").toString();
        QVERIFY(QRegularExpression("^[0-9A-F]{16}$").match(myID).hasMatch());
        QCOMPARE(myID.right(1), slot);
        // The first 15 characters belong to the account and only the last one tells the place on
        // the panel, so the base can be checked apart from the slot.
        QCOMPARE(myID.left(15), f->sim.database().accountByEmail(email)->identityBase);

        const QByteArray cookie = r.header("Set-Cookie");
        // The cookie has 32 hexadecimal digits and just these two attributes. Client sends the
        // value back as it came, so a change of format affects the later requests too.
        QVERIFY2(QRegularExpression("^vsid=[0-9A-F]{32}; HttpOnly; Path=/$")
                     .match(QString::fromLatin1(cookie))
                     .hasMatch(),
                 cookie.constData());
        // The token the app sent is kept for the push channel.
        const auto tokens =
            f->sim.database().pushTokens(f->sim.database().accountByEmail(email)->id);
        // Only one token is expected although both fields were sent, because the empty gcmId does
        // not count as a token.
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.at(0).kind, QStringLiteral("apns"));
        QCOMPARE(tokens.at(0).token, "apns-" + email);
    }

    void sessions() {
        auto f = started();
        QVERIFY(f);
        // Both requests without a session get 401: the first has no cookie, and the second has one
        // of the right form that the service never gave out.
        auto anonymous = f->client();
        QCOMPARE(anonymous->post("/checklogin", {{"email", ""}}).code(), 401);
        anonymous->cookie = "vsid=00000000000000000000000000000000";
        QCOMPARE(anonymous->post("/checklogin", {{"email", ""}}).code(), 401);

        auto first = f->signedIn("demo@vigil.test", "demo1234");
        auto second = f->signedIn("demo@vigil.test", "demo1234");
        QVERIFY(first->cookie != second->cookie); // one session per sign-in
        // The app sends back the whole Set-Cookie value, attributes and all.
        QVERIFY(first->cookie.contains("HttpOnly"));
        QCOMPARE(first->post("/checklogin", {{"email", ""}}).code(), 200);
        QCOMPARE(second->post("/checklogin", {{"email", ""}}).code(), 200);

        // With the idle limit L, both sessions were last used at 0. The first is used again at L -
        // 1. At L + 1 it has been idle for 2 ms and still works, while the second has been idle
        // for L + 1 and is refused.
        f->now += SimDatabase::kSessionIdleMs - 1;
        QCOMPARE(first->post("/checklogin", {{"email", ""}}).code(), 200);
        f->now += 2;
        QCOMPARE(first->post("/checklogin", {{"email", ""}}).code(), 200);  // refreshed by use
        QCOMPARE(second->post("/checklogin", {{"email", ""}}).code(), 401); // idle for a day
        QCOMPARE(second->get("/pushnote/unread").code(), 401);
    }

    void registration() {
        auto f = started();
        QVERIFY(f);
        auto c = f->client();
        const QString email = QStringLiteral("fresh@vigil.test");
        QCOMPARE(c->post("/register",
                         {{"email", "not an address"}, {"password", "pass1234"}, {"locale", "en"}})
                     .code(),
                 400);
        QCOMPARE(
            c->post("/register", {{"email", email}, {"password", ""}, {"locale", "en"}}).code(),
            400);
        // A refused registration must not send mail, or anyone could have mail sent with input
        // that fails the checks.
        QVERIFY(f->sim.outbox().isEmpty());

        Reply r =
            c->post("/register", {{"email", email}, {"password", "first1"}, {"locale", "fr"}});
        QCOMPARE(r.code(), 200);
        QVERIFY(r.header("Set-Cookie").isEmpty()); // registering does not sign in
        QCOMPARE(f->sim.outbox().size(), 1);
        const QString firstLink = linkIn(f->sim.outbox().last().body);
        // The link has to start with the address the service really listens on, since
        // confirmLink() cuts off that many characters to get the path.
        QVERIFY(firstLink.startsWith(f->api() + "/confirm?token="));
        QCOMPARE(f->sim.outbox().last().recipient, email);

        // Not confirmed yet: no sign-in, no recovery code.
        QVERIFY(c->login(email, "first1").code() != 200);
        // An address that is registered but not confirmed gets 304 for a recovery code, the same
        // answer an unknown address gets in passwordRecovery().
        QCOMPARE(c->post("/verification-code", {{"email", email}, {"locale", "en"}}).code(), 304);

        // Registering again before confirming: the newer password, a new link, the old one void.
        QCOMPARE(c->post("/register", {{"email", email}, {"password", "second2"}, {"locale", "fr"}})
                     .code(),
                 200);
        // The second registration replaced the password and the token together. The link from the
        // first mail is therefore dead, and the new link accepts only "second2".
        const QString link = linkIn(f->sim.outbox().last().body);
        QVERIFY(link != firstLink);
        QCOMPARE(c->send("GET", firstLink.mid(f->api().size())).status, 404);
        // The link shows a page that asks for the password; only the newest one confirms.
        r = c->send("GET", link.mid(f->api().size()));
        QCOMPARE(r.status, 200);
        QVERIFY(r.header("Content-Type").startsWith("text/html"));
        // The page names the address being confirmed, so the person can see which account the
        // password belongs to.
        QVERIFY(r.body.contains(email.toUtf8()));
        QVERIFY(r.body.contains("type=\"password\""));
        QCOMPARE(confirmLink(*c, f->api(), link, "first1").status, 403);
        // Showing the page and sending a wrong password must both leave the account unconfirmed.
        QVERIFY(!f->sim.database().accountByEmail(email)->confirmed);
        r = confirmLink(*c, f->api(), link, "second2");
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains(email.toUtf8()));
        QCOMPARE(c->send("GET", link.mid(f->api().size())).status, 404); // single use
        // The page itself is gone after use, so confirmLink() returns its 404 and no second form
        // is sent.
        QCOMPARE(confirmLink(*c, f->api(), link, "second2").status, 404);

        // Now that the account is confirmed, the replaced password gets the ordinary code 1 for a
        // wrong password.
        QCOMPARE(c->login(email, "first1").code(), 1);
        r = c->login(email, "second2");
        QCOMPARE(r.code(), 200);
        QCOMPARE(r.json().value("identity").toString(), QStringLiteral("nothing"));
        // The language given at registration is kept with the account.
        QCOMPARE(f->sim.database().accountByEmail(email)->locale, QStringLiteral("fr"));
        QCOMPARE(c->post("/register", {{"email", email}, {"password", "x1234"}, {"locale", "en"}})
                     .code(),
                 304);
        // A taken address is recognised in capitals as well, so nobody can register a second
        // account that differs only in case.
        QCOMPARE(c->post("/register",
                         {{"email", "DEMO@vigil.test"}, {"password", "x1234"}, {"locale", "en"}})
                     .code(),
                 304);

        // The mail also lands in the outbox file of the data folder.
        QFile outbox(f->dir.path() + "/outbox.txt");
        // Reading the file at the end also shows that the mail is written out while the service
        // runs and not just when it stops.
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains(link.toUtf8()));
    }

    void passwordRecovery() {
        auto f = started();
        QVERIFY(f);
        auto c = f->client();
        const QString email = QStringLiteral("member@vigil.test");
        // An unknown address gets 304 and no code, so the newest mail below belongs to the member.
        QCOMPARE(c->post("/verification-code", {{"email", "nobody@vigil.test"}, {"locale", "de"}})
                     .code(),
                 304);
        QCOMPARE(c->post("/verification-code", {{"email", email}, {"locale", "de"}}).code(), 200);
        const QString code = codeIn(f->sim.outbox().last().body);
        QCOMPARE(code.size(), 6);

        // An empty code and a missing one are handled alike: both count as nothing entered, with
        // their own message, and not as a wrong code.
        Reply r = c->post("/login", {{"email", email}, {"verification_code", ""}});
        QCOMPARE(r.code(), 1);
        QCOMPARE(r.msg(), QStringLiteral("you didn't enter password or verification code."));
        r = c->post("/login", {{"email", email}});
        QCOMPARE(r.msg(), QStringLiteral("you didn't enter password or verification code."));
        // Picks a code that surely differs from the real one. If the mail happens to say 123456,
        // the other value is used.
        const QString wrong = code == "123456" ? "654321" : "123456";
        r = c->post("/login", {{"email", email}, {"verification_code", wrong}});
        QCOMPARE(r.code(), 1);
        QCOMPARE(r.msg(), QStringLiteral("verification code is wrong."));
        // The failed tries gave no session, so the password cannot be changed yet.
        QCOMPARE(c->put("/password", {{"password", "newpass"}}).code(), 401);

        r = c->post("/login", {{"email", email}, {"verification_code", code}});
        QCOMPARE(r.code(), 200);
        QVERIFY(!c->cookie.isEmpty());
        // A second session, opened with the old password, is needed to see what the change does to
        // the account's other devices.
        auto other = f->signedIn(email, "member1234");
        QCOMPARE(c->put("/password", {{"password", "abc"}}).code(), 400); // too short
        QCOMPARE(c->put("/password", {{"password", "newpass"}}).code(), 200);
        // The session that made the change goes on, while sessions from before it end. Someone who
        // still had the old password is signed out, and the person at the form is not.
        QCOMPARE(c->post("/checklogin", {{"email", ""}}).code(), 200);
        QCOMPARE(other->post("/checklogin", {{"email", ""}}).code(), 401); // old password's
        QCOMPARE(c->login(email, "member1234").code(), 1);
        QCOMPARE(c->login(email, "newpass").code(), 200);

        // The code is single use and lives 15 minutes.
        QCOMPARE(c->post("/login", {{"email", email}, {"verification_code", code}}).code(), 1);
        // A new code is asked for so that the check below fails because of its age and not because
        // it was used. One millisecond past the limit is enough.
        QCOMPARE(c->post("/verification-code", {{"email", email}, {"locale", "de"}}).code(), 200);
        const QString late = codeIn(f->sim.outbox().last().body);
        f->now += SimDatabase::kVerificationMs + 1;
        QCOMPARE(c->post("/login", {{"email", email}, {"verification_code", late}}).code(), 1);
    }

    // Someone who re-registers another person's unconfirmed address never gets the account:
    // the newest link (in the owner's inbox) confirms only with the newest password.
    void confirmationNeedsThePassword() {
        auto f = started();
        QVERIFY(f);
        auto owner = f->client();
        auto other = f->client();
        const QString email = QStringLiteral("owner@vigil.test");
        // Both clients register the same address and differ only in the password, so the last call
        // decides which password the newest link accepts.
        auto registerAs = [&](Client& c, const QString& password) {
            return c.post("/register", {{"email", email}, {"password", password}, {"locale", "en"}})
                .code();
        };
        QCOMPARE(registerAs(*owner, "owner123"), 200);
        QCOMPARE(registerAs(*other, "intruder1"), 200);
        // The newest mail comes from the other client's registration but goes to the owner's
        // inbox. The one who knows the password does not have the link, and the one who has the
        // link does not know the password.
        const QString link = linkIn(f->sim.outbox().last().body);
        QCOMPARE(f->sim.outbox().last().recipient, email);
        // The owner opens the newest link with the password they chose: not confirmed.
        const Reply r = confirmLink(*owner, f->api(), link, "owner123");
        // The page that refuses tells the owner what to do next, which is to register again and so
        // put their own password back.
        QCOMPARE(r.status, 403);
        QVERIFY(r.body.contains("register it again"));
        QVERIFY(!f->sim.database().accountByEmail(email)->confirmed);
        // While the account is unconfirmed, even the current password gets 403. After the owner
        // has confirmed, the same try gets 1, because that password was replaced.
        QCOMPARE(other->login(email, "intruder1").code(), 403);
        // Registering again takes it back for good.
        QCOMPARE(registerAs(*owner, "owner123"), 200);
        QCOMPARE(
            confirmLink(*owner, f->api(), linkIn(f->sim.outbox().last().body), "owner123").status,
            200);
        QCOMPARE(other->login(email, "intruder1").code(), 1);
        QCOMPARE(owner->login(email, "owner123").code(), 200);
        QCOMPARE(registerAs(*other, "intruder1"), 304);

        // A link dies after five wrong passwords; a token that is not one is a 404.
        const QString late = QStringLiteral("late@vigil.test");
        // No locale is sent here, and the registration still succeeds.
        QCOMPARE(owner->post("/register", {{"email", late}, {"password", "late1234"}}).code(), 200);
        const QString lateLink = linkIn(f->sim.outbox().last().body);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(confirmLink(*owner, f->api(), lateLink, "guess" + QString::number(i)).status,
                     403);
        // The right password comes too late: the five wrong ones used up the link, so its page
        // already answers 404.
        QCOMPARE(confirmLink(*owner, f->api(), lateLink, "late1234").status, 404);
        // Text that cannot be a token is treated like an unknown token, whether it comes in a body
        // or encoded in the address.
        QCOMPARE(owner->send("POST", "/confirm", js("{'token':'x<b>','password':'p'}")).status,
                 404);
        QCOMPARE(owner->get("/confirm?token=%3Cscript%3E").status, 404);
    }

    // Codes and wrong tries are counted per account and per client address; a locked account's
    // owner gets past the lock through the mail.
    void recoveryLimits() {
        auto f = started();
        QVERIFY(f);
        // The limits are made small so that a few requests reach them. The count of wrong codes
        // per address is set far too high to be reached, so that the refusals below can only come
        // from the count per account.
        AccountLimits limits;
        limits.codesPerAccount = 3;
        limits.wrongCodesPerAccount = 4;
        limits.codesPerAddress = 3;
        limits.wrongCodesPerAddress = 100;
        f->sim.account()->setAccountLimits(limits);
        const quint16 port = f->sim.apiPort();
        // The system treats these as local too, so one machine can act as three clients with
        // counts of their own.
        const QHostAddress a(QStringLiteral("127.0.0.2")), b(QStringLiteral("127.0.0.3")),
            c(QStringLiteral("127.0.0.4"));
        const QString email = QStringLiteral("member@vigil.test");
        auto ask = [&](const QHostAddress& from, const QString& who) {
            return rawPost(port, from, "/verification-code", {{"email", who}, {"locale", "en"}});
        };
        auto tryCode = [&](const QHostAddress& from, const QString& code) {
            return rawPost(port, from, "/login", {{"email", email}, {"verification_code", code}});
        };

        // Wrong tries from two addresses add up for the account; a new code does not reset them.
        QCOMPARE(ask(a, email).json().value("code").toInt(), 200);
        const QString code = codeIn(f->sim.outbox().last().body);
        const QString wrong = code == "111111" ? "222222" : "111111";
        // Two wrong tries now and two after the next code make 4, the limit for the account. Each
        // address has made only two of them, and the new code in between has not set the count
        // back.
        QCOMPARE(tryCode(a, wrong).json().value("code").toInt(), 1);
        QCOMPARE(tryCode(b, wrong).json().value("code").toInt(), 1);
        QCOMPARE(ask(b, email).json().value("code").toInt(), 200);
        const QString second = codeIn(f->sim.outbox().last().body);
        // Chosen again because the second code might be the very value used as the wrong one
        // before.
        const QString wrong2 = second == "111111" ? "222222" : "111111";
        QCOMPARE(tryCode(a, wrong2).json().value("code").toInt(), 1);
        QCOMPARE(tryCode(b, wrong2).json().value("code").toInt(), 1);
        // Read after the fourth wrong try, so the one mail expected below has to come with the two
        // refused requests that follow it.
        const int mailsBefore = f->sim.outbox().size();
        Reply r = tryCode(c, second); // the right code, but the account is locked now
        // The right code is refused as well. If it were let through, the lock would not stop
        // someone who goes on guessing until one fits.
        QCOMPARE(r.status, 429);
        QVERIFY2(r.json().value("msg").toString().contains("locked"), r.body.constData());
        QCOMPARE(ask(c, email).status, 429);
        QCOMPARE(f->sim.outbox().size(), mailsBefore + 1); // one notice, not one per refusal
        const OutboxMail notice = f->sim.outbox().last();
        QCOMPARE(notice.recipient, email);
        QVERIFY(notice.body.contains("4 wrong codes were tried"));
        const auto m = QRegularExpression("(http://\\S+/recovery/unlock\\?token=[0-9A-F]{32})")
                           .match(notice.body);
        QVERIFY2(m.hasMatch(), qPrintable(notice.body));
        QVERIFY(f->sim.database().accountByEmail("demo@vigil.test")); // others are not locked
        // The lock belongs to one account: the same client address may still ask for a code for
        // another.
        QCOMPARE(ask(c, "demo@vigil.test").json().value("code").toInt(), 200);

        // The owner opens the link: a fresh code that works at once; the link is single use.
        auto browser = f->client();
        r = browser->get(m.captured(1).mid(f->api().size()));
        QCOMPARE(r.status, 200);
        // Opening the link lifts the lock and sends the new code by mail, so it reaches only
        // someone who can read the account's inbox.
        const QString fresh = codeIn(f->sim.outbox().last().body);
        QCOMPARE(fresh.size(), 6);
        QCOMPARE(tryCode(c, fresh).json().value("code").toInt(), 200);
        QCOMPARE(browser->get(m.captured(1).mid(f->api().size())).status, 404);

        // Too many code requests from one address: that address waits, others do not.
        QCOMPARE(ask(a, "cabin@vigil.test").json().value("code").toInt(), 200);
        // An unknown address gets no code, but the request still counts. Client a has now asked
        // for the member, the cabin and this one, which makes 3, so its fourth request is refused.
        QCOMPARE(ask(a, "nobody@vigil.test").json().value("code").toInt(), 304);
        r = ask(a, "shed@vigil.test");
        QCOMPARE(r.status, 429);
        QVERIFY(r.json().value("msg").toString().contains("from your address"));
        // Client b has asked only once before, so the same request succeeds from there.
        QCOMPARE(ask(b, "shed@vigil.test").json().value("code").toInt(), 200);

        // The window slides on the service's clock.
        f->now += limits.windowMs + 1;
        // Once the window has passed, the requests of client a no longer count. This one and the
        // next would both have been refused before.
        QCOMPARE(ask(a, "shed@vigil.test").json().value("code").toInt(), 200);
        QCOMPARE(ask(a, email).json().value("code").toInt(), 200);

        // Asking for as many codes as an account may have still leaves the last one usable.
        QCOMPARE(ask(b, email).json().value("code").toInt(), 200);
        // The third code for the account in this window, after one each through clients a and b.
        // The fourth request is refused, but that neither voids the third code nor locks the
        // account.
        QCOMPARE(ask(c, email).json().value("code").toInt(), 200);
        const QString last = codeIn(f->sim.outbox().last().body);
        QCOMPARE(ask(b, email).status, 429);
        QCOMPARE(tryCode(b, last).json().value("code").toInt(), 200);
    }

    // Wrong passwords are counted per account, apart for strangers, the addresses the account
    // signed in from and the app with its push token: strangers past their count wait, longer
    // each time, and the owner's app still gets in. Hashes under way count, so a burst never
    // gets more judged than the count.
    void passwordLimits() {
        auto f = started();
        QVERIFY(f);
        AccountLimits limits;
        // Three strangers' mistakes and two from known addresses keep the two counts apart in the
        // results. The longest wait of 80 s is four times the first one of 20 s, so the doubling
        // soon reaches it. No delay is added to busy answers, which keeps the test short.
        limits.wrongPasswordsFromStrangers = 3;
        limits.wrongPasswordsFromKnownAddresses = 2;
        limits.passwordWaitMaxMs = 80000;
        limits.busyDelayMs = 0;
        f->sim.account()->setAccountLimits(limits);
        const quint16 port = f->sim.apiPort();
        const QString email = QStringLiteral("member@vigil.test");
        const QString token = QStringLiteral("member-app-token-0123456789abcdef");
        // Without a token: a sign-in that sends "" would take the account's token away.
        auto signIn = [&](int from, const QString& password, const QString& gcm = {}) {
            // The argument from is the last part of the loopback address, so each number stands
            // for a client of its own.
            QJsonObject body{{"email", email}, {"password", password}};
            if (!gcm.isEmpty()) body.insert("gcmId", gcm);
            return rawPost(port, QHostAddress(QStringLiteral("127.0.0.%1").arg(from)), "/login",
                           body);
        };
        // This sign-in sets up what the test needs: it makes address 2 known for the account and
        // stores the app's token.
        QCOMPARE(signIn(2, "member1234", token).code(), 200); // the owner's app at home

        // A burst of five from a stranger: three are judged, the two behind them are refused.
        const QList<int> codes =
            loginBurst(port, QJsonObject{{"email", email}, {"password", "guess"}},
                       QHostAddress(QStringLiteral("127.0.0.10")));
        // The three guesses that are judged get 1. The other two are refused while those are still
        // being worked on, which shows that the count is taken before a password is checked. The
        // final 401 belongs to the closing request.
        QCOMPARE(codes, (QList<int>{1, 1, 1, 429, 429, 401}));
        QCOMPARE(f->sim.outbox().last().subject,
                 QStringLiteral("Vigil: many wrong passwords for your account"));
        QVERIFY(f->sim.outbox().last().body.contains("3 wrong passwords"));
        const int mails = f->sim.outbox().size();

        // Strangers wait, the right password too; the owner's address and app do not.
        Reply r = signIn(11, "member1234");
        // Address 11 has made no mistake itself. The wait applies to all strangers together, or a
        // new address would be enough to get round it.
        QCOMPARE(r.status, 429);
        QCOMPARE(r.json().value("retryAfter").toInt(), 20);
        QCOMPARE(signIn(2, "member1234").code(), 200);
        // Address 12 has not been used before, so it is the token that lets this sign-in through.
        QCOMPARE(signIn(12, "member1234", token).code(), 200);
        // The known addresses have a count of their own; the app still gets in past it.
        QCOMPARE(signIn(2, "typo").code(), 1);
        // The second mistake uses up the count for known addresses. The right password is then
        // refused from address 2, until the token is sent with it.
        QCOMPARE(signIn(2, "typo").code(), 1);
        QCOMPARE(signIn(2, "member1234").status, 429);
        QCOMPARE(signIn(2, "member1234", token).code(), 200);

        // Each wait is twice the one before, up to the longest; one mail for all of them.
        for (const int wait : {40, 80, 80}) {
            // In the first round r still holds the refusal with 20 s, and each later round starts
            // from the refusal before it. So the clock moves 20 s and the next wait is 40, then 40
            // s and it is 80, then 80 s and it stays at 80.
            f->now += 1000 * qint64(r.json().value("retryAfter").toInt());
            for (int i = 0; i < 3; ++i)
                QCOMPARE(signIn(20 + i, "guess").code(), 1);
            // Three guesses from three addresses are judged, and the fourth is refused from an
            // address that has not guessed at all, since the count is the account's.
            r = signIn(23, "guess");
            QCOMPARE(r.status, 429);
            QCOMPARE(r.json().value("retryAfter").toInt(), wait);
        }
        // The first mail covers the whole run of waits, so a long series of guesses does not fill
        // the owner's inbox.
        QCOMPARE(f->sim.outbox().size(), mails);
        // After a quiet spell as long as the longest wait, it starts again from the shortest,
        // with a new mail.
        f->now += 80000 + 80001;
        // The clock was moved by 80000 ms to finish the last wait and by 80001 ms more for the
        // quiet spell, 1 ms over the longest wait. The count of three and the first wait of 20 s
        // apply again.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(signIn(10, "guess").code(), 1);
        QCOMPARE(signIn(10, "guess").json().value("retryAfter").toInt(), 20);
        QCOMPARE(f->sim.outbox().size(), mails + 1);
    }

    // Hashes run on worker threads, a few at a time per client address; answers on one
    // connection keep the order of its requests.
    void hashingLimits() {
        auto f = started();
        QVERIFY(f);
        // The account is given a password that takes long to check, so that the first request is
        // still running when the rest of the burst is read.
        QVERIFY(f->slowPasswordOf(QStringLiteral("demo@vigil.test"), QStringLiteral("demo1234")));
        AccountLimits limits;
        limits.hashThreads = 1;
        limits.hashPerAddress = 2;
        limits.busyDelayMs = 0;
        f->sim.account()->setAccountLimits(limits);
        const QList<int> codes = loginBurst(
            f->sim.apiPort(), QJsonObject{{"email", "demo@vigil.test"}, {"password", "wrong"}});
        // One thread and two places per address mean that one check runs and one waits. The other
        // three get 503 at once, yet their answers come after the two slower ones, in the order of
        // the requests.
        QCOMPARE(codes, (QList<int>{1, 1, 503, 503, 503, 401}));
        // Every check has to give its place back at the end, or the address would stay blocked.
        QCOMPARE(f->sim.account()->hashesInFlight(), 0);
    }

    void eventNotes() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto member = f->signedIn("member@vigil.test", "member1234");
        auto cabin = f->signedIn("cabin@vigil.test", "cabin1234");
        QCOMPARE(f->client()->get("/pushnote?page=1").code(), 401);
        QCOMPARE(f->client()->get("/pushnote/unread").code(), 401);
        // The seed data may already hold notes, so the test compares with a count taken beforehand
        // instead of with zero.
        const int cabinUnread = cabin->get("/pushnote/unread").json().value("count").toInt();

        QSignalSpy stored(f->sim.account(), &AccountService::notificationStored);
        for (int i = 1; i <= 30; ++i) {
            // A minute between events gives each note a time of its own, so the order by age is
            // clear.
            f->now += 60 * 1000;
            f->sim.account()->panelEvent(kHome, QStringLiteral("#Alarm! Zone %1").arg(i));
        }
        QCOMPARE(stored.size(), 60); // each event for both users of the panel
        const int unread = demo->get("/pushnote/unread").json().value("count").toInt();
        // Thirty new notes, plus any the seed data brought along.
        QVERIFY(unread >= 30);
        QCOMPARE(cabin->get("/pushnote/unread").json().value("count").toInt(), cabinUnread);

        Reply r = demo->get("/pushnote?page=1");
        QCOMPARE(r.code(), 200);
        QJsonArray data = r.json().value("data").toArray();
        QCOMPARE(data.size(), AccountService::kPageSize);
        // The default passed to toBool() is the opposite of the expected value, so a missing
        // member fails the check. The same is done in the checks below.
        QCOMPARE(r.json().value("isLastPage").toBool(true), false);
        const QString newest = data.at(0).toObject().value("message").toString();
        // A message starts with the time in 19 characters and a space, so the event's own text
        // begins at position 20.
        QCOMPARE(newest.mid(20), QStringLiteral("#Alarm! Zone 30"));
        QCOMPARE(newest.left(19),
                 QDateTime::fromMSecsSinceEpoch(f->now).toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(data.at(0).toObject().value("read").toBool(true), false);
        // The newest note comes first. With 20 on a page, index 19 holds number 30 - 19 = 11.
        QCOMPARE(data.at(19).toObject().value("message").toString().mid(20),
                 QStringLiteral("#Alarm! Zone 11"));
        // Fetching a page marks its notes as read, but the answer still shows them as they were
        // before. The next fetch of the same page shows them as read.
        QCOMPARE(demo->get("/pushnote/unread").json().value("count").toInt(), unread - 20);
        QCOMPARE(demo->get("/pushnote?page=1")
                     .json()
                     .value("data")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("read")
                     .toBool(),
                 true);

        r = demo->get("/pushnote?page=2");
        QCOMPARE(r.json().value("isLastPage").toBool(false), true);
        QCOMPARE(demo->get("/pushnote/unread").json().value("count").toInt(), 0);
        // Read marks are kept for each user: the master has read everything, and the member's
        // count is unchanged.
        QCOMPARE(member->get("/pushnote/unread").json().value("count").toInt(), unread);
        QCOMPARE(demo->get("/pushnote").json().value("data").toArray().size(), 20); // page 1
        for (const char* bad : {"/pushnote?page=0", "/pushnote?page=x", "/pushnote?page=-1"})
            QCOMPARE(demo->get(bad).code(), 400);
    }

    void bindAsMaster() {
        auto f = started();
        QVERIFY(f);
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        QCOMPARE(f->client()->post("/register/master", {{"deviceID", kOffice}}).code(), 401);
        // The four refusals differ in kind: 15 characters, a character that is not hexadecimal, a
        // number instead of text, and then a well-formed ID that no panel has, which gets 404 and
        // not 400.
        QCOMPARE(fresh->post("/register/master", {{"deviceID", "01D1B2C3D4E5F60"}}).code(), 400);
        QCOMPARE(fresh->post("/register/master", {{"deviceID", "01D1B2C3D4E5F60Z"}}).code(), 400);
        QCOMPARE(fresh->post("/register/master", {{"deviceID", 1}}).code(), 400);
        QCOMPARE(fresh->post("/register/master", {{"deviceID", "0123456789ABCDEF"}}).code(), 404);
        QCOMPARE(fresh->post("/register/master", {{"deviceID", kHome}}).code(), 409); // has one

        // The ID is accepted in small letters, and the answer gives it in the stored form, in
        // capitals.
        Reply r = fresh->post("/register/master", {{"deviceID", kOffice.toLower()}});
        QCOMPARE(r.code(), 200);
        QCOMPARE(r.json().value("deviceID").toString(), kOffice);
        QCOMPARE(r.json().value("deviceName").toString(), QStringLiteral("Office"));
        QCOMPARE(r.json().value("deviceType").toString(), QStringLiteral("T"));
        // The panel has a master now, so a second request is refused even from that same account.
        QCOMPARE(fresh->post("/register/master", {{"deviceID", kOffice}}).code(), 409);

        r = fresh->login("new@vigil.test", "new12345");
        QCOMPARE(r.json().value("identity").toString(), QStringLiteral("master"));
        // The identity changes with the binding. It ended in 0 while the account had no panel and
        // ends in 1 now, so the client has to take the new one from its next sign-in.
        QCOMPARE(r.json().value("myID").toString().right(1), QStringLiteral("1"));
        const auto binding = f->sim.database().bindingOf(r.json().value("myID").toString());
        QVERIFY(binding);
        QCOMPARE(binding->panelId, kOffice);
    }

    void invitationsAndMembers() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto member = f->signedIn("member@vigil.test", "member1234");
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        // This route answers in plain text, also when it refuses, so the bodies are compared and
        // not a JSON code.
        QCOMPARE(f->client()->get("/getqrcode").body, QByteArray("notLogin"));
        QCOMPARE(member->get("/getqrcode").body, QByteArray("notMaster"));
        QCOMPARE(fresh->get("/getqrcode").body, QByteArray("notMaster"));

        const QString qr = QString::fromLatin1(demo->get("/getqrcode").body);
        QVERIFY(qr.startsWith(kHome)); // the app takes the first 16 characters as the panel
        QVERIFY(qr != QString::fromLatin1(demo->get("/getqrcode").body)); // fresh each time

        QCOMPARE(f->client()->post("/register/member", {{"qrcode", qr}}).code(), 401);
        QCOMPARE(member->post("/register/member", {{"qrcode", qr}}).code(), 409); // bound already
        // Four ways to be wrong: no secret part, a made-up one, one with the last character
        // changed, and a real one behind another panel's ID. The change swaps 0 and 1, so the
        // character is sure to differ.
        for (const QString& bad : {kHome, QString(kHome + ":1234"),
                                   qr.left(qr.size() - 1) + (qr.endsWith('0') ? "1" : "0"),
                                   QString("01B1B2C3D4E5F602") + qr.mid(16)}) {
            const Reply r = fresh->post("/register/member", {{"qrcode", bad}});
            QVERIFY2(r.code() == 400 || r.code() == 404, qPrintable(bad));
            QVERIFY(r.msg() != QLatin1String("insert member successfully"));
        }

        // The invitation still works after the wrong tries and after the refusal of a user who was
        // already bound. Only a successful use consumes it.
        Reply r = fresh->post("/register/member", {{"qrcode", qr}});
        QCOMPARE(r.msg(), QStringLiteral("insert member successfully"));
        const QString userId = r.json().value("userId").toString();
        QCOMPARE(userId.left(15), f->sim.database().accountByEmail("new@vigil.test")->identityBase);
        QCOMPARE(userId.right(1), QStringLiteral("3")); // slot 2 is taken
        QCOMPARE(r.json().value("deviceID").toString(), kHome);
        QCOMPARE(r.json().value("deviceName").toString(), QStringLiteral("Home"));
        QCOMPARE(r.json().value("deviceType").toString(), QStringLiteral("T"));

        // The master sees every identity; a member its own and only the others' slot digits.
        const QString memberId = f->sim.database().identityOfEmail("member@vigil.test");
        const QString demoId = f->sim.database().identityOfEmail("demo@vigil.test");
        const QStringList emails{"demo@vigil.test", "member@vigil.test", "new@vigil.test"};
        // Each row pairs a client with the IDs it should see. A hidden ID keeps its length of 16,
        // with 15 stars before the slot digit.
        for (const auto& [who, ids] :
             {std::pair{demo.get(), QStringList{demoId, memberId, userId}},
              std::pair{member.get(),
                        QStringList{"***************1", memberId, "***************3"}},
              std::pair{fresh.get(),
                        QStringList{"***************1", "***************2", userId}}}) {
            r = who->get("/device/members");
            QCOMPARE(r.code(), 200);
            const QJsonArray data = r.json().value("data").toArray();
            QCOMPARE(data.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(data.at(i).toObject().value("email").toString(), emails.at(i));
                QCOMPARE(data.at(i).toObject().value("userId").toString(), ids.at(i));
            }
            // Looks at the raw body, so the master's identity cannot slip out to a member in some
            // other part of the answer either.
            QVERIFY(!r.body.contains(demoId.left(15).toLatin1()) || who == demo.get());
        }
        QCOMPARE(f->client()->get("/device/members").code(), 401);

        // An invitation is single use: leaving and joining again with it fails.
        QCOMPARE(fresh->post("/unbind-self", {}).code(), 200);
        // There is nothing left to leave, so the second request gets 404. It must not be reported
        // as another success.
        QCOMPARE(fresh->post("/unbind-self", {}).code(), 404);
        QVERIFY(fresh->post("/register/member", {{"qrcode", qr}}).msg() !=
                QLatin1String("insert member successfully"));
        QCOMPARE(fresh->get("/device/members").code(), 404);
        // ... and lives ten minutes.
        const QString late = QString::fromLatin1(demo->get("/getqrcode").body);
        // The code is new and unused, so only its age can be the reason for the refusal, 1 ms
        // after the limit.
        f->now += SimDatabase::kInvitationMs + 1;
        QCOMPARE(fresh->post("/register/member", {{"qrcode", late}}).code(), 404);

        // Five members at most.
        const QString hash = f->sim.database().accountByEmail("new@vigil.test")->passwordHash;
        // The joiners are created directly in the database with the password hash of an existing
        // account. They can then sign in with that account's password, and no mail or slow hashing
        // is needed for each.
        std::vector<std::unique_ptr<Client>> joiners;
        for (int i = 0; i < 5; ++i) {
            const QString email = QStringLiteral("joiner%1@vigil.test").arg(i);
            const qint64 id = f->sim.database().createAccount(email, hash, "en");
            QVERIFY(f->sim.database().setConfirmed(id));
            joiners.push_back(f->signedIn(email, "new12345"));
            // Every joiner needs a new invitation, because the one before was used up.
            const QString code = QString::fromLatin1(demo->get("/getqrcode").body);
            r = joiners.back()->post("/register/member", {{"qrcode", code}});
            // The seeded member holds one of the five places, so the first four joiners fit and
            // the fifth is refused. It has to stay without any binding.
            if (i < 4) {
                QCOMPARE(r.msg(), QStringLiteral("insert member successfully"));
            } else {
                QCOMPARE(r.code(), 409);
                QVERIFY(!f->sim.database().bindingOfAccount(id));
            }
        }
        // The master and five members make six rows.
        QCOMPARE(demo->get("/device/members").json().value("data").toArray().size(), 6);
    }

    void removeMembers() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto member = f->signedIn("member@vigil.test", "member1234");
        auto cabin = f->signedIn("cabin@vigil.test", "cabin1234");
        // Read before the removal, because the test has to look up this identity after its binding
        // is gone.
        const QString memberId = f->sim.database().identityOfEmail("member@vigil.test");
        const QJsonObject varno{{"varno", "ass"}};

        // The "%40" stands for the "@" of the address in the path. The refusals show the order of
        // rights: no session gives 401, a member gives 403, and a master gets 404 for anyone who
        // is not on their own panel.
        QCOMPARE(f->client()->post("/unbind/member%40vigil.test", varno).code(), 401);
        QCOMPARE(member->post("/unbind/demo%40vigil.test", varno).code(), 403);
        QCOMPARE(cabin->post("/unbind/member%40vigil.test", varno).code(), 404); // not its panel
        QCOMPARE(demo->post("/unbind/nobody%40vigil.test", varno).code(), 404);
        // A master cannot remove themselves by this route; leaving goes through /unbind-self.
        QCOMPARE(demo->post("/unbind/demo%40vigil.test", varno).code(), 400);
        QCOMPARE(demo->post("/unbind/member%40vigil.test/x", varno).code(), 404);
        QCOMPARE(demo->send("POST", "/unbind/member%40vigil.test", "{oops").code(), 400);
        QCOMPARE(demo->get("/unbind/member%40vigil.test").code(), 405);
        // After all the refusals, among them a broken body and a wrong method, the member must
        // still be bound.
        QVERIFY(f->sim.database().bindingOf(memberId));

        const Reply r = demo->post("/unbind/member%40vigil.test", varno);
        QCOMPARE(r.code(), 200);
        QVERIFY(!f->sim.database().bindingOf(memberId));
        // The removal is remembered for a while, apart from the binding that was deleted.
        QVERIFY(f->sim.database().wasRecentlyRemoved(memberId, kHome));
        // The removed member's session goes on, so the answer is 404 for the missing panel and not
        // 401.
        QCOMPARE(member->get("/device/members").code(), 404);
        QCOMPARE(member->get("/getSensorList").code(), 404);
        QCOMPARE(
            member->login("member@vigil.test", "member1234").json().value("identity").toString(),
            QStringLiteral("nothing"));
        QCOMPARE(demo->get("/device/members").json().value("data").toArray().size(), 1);

        // The master leaving frees the panel and takes its members with it.
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        const QString qr = QString::fromLatin1(demo->get("/getqrcode").body);
        QCOMPARE(fresh->post("/register/member", {{"qrcode", qr}}).code(), 200);
        // Taken while the new member is still bound, for the check after the master has left.
        const QString freshId = f->sim.database().identityOfEmail("new@vigil.test");
        QCOMPARE(demo->post("/unbind-self", {}).code(), 200);
        QVERIFY(f->sim.database().bindingsOf(kHome).isEmpty());
        QVERIFY(f->sim.database().wasRecentlyRemoved(freshId, kHome));
        QCOMPARE(demo->get("/getqrcode").body, QByteArray("notMaster"));
        // The cabin's master has to give up that panel before taking the freed one.
        QCOMPARE(cabin->post("/unbind-self", {}).code(), 200);
        QCOMPARE(cabin->post("/register/master", {{"deviceID", kHome}}).code(), 200);
    }

    void nicknames() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto member = f->signedIn("member@vigil.test", "member1234");
        auto cabin = f->signedIn("cabin@vigil.test", "cabin1234");
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        QCOMPARE(f->client()->get("/getSensorList").code(), 401);
        QCOMPARE(fresh->get("/getSensorList").code(), 404);

        QJsonArray list = demo->get("/getSensorList").array();
        // The list always has one entry for each of the 64 slots. Slot numbers count from 1 and
        // the list from 0, so number 3 is found at index 2.
        QCOMPARE(list.size(), 64);
        QCOMPARE(list.at(2).toObject().value("nickname").toString(), QStringLiteral("Back door"));
        // A slot that nobody has named still carries a text value, so the app does not have to
        // deal with a missing one.
        QVERIFY(list.at(40).toObject().value("nickname").isString());

        // A member may rename sensors too, and the master sees the change because the names belong
        // to the panel. The name also checks that text beyond ASCII comes through intact.
        QCOMPARE(
            member->post("/updateSensorNickname", {{"num", 3}, {"nickname", "Patio 門"}}).code(),
            200);
        QCOMPARE(demo->post("/updateSensorNickname", {{"num", 64}, {"nickname", "Attic"}}).code(),
                 200);
        // An empty name is allowed and clears the old one, unlike a missing one, which is refused.
        QCOMPARE(demo->post("/updateSensorNickname", {{"num", 1}, {"nickname", ""}}).code(), 200);
        list = demo->get("/getSensorList").array();
        QCOMPARE(list.at(2).toObject().value("nickname").toString(), QStringLiteral("Patio 門"));
        QCOMPARE(list.at(63).toObject().value("nickname").toString(), QStringLiteral("Attic"));
        QCOMPARE(list.at(0).toObject().value("nickname").toString(), QString());
        // Another account's panel is untouched.
        QCOMPARE(cabin->get("/getSensorList").array().at(2).toObject().value("nickname").toString(),
                 QStringLiteral("Bedroom"));
    }

    void nicknameRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        // Slots 0 and 65 lie just outside the accepted range, whose upper end, 64, is used in
        // nicknames().
        QTest::newRow("slot 0") << js("{'num':0,'nickname':'x'}");
        QTest::newRow("slot 65") << js("{'num':65,'nickname':'x'}");
        QTest::newRow("slot as text") << js("{'num':'2','nickname':'x'}");
        // A fraction must be refused and not cut down to slot 2.
        QTest::newRow("half a slot") << js("{'num':2.5,'nickname':'x'}");
        QTest::newRow("no slot") << js("{'nickname':'x'}");
        QTest::newRow("no nickname") << js("{'num':2}");
        QTest::newRow("nickname a number") << js("{'num':2,'nickname':7}");
        QTest::newRow("too long") << js("{'num':2,'nickname':'") + QByteArray(33, 'x') + "\"}";
        // The doubled backslash leaves an escape for the JSON parser, so the body is valid and it
        // is the name that contains a line break.
        QTest::newRow("two lines") << js("{'num':2,'nickname':'a\\nb'}");
        QTest::newRow("not JSON") << QByteArray("num=2&nickname=x");
        QTest::newRow("a list") << js("[2,'x']");
    }
    void nicknameRefusals() {
        QFETCH(QByteArray, body);
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        const Reply r = demo->send("POST", "/updateSensorNickname", body);
        QVERIFY(r.isJson());
        QCOMPARE(r.code(), 400);
        // Most rows aim at slot 2, which is index 1, so its seeded name shows whether a refused
        // request was still stored.
        QCOMPARE(f->sim.database().nicknames(kHome).at(1), QStringLiteral("Hallway"));
    }

    void pushSettings() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto member = f->signedIn("member@vigil.test", "member1234");
        QCOMPARE(f->client()->get("/getPushNotificationConfig").code(), 401);
        QCOMPARE(
            f->signedIn("new@vigil.test", "new12345")->get("/getPushNotificationConfig").code(),
            404);
        QJsonObject c = demo->get("/getPushNotificationConfig").json();
        QCOMPARE(c.value("isPushNotificationRepeat").toBool(true), false);
        QCOMPARE(c.value("pushNotificationTimes").toInt(), 3);
        QCOMPARE(c.value("pushNotificationInterval").toInt(), 5);

        // The switch can be sent alone, while the number of times and the interval go together.
        // The pair here uses 10 and 3, the last values before the refused 11 and 2.
        QCOMPARE(demo->post("/updateDevice", {{"isPushNotificationRepeat", true}}).code(), 200);
        QCOMPARE(demo->post("/updateDevice",
                            {{"pushNotificationTimes", 10}, {"pushNotificationInterval", 3}})
                     .code(),
                 200);
        // The list covers an empty body, wrong types, each number just outside its range, and half
        // of the pair. The last body mixes a valid switch with half a pair and must be refused as
        // a whole.
        const QList<QJsonObject> refused = {
            {},
            {{"isPushNotificationRepeat", "yes"}},
            {{"pushNotificationTimes", 11}, {"pushNotificationInterval", 5}},
            {{"pushNotificationTimes", 0}, {"pushNotificationInterval", 5}},
            {{"pushNotificationTimes", 5}, {"pushNotificationInterval", 2}},
            {{"pushNotificationTimes", 5}, {"pushNotificationInterval", 11}},
            {{"pushNotificationTimes", 5}},
            {{"pushNotificationTimes", "5"}, {"pushNotificationInterval", 5}},
            {{"isPushNotificationRepeat", false}, {"pushNotificationInterval", 5}},
        };
        for (const QJsonObject& body : refused)
            QCOMPARE(demo->post("/updateDevice", body).code(), 400);
        // The settings belong to the panel: its member sees them too.
        c = member->get("/getPushNotificationConfig").json();
        // Still true after the refused body that carried false, so a request is checked completely
        // before any part of it is stored.
        QCOMPARE(c.value("isPushNotificationRepeat").toBool(false), true);
        QCOMPARE(c.value("pushNotificationTimes").toInt(), 10);
        QCOMPARE(c.value("pushNotificationInterval").toInt(), 3);
    }

    // Whatever a client sends, the answer is JSON with an error code and nothing changes.
    void badInput_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown path")
            << QByteArray("GET") << "/nothing/here" << QByteArray() << 404;
        QTest::newRow("unknown path, POST")
            << QByteArray("POST") << "/admin" << QByteArray("{}") << 404;
        // A path that exists but is asked with the wrong method gets 405, while an unknown path
        // gets 404.
        QTest::newRow("wrong method") << QByteArray("GET") << "/login" << QByteArray() << 405;
        QTest::newRow("PUT for POST") << QByteArray("PUT") << "/register/master"
                                      << js("{'deviceID':'01D1B2C3D4E5F604'}") << 405;
        QTest::newRow("login not JSON")
            << QByteArray("POST") << "/login" << QByteArray("email=demo@vigil.test") << 400;
        QTest::newRow("login a list")
            << QByteArray("POST") << "/login" << QByteArray("[1,2]") << 400;
        QTest::newRow("login a string")
            << QByteArray("POST") << "/login" << QByteArray("\"x\"") << 400;
        QTest::newRow("login no email")
            << QByteArray("POST") << "/login" << js("{'password':'demo1234'}") << 400;
        QTest::newRow("login email a number")
            << QByteArray("POST") << "/login" << js("{'email':5,'password':'x'}") << 400;
        QTest::newRow("login password a list")
            << QByteArray("POST") << "/login"
            << js("{'email':'demo@vigil.test','password':['demo1234']}") << 400;
        QTest::newRow("login token a number")
            << QByteArray("POST") << "/login"
            << js("{'email':'demo@vigil.test','password':'demo1234','gcmId':1}") << 400;
        QTest::newRow("register no password")
            << QByteArray("POST") << "/register" << js("{'email':'a@vigil.test'}") << 400;
        // Nesting this deep has to end as an ordinary parse error and must not use up the stack.
        QTest::newRow("register deep nesting")
            << QByteArray("POST") << "/register" << QByteArray(2000, '[') + QByteArray(2000, ']')
            << 400;
        QTest::newRow("code request email null")
            << QByteArray("POST") << "/verification-code" << js("{'email':null}") << 400;
        QTest::newRow("member qrcode a number")
            << QByteArray("POST") << "/register/member" << js("{'qrcode':12}") << 400;
        QTest::newRow("broken JSON") << QByteArray("POST") << "/register/master"
                                     << js("{'deviceID':'01D1B2C3D4E5F604'") << 400;
        // JSON can spell half of a surrogate pair, which is no character by itself and cannot be
        // written as valid UTF-8. Such text is refused before it can be stored.
        QTest::newRow("lone high surrogate")
            << QByteArray("POST") << "/updateSensorNickname"
            << QByteArray("{\"num\":1,\"nickname\":\"a\\ud800b\"}") << 400;
        QTest::newRow("lone low surrogate")
            << QByteArray("POST") << "/updateSensorNickname"
            << QByteArray("{\"num\":1,\"nickname\":\"\\uDC00\"}") << 400;
        // The escape that follows is a plain "A" and not the second half, so looking merely for
        // another escape would not be enough.
        QTest::newRow("high surrogate before an escape")
            << QByteArray("POST") << "/updateSensorNickname"
            << QByteArray("{\"num\":1,\"nickname\":\"\\ud800\\u0041\"}") << 400;
        // The names of members are checked as well as their values, even a name the service does
        // not use.
        QTest::newRow("surrogate in a name")
            << QByteArray("POST") << "/register"
            << QByteArray("{\"email\":\"a@vigil.test\",\"password\":\"pass1\",\"\\udbff\":1}")
            << 400;
        // These three bytes are the surrogate D800 written in the manner of UTF-8, which the
        // standard does not allow.
        QTest::newRow("encoded surrogate")
            << QByteArray("POST") << "/updateSensorNickname"
            << QByteArray("{\"num\":1,\"nickname\":\"\xed\xa0\x80\"}") << 400;
        QTest::newRow("not UTF-8") << QByteArray("POST") << "/updateSensorNickname"
                                   << QByteArray("{\"num\":1,\"nickname\":\"\xff\xfe\"}") << 400;
        QTest::newRow("10 MB body")
            << QByteArray("POST") << "/register/master"
            << js("{'deviceID':'") + QByteArray(10 * 1024 * 1024, '0') + "\"}" << 413;
        // The filler alone is as long as the largest body allowed, so the few characters of JSON
        // around it take the request over the limit.
        QTest::newRow("body just over the cap")
            << QByteArray("POST") << "/updateSensorNickname"
            << js("{'num':1,'nickname':'") + QByteArray(HttpServerBase::kMaxBody, 'x') + "\"}"
            << 413;
    }
    void badInput() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        auto f = started();
        QVERIFY(f);
        // This account has a session but no panel. A bad request therefore gets past the sign-in
        // check, and if it were accepted by mistake it could bind the office panel.
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        const Reply r = fresh->send(method, path, body);
        QVERIFY(r.answered);
        // Checked before the code, so that a page of HTML or plain text shows up in the failure
        // message.
        QVERIFY2(r.isJson(), r.body.left(200).constData());
        QCOMPARE(r.code(), code);
        // Nothing changed, and the service still serves.
        QVERIFY(f->sim.database().bindingsOf(kOffice).isEmpty());
        QCOMPARE(f->sim.database().accountByEmail("a@vigil.test"), std::nullopt);
        QCOMPARE(f->sim.database().nicknames(kHome).at(0), QStringLiteral("Front door"));
        // The same session is used again, which shows that the bad request has neither stopped the
        // service nor ended the session.
        QCOMPARE(fresh->post("/checklogin", {{"email", ""}}).code(), 200);
    }

    // Junk that is not HTTP at all, or is too big, gets an answer or a closed connection and
    // never keeps the service from serving others.
    void junkOnTheWire_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("answer"); // how the answer begins; empty: none
        QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n")
                                  << QByteArray("HTTP/1.1 400");
        // The length is given because the data starts with a NUL, where a plain C string would
        // already end.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe\r\n\r\n", 8)
                                << QByteArray("HTTP/1.1 400");
        QTest::newRow("endless request line")
            << QByteArray(200 * 1024, 'A') << QByteArray("HTTP/1.1 400");
        QTest::newRow("huge header")
            << "GET /checklogin HTTP/1.1\r\nHost: x\r\nX-Junk: " + QByteArray(200 * 1024, 'j') +
                   "\r\n\r\n"
            << QByteArray("HTTP/1.1 413");
        // Just one byte of the announced body is sent. The refusal has to come from the header
        // alone, since the rest never arrives.
        QTest::newRow("length of a gigabyte")
            << QByteArray("POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n{")
            << QByteArray("HTTP/1.1 413");
        // A request to switch to a WebSocket must not bring a body. Part of one is really sent, so
        // the service also has to cope with bytes that arrive after its answer.
        QTest::newRow("upgrade with a body")
            << "GET /push?token=abcdefgh1 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               "Sec-WebSocket-Version: 13\r\nContent-Length: 300000000\r\n\r\n" +
                   QByteArray(1024 * 1024, 'x')
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("broken header")
            << QByteArray("GET /checklogin HTTP/1.1\r\nHost x\x01\r\n\r\n") << QByteArray();
        // The request simply stops. The service cannot know that no more will come, so no answer
        // is expected and the exchange gets a short time limit.
        QTest::newRow("half a request") << QByteArray("POST /login HTT") << QByteArray();
    }
    void junkOnTheWire() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, answer);
        auto f = started();
        QVERIFY(f);
        const QByteArray got = rawExchange(f->sim.apiPort(), bytes, answer.isEmpty() ? 300 : 20000);
        QVERIFY2(got.startsWith(answer), got.left(100).constData());
        if (!answer.isEmpty()) {
            // The body after the blank line is JSON with a code in the 400s, also for input that
            // never became a request.
            QVERIFY(got.contains("\r\n\r\n{\"code\":4"));
            // The service has to let go of the connection too, or such input would pile up open
            // sockets.
            QTRY_COMPARE(f->sim.account()->connectionCount(), 0); // closed and forgotten
        }
        // A new client is served as usual; 401 is the normal answer without a session.
        auto c = f->client();
        QCOMPARE(c->post("/checklogin", {{"email", ""}}).code(), 401);
    }

    // The services and the relay share one database: the identity a sign-in gives works on the
    // relay, a panel's events become the notes of its users, and relay faults reach the relay.
    void theWholeSimulator() {
        auto f = started();
        QVERIFY(f);
        QVERIFY(f->sim.relay());
        QVERIFY(f->sim.relayPort() > 0);
        auto demo = f->client();
        const QString demoId =
            demo->login("demo@vigil.test", "demo1234").json().value("myID").toString();
        auto member = f->client();
        const QString memberId =
            member->login("member@vigil.test", "member1234").json().value("myID").toString();
        const int unread = member->get("/pushnote/unread").json().value("count").toInt();

        RelayLink watcher(f->sim.relayPort());
        watcher.send(memberId + "0000000000000000" + "770100");
        // The master must not arm before the watcher's login has been taken, or the watcher could
        // miss the message. Waiting for an answer to a request on the same connection settles the
        // order.
        watcher.send(memberId + kHome + "FC00"); // its answer shows the login has been taken
        QTRY_VERIFY_WITH_TIMEOUT(watcher.saw("7C06"), 10000);
        RelayLink master(f->sim.relayPort());
        master.send(demoId + "0000000000000000" + "770100");
        master.send(demoId + kHome + "310103");              // arm
        QTRY_VERIFY_WITH_TIMEOUT(watcher.saw("310"), 10000); // the member sees the master's arming
        // The unread count goes up over HTTP for something that happened on the relay, which works
        // only because both use the same database.
        QTRY_VERIFY_WITH_TIMEOUT(
            member->get("/pushnote/unread").json().value("count").toInt() > unread, 10000);
        const QString note = member->get("/pushnote?page=1")
                                 .json()
                                 .value("data")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value("message")
                                 .toString();
        // The note names the user who armed, after the 20 characters of time and space.
        QVERIFY2(note.mid(20).contains("demo@vigil.test"), qPrintable(note));

        SimFaults faults;
        faults.unreachable = true;
        faults.delayMs = 5;
        f->sim.setFaults(faults);
        QVERIFY(f->sim.relay()->faults().unreachable);
        QCOMPARE(f->sim.relay()->faults().delayMs, 5);
        master.send(demoId + kHome + "310101");
        // This reply is a status line and not a frame, so saw() has to match it as a whole line.
        QTRY_VERIFY_WITH_TIMEOUT(master.saw("msg:success 0"), 10000);
    }

    void faults() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");

        SimFaults faults;
        faults.httpNonJson = true;
        f->sim.setFaults(faults);
        Reply r = demo->get("/pushnote/unread");
        QVERIFY(r.answered);
        QVERIFY(!r.isJson());
        QVERIFY(!r.body.isEmpty());

        // Reset before each new fault, so that every step has a single fault switched on and the
        // effect can be told apart.
        faults = {};
        faults.httpDown = true;
        f->sim.setFaults(faults);
        r = demo->post("/checklogin", {{"email", ""}});
        // Differs from the fault before, where an answer came but was not JSON. Here the client
        // gets no reply to read.
        QVERIFY(!r.answered); // no HTTP answer at all

        faults = {};
        faults.httpSlowMs = 300;
        f->sim.setFaults(faults);
        QElapsedTimer t;
        t.start();
        r = demo->post("/checklogin", {{"email", ""}});
        QVERIFY(t.elapsed() >= 300);
        // A slow answer is still a right one: the delay changes the time and not the result.
        QCOMPARE(r.code(), 200);

        f->sim.setFaults({});
        QCOMPARE(demo->post("/checklogin", {{"email", ""}}).code(), 200);
        // A list with a mistake is refused as a whole: a number that is not one, a value for a
        // switch that takes none, and an unknown name. Ignoring them would let a test run without
        // the fault it asked for.
        QVERIFY(!SimFaults::parse("http-slow=x"));
        QVERIFY(!SimFaults::parse("http-down=1"));
        QVERIFY(!SimFaults::parse("teleport"));
        const auto parsed = SimFaults::parse("unreachable,drop-after=3,delay=250,garble,"
                                             "bad-checksum,http-slow=100,http-down,http-nonjson");
        QVERIFY(parsed);
        QVERIFY(parsed->unreachable && parsed->garble && parsed->badChecksum);
        QCOMPARE(parsed->dropAfterFrames, 3);
        QCOMPARE(parsed->delayMs, 250);
        QCOMPARE(parsed->httpSlowMs, 100);
        QVERIFY(parsed->httpDown && parsed->httpNonJson);
    }

    // Everything the services keep survives stopping and starting the simulator on the folder.
    void survivesRestart() {
        auto f = started();
        QVERIFY(f);
        auto demo = f->signedIn("demo@vigil.test", "demo1234");
        auto fresh = f->signedIn("new@vigil.test", "new12345");
        QCOMPARE(fresh->post("/register/master", {{"deviceID", kOffice}}).code(), 200);
        QCOMPARE(demo->post("/updateSensorNickname", {{"num", 7}, {"nickname", "Cellar"}}).code(),
                 200);
        QCOMPARE(demo->post("/updateDevice", {{"isPushNotificationRepeat", true}}).code(), 200);
        QCOMPARE(
            f->client()
                ->post("/register",
                       {{"email", "later@vigil.test"}, {"password", "later1"}, {"locale", "it"}})
                .code(),
            200);
        // The link is taken before the stop and used after the restart, so its token has to come
        // from the stored data.
        const QString link = linkIn(f->sim.outbox().last().body);
        f->sim.account()->panelEvent(kHome, QStringLiteral("Armed by demo@vigil.test"));
        const QString myID =
            demo->login("demo@vigil.test", "demo1234").json().value("myID").toString();

        f->sim.stop();
        QVERIFY(!f->sim.isRunning());
        // Only the folder is handed over. Everything checked from here on must have been read back
        // from it.
        SimulatorOptions options;
        options.dataDir = f->dir.path();
        QVERIFY(f->sim.start(options));
        // The fixture's clock is set again after the start, so that the age of sessions, links and
        // notes is measured on the same time as before.
        f->sim.database().setClock([&f] { return f->now; });
        // A new client is needed because the service may be listening on another port now. It
        // takes over the old cookie and does not sign in first, so the first check proves that the
        // session itself was kept.
        auto again = std::make_unique<Client>(f->api());
        again->cookie = demo->cookie; // sessions survive too
        QCOMPARE(again->post("/checklogin", {{"email", ""}}).code(), 200);
        // The identity must be the same as before the stop, since the app and the relay know the
        // user by it.
        QCOMPARE(again->login("demo@vigil.test", "demo1234").json().value("myID").toString(), myID);
        QCOMPARE(again->get("/getSensorList").array().at(6).toObject().value("nickname").toString(),
                 QStringLiteral("Cellar"));
        QVERIFY(again->get("/getPushNotificationConfig")
                    .json()
                    .value("isPushNotificationRepeat")
                    .toBool());
        QVERIFY(again->get("/pushnote?page=1")
                    .json()
                    .value("data")
                    .toArray()
                    .at(0)
                    .toObject()
                    .value("message")
                    .toString()
                    .endsWith(" Armed by demo@vigil.test"));
        QCOMPARE(again->login("new@vigil.test", "new12345").json().value("deviceID").toString(),
                 kOffice);
        // The account was not confirmed when the simulator stopped, so this covers the waiting
        // registration: its token, its password and the language stored with it are all needed to
        // finish it.
        QCOMPARE(confirmLink(*again, f->api(), link, "later1").status, 200);
        QCOMPARE(again->login("later@vigil.test", "later1").code(), 200);
    }
};

// Starts the tests with a QCoreApplication, which gives the sockets and timers their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TstSimAccount)
#include "tst_sim_account.moc"
