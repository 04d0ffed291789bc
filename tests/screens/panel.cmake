vigil_add_test(tst_panel_screens QUICK SOURCES tst_panel_screens.cpp LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
# The real programs, driven through the automation door.
vigil_add_test(tst_panel_e2e SOURCES tst_panel_e2e.cpp LIBS Qt6::Core LABELS e2e)
add_dependencies(tst_panel_e2e vigil vigil-sim)
set_tests_properties(tst_panel_e2e PROPERTIES TIMEOUT 300)
