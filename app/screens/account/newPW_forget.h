#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The new password after recovery: typed twice, at least four characters, sent for the account
// that the code signed in.
class newPW_forget : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(NewPasswordScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString password2 READ password2 WRITE setPassword2 NOTIFY changed)
public:
    static constexpr int kMinLength = 4;

    explicit newPW_forget(App& app);

    QString password() const { return m_password; }
    void setPassword(const QString& v);
    QString password2() const { return m_password2; }
    void setPassword2(const QString& v);

    Q_INVOKABLE void ok();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();

private:
    QString m_password, m_password2;
};

} // namespace vigil
