#pragma once

// A whole App on a manual clock with in-memory platform services, for tests.
#include "App.h"
#include "Screen.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
    // Moves the manual clock on while letting sockets deliver.
    void advance(qint64 ms, qint64 step = 17) {
        for (qint64 t = 0; t < ms; t += step) {
            QCoreApplication::processEvents();
            clock.advance(std::min(step, ms - t));
        }
        QCoreApplication::processEvents();
    }
};

} // namespace vigil::test
