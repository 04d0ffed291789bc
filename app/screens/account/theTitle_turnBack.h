#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The first screen on a phone: black, and half a second later the title fades in. It sets no
// page name.
class theTitle_turnBack : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(TitleTurnBackScreen)
    QML_UNCREATABLE("made by the screen manager")
public:
    static constexpr int kDelayMs = 500;

    explicit theTitle_turnBack(App& app);
    void create() override;
};

} // namespace vigil
