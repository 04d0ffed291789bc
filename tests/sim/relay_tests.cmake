# Tests of the relay and the panel emulators (included by tests/sim/CMakeLists.txt).
vigil_add_test(tst_sim_panel SOURCES tst_sim_panel.cpp LIBS vigil_sim_panel LABELS sim)
vigil_add_test(tst_sim_relay SOURCES tst_sim_relay.cpp LIBS vigil_sim_relay vigil_link Qt6::Network
    LABELS sim)
