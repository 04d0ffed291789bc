list(APPEND VIGIL_SCREEN_SOURCES
    screens/device/DeviceScreens.cpp
    screens/device/DeviceCommon.h
    screens/device/DeviceQmlTypes.h
    screens/device/PicturePicker.h screens/device/PicturePicker.cpp
    screens/device/device_menu.h screens/device/device_menu.cpp
    screens/device/device_page_1.h screens/device/device_page_1.cpp
    screens/device/codeChange.h screens/device/codeChange.cpp
    screens/device/device_page_1_3.h screens/device/device_page_1_3.cpp
    screens/device/device_page_2.h screens/device/device_page_2.cpp
    screens/device/device_page_3.h screens/device/device_page_3.cpp
    screens/device/device_page_5.h screens/device/device_page_5.cpp
    screens/device/device_page_6.h screens/device/device_page_6.cpp
    screens/device/device_page_7.h screens/device/device_page_7.cpp
    screens/device/password_check.h screens/device/password_check.cpp
    # The scanner's commands of the automation door.
    shell/host/ScannerDoor.h shell/host/ScannerDoor.cpp
)
list(APPEND VIGIL_SCREEN_QML
    screens/device/device_menu.qml
    screens/device/device_page_1.qml
    screens/device/codeChange.qml
    screens/device/device_page_1_3.qml
    screens/device/device_page_2.qml
    screens/device/device_page_3.qml
    screens/device/device_page_5.qml
    screens/device/device_page_6.qml
    screens/device/device_page_7.qml
    screens/device/password_check.qml
    screens/device/qrScannerView.qml
    screens/device/qrCameraPreview.qml
)
