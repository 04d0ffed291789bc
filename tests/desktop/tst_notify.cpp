// Notifications on a real desktop (with_desktop.sh): the dunst notification server in the test's
// own D-Bus session on an Xvfb display. What the server received is read from its own history;
// buses of the test's own without any server show that nothing breaks where none runs.
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil;
using namespace vigil::test;

namespace {

const DesktopNotifier::Identity kIdentity{"Vigil", "/usr/share/icons/vigil-test.svg",
                                          "example.vigil.Vigil"};

QByteArray dunstctl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("dunstctl"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return p.readAllStandardOutput();
}

int displayed() {
    return dunstctl({"count", "displayed"}).trimmed().toInt();
}

// What the server kept of each note, newest first, as plain members ("body", "urgency", ...).
QList<QJsonObject> history() {
    dunstctl({"close-all"});
    QList<QJsonObject> notes;
    const QJsonObject doc = QJsonDocument::fromJson(dunstctl({"history"})).object();
    for (const QJsonValue& v : doc.value("data").toArray().at(0).toArray()) {
        QJsonObject note;
        const QJsonObject typed = v.toObject();
        for (auto it = typed.begin(); it != typed.end(); ++it)
            note.insert(it.key(), it.value().toObject().value("data"));
        notes << note;
    }
    return notes;
}

// A session bus of the test's own with no notification server on it; its address.
QString busWithoutServer(QProcess& bus) {
    bus.start(QStringLiteral("dbus-daemon"),
              {"--config-file=" + qEnvironmentVariable("VIGIL_TEST_BUS_CONFIG"), "--nofork",
               "--print-address=1"});
    if (!bus.waitForStarted(10000)) return {};
    QDeadlineTimer ready(10000);
    while (!bus.canReadLine() && !ready.hasExpired())
        bus.waitForReadyRead(100);
    return QString::fromUtf8(bus.readLine()).trimmed();
}

} // namespace

class TestNotify : public QObject {
    Q_OBJECT

    QSet<int> m_seen; // history ids of earlier cases

    QList<QJsonObject> newNotes() {
        QList<QJsonObject> fresh;
        for (const QJsonObject& n : history())
            if (!m_seen.contains(n.value("id").toInt())) fresh << n;
        for (const QJsonObject& n : fresh)
            m_seen.insert(n.value("id").toInt());
        return fresh;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under with_desktop.sh");
        newNotes();
    }

