# The device screens and the QR scanner below them.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)

vigil_add_test(tst_device_scanner SOURCES tst_device_scanner.cpp QrPictures.h
    LIBS vigil_platform Qt6::Gui Qt6::Multimedia PkgConfig::QRENCODE)
target_compile_definitions(tst_device_scanner PRIVATE
    VIGIL_QR_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/fuzz_qr")
vigil_add_test(tst_device_screens QUICK SOURCES tst_device_screens.cpp QrPictures.h
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 Qt6::HttpServer
    PkgConfig::QRENCODE)
vigil_add_test(tst_device_ui QUICK SOURCES tst_device_ui.cpp QrPictures.h
    LIBS vigil_qml vigil_qmlplugin vigil_sim Qt6::Quick Qt6::QuickControls2 PkgConfig::QRENCODE)
# Runs the real binaries: they must be built first.
vigil_add_test(tst_device_e2e SOURCES tst_device_e2e.cpp LIBS Qt6::Core Qt6::Network)
add_dependencies(tst_device_e2e vigil vigil-sim)
