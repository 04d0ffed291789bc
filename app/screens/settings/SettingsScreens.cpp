/*
 * Registers nothing: the screen manager passed in is left untouched.
 */
#include "ScreenRegistry.h"

#include <QtGlobal>

namespace vigil {

void registerSettingsScreens(ScreenManager& screens) { Q_UNUSED(screens); }

} // namespace vigil
