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

# Precompiled headers: parsing Qt's headers is most of each file's compile time. Two
# header sets (cmake/pch/), each compiled once by an owner target and reused by every
# target of its family: "core" for targets that use Qt, "widgets" for those that use
# Qt Widgets. A reused header needs the same flags and macros as the owner, so the
# owners link only Qt6::Core or Qt6::Widgets and every user compiles with -pthread.
# Targets with flags of their own compile their own (quavoro_own_pch) or none.
# Off by default: objects compiled against a precompiled header hash that header, which
# holds the folder's absolute paths, so ccache cannot share them between checkouts, and a
# developer's build gains more from ccache. CI, which builds one checkout, turns it on.
option(QUAVORO_PCH "Precompile the Qt headers" OFF)

function(quavoro_pch_owners)
    if(NOT QUAVORO_PCH)
        return()
    endif()
    # ccache caches files compiled against a precompiled header only when told that the
    # header's macros and times may be trusted; clang must leave the time out of it.
    foreach(_lang C CXX)
        if(CMAKE_${_lang}_COMPILER_LAUNCHER MATCHES "ccache")
            set(CMAKE_${_lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
                CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                ${CMAKE_${_lang}_COMPILER_LAUNCHER} PARENT_SCOPE)
        endif()
    endforeach()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
    set(_src ${CMAKE_BINARY_DIR}/quavoro_pch.cpp)
    if(NOT EXISTS ${_src})
        file(WRITE ${_src} "// Compiles the precompiled headers.\n")
    endif()
    foreach(_family core widgets)
        add_library(quavoro_pch_${_family} OBJECT ${_src})
        target_compile_options(quavoro_pch_${_family} PRIVATE -pthread)
        target_precompile_headers(quavoro_pch_${_family} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${_family}.h>)
    endforeach()
    target_link_libraries(quavoro_pch_core PRIVATE Qt6::Core)
    target_link_libraries(quavoro_pch_widgets PRIVATE Qt6::Widgets)
    # The test programs that use Qt Widgets reuse a third set that adds Qt Test
    # (quavoro_test_pch). Its owner takes Qt Test's headers and library macro, but not
    # the macros naming each test's folders, which differ between tests.
    add_library(quavoro_pch_widgets_test OBJECT ${_src})
    target_compile_options(quavoro_pch_widgets_test PRIVATE -pthread)
    target_precompile_headers(quavoro_pch_widgets_test PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/widgets_test.h>)
    target_link_libraries(quavoro_pch_widgets_test PRIVATE Qt6::Widgets)
    target_include_directories(quavoro_pch_widgets_test PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(quavoro_pch_widgets_test PRIVATE QT_TESTLIB_LIB)
    # A fuzz build instruments everything for the fuzzer's coverage, and a precompiled
    # header holds that choice: the targets left uninstrumented (the test programs,
    # quavoro_no_coverage) reuse sets compiled without it; the test programs' own set
    # is one of them.
    if(QUAVORO_FUZZ)
        target_compile_options(quavoro_pch_widgets_test PRIVATE -fno-sanitize=fuzzer-no-link)
        add_library(quavoro_pch_core_plain OBJECT ${_src})
        target_compile_options(quavoro_pch_core_plain PRIVATE -pthread -fno-sanitize=fuzzer-no-link)
        target_precompile_headers(quavoro_pch_core_plain PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/core.h>)
        target_link_libraries(quavoro_pch_core_plain PRIVATE Qt6::Core)
    endif()
endfunction()

# quavoro_no_coverage(<target>): in a fuzz build, the target's own code is compiled
# without the fuzzer's coverage instrumentation, which only the code that a fuzz target
# runs needs (it costs a sanitized file an eighth of its compile time).
function(quavoro_no_coverage target)
    if(QUAVORO_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
        set_target_properties(${target} PROPERTIES QUAVORO_NO_COVERAGE ON)
    endif()
endfunction()

# quavoro_use_pch(<target> <libs...>): the target reuses the precompiled headers of the
# family its libraries put it in, and passes the family on to what links it.
function(quavoro_use_pch target)
    set(_family "")
    foreach(_lib ${ARGN})
        set(_f "")
        if(_lib MATCHES "^Qt6::(Widgets|PrintSupport|QuickWidgets)$")
            set(_f widgets)
        elseif(_lib MATCHES "^Qt6::")
            set(_f core)
        elseif(TARGET ${_lib})
            get_target_property(_f ${_lib} QUAVORO_PCH_FAMILY)
        endif()
        if(_f STREQUAL "widgets" OR (_f STREQUAL "core" AND NOT _family STREQUAL "widgets"))
            set(_family ${_f})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES QUAVORO_PCH_FAMILY "${_family}")
    if(QUAVORO_PCH AND _family)
        target_compile_options(${target} PRIVATE -pthread)
        # At the end of the folder, once its lines may have given the target flags of
        # its own (quavoro_own_pch).
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _quavoro_apply_pch [[${target}]])")
    endif()
endfunction()

function(_quavoro_apply_pch target)
    get_target_property(_family ${target} QUAVORO_PCH_FAMILY)
    get_target_property(_own ${target} QUAVORO_OWN_PCH)
    get_target_property(_off ${target} DISABLE_PRECOMPILE_HEADERS)
    if(_off)
        return()
    elseif(_own)
        target_precompile_headers(${target} PRIVATE
            $<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/pch/${_family}.h>)
    else()
        get_target_property(_plain ${target} QUAVORO_NO_COVERAGE)
        get_target_property(_test ${target} QUAVORO_TEST_PCH)
        set(_owner quavoro_pch_${_family})
        if((_test OR _plain) AND TARGET ${_owner}_test)
            set(_owner ${_owner}_test)
        elseif(_plain AND TARGET ${_owner}_plain)
            set(_owner ${_owner}_plain)
        endif()
        target_precompile_headers(${target} REUSE_FROM ${_owner})
    endif()
endfunction()

# quavoro_test_pch(<target>): a test program (it links Qt Test) reuses the test set of
# its family where there is one. That set is compiled without the fuzzer's coverage,
# and serves the family's other targets left without it too.
function(quavoro_test_pch target)
    set_target_properties(${target} PROPERTIES QUAVORO_TEST_PCH ON)
endfunction()

# quavoro_own_pch(<target>): a target whose compile flags differ from its family's owner
# compiles the family's headers itself.
function(quavoro_own_pch target)
    set_target_properties(${target} PROPERTIES QUAVORO_OWN_PCH ON)
endfunction()

# Unity builds: a library's sources compiled a few at a time as one file, so the headers
# and inline code they share are compiled once per batch instead of once per file. CI
# turns it on; a developer's build keeps one object per file for ccache and quick
# rebuilds. Sources that clash when joined (same names in anonymous namespaces) take
# SKIP_UNITY_BUILD_INCLUSION.
option(QUAVORO_UNITY "Compile each library's sources in batches (unity build)" OFF)

function(_quavoro_unity target)
    if(QUAVORO_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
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
    quavoro_use_pch(${name} ${A_LIBS})
    _quavoro_unity(${name})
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
    quavoro_use_pch(q_window Qt6::Widgets)
    _quavoro_unity(q_window)
    get_property(res GLOBAL PROPERTY QUAVORO_WINDOW_RESOURCES)
    foreach(r ${res})
        target_sources(q_window PRIVATE ${r})
    endforeach()
endfunction()

# The test programs' and benchmarks' automoc runs moc through cmake/moc-lean.in, which
# leaves out the system's include folders (the reason is in the script). Called once, at
# the end of the top folder, when every target exists.
function(quavoro_lean_moc)
    get_target_property(_moc Qt6::moc IMPORTED_LOCATION)
    if(NOT _moc)
        return()
    endif()
    set(QUAVORO_REAL_MOC ${_moc})
    set(_lean ${CMAKE_BINARY_DIR}/moc-lean)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-lean.in ${_lean} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    set(_dirs ${CMAKE_SOURCE_DIR})
    while(_dirs)
        list(POP_FRONT _dirs _dir)
        get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_subdirs})
        if(NOT _dir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
            continue()
        endif()
        get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_t ${_targets})
            get_target_property(_automoc ${_t} AUTOMOC)
            if(_automoc)
                set_target_properties(${_t} PROPERTIES AUTOMOC_EXECUTABLE ${_lean})
            endif()
        endforeach()
    endwhile()
endfunction()
