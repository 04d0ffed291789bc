#include "ScreenRegistry.h"

#include "firstLanguage.h"

namespace vigil {

void registerAccountScreens(ScreenManager& screens) {
    addScreen<firstLanguage>(screens, QStringLiteral("firstLanguage"));
}

} // namespace vigil
