#include "ScreenRegistry.h"

#include <QtGlobal>

namespace vigil {

void registerDeviceScreens(ScreenManager& screens) { Q_UNUSED(screens); }

} // namespace vigil
