# Sign out, "last heard", the event history's filter and export.
vigil_add_test(tst_extras QUICK SOURCES tst_extras.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer)
vigil_add_test(tst_extras_ui QUICK SOURCES tst_extras_ui.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# The real programs, driven through the automation door.
vigil_add_test(tst_extras_e2e SOURCES tst_extras_e2e.cpp LIBS Qt6::Core LABELS e2e)
add_dependencies(tst_extras_e2e vigil vigil-sim)
set_tests_properties(tst_extras_e2e PROPERTIES TIMEOUT 300)
# A screen reader and the keyboard on every screen.
vigil_add_test(tst_accessible QUICK SOURCES tst_accessible.cpp InstallerUi.h
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# Every screen in every window size, in English and German.
vigil_add_test(tst_sizes QUICK SOURCES tst_sizes.cpp InstallerUi.h
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
