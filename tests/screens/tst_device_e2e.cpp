// The real programs: vigil-sim and two `vigil --drive`, a master-to-be and a joining member.
#include <QTest>

#include "Programs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vigil::test;

namespace {

// Identity of the panel that A binds; it also forms the first part of the invitation.
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

// Sends one request and waits for it here, running the event loop meanwhile, so callers can use it
// like a plain function. The body is left out for GET.
QByteArray http(const QByteArray& method, const QUrl& url, const QJsonObject& body = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.sendCustomRequest(
        request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
    // Nothing back within the time reads as an empty answer, which the callers' checks refuse.
    const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, 20000);
    // The body is returned whatever the HTTP status, so callers judge success by what the answer
    // says.
    const QByteArray answer = finished ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return answer;
}

} // namespace

// One long test, since every step builds on the state the last one left. The processes are members
// rather than locals because a failed check returns at once, and cleanupTestCase must still be
// able to stop them.
class TestDeviceEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir simData, dataA, dataB;
    // Declared after the folders, so they are destroyed before the folders they work in are
    // removed.
    QProcess sim, appA, appB;
    SimAddresses at;
    QString api;

private Q_SLOTS:
    // Runs after a failure too. The apps go first and the simulator they talk to last; an app that
    // never started is skipped.
    void cleanupTestCase() {
        for (QProcess* p : {&appA, &appB})
            if (p->state() == QProcess::Running) {
                // The newline ends the command. An app that has not quit within 10 seconds is
                // stopped from outside.
                p->write("{\"cmd\":\"quit\"}\n");
                if (!p->waitForFinished(10000)) stopProcess(*p);
            }
        stopProcess(sim);
    }

    void bindInviteJoinRemove() {
        QString why;
        const auto started = startSim(sim, simData.path(), &why);
        QVERIFY2(started, qPrintable(why));
        at = *started;
        api = at.api;

        // An account made for this test, confirmed through the link in its mail.
        const QString joiner = QStringLiteral("joiner@vigil.test");
        const QJsonObject registered =
            QJsonDocument::fromJson(
                http("POST", QUrl(api + "/register"),
                     {{"email", joiner}, {"password", "joiner123"}, {"locale", "en"}}))
                .object();
        QCOMPARE(registered.value("code").toInt(), 200);
        // The outbox is read once, without waiting, so the mail must be in the file by the time
        // the register call has answered.
        QFile outbox(simData.path() + "/outbox.txt");
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const auto link = QRegularExpression("(http://\\S+/confirm\\?token=[0-9A-Za-z]+)")
                              .match(QString::fromUtf8(outbox.readAll()));
        QVERIFY(link.hasMatch());
        QVERIFY(http("POST", QUrl(link.captured(1)), {{"password", "joiner123"}})
                    .contains("confirmed"));

        // A: no panel yet; binds the office panel by typing its identity.
        QVERIFY(startApp(appA, at, dataA.path()));
        Driver a(appA, "master", "e2e-device");
        QVERIFY(a.signIn("new@vigil.test", "new12345"));
        QVERIFY(a.waitFor("device_menu"));
        // With nothing bound yet the status is "nothing"; B's becomes "member" once it has joined.
        QCOMPARE(a.state().value("_myStatus").toString(), QString("nothing"));
        QVERIFY(a.shoot("menu_without_panel"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row6"}}));
        QVERIFY(a.waitFor("device_page_6"));
        QVERIFY(a.ok({{"cmd", "type"}, {"id", "deviceId"}, {"text", kOffice}}));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "ok"}}));
        QVERIFY(a.waitFor("device_menu"));
        // The menu's name alone does not show that binding has reached it, so the rows are read
        // only after "unbind" appears.
        QVERIFY(a.eventually([&] { return a.visibleItems().contains("unbind"); }));
        // The pattern keeps items named "row" plus one digit and drops the rest, such as "unbind".
        // Row6, which led to the binding page, is gone from a bound menu.
        const QStringList rows = a.visibleItems().filter(QRegularExpression("^row\\d$"));
        QCOMPARE(rows, (QStringList{"row1", "row2", "row3", "row4", "row5", "row7"}));
        QCOMPARE(a.itemText("row4"), QString("Device name: Office"));
        QVERIFY(a.shoot("master_menu"));

        // The invitation: what the screen shows decodes back to the service's text.
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row2"}}));
        QVERIFY(a.waitFor("device_page_2"));
        QString invitation;
        const QString shot = outputDir("e2e-device") + "/master_invitation.png";
        // Each try takes a new screenshot and decodes it, since the code may not be drawn yet; an
        // empty text means try again.
        QVERIFY(a.eventually([&] {
            if (!a.ok({{"cmd", "screenshot"}, {"path", shot}})) return false;
            invitation = a.send({{"cmd", "scanfile"}, {"path", shot}}).value("text").toString();
            return !invitation.isEmpty();
        }));
        // The panel's 16-character identity, a colon and 32 upper-case hex digits: 49 characters
        // in all.
        QVERIFY2(QRegularExpression("^" + kOffice + ":[0-9A-F]{32}$").match(invitation).hasMatch(),
                 qPrintable(invitation));
        // The downloaded picture itself holds the same text.
        const QStringList pictures = QDir(dataA.path()).entryList({"*.png"}, QDir::Files);
        // Exactly one PNG may lie directly in A's data folder, so the first entry is certain to be
        // the invitation.
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(a.send({{"cmd", "scanfile"}, {"path", dataA.filePath(pictures[0])}})
                     .value("text")
                     .toString(),
                 invitation);

        // B joins with that text, as if its camera saw the master's screen.
        QVERIFY(startApp(appB, at, dataB.path()));
        Driver b(appB, "member", "e2e-device");
        QVERIFY(b.signIn(joiner, "joiner123"));
        QVERIFY(b.waitFor("device_menu"));
        // The row that showed A its invitation opens the page of the same name for B, which scans
        // there instead.
        QVERIFY(b.ok({{"cmd", "tap"}, {"id", "row2"}}));
        QVERIFY(b.waitFor("device_page_2"));
        QVERIFY(b.ok({{"cmd", "scan"}, {"text", invitation}, {"ms", 5000}}, 10000));
        QVERIFY(b.waitFor("device_menu"));
        const QJsonObject memberState = b.state();
        QCOMPARE(memberState.value("_myStatus").toString(), QString("member"));
        QCOMPARE(memberState.value("_myDeviceID").toString(), kOffice);
        // Waits for a row of the member's menu, so the picture is not taken before the rows are
        // filled in.
        QVERIFY(b.eventually([&] { return b.visibleItems().contains("row5"); }));
        QVERIFY(b.shoot("member_menu"));

        // The master sees the new member and removes it.
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "back"}}));
        QVERIFY(a.waitFor("device_menu"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row3"}}));
        QVERIFY(a.waitFor("device_page_3"));
        // Rows read as number, dot and mail address. The master holds row 1, so the joiner is row
        // 2 and is removed with "remove2".
        QVERIFY(a.eventually([&] { return a.itemText("row2") == "2. " + joiner; }));
        QCOMPARE(a.itemText("row1"), QString("1. new@vigil.test"));
        QVERIFY(a.shoot("members"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "remove2"}}));
        QCOMPARE(a.alert().value("buttons").toArray().size(), 2);
        // Button 0 of the two confirms the removal.
        QVERIFY(a.ok({{"cmd", "answer"}, {"button", 0}}));
        // An emptied row keeps its number, so "2. " with nothing after it means the member is
        // gone.
        QVERIFY(a.eventually([&] { return a.itemText("row2") == "2. "; }));

        // The member's app is told and goes back to sign-in.
        QVERIFY(b.waitFor("sign_login"));
        // B has been sent no command since its menu was shown, so this comes from A's removal
        // alone. The alert is polled for because it need not be up as soon as the sign-in screen
        // is.
        QVERIFY(b.eventually([&] {
            return b.alert().value("text").toString() ==
                   "The master user has removed you from this panel. Please sign in again.";
        }));
        QVERIFY(b.shoot("removed"));
    }
};

// The windows belong to the started programs; this process needs only an event loop for its pipes
// and requests, so it runs without a GUI.
QTEST_GUILESS_MAIN(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
