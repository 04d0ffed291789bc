# Tests of the relay and the panel emulators (included by tests/sim/CMakeLists.txt).
if(TARGET vigil_sim_panel)
    vigil_add_test(tst_sim_panel SOURCES tst_sim_panel.cpp LIBS vigil_sim_panel LABELS sim)
endif()
if(TARGET vigil_sim_relay AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/tst_sim_relay.cpp)
    vigil_add_test(tst_sim_relay SOURCES tst_sim_relay.cpp LIBS vigil_sim_relay vigil_link
        Qt6::Network LABELS sim)
endif()
