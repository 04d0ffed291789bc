# The screens: one C++ class and one QML view each, side by side. Paths are relative to app/.
set(VIGIL_SCREEN_SOURCES
    screens/ScreenRegistry.h screens/ScreenRegistry.cpp
    screens/account/firstLanguage.h screens/account/firstLanguage.cpp
)
set(VIGIL_SCREEN_QML
    screens/account/firstLanguage.qml
)
