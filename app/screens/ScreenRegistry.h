#pragma once

#include "ScreenManager.h"

namespace vigil {

class App;
class Screen;

// Tells the screen manager every screen this build has.
void registerScreens(ScreenManager& screens);

void registerAccountScreens(ScreenManager& screens);
void registerPanelScreens(ScreenManager& screens);
void registerDeviceScreens(ScreenManager& screens);
void registerSettingsScreens(ScreenManager& screens);

template <typename T> void addScreen(ScreenManager& screens, const QString& name) {
    screens.registerScreen(name, [](App& app) -> Screen* { return new T(app); });
}

} // namespace vigil
