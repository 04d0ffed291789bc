/*
 * Registers the screens one group after another, account screens first and settings screens last.
 */
#include "ScreenRegistry.h"

namespace vigil {

void registerScreens(ScreenManager& screens) {
    registerAccountScreens(screens);
    registerPanelScreens(screens);
    registerDeviceScreens(screens);
    registerSettingsScreens(screens);
}

} // namespace vigil
