/*
 * Registers the two panel screens with the screen manager, each under its class name.
 */
#include "ScreenRegistry.h"

#include "eventList.h"
#include "mainMenu.h"

namespace vigil {

void registerPanelScreens(ScreenManager& screens) {
    addScreen<mainMenu>(screens, QStringLiteral("mainMenu"));
    addScreen<eventList>(screens, QStringLiteral("eventList"));
}

} // namespace vigil
