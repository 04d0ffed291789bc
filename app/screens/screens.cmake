# The screens: one C++ class and one QML view each, side by side. Paths are relative to app/.
set(VIGIL_SCREEN_SOURCES
    screens/ScreenRegistry.h screens/ScreenRegistry.cpp
)
set(VIGIL_SCREEN_QML
)
