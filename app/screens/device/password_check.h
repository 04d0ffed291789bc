#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// Leaving the panel: the account password of this sign-in, a confirmation, then /unbind-self and
// back to sign-in. It sets no page name.
class password_check : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(PasswordCheckScreen)
    QML_UNCREATABLE("made by the screen manager")
    // True while /unbind-self is out: the button takes no touch and says so.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    explicit password_check(App& app);

    bool waiting() const { return m_waiting; }
    Q_INVOKABLE void back();
    Q_INVOKABLE void ok(const QString& password);

Q_SIGNALS:
    void waitingChanged();

private:
    void setWaiting(bool on);
    bool m_waiting = false;
};

} // namespace vigil
