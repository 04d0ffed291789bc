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
public:
    explicit password_check(App& app);

    Q_INVOKABLE void back();
    Q_INVOKABLE void ok(const QString& password);
};

} // namespace vigil
