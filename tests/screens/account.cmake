vigil_add_test(tst_account_screens QUICK SOURCES tst_account_screens.cpp LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2)
vigil_add_test(tst_account SOURCES tst_account.cpp LIBS vigil_qml vigil_sim Qt6::Test)
# Runs the real binaries: they must be built first.
vigil_add_test(tst_account_e2e SOURCES tst_account_e2e.cpp LIBS Qt6::Core)
add_dependencies(tst_account_e2e vigil vigil-sim)
