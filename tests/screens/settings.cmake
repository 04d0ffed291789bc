# The installer's screen tests.
vigil_add_test(tst_installer_screens QUICK SOURCES tst_installer_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2)
