#pragma once

namespace vigil {
class ScreenManager;
// Tells the screen manager every screen this build has.
void registerScreens(ScreenManager& screens);
} // namespace vigil
