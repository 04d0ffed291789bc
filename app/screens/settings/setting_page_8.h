#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The way into the zone actions: starts the family's countdown label and builds its pages,
// highest first, so that the first one shows. It shows nothing of its own.
class setting_page_8 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingPage8Screen)
    QML_UNCREATABLE("made by the screen manager")
public:
    explicit setting_page_8(App& app);
    void create() override;
};

} // namespace vigil
