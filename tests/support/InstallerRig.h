#pragma once

// A signed-in user of one panel with the link open to a relay the test plays, which records every
// message the app sends: where the installer screens' tests start. Nothing here sleeps: a look at
// what was sent first lets everything on its way arrive (quiet()), so "nothing was sent" means
// nothing, not "nothing yet".
#include "ScreenRegistry.h"
#include "TestApp.h"
#include "TestRelay.h"
#include "codec.h"

#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <functional>

namespace vigil::test {

inline const QString kMe = QStringLiteral("1234567890ABCDE1");
inline const QString kHome = QStringLiteral("01A1B2C3D4E5F601");

// A message of this user to the bound panel, as the relay receives it.
inline QString toPanel(const QString& codeAndData) {
    return kMe + kHome + codeAndData;
}

// Who is signed in, and to what. Every member has an initialiser, so that a test names only what
// it changes ({.onlyRead = 0}) and the compiler does not ask for the rest.
struct RigUser {
    QString family = QStringLiteral("PN7214");
    QString status = QStringLiteral("master");
    int onlyRead = 1;          // as signing in leaves it, until an installer code is taken
    QString customerType = {}; // "": none
    QStringList probes = {};   // pages that stand in as probes
    QUrl api = QUrl(QStringLiteral("http://127.0.0.1:1")); // no service unless the test plays one
};

struct InstallerRig {
    TestRelay relay;
    TestApp t;
    int seen = 0; // the relay's messages already looked at

    explicit InstallerRig(const RigUser& user = {}) : t(relay.port(), user.api) {
        t.build();
        registerScreens(t->screens());
        if (!user.probes.isEmpty()) t.probes(user.probes);
        AppState& s = t->state();
        s._myID = kMe;
        s._myDeviceID = kHome;
        s._myDeviceType = user.family;
        s._myStatus = user.status;
        s._myOnlyRead = user.onlyRead;
        if (!user.customerType.isEmpty()) s._myCustomerType = user.customerType;
        t->manageTime();
        // The link's login message.
        QVERIFY(arrives([&] { return !relay.messages.isEmpty(); }));
        seen = int(relay.messages.size());
    }

    // Write access as an accepted installer code leaves it.
    void grant() {
        t->state()._myOnlyRead = 0;
        t->state().codeTime_sss = 60;
    }
    template <typename T> T* screen() const { return qobject_cast<T*>(t->screens().current()); }
    QString alert() const { return t->alerts().text(); }
    void dismiss() {
        while (t->alerts().isOpen())
            t->alerts().answer(0);
    }

    // A panel answer through the relay, as it comes on the wire.
    void fromPanel(const QString& codeAndData) { relay.sendMessage(kHome + kMe + codeAndData); }
    // A panel answer handed straight to the receive handler, as the link hands it on.
    void answer(const QString& codeAndData) {
        t->dispatcher().SocCallBack(codec::encodeFunc(kHome + kMe + codeAndData, 0x21));
    }

    // Lets everything on its way arrive, without moving the app's clock.
    bool quiet() { return vigil::test::quiet(*t); }
    // Lets what is on its way arrive until cond holds, without moving the app's clock.
    bool arrives(const std::function<bool()>& cond, int ms = 5000) {
        const QDeadlineTimer deadline(ms);
        while (!cond()) {
            if (deadline.hasExpired()) return false;
            vigil::test::quiet(*t, int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return true;
    }
    // Moves the app's clock on until cond holds (see vigil::test::until()).
    bool until(const std::function<bool()>& cond, qint64 appMs = 2000) {
        return vigil::test::until(t, cond, appMs);
    }

    // Every message the app sent since the last look, once everything on its way has arrived.
    QStringList sent() {
        settle();
        const QStringList out = relay.messages.mid(seen);
        seen = int(relay.messages.size());
        return out;
    }
    // Waits for n more messages without moving the clock; returns them and any that came along.
    QStringList next(int n = 1) {
        if (!arrives([&] { return relay.messages.size() >= seen + n; }))
            QTest::qFail(qPrintable(QStringLiteral("fewer than %1 more messages came").arg(n)),
                         __FILE__, __LINE__);
        return sent();
    }
    // A place in what the app sent, and what it sent since then without the two identities.
    int mark() {
        settle();
        return int(relay.messages.size());
    }
    QStringList sentSince(int mark) {
        settle();
        QStringList out;
        for (qsizetype i = mark; i < relay.messages.size(); ++i)
            out << relay.messages[i].mid(32);
        return out;
    }

private:
    // A look that did not wait for everything would take "not yet" for "never".
    void settle() {
        if (!quiet()) QTest::qFail("the app did not go quiet", __FILE__, __LINE__);
    }
};

} // namespace vigil::test
