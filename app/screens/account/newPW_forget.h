#pragma once

#include "RequestWait.h"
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
    // True while a request to the service is out: its button takes no touch and says so.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    static constexpr int kMinLength = 4;

    explicit newPW_forget(App& app);

    QString password() const { return m_password; }
    void setPassword(const QString& v);
    QString password2() const { return m_password2; }
    void setPassword2(const QString& v);
    bool waiting() const { return m_wait.isOn(); }

    Q_INVOKABLE void ok();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();
    void waitingChanged();

private:
    QString m_password, m_password2;
    RequestWait m_wait{*this, [this] { Q_EMIT waitingChanged(); }};
};

} // namespace vigil
