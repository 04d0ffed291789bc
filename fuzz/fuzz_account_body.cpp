// The account service's request bodies: any body on any endpoint, signed in or not, gets one
// answer with a JSON code, never a crash.
#include "AccountService.h"
#include "FuzzSupport.h"
#include "SimDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace vigil;

namespace {
// Turns each input into one request and hands it straight to the service's dispatch, with no
// socket between. The first byte picks the route and whether the session cookie is sent; the rest
// becomes the body. One service and database are built on the first input and kept for the whole
// run, so an input can meet state left by earlier ones. The order of this table decides what a
// saved input means: moving an entry changes the route it reaches.
const QList<QPair<QByteArray, QString>> kRoutes = {
    {"POST", "/login"},
    {"POST", "/register"},
    {"GET", "/confirm"},
    {"POST", "/verification-code"},
    {"PUT", "/password"},
    {"POST", "/checklogin"},
    {"GET", "/pushnote"},
    {"GET", "/pushnote/unread"},
    {"GET", "/getqrcode"},
    {"POST", "/register/master"},
    {"POST", "/register/member"},
    {"POST", "/unbind-self"},
    {"GET", "/device/members"},
    {"GET", "/getSensorList"},
    {"POST", "/updateSensorNickname"},
    {"GET", "/getPushNotificationConfig"},
    {"POST", "/updateDevice"},
    {"POST", "/unbind/member%40vigil.test"},
};

// The using-declarations take over the constructors and make dispatch callable from outside the
// class.
struct Door : sim::AccountService {
    using AccountService::AccountService;
    using AccountService::dispatch;
};

// One request's answer; a password hash answers from a worker thread, so wait for it.
sim::HttpReply ask(Door& door, const sim::HttpRequest& request) {
    std::optional<sim::HttpReply> answer;
    // The callback may run inside dispatch or later from the event loop. It writes to a local,
    // which is sound because a missing answer aborts below instead of returning.
    door.dispatch(request, [&](const sim::HttpReply& reply) { answer = reply; });
    QDeadlineTimer deadline(20000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    FUZZ_CHECK(answer.has_value());
    return *answer;
}

struct Service {
    QTemporaryDir dir;
    sim::SimDatabase db;
    std::unique_ptr<Door> door;
    QByteArray cookie;

    Service() {
        // Comes before the first ask(), which needs an application object to process events.
        fuzz::ensureApplication();
        FUZZ_CHECK(db.open(dir.path()));
        door = std::make_unique<Door>(db);
        sim::AccountLimits limits;
        limits.busyDelayMs = 0;
        door->setAccountLimits(limits);
        sim::HttpRequest login;
        login.method = "POST";
        login.path = QStringLiteral("/login");
        login.body = R"({"email":"cabin@vigil.test","password":"cabin1234"})";
        login.headers.insert("content-type", "application/json");
        const sim::HttpReply reply = ask(*door, login);
        // Keeps only the part before the first semicolon, since a Cookie header carries the name
        // and value without the attributes.
        for (const auto& [name, value] : reply.headers)
            if (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
                cookie = value.split(';').first();
        // Without this check, inputs meant to be signed in would quietly run signed out.
        FUZZ_CHECK(!cookie.isEmpty());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Service* s = new Service;
    if (size < 1) return 0;
    // A first byte of 0x81 is 129, and 129 % 18 = 3 gives POST /verification-code with the cookie,
    // as the top bit is set; 0x03 gives the same route without it.
    const auto& [method, path] = kRoutes.at(data[0] % kRoutes.size());
    sim::HttpRequest request;
    request.method = method;
    request.path = path;
    request.body = fuzz::bytes(data + 1, size - 1);
    request.headers.insert("content-type", "application/json");
    if (data[0] & 0x80) request.headers.insert("cookie", s->cookie);
    // GET routes take their parameters from the query, so the same bytes are parsed as one.
    if (method == "GET") request.query = QUrlQuery(QString::fromUtf8(request.body));
    const sim::HttpReply reply = ask(*s->door, request);
    FUZZ_CHECK(reply.status >= 100 && reply.status <= 599);
    if (reply.contentType.startsWith("application/json")) {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        // Text that does not parse gives a null document, which is neither object nor array, so
        // malformed JSON fails here too.
        FUZZ_CHECK(doc.isObject() || doc.isArray());
    }
    return 0;
}
