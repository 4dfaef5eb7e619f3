# Shared build helpers.

set(QUAVORO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# A library shows what links it only its own headers. Each library gets an include
# root of its own, <build>/include/<library>, holding links to its headers under their
# folders, so "engine/wavsection.h" is found only where the library owning it is linked
# (scripts/check-includes reports the includes that would slip past the roots).
# Its headers: each source's namesake header beside it, and the headers listed among
# the sources (header-only pieces).
function(_quavoro_headers out)
    set(headers)
    foreach(f ${ARGN})
        get_filename_component(abs ${f} ABSOLUTE)
        if(abs MATCHES "\\.h$")
            list(APPEND headers ${abs})
        elseif(abs MATCHES "\\.cpp$")
            string(REGEX REPLACE "\\.cpp$" ".h" h ${abs})
            if(EXISTS ${h})
                list(APPEND headers ${h})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(_quavoro_expose_headers target scope)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(h ${ARGN})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
        get_filename_component(dir ${root}/${rel} DIRECTORY)
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${h} ${root}/${rel} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
    if(NOT scope STREQUAL "INTERFACE")
        target_sources(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# quavoro_header_library(<name> <headers...>)
# Header-only pieces: a library with nothing to compile that shows its headers.
function(quavoro_header_library name)
    add_library(${name} INTERFACE)
    _quavoro_headers(headers ${ARGN})
    _quavoro_expose_headers(${name} INTERFACE ${headers})
endfunction()

# quavoro_library(<name> SOURCES ... [LIBS ...])
# A subsystem library; pure logic links only what it needs (no Widgets).
function(quavoro_library name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    _quavoro_headers(headers ${A_SOURCES})
    _quavoro_expose_headers(${name} PUBLIC ${headers})
    target_compile_options(${name} PRIVATE ${QUAVORO_WARNINGS})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# quavoro_window_sources(<files...> [LIBS ...])
# Methods of the main window (and its dialogs) kept in the owning subsystem's folder;
# headers among the files belong to the window library too.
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
    _quavoro_headers(headers ${srcs})
    _quavoro_expose_headers(q_window PUBLIC ${headers})
    target_compile_options(q_window PRIVATE ${QUAVORO_WARNINGS})
    target_link_libraries(q_window PUBLIC ${libs}
        Qt6::Widgets Qt6::Quick Qt6::QuickWidgets Qt6::Qml Qt6::Network Qt6::PrintSupport)
    get_property(res GLOBAL PROPERTY QUAVORO_WINDOW_RESOURCES)
    foreach(r ${res})
        target_sources(q_window PRIVATE ${r})
    endforeach()
endfunction()
