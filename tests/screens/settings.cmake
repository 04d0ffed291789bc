# The installer's screen tests.
vigil_add_test(tst_installer_screens QUICK SOURCES tst_installer_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2)
vigil_add_test(tst_installer_ui QUICK SOURCES tst_installer_ui.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# Runs the real binaries: they must be built first.
vigil_add_test(tst_installer_e2e SOURCES tst_installer_e2e.cpp LIBS vigil_link Qt6::Core Qt6::Network
    LABELS e2e)
add_dependencies(tst_installer_e2e vigil vigil-sim)
set_tests_properties(tst_installer_e2e PROPERTIES TIMEOUT 300)
