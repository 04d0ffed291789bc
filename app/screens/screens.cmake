# The screens: one C++ class and one QML view each, side by side in their area's folder. Each area
# lists its screens in its screens.cmake with one vigil_add_screen() line a screen; the registration
# of every listed screen is generated from those lines (ScreenList.cpp in the build tree).
set(VIGIL_SCREEN_SOURCES screens/ScreenRegistry.h screens/LanguageList.h screens/LanguageList.cpp)
set(VIGIL_SCREEN_QML)
set(VIGIL_SCREEN_INCLUDES)
set(VIGIL_SCREEN_CLASSES)

# vigil_add_screen(AREA NAME [CLASSES class...])
# Adds screens/AREA/NAME.h, NAME.cpp and NAME.qml and registers the screen class NAME under its own
# name; CLASSES names the screens instead when one file pair holds several of them (one view each
# or shared, as their qmlUrl() says).
function(vigil_add_screen area name)
    cmake_parse_arguments(ARG "" "" "CLASSES" ${ARGN})
    set(dir screens/${area})
    foreach(f ${dir}/${name}.h ${dir}/${name}.cpp ${dir}/${name}.qml)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
            message(FATAL_ERROR "screen ${name}: ${f} is missing")
        endif()
    endforeach()
    if(NOT ARG_CLASSES)
        set(ARG_CLASSES ${name})
    endif()
    # Two registrations of one name would leave only the last one reachable.
    foreach(c ${ARG_CLASSES})
        if(c IN_LIST VIGIL_SCREEN_CLASSES)
            message(FATAL_ERROR "screen ${c} is added twice")
        endif()
    endforeach()
    set(VIGIL_SCREEN_SOURCES ${VIGIL_SCREEN_SOURCES} ${dir}/${name}.h ${dir}/${name}.cpp PARENT_SCOPE)
    set(VIGIL_SCREEN_QML ${VIGIL_SCREEN_QML} ${dir}/${name}.qml PARENT_SCOPE)
    set(VIGIL_SCREEN_INCLUDES ${VIGIL_SCREEN_INCLUDES} ${name}.h PARENT_SCOPE)
    set(VIGIL_SCREEN_CLASSES ${VIGIL_SCREEN_CLASSES} ${ARG_CLASSES} PARENT_SCOPE)
endfunction()

# vigil_add_screen_parts(AREA file...): what an area's screens share (no registration).
function(vigil_add_screen_parts area)
    foreach(f ${ARGN})
        if(f MATCHES "\\.qml$")
            list(APPEND VIGIL_SCREEN_QML screens/${area}/${f})
        else()
            list(APPEND VIGIL_SCREEN_SOURCES screens/${area}/${f})
        endif()
    endforeach()
    set(VIGIL_SCREEN_SOURCES ${VIGIL_SCREEN_SOURCES} PARENT_SCOPE)
    set(VIGIL_SCREEN_QML ${VIGIL_SCREEN_QML} PARENT_SCOPE)
endfunction()

set(VIGIL_SCREEN_AREAS account panel device settings)
foreach(area ${VIGIL_SCREEN_AREAS})
    include(${CMAKE_CURRENT_LIST_DIR}/${area}/screens.cmake)
endforeach()

set(VIGIL_SCREEN_LIST_INCLUDES "")
foreach(h ${VIGIL_SCREEN_INCLUDES})
    string(APPEND VIGIL_SCREEN_LIST_INCLUDES "#include \"${h}\"\n")
endforeach()
set(VIGIL_SCREEN_LIST_CALLS "")
foreach(c ${VIGIL_SCREEN_CLASSES})
    string(APPEND VIGIL_SCREEN_LIST_CALLS "    addScreen<${c}>(screens)")
    string(APPEND VIGIL_SCREEN_LIST_CALLS ";\n")
endforeach()
# Written only when it changes, so that a configure run does not rebuild it.
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/ScreenList.cpp CONTENT
"// Generated from the screens.cmake files: every screen this build has.
#include \"ScreenRegistry.h\"
@VIGIL_SCREEN_LIST_INCLUDES@
namespace vigil {

void registerScreens(ScreenManager& screens) {
@VIGIL_SCREEN_LIST_CALLS@}

} // namespace vigil
" @ONLY)
list(APPEND VIGIL_SCREEN_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/ScreenList.cpp)
