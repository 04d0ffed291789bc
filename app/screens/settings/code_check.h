#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The installer code: the master sends it to the panel for write access, anyone may look at the
// settings without changing them.
class code_check : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(CodeCheckScreen)
    QML_UNCREATABLE("made by the screen manager")
public:
    static constexpr int kMaxDigits = 6;
    static constexpr int kTurns = 3;
    static constexpr int kTimeoutMs = 3000;

    explicit code_check(App& app);
    void create() override;

    // What the code field keeps of a typed text: digits only, at most six.
    Q_INVOKABLE QString keep(const QString& typed) const;
    Q_INVOKABLE void back();
    Q_INVOKABLE void ok(const QString& code);
    Q_INVOKABLE void skipRead();

    // The code as the panel takes it: one digit per hex digit, "F" up to six places.
    static QString filled(const QString& code);
};

} // namespace vigil