    void notesReachTheServer() {
        DesktopNotifier notifier(kIdentity);
        QSignalSpy activated(&notifier, &SystemNotifier::activated);
        // Another program's note, opened, is not this app's business; its signal comes first.
        QDBusConnection other = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("other"));
        QDBusMessage call =
            QDBusMessage::createMethodCall(DesktopNotifier::kService, DesktopNotifier::kPath,
                                           DesktopNotifier::kInterface, "Notify");
        call << "Other" << uint(0) << ""
             << "Theirs"
             << "" << QStringList{"default", "Open"}
             << QVariantMap{{"urgency", QVariant::fromValue(uchar(2))}} << -1;
        QVERIFY(other.call(call).type() == QDBusMessage::ReplyMessage);
        QCOMPARE(displayed(), 1);
        dunstctl({"action", "0"});
        dunstctl({"close-all"});
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));

        // A text from outside is shown as it is, never read as markup.
        notifier.show({"Message", "Armed by <b>demo</b> & co", false, "Events"});
        notifier.show({"Message", "#Panic! Raised by demo", true, "Events"});
        QTRY_COMPARE_WITH_TIMEOUT(notifier.accepted(), 2, 10000);
        QCOMPARE(displayed(), 2);
        dunstctl({"action", "0"}); // the alarm: critical ones come first
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.size(), 1);

        const QList<QJsonObject> notes = newNotes();
        QCOMPARE(notes.size(), 3);
        QHash<QString, QJsonObject> byBody;
        for (const QJsonObject& n : notes)
            byBody.insert(n.value("body").toString(), n);
        qInfo().noquote() << "dunst received:"
                          << QJsonDocument(QJsonArray{byBody.value("#Panic! Raised by demo")})
                                 .toJson(QJsonDocument::Compact);
        // dunst reads the body as markup: it kept the text as sent, and shows the characters.
        // The text shown starts with the urgency the note came with (see dunstrc).
        const QJsonObject armed = byBody.value("Armed by &lt;b&gt;demo&lt;/b&gt; &amp; co");
        QCOMPARE(armed.value("message").toString(),
                 QString("normal: <b>Message</b>\nArmed by &lt;b&gt;demo&lt;/b&gt; &amp; co"));
        const QJsonObject alarm = byBody.value("#Panic! Raised by demo");
        QCOMPARE(alarm.value("message").toString(),
                 QString("critical: <b>Message</b>\n#Panic! Raised by demo"));
        for (const QJsonObject& n : {armed, alarm}) {
            QCOMPARE(n.value("appname").toString(), QString("Vigil"));
            QCOMPARE(n.value("summary").toString(), QString("Message"));
            QCOMPARE(n.value("icon_path").toString(), kIdentity.icon);
            QCOMPARE(n.value("default_action_name").toString(), QString("default"));
        }
    }

    void withoutAServerNothingBreaks() {
        QProcess bus;
        const QString address = busWithoutServer(bus);
        QVERIFY(!address.isEmpty());
        {
            DesktopNotifier notifier(kIdentity, QDBusConnection::connectToBus(address, "empty"));
            notifier.show({"Message", "#Panic! Raised by demo", true, "Events"});
            QTRY_VERIFY_WITH_TIMEOUT(!notifier.lastError().isEmpty(), 10000);
            notifier.show({"Message", "Armed by demo", false, "Events"});
            notifier.show({"Message", "Disarmed by demo", false, "Events"});
            // Each note is asked for again: a server that starts later still gets the next one.
            const QString first = notifier.lastError();
            QTRY_COMPARE_WITH_TIMEOUT(notifier.accepted(), 0, 1000);
            QVERIFY2(first.contains("org.freedesktop.Notifications"), qPrintable(first));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("empty"));
        bus.kill();
        bus.waitForFinished();
        // No bus at all.
        DesktopNotifier alone(kIdentity,
                              QDBusConnection::connectToBus("unix:path=/nonexistent", "none"));
        alone.show({"Message", "#Panic! Raised by demo", true, "Events"});
        QCOMPARE(alone.lastError(), QString("no session bus"));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    // The real programs on the desktop: the app's window on the X server, its pushes at the
    // notification server, and the one opened bringing the event list.
    void appNotifiesTheDesktop() {
        Programs p;
        QVERIFY(p.start("notify", "desktop", {}, [](QProcessEnvironment& env) {
            env.remove("QT_QPA_PLATFORM"); // the X server's window
            // libxkbcommon-x11 hands strndup a shorter buffer than the length it names, which
            // the sanitizer's own strndup reads past; the system library's, not the app's.
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":intercept_strndup=0");
        }));
        Driver& d = *p.d;
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));

        // The window carries the icon and the class its desktop entry names (StartupWMClass: on
        // X11 Qt 6.4 sets no desktop file property; on Wayland the desktop file name is the
        // window's app id).
        const auto xprop = [](const QStringList& args) {
            QProcess p;
            p.start("xprop", QStringList{"-name", "Vigil"} + args);
            p.waitForFinished(10000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        QFile entry(QStringLiteral(VIGIL_DESKTOP_FILE));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const auto wmClass = QRegularExpression("(?m)^StartupWMClass=(.+)$").match(entry.readAll());
        QVERIFY(wmClass.hasMatch());
        const QString props = xprop({"WM_CLASS"}) + xprop({"-len", "8", "_NET_WM_ICON"});
        qInfo().noquote() << props.trimmed();
        QVERIFY2(props.contains(
                     QStringLiteral("WM_CLASS(STRING) = \"%1\", \"%1\"").arg(wmClass.captured(1))),
                 qPrintable(props));
        QVERIFY2(props.contains(
                     QRegularExpression("_NET_WM_ICON\\(CARDINAL\\) =\\s+Icon \\(\\d+ x \\d+\\)")),
                 qPrintable(props));

        QVERIFY(d.eventually([&] { return !d.send({{"cmd", "items"}}).value("busy").toBool(); }));
        QVERIFY(d.tap("arm"));
        QVERIFY(d.eventually([] { return displayed() == 1; }));
        QVERIFY(d.tap("panic"));
        QVERIFY(d.eventually([] { return displayed() == 2; }));
        // The app's own alert is there as before.
        QVERIFY(
            d.eventually([&] { return d.alert().value("text").toString().startsWith("#Panic!"); }));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        dunstctl({"action", "0"}); // the alarm, on top
        QVERIFY(d.waitFor("eventList"));
        QVERIFY(d.shoot("eventList_from_notification"));

        const QList<QJsonObject> notes = newNotes();
        QCOMPARE(notes.size(), 2);
        for (const QJsonObject& n : notes) {
            qInfo().noquote() << "dunst received from the app:"
                              << QJsonDocument(n).toJson(QJsonDocument::Compact);
            QCOMPARE(n.value("appname").toString(), QString("Vigil"));
            QCOMPARE(n.value("summary").toString(), QString("Message"));
            const bool alarm = n.value("body").toString().startsWith("#Panic! Raised by");
            QVERIFY2(alarm || n.value("body").toString().startsWith("Armed by"),
                     qPrintable(n.value("body").toString()));
            QVERIFY(n.value("message").toString().startsWith(alarm ? "critical: " : "normal: "));
        }
        QVERIFY(d.quit());
    }

    // With no notification server on its bus the app keeps its own alert and goes on.
    void appWithoutAServer() {
        QProcess bus;
        const QString address = busWithoutServer(bus);
        QVERIFY(!address.isEmpty());
        Programs p;
        QVERIFY(p.start("no_server", "desktop", {}, [&](QProcessEnvironment& env) {
            env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        }));
        Driver& d = *p.d;
        QVERIFY(d.signIn("demo@vigil.test", "demo1234"));
        QVERIFY(d.waitFor("mainMenu"));
        QVERIFY(d.eventually([&] { return !d.send({{"cmd", "items"}}).value("busy").toBool(); }));
        QVERIFY(d.tap("panic"));
        QVERIFY(
            d.eventually([&] { return d.alert().value("text").toString().startsWith("#Panic!"); }));
        QVERIFY(d.ok({{"cmd", "answer"}, {"button", 0}}));
        QVERIFY(d.tap("disarm"));
        QVERIFY(d.eventually([&] { return d.state().value("_myArm").toInt() == 1; }));
        QVERIFY(d.quit());
        bus.kill();
        bus.waitForFinished();
        QCOMPARE(displayed(), 0); // the desktop's server heard nothing of it
    }
};

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
