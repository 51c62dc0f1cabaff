# Test helpers shared by every tests/<area>/CMakeLists.txt.
include(GoogleTest)
if(WIN32)
    # No packaged GoogleTest for MinGW: build it from the sources Debian ships in /usr/src/googletest.
    # It needs the posix thread model (std::mutex) and links statically like everything else.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Newer GoogleTest sources declare the namespaced names themselves; older ones need them here.
    if(NOT TARGET GTest::gtest_main)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
        add_library(GTest::gmock ALIAS gmock)
    endif()
else()
    find_package(GTest REQUIRED)
endif()

# gravlen_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [SERIAL])
# Builds one GoogleTest executable and registers each of its cases with CTest. Discovery runs
# when the tests run (PRE_TEST), so the Windows build needs no Wine at build time; under Wine the
# cases are listed and run through CMAKE_CROSSCOMPILING_EMULATOR inside scripts/wine-session.
# SERIAL, or the label `gui`, keeps the cases from running beside any other test: windows,
# focus and mouse capture are shared by the whole X display.
function(gravlen_add_gtest name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "gravlen_add_gtest(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
    set(props TIMEOUT 120)
    if(ARG_LABELS)
        # Escaped so that several labels stay one property value on their way through discovery.
        string(REPLACE ";" "\\\\\\\\\\\\\\\\;" labels "${ARG_LABELS}")
        list(APPEND props LABELS "${labels}")
    endif()
    if(ARG_SERIAL OR "gui" IN_LIST ARG_LABELS)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES ${props})
endfunction()
