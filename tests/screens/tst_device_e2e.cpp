// The real programs: vigil-sim and two `vigil --drive`, a master-to-be and a joining member.
#include <QTest>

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

namespace {

const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

QString binary(const QString& name) {
    return qEnvironmentVariable("VIGIL_BIN_DIR", QDir::currentPath() + "/../bin") + "/" + name;
}

QString outputDir() {
    const QString dir = qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) + "/e2e-device";
    QDir().mkpath(dir);
    return dir;
}

// One JSON line in, one JSON line out.
class Driver {
public:
    explicit Driver(QProcess& p, QString who) : m_p(p), m_who(std::move(who)) {}
    QJsonObject send(const QJsonObject& command, int ms = 30000) {
        m_p.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QDeadlineTimer deadline(ms);
        while (!m_p.canReadLine() && !deadline.hasExpired() && m_p.state() == QProcess::Running)
            m_p.waitForReadyRead(100);
        if (!m_p.canReadLine()) return {{"ok", false}, {"error", "no answer"}};
        return QJsonDocument::fromJson(m_p.readLine()).object();
    }
    bool ok(const QJsonObject& command, int ms = 30000) {
        const QJsonObject answer = send(command, ms);
        if (!answer.value("ok").toBool())
            qWarning().noquote() << m_who << QJsonDocument(command).toJson(QJsonDocument::Compact)
                                 << "->" << QJsonDocument(answer).toJson(QJsonDocument::Compact);
        return answer.value("ok").toBool();
    }
    bool waitFor(const QString& page) {
        if (!ok({{"cmd", "wait"}, {"page", page}, {"ms", 30000}}, 60000)) return false;
        QTest::qWait(450); // the slide ends before the next touch (drawing only)
        return true;
    }
    QString itemText(const QString& id) {
        return send({{"cmd", "text"}, {"id", id}}).value("text").toString();
    }
    QJsonObject state() { return send({{"cmd", "state"}}).value("state").toObject(); }
    QJsonObject alert() { return send({{"cmd", "alert"}}).value("alert").toObject(); }
    QStringList visibleItems() {
        QStringList ids;
        for (const QJsonValue& v : send({{"cmd", "items"}}).value("items").toArray())
            if (v.toObject().value("visible").toBool()) ids << v.toObject().value("id").toString();
        return ids;
    }
    bool shoot(const QString& name) {
        return ok(
            {{"cmd", "screenshot"}, {"path", outputDir() + "/" + m_who + "_" + name + ".png"}});
    }
    // Polls a condition, the app running on its own clock meanwhile.
    bool eventually(const std::function<bool()>& cond, int ms = 20000) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (cond()) return true;
            QTest::qWait(100);
        }
        return cond();
    }

private:
    QProcess& m_p;
    QString m_who;
};

void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
}

QByteArray http(const QByteArray& method, const QUrl& url, const QJsonObject& body = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.sendCustomRequest(
        request, method, method == "GET" ? QByteArray() : QJsonDocument(body).toJson());
    QTest::qWaitFor([&] { return reply->isFinished(); }, 20000);
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

} // namespace

class TestDeviceEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir simData, dataA, dataB;
    QProcess sim, appA, appB;
    QString relay, api, web;

    bool startApp(QProcess& app, const QString& data) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        env.insert("TMPDIR", data); // the app's temporary folder, where the QR picture lands
        app.setProcessEnvironment(env);
        app.start(binary("vigil"),
                  {"--drive", "--relay", relay, "--api", api, "--web", web, "--data", data});
        return app.waitForStarted(10000);
    }
    bool signIn(Driver& drive, const QString& email, const QString& password) {
        return drive.waitFor("firstLanguage") && drive.ok({{"cmd", "tap"}, {"id", "ok"}}) &&
               drive.waitFor("sign_login") &&
               drive.ok({{"cmd", "type"}, {"id", "email"}, {"text", email}}) &&
               drive.ok({{"cmd", "type"}, {"id", "password"}, {"text", password}}) &&
               drive.ok({{"cmd", "tap"}, {"id", "signIn"}});
    }

