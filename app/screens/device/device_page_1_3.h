#pragma once

#include "RequestWait.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// Changing the account's password on the service. It sets no page name; members come here
// straight from the device menu, masters from the codes menu.
class device_page_1_3 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage13Screen)
    QML_UNCREATABLE("made by the screen manager")
    // True while a request to the service is out: its button takes no touch and says so.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    static constexpr int kMaxLength = 20;
    static constexpr int kMinLength = 4;

    explicit device_page_1_3(App& app);
    bool waiting() const { return m_wait.isOn(); }

    // What a password field keeps of a typed text: its first 20 characters.
    Q_INVOKABLE QString keep(const QString& typed) const;
    Q_INVOKABLE void back();
    Q_INVOKABLE void ok(const QString& current, const QString& fresh, const QString& confirm);

Q_SIGNALS:
    // The view takes the keyboard away.
    void keyboardAway();
    void waitingChanged();

private:
    RequestWait m_wait{*this, [this] { Q_EMIT waitingChanged(); }};
};

} // namespace vigil
