#pragma once

#include <QObject>
#include <QString>

namespace vigil {

// Notifications that the system shows outside the app's window, so that a person whose window is
// hidden or minimised still learns of an alarm: the desktop's notification service here, the
// notification shade on a phone.
class SystemNotifier : public QObject {
    Q_OBJECT
public:
    struct Note {
        QString title;
        QString text; // plain text, whatever it holds
        bool alarm = false;
        QString action; // the words of the one action: showing the events
    };
    using QObject::QObject;
    virtual void show(const Note& note) = 0;

Q_SIGNALS:
    // The person opened one of this app's notifications.
    void activated();
};

// Where the system has no notifications of its own (the tests): shows nothing.
class NoSystemNotifier final : public SystemNotifier {
    Q_OBJECT
public:
    using SystemNotifier::SystemNotifier;
    void show(const Note&) override {}
};

} // namespace vigil
