list(APPEND VIGIL_SCREEN_SOURCES
    screens/panel/PanelScreens.cpp
    screens/panel/mainMenu.h screens/panel/mainMenu.cpp
    screens/panel/eventList.h screens/panel/eventList.cpp
)
list(APPEND VIGIL_SCREEN_QML
    screens/panel/mainMenu.qml
    screens/panel/eventList.qml
)
