#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The title: the picture, the logo and two rings, one turning through 540 degrees in three
// seconds. When the turn ends it opens the first-run language choice or the sign-in screen.
class theTitle : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(TitleScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(int turnMs READ turnMs CONSTANT)
    Q_PROPERTY(int turnDegrees READ turnDegrees CONSTANT)
public:
    static constexpr int kTurnMs = 3000;
    static constexpr int kTurnDegrees = 540;

    explicit theTitle(App& app);
    void create() override;

    int turnMs() const { return kTurnMs; }
    int turnDegrees() const { return kTurnDegrees; }

private:
    void turnEnded();
};

} // namespace vigil
