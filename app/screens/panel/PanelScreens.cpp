#include "ScreenRegistry.h"

#include <QtGlobal>

namespace vigil {

void registerPanelScreens(ScreenManager& screens) { Q_UNUSED(screens); }

} // namespace vigil
