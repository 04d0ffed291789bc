#pragma once

#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>

namespace vigil {

// Registration: e-mail, password and its repetition (both cut to 20 characters while typing).
// While the request is out the screen dims and takes every touch; it gives up after five
// seconds without an answer.
class sign_register : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignRegisterScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString password2 READ password2 WRITE setPassword2 NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    static constexpr int kAnswerWaitMs = 5000;
    static inline const QString kWaitTag = QStringLiteral("sign_register_wait");

    explicit sign_register(App& app);
    ~sign_register() override;

    QString email() const { return m_email; }
    void setEmail(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    QString password2() const { return m_password2; }
    void setPassword2(const QString& v);
    bool waiting() const { return m_waiting; }
    QString version() const;

    Q_INVOKABLE void registered();
    Q_INVOKABLE void login();

Q_SIGNALS:
    void changed();
    void waitingChanged();

private:
    void setWaiting(bool on);
    void answered(const ServiceAnswer& answer);

    QString m_email, m_password, m_password2;
    bool m_waiting = false;
};

} // namespace vigil
