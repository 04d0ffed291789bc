// The installed app: `cmake --install` into a prefix of the test's own, then the programs from
// there, on a HOME of their own: what lands where, the command line, a whole session against the
// installed simulator, and the files an earlier version left straight in the data home.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "Programs.h"

using namespace vigil::test;

namespace {

const QString kId = QStringLiteral(VIGIL_APP_ID);

struct Run {
    int code = -1;
    QString out, err;
};

// A record of the earlier version: German, one e-mail remembered.
const QByteArray kOldRecord = R"({"myLanguage":2,"myEmail":"old@vigil.test"})";
const QByteArray kNewRecord = R"({"myLanguage":3})";
const QByteArray kOldToken = "0123456789abcdef0123456789abcdef";

QJsonObject readJson(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(absent)");
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir prefix;
    QString bin, devices, data;

    // A clean desktop session: its own HOME, no display, no session bus.
    QProcessEnvironment environment(const QString& home) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
              "XDG_CACHE_HOME", "DBUS_SESSION_BUS_ADDRESS", "QT_LOGGING_RULES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home);
        return env;
    }

    Run run(const QStringList& args, const QString& home) const {
        QProcess p;
        p.setProcessEnvironment(environment(home));
        p.start(bin + QStringLiteral("/vigil"), args);
        Run r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // The installed app, driven, with nothing to reach: what it makes of the files it finds.
    bool startApp(QProcess& app, const QString& home, const QStringList& extra = {}) const {
        app.setProcessEnvironment(environment(home));
        app.start(bin + QStringLiteral("/vigil"),
                  QStringList{"--drive", "--relay", "127.0.0.1:1", "--api", "http://127.0.0.1:1",
                              "--web", "http://127.0.0.1:1"} +
                      extra);
        return app.waitForStarted(10000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VIGIL_CMAKE),
                      {"--install", QStringLiteral(VIGIL_BUILD_DIR), "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        bin = prefix.filePath(QStringLiteral(VIGIL_BINDIR));
        devices = prefix.filePath(QStringLiteral(VIGIL_DEVICE_DIR));
        data = prefix.filePath(QStringLiteral(VIGIL_DATADIR));
    }

    void installsWhereTheDesktopLooks() {
        for (const QString& program : QStringList{"vigil", "vigil-sim"})
            QVERIFY2(QFileInfo(bin + "/" + program).isExecutable(), qPrintable(program));
        for (const QString& library :
             QStringList{"vigil_qrfinder", "vigil_camera", "vigil_keychain"})
            QVERIFY2(QFileInfo::exists(devices + "/lib" + library + ".so"), qPrintable(library));
        QVERIFY(QFileInfo::exists(data + "/applications/" + kId + ".desktop"));
        QVERIFY(QFileInfo::exists(data + "/metainfo/" + kId + ".metainfo.xml"));
        QVERIFY(QFileInfo::exists(data + "/icons/hicolor/scalable/apps/" + kId + ".svg"));
        // Each fixed size of the theme holds a picture of that size.
        const QStringList sizes = QStringLiteral(VIGIL_ICON_SIZES).split(',');
        QVERIFY(sizes.size() >= 4);
        for (const QString& size : sizes) {
            QVERIFY(size.toInt() >= 16);
            const QImage icon(data + "/icons/hicolor/" + size + "x" + size + "/apps/" + kId +
                              ".png");
            QCOMPARE(icon.size(), QSize(size.toInt(), size.toInt()));
            QVERIFY2(qAlpha(icon.pixel(0, 0)) == 0, "the corners are clear");
        }
        // The AppStream data together with the entry and the icons it names.
        QProcess tree;
        tree.setProcessChannelMode(QProcess::MergedChannels);
        tree.start(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", prefix.path()});
        QVERIFY(tree.waitForFinished(60000));
        const QByteArray said = tree.readAll();
        QVERIFY2(tree.exitCode() == 0, said.constData());
        qInfo().noquote() << "appstreamcli validate-tree:" << said.trimmed();
    }

    void commandLine() {
        QTemporaryDir home;
        // Without any display, and through Qt's own options.
        const Run version = run({"--version"}, home.path());
        QCOMPARE(version.code, 0);
        QCOMPARE(version.out, QString("vigil v1.05\n"));
        QCOMPARE(run({"-platform", "offscreen", "--version"}, home.path()).out, version.out);

        const Run help = run({"--help"}, home.path());
        QCOMPARE(help.code, 0);
        for (const QString& option :
             QStringList{"--relay", "--api", "--web", "--data", "--drive", "--version"})
            QVERIFY2(help.out.contains(option), qPrintable(option));
        // The folder the record really goes to, which the help names.
        const QString folder = home.path() + "/.local/share/Vigil/vigil";
        QVERIFY2(help.out.simplified().contains(folder), qPrintable(help.out));
        QVERIFY(!help.out.contains("documents", Qt::CaseInsensitive));

        const Run unknown = run({"--frobnicate"}, home.path());
        QCOMPARE(unknown.code, 2);
        QVERIFY(unknown.err.contains("frobnicate"));
        QCOMPARE(run({"--relay", "nowhere"}, home.path()).code, 2);
        // Started without a display and without --drive, it says why.
        const Run headless = run({}, home.path());
        QCOMPARE(headless.code, 1);
        QVERIFY(headless.err.contains("no display"));
    }

    // The installed programs end to end: Qt's window size option, the version the screens show,
    // and the keychain's library from the prefix.
    void installedSession() {
        QTemporaryDir home, simData;
        QProcess sim, app;
        QString why;
        qputenv("VIGIL_BIN_DIR", bin.toLocal8Bit());
        const auto at = startSim(sim, simData.path(), &why);
        QVERIFY2(at, qPrintable(why));
        QProcessEnvironment env = environment(home.path());
        env.insert("QT_LOGGING_RULES", "vigil.device.debug=true");
        app.setProcessEnvironment(env);
        app.start(bin + "/vigil",
                  {"-platform", "offscreen", "-qwindowgeometry", "360x640", "--drive", "--relay",
                   at->relay, "--api", at->api, "--web", at->web});
        QVERIFY(app.waitForStarted(10000));
        Driver d(app, "installed", "desktop");
        QVERIFY(d.waitFor("firstLanguage"));
        const QString shot = outputDir("desktop") + "/installed_firstLanguage.png";
        QVERIFY(d.ok({{"cmd", "screenshot"}, {"path", shot}}));
        QCOMPARE(QImage(shot).size(), QSize(360, 640));
        QVERIFY(d.tap("ok"));
        QVERIFY(d.waitFor("sign_login"));
        QCOMPARE("vigil " + d.itemText("version") + "\n", run({"--version"}, home.path()).out);
        QVERIFY(d.type("email", "demo@vigil.test"));
        QVERIFY(d.type("password", "demo1234"));
        QVERIFY(d.tap("savePW")); // the password goes to the keychain
        QVERIFY(d.tap("signIn"));
        QVERIFY(d.waitFor("mainMenu"));
        QVERIFY(d.quit());
        stopProcess(sim);
        // The record went to the app-data folder of the desktop.
        QVERIFY(QFileInfo::exists(home.path() + "/.local/share/Vigil/vigil/rmaxd38b"));
        QVERIFY(QFileInfo::exists(home.path() + "/.local/share/Vigil/vigil/push-token"));
        QVERIFY(!QFileInfo::exists(home.path() + "/.local/share/rmaxd38b"));
        // The saved password went through the keychain's library, the installed one.
        const QString log = QString::fromLocal8Bit(app.readAllStandardError());
        QVERIFY2(log.contains("loaded " + QDir::cleanPath(devices) + "/libvigil_keychain.so"),
                 qPrintable(log.right(2000)));
    }

    // An earlier version kept its files straight in ~/.local/share; they come to the app-data
    // folder at the first start, and stay where they are, in use, when they cannot.
    void earlierFilesMoveOnce_data() {
        QTest::addColumn<bool>("blocked");   // the app-data folder cannot be made
        QTest::addColumn<bool>("newer");     // a record is in the app-data folder already
        QTest::addColumn<int>("language");   // what the app then reads
        QTest::addColumn<QString>("folder"); // where the files are afterwards
        QTest::newRow("moved") << false << false << 2 << "Vigil/vigil";
        QTest::newRow("cannot move: used where they are") << true << false << 2 << "";
        QTest::newRow("newer record kept, the old left alone") << false << true << 3 << "";
    }
    void earlierFilesMoveOnce() {
        QFETCH(bool, blocked);
        QFETCH(bool, newer);
        QFETCH(int, language);
        QFETCH(QString, folder);
        QTemporaryDir home;
        const QString share = home.path() + "/.local/share/";
        const QString unreadable = "rmaxd38b.unreadable-20260101-000000";
        QVERIFY(write(share + "rmaxd38b", kOldRecord));
        QVERIFY(write(share + "push-token", kOldToken));
        QVERIFY(write(share + unreadable, "{damaged"));
        QVERIFY(write(share + "another-program.conf", "theirs"));
        if (blocked) QVERIFY(write(share + "Vigil", "a file where the folder would go"));
        if (newer) QVERIFY(write(share + "Vigil/vigil/rmaxd38b", kNewRecord));

        for (int start = 1; start <= 2; ++start) {
            QProcess app;
            QVERIFY(startApp(app, home.path()));
            Driver d(app, "earlier", "desktop");
            QVERIFY(d.waitFor("sign_login"));
            QCOMPARE(d.state().value("_l").toInt(), language);
            if (language == 2) QCOMPARE(d.itemText("email"), QString("old@vigil.test"));
            QVERIFY(d.quit());
            // Quiet by default: only what went wrong is logged.
            const QString log = QString::fromLocal8Bit(app.readAllStandardError());
            const auto line = QRegularExpression("(?m)^vigil\\.\\w+: .*$").match(log);
            if (!blocked) QVERIFY2(!line.hasMatch(), qPrintable(line.captured()));
            if (blocked)
                QVERIFY2(log.contains("vigil.files: cannot make"), qPrintable(log.left(2000)));

            // Nothing lost, nothing of another program touched.
            QCOMPARE(readAll(share + "another-program.conf"), QByteArray("theirs"));
            const QString at = share + folder + (folder.isEmpty() ? "" : "/");
            QCOMPARE(readAll(at + "push-token"), kOldToken);
            QCOMPARE(readAll(at + unreadable), QByteArray("{damaged"));
            // The record in use kept what it held, and the earlier token is the one in use.
            const QJsonObject record =
                readJson(newer ? share + "Vigil/vigil/rmaxd38b" : at + "rmaxd38b");
            QCOMPARE(record.value("myLanguage").toInt(), language);
            if (!newer) {
                QCOMPARE(record.value("myEmail").toString(), QString("old@vigil.test"));
                QCOMPARE(record.value("myAPNS").toString(), QString(kOldToken));
            } else {
                // The earlier files are left as they were.
                QCOMPARE(readAll(share + "rmaxd38b"), kOldRecord);
            }
            if (!folder.isEmpty())
                for (const QString& name : QStringList{"rmaxd38b", "push-token", unreadable})
                    QVERIFY2(!QFileInfo::exists(share + name), qPrintable(name));
        }
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
