list(APPEND VIGIL_SCREEN_SOURCES
    screens/settings/SettingsScreens.cpp
)
list(APPEND VIGIL_SCREEN_QML
)
