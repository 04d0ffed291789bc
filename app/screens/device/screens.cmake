list(APPEND VIGIL_SCREEN_SOURCES
    screens/device/DeviceScreens.cpp
)
list(APPEND VIGIL_SCREEN_QML
)