private Q_SLOTS:
    void cleanupTestCase() {
        for (QProcess* p : {&appA, &appB})
            if (p->state() == QProcess::Running) {
                p->write("{\"cmd\":\"quit\"}\n");
                if (!p->waitForFinished(10000)) stop(*p);
            }
        stop(sim);
    }

    void bindInviteJoinRemove() {
        sim.start(binary("vigil-sim"), {"--relay-port", "0", "--api-port", "0", "--web-port", "0",
                                        "--data", simData.path()});
        QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
        QDeadlineTimer ready(60000);
        while (!sim.canReadLine() && !ready.hasExpired() && sim.state() == QProcess::Running)
            sim.waitForReadyRead(200);
        const QString line = QString::fromUtf8(sim.readLine()).trimmed();
        const auto m = QRegularExpression("^ready relay=(\\S+) api=(\\S+) web=(\\S+)$").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        relay = m.captured(1);
        api = m.captured(2);
        web = m.captured(3);

        // An account made for this test, confirmed through the link in its mail.
        const QString joiner = QStringLiteral("joiner@vigil.test");
        const QJsonObject registered =
            QJsonDocument::fromJson(
                http("POST", QUrl(api + "/register"),
                     {{"email", joiner}, {"password", "joiner123"}, {"locale", "en"}}))
                .object();
        QCOMPARE(registered.value("code").toInt(), 200);
        QFile outbox(simData.path() + "/outbox.txt");
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const auto link = QRegularExpression("(http://\\S+/confirm\\?token=[0-9A-Za-z]+)")
                              .match(QString::fromUtf8(outbox.readAll()));
        QVERIFY(link.hasMatch());
        QVERIFY(http("GET", QUrl(link.captured(1))).contains("confirmed"));

        // A: no panel yet; binds the office panel by typing its identity.
        QVERIFY(startApp(appA, dataA.path()));
        Driver a(appA, "master");
        QVERIFY(signIn(a, "new@vigil.test", "new12345"));
        QVERIFY(a.waitFor("device_menu"));
        QCOMPARE(a.state().value("_myStatus").toString(), QString("nothing"));
        QVERIFY(a.shoot("menu_without_panel"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row6"}}));
        QVERIFY(a.waitFor("device_page_6"));
        QVERIFY(a.ok({{"cmd", "type"}, {"id", "deviceId"}, {"text", kOffice}}));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "ok"}}));
        QVERIFY(a.waitFor("device_menu"));
        QVERIFY(a.eventually([&] { return a.visibleItems().contains("unbind"); }));
        const QStringList rows = a.visibleItems().filter(QRegularExpression("^row\\d$"));
        QCOMPARE(rows, (QStringList{"row1", "row2", "row3", "row4", "row5", "row7"}));
        QCOMPARE(a.itemText("row4"), QString("Device name: Office"));
        QVERIFY(a.shoot("master_menu"));

        // The invitation: what the screen shows decodes back to the service's text.
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row2"}}));
        QVERIFY(a.waitFor("device_page_2"));
        QString invitation;
        const QString shot = outputDir() + "/master_invitation.png";
        QVERIFY(a.eventually([&] {
            if (!a.ok({{"cmd", "screenshot"}, {"path", shot}})) return false;
            invitation = a.send({{"cmd", "scanfile"}, {"path", shot}}).value("text").toString();
            return !invitation.isEmpty();
        }));
        QVERIFY2(QRegularExpression("^" + kOffice + ":[0-9A-F]{32}$").match(invitation).hasMatch(),
                 qPrintable(invitation));
        // The downloaded picture itself holds the same text.
        const QStringList pictures = QDir(dataA.path()).entryList({"*.png"}, QDir::Files);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(a.send({{"cmd", "scanfile"}, {"path", dataA.filePath(pictures[0])}})
                     .value("text")
                     .toString(),
                 invitation);

        // B joins with that text, as if its camera saw the master's screen.
        QVERIFY(startApp(appB, dataB.path()));
        Driver b(appB, "member");
        QVERIFY(signIn(b, joiner, "joiner123"));
        QVERIFY(b.waitFor("device_menu"));
        QVERIFY(b.ok({{"cmd", "tap"}, {"id", "row2"}}));
        QVERIFY(b.waitFor("device_page_2"));
        QVERIFY(b.ok({{"cmd", "scan"}, {"text", invitation}, {"ms", 5000}}, 10000));
        QVERIFY(b.waitFor("device_menu"));
        const QJsonObject memberState = b.state();
        QCOMPARE(memberState.value("_myStatus").toString(), QString("member"));
        QCOMPARE(memberState.value("_myDeviceID").toString(), kOffice);
        QVERIFY(b.eventually([&] { return b.visibleItems().contains("row5"); }));
        QVERIFY(b.shoot("member_menu"));

        // The master sees the new member and removes it.
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "back"}}));
        QVERIFY(a.waitFor("device_menu"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "row3"}}));
        QVERIFY(a.waitFor("device_page_3"));
        QVERIFY(a.eventually([&] { return a.itemText("row2") == "2. " + joiner; }));
        QCOMPARE(a.itemText("row1"), QString("1. new@vigil.test"));
        QVERIFY(a.shoot("members"));
        QVERIFY(a.ok({{"cmd", "tap"}, {"id", "remove2"}}));
        QCOMPARE(a.alert().value("buttons").toArray().size(), 2);
        QVERIFY(a.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(a.eventually([&] { return a.itemText("row2") == "2. "; }));

        // The member's app is told and goes back to sign-in.
        QVERIFY(b.waitFor("sign_login"));
        QVERIFY(b.eventually([&] {
            return b.alert().value("text").toString() ==
                   "The master user has removed you from this panel. Please sign in again.";
        }));
        QVERIFY(b.shoot("removed"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceEndToEnd)
#include "tst_device_e2e.moc"
