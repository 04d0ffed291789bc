# The installer's screen tests.
vigil_add_test(tst_installer_screens QUICK SOURCES tst_installer_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2)
vigil_add_test(tst_installer_ui QUICK SOURCES tst_installer_ui.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# Runs the real binaries: they must be built first.
vigil_add_test(tst_installer_e2e SOURCES tst_installer_e2e.cpp LIBS vigil_link Qt6::Core Qt6::Network
    LABELS e2e)
# It reads the menu's list of rows.
target_include_directories(tst_installer_e2e PRIVATE ${PROJECT_SOURCE_DIR}/app/screens/settings)
add_dependencies(tst_installer_e2e vigil vigil-sim)
set_tests_properties(tst_installer_e2e PROPERTIES TIMEOUT 300)
vigil_add_test(tst_clock_screens QUICK SOURCES tst_clock_screens.cpp LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
vigil_add_test(tst_options_screens QUICK SOURCES tst_options_screens.cpp LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
vigil_add_test(tst_voice_screens QUICK SOURCES tst_voice_screens.cpp LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
vigil_add_test(tst_clock_ui QUICK SOURCES tst_clock_ui.cpp InstallerUi.h LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
vigil_add_test(tst_options_ui QUICK SOURCES tst_options_ui.cpp InstallerUi.h LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# The real binaries: they must be built first.
find_package(Qt6 REQUIRED COMPONENTS Sql)
vigil_add_test(tst_clock_e2e SOURCES tst_clock_e2e.cpp LIBS Qt6::Core Qt6::Network Qt6::Sql LABELS e2e)
add_dependencies(tst_clock_e2e vigil vigil-sim)
set_tests_properties(tst_clock_e2e PROPERTIES TIMEOUT 300)
# The zone families: sensor slots, learn mode, actions and nicknames.
vigil_add_test(tst_zone_screens QUICK SOURCES tst_zone_screens.cpp
    LIBS vigil_qml vigil_qmlplugin Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer)
vigil_add_test(tst_zone_ui QUICK SOURCES tst_zone_ui.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
# The real programs: zones and actions on both panel families.
vigil_add_test(tst_zone_e2e SOURCES tst_zone_e2e.cpp LIBS Qt6::Core Qt6::Network LABELS e2e)
add_dependencies(tst_zone_e2e vigil vigil-sim)
set_tests_properties(tst_zone_e2e PROPERTIES TIMEOUT 300)
# The real programs under faults switched while they run.
vigil_add_test(tst_faults_e2e SOURCES tst_faults_e2e.cpp LIBS vigil_link Qt6::Core Qt6::Network
    LABELS e2e)
add_dependencies(tst_faults_e2e vigil vigil-sim)
set_tests_properties(tst_faults_e2e PROPERTIES TIMEOUT 400)
# The programming sheet's screen.
vigil_add_test(tst_sheet_screens QUICK SOURCES tst_sheet_screens.cpp
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer Qt6::WebSockets)
vigil_add_test(tst_sheet_ui QUICK SOURCES tst_sheet_ui.cpp InstallerUi.h
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
# The real programs: one panel's sheet applied to another, undone, and cut short.
vigil_add_test(tst_sheet_e2e SOURCES tst_sheet_e2e.cpp LIBS vigil_sheet vigil_link Qt6::Core Qt6::Network
    LABELS e2e)
add_dependencies(tst_sheet_e2e vigil vigil-sim)
set_tests_properties(tst_sheet_e2e PROPERTIES TIMEOUT 400)
