#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

namespace vigil {

// What the phone platform tells the app about itself. The desktop build names itself "Mac OS X",
// the desktop name the app has always used, and has no app store to open.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    virtual QString name() const = 0; // "Android", "iPhone OS" or "Mac OS X"
    virtual QDateTime localTime() const = 0;
    // A whole number in [low, high], both included.
    virtual int random(int low, int high) = 0;
    // Opens the store page; false when this platform has none.
    virtual bool openStorePage(const QUrl& page) = 0;
    virtual QString temporaryDirectory() const = 0;
};

class DesktopPlatform : public PlatformInfo {
public:
    QString name() const override { return QStringLiteral("Mac OS X"); }
    QDateTime localTime() const override { return QDateTime::currentDateTime(); }
    int random(int low, int high) override;
    bool openStorePage(const QUrl&) override { return false; }
    QString temporaryDirectory() const override;
};

// Registration with the push service and the notifications it delivers while the app runs.
class PushService {
public:
    virtual ~PushService() = default;
    virtual void registerForNotifications() = 0;
    void onToken(std::function<void(QString)> fn) { m_token = std::move(fn); }
    void onNotification(std::function<void(QString alertText)> fn) { m_note = std::move(fn); }

protected:
    void deliverToken(const QString& token) {
        if (m_token) m_token(token);
    }
    void deliverNotification(const QString& text) {
        if (m_note) m_note(text);
    }

private:
    std::function<void(QString)> m_token;
    std::function<void(QString)> m_note;
};

// A push service that tests and the headless build drive by hand.
class ManualPushService final : public PushService {
public:
    void registerForNotifications() override { registered = true; }
    void sendToken(const QString& token) { deliverToken(token); }
    void sendNotification(const QString& text) { deliverNotification(text); }
    bool registered = false;
};

} // namespace vigil
