# The screens: one C++ class and one QML view each, side by side. Each folder lists its own in
# screens.cmake (paths relative to app/) and registers them in its Screens.cpp.
set(VIGIL_SCREEN_SOURCES screens/ScreenRegistry.h screens/ScreenRegistry.cpp
    screens/LanguageList.h screens/LanguageList.cpp)
set(VIGIL_SCREEN_QML)
foreach(area account panel device settings)
    include(${CMAKE_CURRENT_LIST_DIR}/${area}/screens.cmake OPTIONAL)
endforeach()
