// The real programs: `vigil-sim` on free ports and `vigil --drive` pointed at it, signing in
// from a first start, as a newcomer following the README would.
#include <QTest>

#include "Programs.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vigil::test;

// Runs one sign-in through the app as a separate process, each step a JSON command whose reply is
// checked. The steps build on each other, so the first failed check ends the test. Along the way
// it checks that the typed password shows up neither in the replies nor on disk.
class TestAccountEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void driveTheAppAgainstTheSimulator() {
        Programs p;
        QVERIFY(p.start("newcomer", "e2e"));
        Driver& drive = *p.d;

        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "firstLanguage"}, {"ms", 30000}}, 60000));
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "lang1"}}));
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "ok"}}));
        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "sign_login"}}));
        QVERIFY(drive.ok({{"cmd", "type"}, {"id", "email"}, {"text", "demo@vigil.test"}}));
        const QJsonObject typed =
            drive.send({{"cmd", "type"}, {"id", "password"}, {"text", "demo1234"}});
        // Checked first because a failed reply without "text" would read as an empty string and
        // pass the next check.
        QVERIFY(typed.value("ok").toBool());
        QVERIFY(!typed.value("text").toString().contains("demo")); // masked
        QVERIFY(drive.ok({{"cmd", "tap"}, {"id", "signIn"}}));
        QVERIFY(drive.ok({{"cmd", "wait"}, {"page", "mainMenu"}, {"ms", 30000}}, 60000));
        const QJsonObject state = drive.send({{"cmd", "state"}}).value("state").toObject();
        QCOMPARE(state.value("_myStatus").toString(), QString("master"));
        QCOMPARE(state.value("_myDeviceName").toString(), QString("Home"));
        // The two compares above show the state is filled in; an empty object would pass this
        // line.
        QVERIFY(!QJsonDocument(state).toJson().contains("demo1234"));
        QVERIFY(drive.shoot("after_sign_in"));
        // Nothing of the password in the record file either.
        QFile record(p.appData.path() + "/rmaxd38b");
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray saved = record.readAll();
        // Finding the email proves the sign-in was saved, so the password's absence means
        // something.
        QVERIFY(saved.contains("demo@vigil.test"));
        QVERIFY(!saved.contains("demo1234"));

        QVERIFY(drive.quit());
    }
};

// No GUI application is needed here, since the window belongs to the other process.
QTEST_GUILESS_MAIN(TestAccountEndToEnd)
#include "tst_account_e2e.moc"
