vigil_add_test(tst_account_screens QUICK SOURCES tst_account_screens.cpp LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2)
