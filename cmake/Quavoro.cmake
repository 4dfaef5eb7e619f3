# Shared build helpers.

set(QUAVORO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# quavoro_library(<name> SOURCES ... [LIBS ...])
# A subsystem library; pure logic links only what it needs (no Widgets).
function(quavoro_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUAVORO_WARNINGS})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# quavoro_window_sources(<files...> [LIBS ...])
# Methods of the main window (and its dialogs) kept in the owning subsystem's folder.
function(quavoro_window_sources)
    cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
    foreach(f ${A_UNPARSED_ARGUMENTS})
        get_filename_component(abs ${f} ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY QUAVORO_WINDOW_SOURCES ${abs})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QUAVORO_WINDOW_LIBS ${A_LIBS})
endfunction()

function(quavoro_finish_window_library)
    get_property(srcs GLOBAL PROPERTY QUAVORO_WINDOW_SOURCES)
    get_property(libs GLOBAL PROPERTY QUAVORO_WINDOW_LIBS)
    add_library(q_window STATIC ${srcs})
    target_include_directories(q_window PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(q_window PRIVATE ${QUAVORO_WARNINGS})
    target_link_libraries(q_window PUBLIC ${libs}
        Qt6::Widgets Qt6::Quick Qt6::QuickWidgets Qt6::Qml Qt6::Network Qt6::PrintSupport)
    get_property(res GLOBAL PROPERTY QUAVORO_WINDOW_RESOURCES)
    foreach(r ${res})
        target_sources(q_window PRIVATE ${r})
    endforeach()
endfunction()
