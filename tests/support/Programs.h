#pragma once

// The real programs for end-to-end tests: `vigil-sim` on free ports and `vigil --drive` pointed
// at it, driven one JSON line at a time.
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace vigil::test {

inline QString binary(const QString& name) {
    return qEnvironmentVariable("VIGIL_BIN_DIR", QDir::currentPath() + QStringLiteral("/../bin")) +
           QLatin1Char('/') + name;
}

// A folder of the test output, made when asked for.
inline QString outputDir(const QString& name) {
    const QString dir =
        qEnvironmentVariable("VIGIL_TEST_OUTPUT", QDir::tempPath()) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

struct SimAddresses {
    QString relay, api, web;
};

// Starts vigil-sim on free ports over dataDir; its addresses from the ready line, or nothing
// (why says what went wrong).
inline std::optional<SimAddresses> startSim(QProcess& sim, const QString& dataDir,
                                            QString* why = nullptr, const QStringList& extra = {}) {
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(binary(QStringLiteral("vigil-sim")),
              QStringList{"--relay-port", "0", "--api-port", "0", "--web-port", "0", "--data",
                          dataDir, "--minimal-password-cost"} +
                  extra);
    if (!sim.waitForStarted(10000)) {
        if (why) *why = sim.errorString();
        return std::nullopt;
    }
    QDeadlineTimer ready(60000);
    while (!sim.canReadLine() && !ready.hasExpired() && sim.state() == QProcess::Running)
        sim.waitForReadyRead(200);
    const QString line = QString::fromUtf8(sim.readLine()).trimmed();
    const auto m = QRegularExpression(QStringLiteral("^ready relay=(\\S+) api=(\\S+) web=(\\S+)$"))
                       .match(line);
    if (!m.hasMatch()) {
        if (why) *why = QStringLiteral("no ready line: ") + line;
        return std::nullopt;
    }
    return SimAddresses{m.captured(1), m.captured(2), m.captured(3)};
}

// A change to the app's environment before it starts, made on a copy of the test's own.
using EnvChange = std::function<void(QProcessEnvironment&)>;

// Starts `vigil --drive` offscreen against the simulator, keeping its record in dataDir; its
// temporary folder (where the QR picture lands) is dataDir too.
inline bool startApp(QProcess& app, const SimAddresses& sim, const QString& dataDir,
                     const EnvChange& change = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("TMPDIR"), dataDir);
    if (change) change(env);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(binary(QStringLiteral("vigil")), {"--drive", "--relay", sim.relay, "--api", sim.api,
                                                "--web", sim.web, "--data", dataDir});
    return app.waitForStarted(10000);
}

// Ends a program: politely first.
inline void stopProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
}

// One JSON line in, one JSON line out; `who` names the app in failure messages and pictures.
class Driver {
public:
    Driver(QProcess& p, QString who, QString pictures = QStringLiteral("e2e"))
        : m_p(p), m_who(std::move(who)), m_pictures(std::move(pictures)) {}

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
    bool tap(const QString& id) { return ok({{"cmd", "tap"}, {"id", id}}); }
    bool type(const QString& id, const QString& text) {
        return ok({{"cmd", "type"}, {"id", id}, {"text", text}});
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
    // The drive door's description of one named item, or nothing.
    QJsonObject item(const QString& id) {
        for (const QJsonValue& v : send({{"cmd", "items"}}).value("items").toArray())
            if (v.toObject().value("id").toString() == id) return v.toObject();
        return {};
    }
    QStringList visibleItems() {
        QStringList ids;
        for (const QJsonValue& v : send({{"cmd", "items"}}).value("items").toArray())
            if (v.toObject().value("visible").toBool()) ids << v.toObject().value("id").toString();
        return ids;
    }
    bool shoot(const QString& name) {
        return ok({{"cmd", "screenshot"},
                   {"path", outputDir(m_pictures) + "/" + m_who + "_" + name + ".png"}});
    }
    // Asks again every 100 ms until cond holds (the app runs on its own clock).
    bool eventually(const std::function<bool()>& cond, int ms = 20000) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (cond()) return true;
            QTest::qWait(100);
        }
        return cond();
    }
    // Nothing covers the screen for a second on end: a screen's delayed first question (up to
    // 800 ms after it opens) and its busy turn are over.
    bool settledDown() {
        int quiet = 0;
        return eventually([&] {
            const QJsonObject p = send({{"cmd", "page"}});
            quiet = !p.value("busy").toBool() && !p.value("alert").toBool() ? quiet + 1 : 0;
            return quiet >= 10;
        });
    }
    // Through the first-run language screen to a signed-in user.
    bool signIn(const QString& email, const QString& password) {
        return waitFor(QStringLiteral("firstLanguage")) && tap(QStringLiteral("ok")) &&
               waitFor(QStringLiteral("sign_login")) && type(QStringLiteral("email"), email) &&
               type(QStringLiteral("password"), password) && tap(QStringLiteral("signIn"));
    }
    bool quit() {
        send({{"cmd", "quit"}});
        return m_p.waitForFinished(20000);
    }

private:
    QProcess& m_p;
    QString m_who;
    QString m_pictures;
};

// The simulator and the app pointed at it, each over a folder of its own; both end with it.
struct Programs {
    QTemporaryDir simData, appData;
    QProcess sim, app;
    std::optional<SimAddresses> at;
    std::unique_ptr<Driver> d;

    // `who` and `pictures` as the driver takes them; the simulator's extra arguments and a change
    // to the app's environment.
    bool start(const QString& who, const QString& pictures, const QStringList& simArgs = {},
               const EnvChange& env = {}) {
        QString why;
        at = startSim(sim, simData.path(), &why, simArgs);
        if (!at) {
            qWarning().noquote() << why;
            return false;
        }
        if (!startApp(app, *at, appData.path(), env)) return false;
        d = std::make_unique<Driver>(app, who, pictures);
        return true;
    }
    ~Programs() {
        stopProcess(app);
        stopProcess(sim);
    }
};

} // namespace vigil::test
