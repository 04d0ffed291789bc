#include "ScreenRegistry.h"

#include "ScreenManager.h"

namespace vigil {

void registerScreens(ScreenManager& screens) {
    Q_UNUSED(screens);
}

} // namespace vigil
