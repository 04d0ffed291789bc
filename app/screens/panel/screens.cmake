list(APPEND VIGIL_SCREEN_SOURCES
    screens/panel/PanelScreens.cpp
)
list(APPEND VIGIL_SCREEN_QML
)
