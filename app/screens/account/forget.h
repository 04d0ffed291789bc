#pragma once

#include "RequestWait.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// Password recovery: ask for a code by e-mail, then sign in with the code, which leads on to
// setting a new password. It keeps the page name of the sign-in screen.
class forget : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(ForgetScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    // True while a request to the service is out: its button takes no touch and says so.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    // The service's refusals, word for word.
    static inline const QString kNothingEntered =
        QStringLiteral("you didn't enter password or verification code.");
    static inline const QString kCodeWrong = QStringLiteral("verification code is wrong.");

    explicit forget(App& app);
    void create() override;

    QString email() const { return m_email; }
    void setEmail(const QString& v);
    QString code() const { return m_code; }
    void setCode(const QString& v);
    bool waiting() const { return m_wait.isOn(); }

    Q_INVOKABLE void getCode();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changed();
    void waitingChanged();

private:
    QString m_email, m_code;
    RequestWait m_wait{*this, [this] { Q_EMIT waitingChanged(); }};
};

} // namespace vigil
