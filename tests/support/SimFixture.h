#pragma once

// What the screen tests share: a seeded simulator per test, an app signed in to it as the sign-in
// screen would leave it, and a wait for what real sockets deliver.
#include "SimDatabase.h"
#include "Simulator.h"
#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace vigil::test {

// Lets real sockets deliver without moving the app's clock.
inline bool settled(const std::function<bool()>& cond, int ms = 5000) {
    return QTest::qWaitFor(cond, ms);
}

// One seeded data folder per test program: seeding hashes the demo passwords, which is slow.
inline QTemporaryDir* seedDir() {
    static QTemporaryDir dir;
    return &dir;
}
inline bool seed() {
    if (QFile::exists(seedDir()->path() + QStringLiteral("/vigil-sim.sqlite"))) return true;
    sim::SimDatabase db;
    // The suite signs in hundreds of times: its passwords are hashed at the minimal cost.
    db.setPasswordCost(sim::PasswordCost::Minimal);
    if (!db.open(seedDir()->path())) return false;
    db.close();
    return true;
}

struct Sim {
    QTemporaryDir dir;
    sim::Simulator sim;
    bool start() {
        const QString name = QStringLiteral("/vigil-sim.sqlite");
        if (!seed() || !QFile::copy(seedDir()->path() + name, dir.path() + name)) return false;
        sim::SimulatorOptions options;
        options.dataDir = dir.path();
        options.accountLimits.passwordCost = sim::PasswordCost::Minimal;
        return sim.start(options);
    }
    quint16 relay() const { return sim.relayPort(); }
    QUrl api() const { return QUrl(sim.apiUrl()); }
    QUrl web() const { return QUrl(sim.webUrl()); }
};

inline QString familyOf(const QString& type) {
    return type == QLatin1String("S")    ? QStringLiteral("RL940")
           : type == QLatin1String("S1") ? QStringLiteral("S1")
                                         : QStringLiteral("PN7214");
}

// Signs in through the account service (with the app's push tokens) and sets the state as the
// sign-in screen does, then reopens the link.
inline bool signIn(TestApp& t, const QString& email, const QString& password) {
    QJsonObject answer;
    bool done = false;
    t->cloud().login(
        email, password, t->state()._myAPNS, t->state()._myGCM,
        [&](const ServiceAnswer& a) {
            answer = a.object();
            done = true;
        },
        t.app.get());
    if (!settled([&] { return done; }, 10000)) return false;
    if (answer.value("code").toInt() != 200) return false;
    AppState& s = t->state();
    s._myPW = password;
    s._myStatus = answer.value("identity").toString();
    s._myID = answer.value("myID").toString();
    s._myDeviceID = answer.value("deviceID").toString();
    s._myDeviceName = answer.value("deviceName").toString();
    const QString type = answer.value("deviceType").toString();
    if (!s._myDeviceID.isEmpty()) s._myCustomerType = type + s._myDeviceID.left(2);
    s._myDeviceType = familyOf(type);
    t->manageTime();
    return true;
}

// Asks the service through the app's own client and waits for the answer text.
inline QString ask(TestApp&, const std::function<void(CloudApi::Callback)>& call) {
    QString answer;
    bool done = false;
    call([&](const ServiceAnswer& a) {
        answer = a.text();
        done = true;
    });
    if (!settled([&] { return done; }, 10000))
        QTest::qFail("the service did not answer", __FILE__, __LINE__);
    return answer;
}

} // namespace vigil::test
