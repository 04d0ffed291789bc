list(APPEND VIGIL_SCREEN_SOURCES
    screens/account/AccountScreens.cpp
    screens/account/firstLanguage.h screens/account/firstLanguage.cpp
)
list(APPEND VIGIL_SCREEN_QML
    screens/account/firstLanguage.qml
)
