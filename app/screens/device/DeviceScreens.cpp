/*
 * Fills the screen manager with the device screens, tying each class to the name it is registered
 * under. The names are plain strings, so a misspelt one still compiles and shows up only at run
 * time.
 */
#include "ScreenRegistry.h"

#include "codeChange.h"
#include "device_menu.h"
#include "device_page_1.h"
#include "device_page_1_3.h"
#include "device_page_2.h"
#include "device_page_3.h"
#include "device_page_5.h"
#include "device_page_6.h"
#include "device_page_7.h"
#include "password_check.h"

namespace vigil {

void registerDeviceScreens(ScreenManager& screens) {
    addScreen<device_menu>(screens, QStringLiteral("device_menu"));
    addScreen<device_page_1>(screens, QStringLiteral("device_page_1"));
    // codeChange is abstract, so its two concrete subclasses are registered instead; codeChange.h
    // declares both.
    addScreen<device_page_1_1>(screens, QStringLiteral("device_page_1_1"));
    addScreen<device_page_1_2>(screens, QStringLiteral("device_page_1_2"));
    addScreen<device_page_1_3>(screens, QStringLiteral("device_page_1_3"));
    addScreen<device_page_2>(screens, QStringLiteral("device_page_2"));
    addScreen<device_page_3>(screens, QStringLiteral("device_page_3"));
    addScreen<device_page_5>(screens, QStringLiteral("device_page_5"));
    addScreen<device_page_6>(screens, QStringLiteral("device_page_6"));
    addScreen<device_page_7>(screens, QStringLiteral("device_page_7"));
    addScreen<password_check>(screens, QStringLiteral("password_check"));
}

} // namespace vigil
