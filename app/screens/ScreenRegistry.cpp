#include "ScreenRegistry.h"

#include "ScreenManager.h"
#include "account/firstLanguage.h"

namespace vigil {

namespace {
template <typename T> void add(ScreenManager& screens, const QString& name) {
    screens.registerScreen(name, [](App& app) -> Screen* { return new T(app); });
}
} // namespace

void registerScreens(ScreenManager& screens) {
    add<firstLanguage>(screens, QStringLiteral("firstLanguage"));
}

} // namespace vigil
