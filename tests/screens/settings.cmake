# The installer's screen tests.
vigil_add_test(tst_installer_screens QUICK SOURCES tst_installer_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2)
# The zone families: sensor slots, learn mode, actions and nicknames.
vigil_add_test(tst_zone_screens QUICK SOURCES tst_zone_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer)
vigil_add_test(tst_zone_ui QUICK SOURCES tst_zone_ui.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
