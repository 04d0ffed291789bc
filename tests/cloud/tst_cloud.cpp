#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>

#include "CloudApi.h"
#include "TestHttpServer.h"

using namespace vigil;

using Headers = TestHttpServer::Headers;
using Invoke = std::function<void(CloudApi&, UrlRequest::Callback)>;
Q_DECLARE_METATYPE(Invoke)

namespace {

// The account service and the relay web server as the app is configured, plus a stranger.
struct Rig {
    TestHttpServer service, web, other;
    ManualClock clock;
    Scheduler scheduler{clock};
    HttpTransport transport{scheduler};
    CloudApi api{transport};
    Rig() { api.setSettings({service.base(), web.base()}); }
    UrlRequest& http() { return api.urlRequest(); }
};

struct Answer {
    bool called = false;
    QString text;
};
UrlRequest::Callback into(Answer& a) {
    return [&a](const QString& text) {
        a.called = true;
        a.text = text;
    };
}

// The service's answer as the text it came as, for the table of calls.
CloudApi::Callback asText(UrlRequest::Callback c) {
    return [c = std::move(c)](const ServiceAnswer& a) { c(a.text()); };
}

void pumpEvents() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Sets the session cookie through an answer of the account service.
#define GIVE_COOKIE(rig, value)                                                                    \
    do {                                                                                           \
        (rig).service.setHandler([](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {     \
            TestHttpServer::answer(r, s, 200, "{}", {{"Set-Cookie", value}});                      \
        });                                                                                        \
        Answer given_;                                                                             \
        (rig).http().post_back({}, QUrl((rig).service.base() + "/login"), into(given_));           \
        QTRY_VERIFY(given_.called);                                                                \
        QCOMPARE((rig).http().cookie(), QByteArray(value));                                        \
    } while (false)

// Everything in flight has ended: nothing more can call back.
#define SETTLE(rig)                                                                                \
    do {                                                                                           \
        QTRY_COMPARE((rig).transport.pendingCount(), 0);                                           \
        pumpEvents();                                                                              \
    } while (false)

QUrl closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(port));
}

} // namespace

class TestCloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cookieIsTheLastSetCookieInAnyCase_data() {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("cookie");
        QTest::newRow("none") << Headers{} << QByteArray();
        QTest::newRow("lower case") << Headers{{"set-cookie", "s=1"}} << QByteArray("s=1");
        QTest::newRow("upper case") << Headers{{"SET-COOKIE", "s=2"}} << QByteArray("s=2");
        QTest::newRow("whole value, attributes too")
            << Headers{{"Set-Cookie", "vsid=a1; Path=/; HttpOnly; Max-Age=600"}}
            << QByteArray("vsid=a1; Path=/; HttpOnly; Max-Age=600");
        QTest::newRow("last of several wins") << Headers{{"Set-Cookie", "a=1"},
                                                         {"X-Between", "x"},
                                                         {"set-cookie", "b=2"},
                                                         {"sEt-CoOkIe", "c=3"}}
                                              << QByteArray("c=3");
    }
    void cookieIsTheLastSetCookieInAnyCase() {
        QFETCH(Headers, headers);
        QFETCH(QByteArray, cookie);
        Rig rig;
        rig.service.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, s, 200, "{}", headers);
        });
        Answer first, second;
        rig.http().post_back({{"email", "u@x.test"}}, QUrl(rig.service.base() + "/login"),
                             into(first));
        QTRY_VERIFY(first.called);
        rig.http().get_back(QUrl(rig.service.base() + "/pushnote/unread"), into(second));
        QTRY_VERIFY(second.called);

        QCOMPARE(rig.service.requests.size(), 2);
        QVERIFY(!rig.service.requests[0].has("Cookie")); // nothing held before the first answer
        QCOMPARE(rig.http().cookie(), cookie);
        QCOMPARE(rig.service.requests[1].has("Cookie"), !cookie.isEmpty());
        QCOMPARE(rig.service.requests[1].value("Cookie"), cookie);
    }

    void cookieGoesOnlyToOurServers() {
        Rig rig;
        GIVE_COOKIE(rig, "sid=1");
        rig.other.setHandler([](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, s, 200, "landed", {{"Set-Cookie", "planted=1"}});
        });
        rig.service.setHandler([&](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path == "/to-other")
                TestHttpServer::answer(r, s, 302, "",
                                       {{"Location", (rig.other.base() + "/in").toUtf8()}});
            else if (seen.path == "/to-web")
                TestHttpServer::answer(r, s, 302, "",
                                       {{"Location", (rig.web.base() + "/in").toUtf8()}});
            else
                TestHttpServer::answer(r, s, 200, "service");
        });

        Answer viaWeb, direct, redirected, toWeb, after;
        rig.http().get_back(QUrl(rig.web.base() + "/appVer.php"), into(viaWeb));
        rig.http().get_back(QUrl(rig.other.base() + "/x"), into(direct));
        QTRY_VERIFY(viaWeb.called && direct.called);
        QCOMPARE(rig.web.requests.last().value("Cookie"), "sid=1");
        QVERIFY(!rig.other.requests.last().has("Cookie"));
        // A stranger's cookie is not taken up either.
        QCOMPARE(rig.http().cookie(), "sid=1");

        rig.http().post_back({}, QUrl(rig.service.base() + "/to-other"), into(redirected));
        QTRY_VERIFY(redirected.called);
        QCOMPARE(redirected.text, "landed");
        QCOMPARE(rig.other.requests.last().path, "/in");
        QVERIFY(!rig.other.requests.last().has("Cookie"));

        rig.http().post_back({}, QUrl(rig.service.base() + "/to-web"), into(toWeb));
        QTRY_VERIFY(toWeb.called);
        QCOMPARE(rig.web.requests.last().value("Cookie"), "sid=1");

        rig.http().get_back(QUrl(rig.service.base() + "/checklogin"), into(after));
        QTRY_VERIFY(after.called);
        QCOMPARE(rig.service.requests.last().value("Cookie"), "sid=1");
    }

    void sameOrigin_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("same");
        QTest::newRow("path and query differ") << "http://h.test:3000"
                                               << "http://h.test:3000/a?b" << true;
        QTest::newRow("host letter case") << "http://h.test:3000"
                                          << "http://H.TEST:3000/" << true;
        QTest::newRow("default port written out") << "http://h.test"
                                                  << "http://h.test:80/x" << true;
        QTest::newRow("other port") << "http://h.test:3000"
                                    << "http://h.test:3001/" << false;
        QTest::newRow("other scheme") << "http://h.test:3000"
                                      << "https://h.test:3000/" << false;
        QTest::newRow("host suffix") << "http://h.test:3000"
                                     << "http://h.test.evil:3000/" << false;
        QTest::newRow("user info trick") << "http://h.test:3000"
                                         << "http://h.test:3000@evil:3000/" << false;
        QTest::newRow("nothing configured") << ""
                                            << "http://h.test/" << false;
    }
    void sameOrigin() {
        QFETCH(QString, configured);
        QFETCH(QString, address);
        QFETCH(bool, same);
        QCOMPARE(UrlRequest::sameOrigin(QUrl(address), QUrl(configured)), same);
    }

    // Each hop is a GET carrying the cookie the previous answer set; the caller gets the end.
    void redirectsAreFollowedHopByHop_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // %1: the service's base address
        QTest::newRow("POST, 302, relative") << QByteArray("POST") << 302 << "mid";
        QTest::newRow("PUT, 303, absolute") << QByteArray("PUT") << 303 << "%1/a/mid";
        QTest::newRow("GET, 307, dot segments") << QByteArray("GET") << 307 << "../a/./mid";
        QTest::newRow("POST, 200 with Location") << QByteArray("POST") << 200 << "/a/mid";
    }
    void redirectsAreFollowedHopByHop() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, location);
        Rig rig;
        rig.service.setHandler([&](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path == "/a/start")
                TestHttpServer::answer(
                    r, s, status, "not this",
                    {{"Set-Cookie", "hop=1"},
                     {"Location", QString(location).replace("%1", rig.service.base()).toUtf8()}});
            else if (seen.path == "/a/mid")
                TestHttpServer::answer(r, s, 302, "",
                                       {{"set-cookie", "hop=2"}, {"Location", "/final"}});
            else
                TestHttpServer::answer(r, s, 200, "final body");
        });
        Answer answer;
        const QUrl start(rig.service.base() + "/a/start");
        if (method == "POST")
            rig.http().post_back({{"k", 1}}, start, into(answer));
        else if (method == "PUT")
            rig.http().put_back({{"k", 1}}, start, into(answer));
        else
            rig.http().get_back(start, into(answer));
        QTRY_VERIFY(answer.called);
        QCOMPARE(answer.text, "final body");

        const auto& seen = rig.service.requests;
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].method, method);
        QCOMPARE(seen[1].method, "GET");
        QCOMPARE(seen[1].path, "/a/mid");
        QCOMPARE(seen[1].value("Cookie"), "hop=1");
        QVERIFY(seen[1].body.isEmpty());
        QCOMPARE(seen[2].path, "/final");
        QCOMPARE(seen[2].value("Cookie"), "hop=2");
        QCOMPARE(rig.http().cookie(), "hop=2");
    }

    void redirectsThatNeverEnd_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("called");
        QTest::newRow("ten hops") << "/hop/10" << 11 << true;
        QTest::newRow("eleven hops") << "/hop/11" << 11 << false;
        QTest::newRow("to itself") << "/loop" << 11 << false;
        QTest::newRow("to a local file") << "/to-file" << 1 << false;
    }
    void redirectsThatNeverEnd() {
        QFETCH(QString, start);
        QFETCH(int, requests);
        QFETCH(bool, called);
        Rig rig;
        rig.service.setHandler([](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            QByteArray to;
            if (seen.path.startsWith("/hop/")) {
                const int n = seen.path.mid(5).toInt();
                if (n == 0) return TestHttpServer::answer(r, s, 200, "end");
                to = "/hop/" + QByteArray::number(n - 1);
            } else if (seen.path == "/loop") {
                to = "/loop";
            } else {
                to = "file:///etc/hostname";
            }
            TestHttpServer::answer(r, s, 302, "", {{"Location", to}});
        });
        Answer answer;
        rig.http().get_back(QUrl(rig.service.base() + start), into(answer));
        QTRY_COMPARE(rig.service.requests.size(), requests);
        SETTLE(rig);
        QCOMPARE(rig.service.requests.size(), requests);
        QCOMPARE(answer.called, called);
        if (called) QCOMPARE(answer.text, "end");
    }

    void statusIsNeverJudged_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500 with JSON") << 500 << QByteArray(R"({"code":500,"msg":"boom"})");
        QTest::newRow("401 with JSON") << 401 << QByteArray(R"({"code":401})");
        QTest::newRow("404 with text") << 404 << QByteArray("not here");
        QTest::newRow("200 without body") << 200 << QByteArray();
        QTest::newRow("204") << 204 << QByteArray();
    }
    void statusIsNeverJudged() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Rig rig;
        rig.service.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, s, status, body);
        });
        Answer answer;
        rig.http().post_back({}, QUrl(rig.service.base() + "/login"), into(answer));
        QTRY_VERIFY(answer.called);
        QCOMPARE(answer.text, QString::fromUtf8(body));
        QCOMPARE(UrlRequest::decode_back(answer.text).has_value(),
                 !body.isEmpty() && body[0] == '{');
    }

    void failuresCallNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("answer over 1 MiB") << "huge";
        QTest::newRow("peer drops mid-answer") << "dropped";
    }
    void failuresCallNothing() {
        QFETCH(QString, kind);
        Rig rig;
        rig.service.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            if (kind == "huge")
                return TestHttpServer::answerAndClose(
                    r, s, QByteArray(HttpTransport::kMaxBodyBytes + 1, '['));
            QHttpServerResponder resp = TestHttpServer::makeResponder(r, s);
            resp.writeStatusLine();
            resp.writeHeader("Content-Length", "50");
            resp.writeBody(R"({"code":200)");
            s->disconnectFromHost();
        });
        Answer answer;
        const QUrl url = kind == "refused" ? closedPort() : QUrl(rig.service.base() + "/login");
        rig.http().post_back({{"email", "u@x.test"}}, url, into(answer));
        if (kind != "refused") QTRY_COMPARE(rig.service.requests.size(), 1);
        SETTLE(rig);
        QVERIFY(!answer.called);
    }

    // A caller that asks to hear of failures hears each exactly once, with what went wrong, and
    // never the answer callback; once its context is gone it hears nothing at all.
    void failuresAreToldOnce_data() {
        using Kind = ExchangeFailure::Kind;
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kind");
        QTest::newRow("connection refused") << "refused" << int(Kind::Refused);
        QTest::newRow("not an HTTP address") << "ftp" << int(Kind::Refused);
        QTest::newRow("redirect to a local file") << "to-file" << int(Kind::Refused);
        QTest::newRow("connection reset") << "reset" << int(Kind::Broken);
        QTest::newRow("closed without a word") << "closed" << int(Kind::Broken);
        QTest::newRow("peer drops mid-answer") << "dropped" << int(Kind::Broken);
        QTest::newRow("answer over 1 MiB") << "huge" << int(Kind::Broken);
        QTest::newRow("not HTTP") << "junk" << int(Kind::Broken);
        QTest::newRow("silent server") << "silent" << int(Kind::TimedOut);
        QTest::newRow("eleven redirects") << "hop/11" << int(Kind::TooManyRedirects);
    }
    void failuresAreToldOnce() {
        QFETCH(QString, how);
        QFETCH(int, kind);
        Rig rig;
        // Resets the connection (RST) as soon as the request is in.
        QTcpServer resetter;
        QVERIFY(resetter.listen(QHostAddress::LocalHost, 0));
        connect(&resetter, &QTcpServer::newConnection, &resetter, [&] {
            while (QTcpSocket* s = resetter.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    const linger hard{1, 0};
                    ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                                 sizeof hard);
                    s->abort();
                    s->deleteLater();
                });
            }
        });
        rig.service.setHandler([&](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path.startsWith("/hop/")) {
                const int n = seen.path.mid(5).toInt();
                if (n == 0) return TestHttpServer::answer(r, s, 200, "end");
                return TestHttpServer::answer(r, s, 302, "",
                                              {{"Location", "/hop/" + QByteArray::number(n - 1)}});
            }
            if (seen.path == "/to-file")
                return TestHttpServer::answer(r, s, 302, "",
                                              {{"Location", "file:///etc/hostname"}});
            if (seen.path == "/huge")
                return TestHttpServer::answerAndClose(
                    r, s, QByteArray(HttpTransport::kMaxBodyBytes + 1, '['));
            if (seen.path == "/closed") return s->disconnectFromHost();
            if (seen.path == "/junk") {
                s->write("SSH-2.0-nothing\r\n\r\n");
                return s->disconnectFromHost();
            }
            if (seen.path == "/dropped") {
                QHttpServerResponder resp = TestHttpServer::makeResponder(r, s);
                resp.writeStatusLine();
                resp.writeHeader("Content-Length", "50");
                resp.writeBody(R"({"code":200)");
                return s->disconnectFromHost();
            }
            // "/silent": no answer at all.
        });
        const QUrl url =
            how == "refused" ? closedPort()
            : how == "ftp"   ? QUrl("ftp://127.0.0.1/login")
            : how == "reset"
                ? QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(resetter.serverPort()))
                : QUrl(rig.service.base() + "/" + how);

        int answers = 0, goneHeard = 0;
        QList<ExchangeFailure> failures;
        QObject screen;
        auto gone = std::make_unique<QObject>();
        rig.http().post_back(
            {{"email", "u@x.test"}}, url, [&](const QString&) { ++answers; }, &screen,
            [&](const ExchangeFailure& f) { failures << f; });
        rig.http().get_back(
            url, [&](const QString&) { ++goneHeard; }, gone.get(),
            [&](const ExchangeFailure&) { ++goneHeard; });
        gone.reset();
        if (how == "silent") {
            QTRY_COMPARE(rig.service.requests.size(), 2);
            rig.clock.advance(HttpTransport::kDefaultTimeoutMs - 1);
            pumpEvents();
            QVERIFY(failures.isEmpty()); // not before its time
            rig.clock.advance(1);
        }
        QTRY_COMPARE(failures.size(), 1);
        SETTLE(rig);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(int(failures.first().kind), kind);
        QVERIFY(!failures.first().detail.isEmpty());
        QCOMPARE(answers, 0);
        QCOMPARE(goneHeard, 0);
    }

    void decodeBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("json");
        QTest::newRow("object") << R"( {"code":200,"data":[1,2]} )" << true;
        QTest::newRow("list") << "[{\"nickname\":\"\"}]" << true;
        QTest::newRow("number") << "42" << true;
        QTest::newRow("text") << "\"hi\"" << true;
        QTest::newRow("null") << "null" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("white space") << " \n" << false;
        QTest::newRow("plain word") << "notLogin" << false;
        QTest::newRow("two values") << "1,2" << false;
        QTest::newRow("two objects") << "{} {}" << false;
        QTest::newRow("cut short") << R"({"code":2)" << false;
        QTest::newRow("bracket games") << "1],[2" << false;
    }
    void decodeBack() {
        QFETCH(QString, text);
        QFETCH(bool, json);
        const auto value = UrlRequest::decode_back(text);
        QCOMPARE(value.has_value(), json);
        if (json) QCOMPARE(*value, QJsonDocument::fromJson('[' + text.toUtf8() + ']').array()[0]);
    }

    // Each answer is parsed once; what is absent or of the wrong kind reads as absent.
    void serviceAnswerReadsCodeAndMsg_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("object");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::newRow("code and msg")
            << R"({"code":304,"msg":"exists"})" << true << true << true << 304 << "exists";
        QTest::newRow("no code") << R"({"msg":"insert member successfully"})" << true << true
                                 << false << -1 << "insert member successfully";
        QTest::newRow("code as text") << R"({"code":"200"})" << true << true << true << -1 << "";
        QTest::newRow("code not whole") << R"({"code":200.5})" << true << true << true << -1 << "";
        QTest::newRow("msg not text") << R"({"code":1,"msg":7})" << true << true << true << 1 << "";
        QTest::newRow("a list") << R"([{"code":200}])" << true << false << false << -1 << "";
        QTest::newRow("a page") << "<html>502</html>" << false << false << false << -1 << "";
        QTest::newRow("empty") << "" << false << false << false << -1 << "";
    }
    void serviceAnswerReadsCodeAndMsg() {
        QFETCH(QString, text);
        QFETCH(bool, json);
        QFETCH(bool, object);
        QFETCH(bool, hasCode);
        QFETCH(int, code);
        QFETCH(QString, msg);
        const ServiceAnswer a(text);
        QCOMPARE(a.text(), text);
        QCOMPARE(a.isJson(), json);
        QCOMPARE(a.isObject(), object);
        QCOMPARE(a.hasCode(), hasCode);
        QCOMPARE(a.code(), code);
        QCOMPARE(a.msg(), msg);
        QCOMPARE(a.string("msg"), msg);
    }

    void typedCallsSendWhatTheServerExpects_data() {
        QTest::addColumn<Invoke>("invoke");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QVariant>("body"); // a QJsonObject, or nothing for no body
        using C = UrlRequest::Callback;
        auto json = [](QJsonObject o) { return QVariant::fromValue(o); };
        const QVariant none;
        const QVariantMap noQuery;
        const QString service = "service", web = "web";

        QTest::newRow("login") << Invoke([](CloudApi& a, C c) {
            a.login("u@x.test", "pw", "apns-1", "", asText(c));
        }) << service << QByteArray("POST")
                               << "/login" << noQuery
                               << json({{"email", "u@x.test"},
                                        {"password", "pw"},
                                        {"apnsId", "apns-1"},
                                        {"gcmId", ""}});
        QTest::newRow("login with code")
            << Invoke([](CloudApi& a, C c) { a.loginWithCode("u@x.test", "123456", asText(c)); })
            << service << QByteArray("POST") << "/login" << noQuery
            << json({{"email", "u@x.test"}, {"verification_code", "123456"}});
        QTest::newRow("register") << Invoke([](CloudApi& a, C c) {
            a.registerAccount("u@x.test", "pw", CloudApi::localeFor(6), asText(c));
        }) << service << QByteArray("POST")
                                  << "/register" << noQuery
                                  << json({{"email", "u@x.test"},
                                           {"password", "pw"},
                                           {"locale", "zh-TW"}});
        QTest::newRow("verification code")
            << Invoke([](CloudApi& a, C c) { a.verificationCode("u@x.test", "de", asText(c)); })
            << service << QByteArray("POST") << "/verification-code" << noQuery
            << json({{"email", "u@x.test"}, {"locale", "de"}});
        QTest::newRow("password") << Invoke([](CloudApi& a, C c) {
            a.setPassword("new pw", asText(c));
        }) << service << QByteArray("PUT")
                                  << "/password" << noQuery << json({{"password", "new pw"}});
        QTest::newRow("check login")
            << Invoke([](CloudApi& a, C c) { a.checkLogin(asText(c)); }) << service
            << QByteArray("POST") << "/checklogin" << noQuery << json({{"email", ""}});
        QTest::newRow("notes page")
            << Invoke([](CloudApi& a, C c) { a.pushnote(3, asText(c)); }) << service
            << QByteArray("GET") << "/pushnote" << QVariantMap{{"page", "3"}} << none;
        QTest::newRow("unread notes")
            << Invoke([](CloudApi& a, C c) { a.pushnoteUnread(asText(c)); }) << service
            << QByteArray("GET") << "/pushnote/unread" << noQuery << none;
        QTest::newRow("QR code") << Invoke([](CloudApi& a, C c) { a.getQrCode(asText(c)); })
                                 << service << QByteArray("GET") << "/getqrcode" << noQuery << none;
        QTest::newRow("bind master")
            << Invoke([](CloudApi& a, C c) { a.registerMaster("0123456789ABCDEF", asText(c)); })
            << service << QByteArray("POST") << "/register/master" << noQuery
            << json({{"deviceID", "0123456789ABCDEF"}});
        QTest::newRow("join as member")
            << Invoke([](CloudApi& a, C c) { a.registerMember("0123456789ABCDEF:tok", asText(c)); })
            << service << QByteArray("POST") << "/register/member" << noQuery
            << json({{"qrcode", "0123456789ABCDEF:tok"}});
        QTest::newRow("unbind self")
            << Invoke([](CloudApi& a, C c) { a.unbindSelf(asText(c)); }) << service
            << QByteArray("POST") << "/unbind-self" << noQuery << json({});
        QTest::newRow("unbind member")
            << Invoke([](CloudApi& a, C c) { a.unbindMember("m@x.test", asText(c)); }) << service
            << QByteArray("POST") << "/unbind/m%40x.test" << noQuery << json({{"varno", "ass"}});
        QTest::newRow("members") << Invoke([](CloudApi& a, C c) { a.deviceMembers(asText(c)); })
                                 << service << QByteArray("GET") << "/device/members" << noQuery
                                 << none;
        QTest::newRow("sensor list")
            << Invoke([](CloudApi& a, C c) { a.getSensorList(asText(c)); }) << service
            << QByteArray("GET") << "/getSensorList" << noQuery << none;
        QTest::newRow("sensor nickname")
            << Invoke([](CloudApi& a, C c) { a.updateSensorNickname(7, "Hall \"1\"", asText(c)); })
            << service << QByteArray("POST") << "/updateSensorNickname" << noQuery
            << json({{"num", 7}, {"nickname", "Hall \"1\""}});
        QTest::newRow("push config")
            << Invoke([](CloudApi& a, C c) { a.getPushNotificationConfig(asText(c)); }) << service
            << QByteArray("GET") << "/getPushNotificationConfig" << noQuery << none;
        QTest::newRow("push repeat")
            << Invoke([](CloudApi& a, C c) { a.updateDeviceRepeat(false, asText(c)); }) << service
            << QByteArray("POST") << "/updateDevice" << noQuery
            << json({{"isPushNotificationRepeat", false}});
        QTest::newRow("push times")
            << Invoke([](CloudApi& a, C c) { a.updateDeviceTimes(3, 15, asText(c)); }) << service
            << QByteArray("POST") << "/updateDevice" << noQuery
            << json({{"pushNotificationTimes", 3}, {"pushNotificationInterval", 15}});
        QTest::newRow("app version") << Invoke([](CloudApi& a, C c) { a.appVer(c); }) << web
                                     << QByteArray("GET") << "/appVer.php" << noQuery << none;
        const QString qrText = "0123456789ABCDEF:a b&c=d+e#f%/?é";
        QTest::newRow("QR picture name")
            << Invoke([qrText](CloudApi& a, C c) { a.qrPictureName(qrText, c); }) << web
            << QByteArray("GET") << "/qr/qrcode.php" << QVariantMap{{"data", qrText}} << none;
    }
    void typedCallsSendWhatTheServerExpects() {
        QFETCH(Invoke, invoke);
        QFETCH(QString, server);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QVariant, body);
        Rig rig;
        for (TestHttpServer* s : {&rig.service, &rig.web})
            s->setHandler([](const auto& seen, QTcpSocket* sock, const QHttpServerRequest& r) {
                TestHttpServer::answer(r, sock, 200, "answer to " + seen.path.toUtf8());
            });
        TestHttpServer& target = server == "web" ? rig.web : rig.service;
        Answer answer;
        invoke(rig.api, into(answer));
        QTRY_VERIFY(answer.called);
        QCOMPARE(rig.service.requests.size() + rig.web.requests.size(), 1);
        QCOMPARE(target.requests.size(), 1);

        const auto& seen = target.requests[0];
        QCOMPARE(answer.text, "answer to " + seen.path);
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.path, path);
        QVariantMap gotQuery;
        for (const auto& [k, v] : seen.query.queryItems(QUrl::FullyDecoded))
            gotQuery[k] = v;
        QCOMPARE(gotQuery, query);
        if (body.isValid()) {
            QCOMPARE(seen.value("Content-Type"), "application/json");
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(seen.body, &error);
            QVERIFY2(doc.isObject(), seen.body.constData());
            QCOMPARE(doc.object(), body.value<QJsonObject>());
        } else {
            QVERIFY(seen.body.isEmpty());
        }
    }

    // The picture name is asked with an extra "/" before its path. Qt 6.4 folds a double slash at
    // the start of a path on the wire, so it shows only behind a web address with a path.
    void qrPictureAddressKeepsItsExtraSlash() {
        Rig rig;
        rig.api.setSettings({rig.service.base(), rig.web.base() + "/relay"});
        rig.web.setHandler([](const auto&, QTcpSocket* sock, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, sock, 200, "name");
        });
        Answer answer;
        rig.api.qrPictureName("P", into(answer));
        QTRY_VERIFY(answer.called);
        QCOMPARE(rig.web.requests.size(), 1);
        QCOMPARE(rig.web.requests[0].path, QString("/relay//qr/qrcode.php"));
    }

    void unbindAddressIsOneSegment_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("path"); // "" when nothing may be sent
        QTest::newRow("space, plus, at") << "a b+c@x.test"
                                         << "/unbind/a%20b%2Bc%40x.test";
        QTest::newRow("slashes and dots") << "x/../y@x.test"
                                          << "/unbind/x%2F..%2Fy%40x.test";
        QTest::newRow("query and fragment") << "a?b#c@x.test"
                                            << "/unbind/a%3Fb%23c%40x.test";
        QTest::newRow("not ASCII") << "é@x.test"
                                   << "/unbind/%C3%A9%40x.test";
        QTest::newRow("only dots") << ".."
                                   << "";
    }
    void unbindAddressIsOneSegment() {
        QFETCH(QString, email);
        QFETCH(QString, path);
        Rig rig;
        Answer answer;
        rig.api.unbindMember(email, asText(into(answer)));
        if (path.isEmpty()) {
            SETTLE(rig);
            QVERIFY(rig.service.requests.isEmpty());
            QVERIFY(!answer.called);
            return;
        }
        QTRY_VERIFY(answer.called);
        QCOMPARE(rig.service.requests.size(), 1);
        const auto& seen = rig.service.requests[0];
        QCOMPARE(seen.path, path);
        QCOMPARE(QUrl::fromPercentEncoding(seen.path.mid(8).toUtf8()), email);
    }

    void qrPictureDownload_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file"); // "" when refused or failed
        QTest::addColumn<bool>("sent");
        const int cap = int(CloudApi::kMaxQrPictureBytes);
        const QString longest(100, 'a');
        QTest::newRow("plain name") << "qr_Ab-12.3" << 500 << 200 << "qr_Ab-12.3.png" << true;
        QTest::newRow("white space around") << " qr1\n" << 500 << 200 << "qr1.png" << true;
        QTest::newRow("100 characters") << longest << 500 << 200 << longest + ".png" << true;
        QTest::newRow("exactly 2 MiB") << "big" << cap << 200 << "big.png" << true;
        QTest::newRow("over 2 MiB") << "big" << cap + 1 << 200 << "" << true;
        QTest::newRow("server error") << "gone" << 20 << 404 << "" << true;
        QTest::newRow("101 characters") << longest + "a" << 500 << 200 << "" << false;
        QTest::newRow("parent") << "../x" << 500 << 200 << "" << false;
        QTest::newRow("path") << "a/b" << 500 << 200 << "" << false;
        QTest::newRow("backslash") << "a\\b" << 500 << 200 << "" << false;
        QTest::newRow("hidden") << ".hidden" << 500 << 200 << "" << false;
        QTest::newRow("encoded slash") << "a%2Fb" << 500 << 200 << "" << false;
        QTest::newRow("empty") << "" << 500 << 200 << "" << false;
        QTest::newRow("not ASCII") << "qré" << 500 << 200 << "" << false;
        QTest::newRow("dots inside") << "a..b" << 500 << 200 << "a..b.png" << true;
    }
    void qrPictureDownload() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, status);
        QFETCH(QString, file);
        QFETCH(bool, sent);
        Rig rig;
        GIVE_COOKIE(rig, "sid=1");
        const QByteArray picture(size, '\x89');
        rig.web.setHandler([&](const auto&, QTcpSocket* s, const QHttpServerRequest& r) {
            TestHttpServer::answer(r, s, status, picture, {{"Content-Type", "image/png"}});
        });
        QTemporaryDir dir;
        std::optional<QString> result;
        rig.api.downloadQrPicture(name, dir.path(), [&](const QString& p) { result = p; });
        QTRY_VERIFY(result.has_value());
        SETTLE(rig);

        QCOMPARE(*result, file.isEmpty() ? QString() : dir.filePath(file));
        QCOMPARE(rig.web.requests.size(), sent ? 1 : 0);
        if (sent) {
            const auto& seen = rig.web.requests[0];
            QCOMPARE(seen.method, "POST");
            QCOMPARE(seen.path, "/qr/temp/" + name.trimmed() + ".png");
            QVERIFY(!seen.has("Cookie"));
            QVERIFY(seen.body.isEmpty());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 file.isEmpty() ? QStringList() : QStringList{file});
        if (!file.isEmpty()) {
            QFile f(*result);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), picture);
        }
    }

    void localeFor_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("locale");
        const QStringList codes{"en", "de", "es", "fr", "it", "zh-TW"};
        for (int i = 0; i < codes.size(); ++i)
            QTest::addRow("%d", i + 1) << i + 1 << codes[i];
        QTest::newRow("none chosen") << 0 << "en";
        QTest::newRow("out of range") << 7 << "en";
    }
    void localeFor() {
        QFETCH(int, index);
        QFETCH(QString, locale);
        QCOMPARE(CloudApi::localeFor(index), locale);
    }

    // A screen that is gone by the time its answer comes gets nothing, and neither does a
    // client that is gone.
    void answersForTheGoneAreDropped() {
        Rig rig;
        rig.service.setHandler([&](const auto& seen, QTcpSocket* s, const QHttpServerRequest& r) {
            if (seen.path == "/jump")
                return TestHttpServer::answer(r, s, 302, "", {{"Location", "/end"}});
            TestHttpServer::answer(r, s, 200, "late");
        });
        QTemporaryDir dir;
        int calls = 0;
        auto screen = std::make_unique<QObject>();
        rig.api.getSensorList([&](const ServiceAnswer&) { ++calls; }, screen.get());
        rig.http().post_back(
            {}, QUrl(rig.service.base() + "/jump"), [&](const QString&) { ++calls; }, screen.get());
        rig.api.downloadQrPicture(
            "pic", dir.path(), [&](const QString&) { ++calls; }, screen.get());
        rig.api.downloadQrPicture(
            "../pic", dir.path(), [&](const QString&) { ++calls; }, screen.get());
        screen.reset();
        QTRY_COMPARE(rig.service.requests.size(), 3);
        QTRY_COMPARE(rig.web.requests.size(), 1);
        SETTLE(rig);
        QCOMPARE(calls, 0);

        // The same call with a living screen does call back.
        QObject alive;
        Answer answer;
        rig.api.getSensorList(asText(into(answer)), &alive);
        QTRY_VERIFY(answer.called);

        auto api = std::make_unique<CloudApi>(rig.transport);
        api->setSettings(rig.api.settings());
        api->getSensorList([&](const ServiceAnswer&) { ++calls; });
        api.reset();
        QTRY_COMPARE(rig.service.requests.size(), 5);
        SETTLE(rig);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestCloud)
#include "tst_cloud.moc"
