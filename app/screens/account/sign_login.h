#pragma once

#include "MyCheck.h"
#include "Screen.h"
#include "ServiceAnswer.h"

#include <QtQml/qqml.h>

namespace vigil {

// The sign-in screen: e-mail, password (cut to 20 characters while typing), the save-password
// box, and the ways on to saved accounts, recovery and registration. A successful sign-in sets
// who the user is, reopens the link logged in as that user and moves on to the main menu, or to
// the device menu for a user without a panel.
class sign_login : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignLoginScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(vigil::MyCheck* savePW READ savePW CONSTANT)
    Q_PROPERTY(bool accountsShown READ accountsShown CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString forgetLabel READ forgetLabel CONSTANT)
    // A word of success from the screen before, shown once ("" for none).
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    static constexpr int kAnswerWaitMs = 5000;
    static constexpr int kBusyTurns = 5;
    static constexpr int kMaxRetryAfterS = 24 * 3600; // a longer wait said by the service is junk

    explicit sign_login(App& app);
    void create() override;
    QString note() const { return m_note; }

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    MyCheck* savePW() { return &m_savePW; }
    bool accountsShown() const;
    QString version() const;
    QString forgetLabel() const;

    Q_INVOKABLE void signIn();
    Q_INVOKABLE void openAccounts();
    Q_INVOKABLE void openForget();
    Q_INVOKABLE void openRegister();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();

private:
    static void answered(App& app, const QString& email, const QString& password, bool save,
                         const ServiceAnswer& answer);

    QString m_email;
    QString m_password;
    MyCheck m_savePW;
    QString m_note;
};

} // namespace vigil
