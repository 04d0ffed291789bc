#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// Changing one of the panel's codes: the current code, the new one twice. The panel alone judges
// the current code; its answer comes back through the dispatcher by this screen's page name.
// device_page_1_1 (installer code) and device_page_1_2 (user code) share it and its view.
class codeChange : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(CodeChangeScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString program READ program CONSTANT)
public:
    static constexpr int kMaxDigits = 6;
    static constexpr int kTurns = 3;
    static constexpr int kTimeoutMs = 3000;

    // Both screens share one view.
    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/codeChange.qml"));
    }
    void create() override;

    // The line under the title.
    virtual QString program() const = 0;
    // The command byte: "70" installer code, "71" user code.
    virtual QString command() const = 0;

    // What a code field keeps of a typed text: digits only, at most six.
    Q_INVOKABLE QString keep(const QString& typed) const;
    Q_INVOKABLE void back();
    Q_INVOKABLE void ok(const QString& current, const QString& fresh, const QString& confirm);

    // A code as the panel takes it: one digit per hex digit, "F" up to six.
    static QString filled(const QString& code);

protected:
    codeChange(App& app, const QString& name);
};

class device_page_1_1 : public vigil::codeChange {
    Q_OBJECT
public:
    explicit device_page_1_1(App& app) : codeChange(app, page::device_page_1_1) {}
    QString program() const override;
    QString command() const override { return QStringLiteral("70"); }
};

class device_page_1_2 : public vigil::codeChange {
    Q_OBJECT
public:
    explicit device_page_1_2(App& app) : codeChange(app, page::device_page_1_2) {}
    QString program() const override;
    QString command() const override { return QStringLiteral("71"); }
};

} // namespace vigil
