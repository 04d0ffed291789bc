// The real system keychain (Secret Service), run inside a private D-Bus session with its own
// unlocked keyring by with_keyring.sh.
#include <QTest>

#include "CredentialStore.h"

using namespace vigil;

class TestKeychain : public QObject {
    Q_OBJECT

    template <typename F> static void wait(F&& started) {
        // Cleared before started runs, so an answer given at once counts as well as one that comes
        // later, while qWaitFor runs the event loop.
        bool done = false;
        started(done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
    }

private Q_SLOTS:
    void writeReadRemove() {
        KeychainCredentialStore store(QStringLiteral("vigil-test"));
        bool ok = false;
        wait([&](bool& done) {
            store.write("PW:demo@vigil.test", "s3cret ü", this, [&](bool o, const QString& e) {
                ok = o;
                if (!o) qWarning() << e;
                done = true;
            });
        });
        QVERIFY(ok);
        std::optional<QString> value;
        wait([&](bool& done) {
            store.read("PW:demo@vigil.test", this, [&](std::optional<QString> v) {
                value = v;
                done = true;
            });
        });
        QCOMPARE(value, std::optional<QString>(QStringLiteral("s3cret ü")));
        wait([&](bool& done) {
            store.remove("PW:demo@vigil.test", this, [&](bool o, const QString&) {
                ok = o;
                done = true;
            });
        });
        QVERIFY(ok);
        wait([&](bool& done) {
            store.read("PW:demo@vigil.test", this, [&](std::optional<QString> v) {
                value = v;
                done = true;
            });
        });
        QVERIFY(!value);
    }

    // An answer that comes after its caller is gone (a job that finishes at shutdown) calls
    // nothing; the store answers the next caller as before.
    void anAnswerAfterItsCallerIsGoneCallsNothing() {
        KeychainCredentialStore store(QStringLiteral("vigil-test"));
        bool late = false;
        {
            QObject caller;
            store.read("PW:gone@vigil.test", &caller, [&](std::optional<QString>) { late = true; });
            store.write("PW:gone@vigil.test", "x", &caller,
                        [&](bool, const QString&) { late = true; });
        }
        // The jobs answer in order: once this one has, the earlier ones have too.
        wait([&](bool& done) {
            store.remove("PW:gone@vigil.test", this, [&](bool, const QString&) { done = true; });
        });
        QVERIFY(!late);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
