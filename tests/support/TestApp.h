#pragma once

// A whole App on a manual clock with in-memory platform services, for tests.
#include "App.h"
#include "Screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vigil::test {

class TestPlatform : public PlatformInfo {
public:
    QString platformName = QStringLiteral("Mac OS X");
    int nextRandom = 0x10 - 1; // encodeFunc adds one: offset 0x10
    QList<QUrl> opened;
    QString name() const override { return platformName; }
    // The phone's local time; tests may move it.
    QDateTime now = QDateTime(QDate(2026, 12, 23), QTime(9, 30, 15));
    QDateTime localTime() const override { return now; }
    int random(int low, int high) override { return std::clamp(nextRandom, low, high); }
    bool openStorePage(const QUrl& page) override {
        opened << page;
        return true;
    }
    QString temporaryDirectory() const override { return QDir::tempPath(); }
};

// A screen that only records its steps; stands in for the real screens in shell tests.
class ProbeScreen : public Screen {
public:
    ProbeScreen(App& app, const QString& name, QStringList* log, bool stays = false)
        : Screen(app, name), m_log(log), m_stays(stays) {}
    QUrl qmlUrl() const override { return QUrl(QStringLiteral("qrc:/probe/Probe.qml")); }
    bool staysInMemory() const override { return m_stays; }
    void create() override {
        if (m_log) *m_log << QStringLiteral("create ") + name();
        if (onCreate) onCreate();
    }
    void show() override {
        if (m_log) *m_log << QStringLiteral("show ") + name();
    }
    void hide() override {
        if (m_log) *m_log << QStringLiteral("hide ") + name();
    }
    std::function<void()> onCreate;

private:
    QStringList* m_log;
    bool m_stays;
};

// Counts the events this thread delivers, to tell when the real parts have nothing more to say.
class EventCount : public QObject {
public:
    explicit EventCount(QObject* parent) : QObject(parent) { parent->installEventFilter(this); }
    quint64 n = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++n;
        return false;
    }
};
inline quint64 deliveredEvents() {
    static QPointer<EventCount> count;
    if (!count) count = new EventCount(QCoreApplication::instance());
    return count->n;
}

// True when no open TCP connection of this process holds bytes its peer has not taken in yet (on
// loopback a busy machine may leave written bytes in flight for a moment). A connection the peer
// has reset keeps its count for ever, so only established ones are asked.
inline bool nothingInFlight() {
    const QStringList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        const int fd = name.toInt();
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        int domain = 0, type = 0, listening = 0;
        socklen_t len = sizeof(int);
        if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0) continue;
        len = sizeof(int);
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) continue;
        len = sizeof(int);
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0) continue;
        if ((domain != AF_INET && domain != AF_INET6) || type != SOCK_STREAM || listening) continue;
        tcp_info info{};
        len = sizeof(info);
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) continue;
        if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT) continue;
        int unacked = 0;
        if (ioctl(fd, SIOCOUTQ, &unacked) == 0 && unacked > 0) return false;
    }
    return true;
}

// Lets the real parts (loopback sockets, in-process servers) finish what is on its way without
// moving the app's clock: done when no HTTP exchange of the app is connecting or sending, no byte
// is in flight and two rounds of events in a row delivered nothing. A peer that holds its answer on
// purpose stays silent, so waiting for it is not needed; capMs only bounds a machine that never
// goes quiet.
inline bool quiet(App& app, int capMs = 10000) {
    const QDeadlineTimer cap(capMs);
    int calm = 0;
    while (!cap.hasExpired()) {
        const quint64 before = deliveredEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An exchange waiting for its answer is calm: the peer is in this process and answers
        // through these events, or not at all until the clock moves.
        const bool working = app.http().workingCount() > 0;
        // The sockets are asked only once the events have gone calm: it is the costly part.
        if (deliveredEvents() == before && !working && (calm == 0 || nothingInFlight())) {
            if (++calm == 2) return true;
        } else {
            calm = 0;
            if (working) QThread::msleep(1); // the system is connecting or sending for it
        }
    }
    return false;
}

struct TestApp {
    QTemporaryDir dir;
    ManualClock clock;
    TestPlatform platform;
    MemoryCredentialStore credentials;
    ManualPushService push;
    Settings settings;
    std::unique_ptr<App> app;
    QStringList screenLog;

    explicit TestApp(quint16 relayPort = 1, QUrl api = QUrl(QStringLiteral("http://127.0.0.1:1")),
                     QUrl web = QUrl(QStringLiteral("http://127.0.0.1:1"))) {
        settings.relayHost = QStringLiteral("127.0.0.1");
        settings.relayPort = relayPort;
        settings.api = api;
        settings.web = web;
        settings.dataDir = dir.path();
    }
    void build() { app = std::make_unique<App>(settings, clock, platform, credentials, push); }
    // Registers probe screens for these names.
    void probes(const QStringList& names, bool stays = false) {
        for (const QString& n : names)
            app->screens().registerScreen(
                n, [this, n, stays](App& a) { return new ProbeScreen(a, n, &screenLog, stays); });
    }
    App& operator*() { return *app; }
    App* operator->() const { return app.get(); }
    // Moves the manual clock on, letting only what is already delivered through at each step (an
    // answer still on its way may come after the clock moved; until() waits for it instead).
    void advance(qint64 ms, qint64 step = 17) {
        for (qint64 t = 0; t < ms; t += step) {
            QCoreApplication::processEvents();
            clock.advance(std::min(step, ms - t));
        }
        QCoreApplication::processEvents();
    }
};

// Moves the app's clock on one frame at a time until cond holds; before each step, whatever the
// real parts have on its way arrives (see quiet()), so a slow machine never makes a timeout.
inline bool until(TestApp& t, const std::function<bool()>& cond, qint64 maxAppMs = 3000) {
    for (qint64 ms = 0;; ms += 17) {
        // A machine that never goes quiet is a fault of its own, not a reason to move time on.
        if (!quiet(*t)) {
            qWarning("until: the app never went quiet");
            return false;
        }
        if (cond()) return true;
        if (ms >= maxAppMs) return false;
        t.clock.advance(17);
    }
}

} // namespace vigil::test
