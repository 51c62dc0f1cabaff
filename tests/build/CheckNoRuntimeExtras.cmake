# cmake -DNM=<nm> -DFILES=<f1;f2> [-DEXPECT_EXTRAS=ON] -P CheckNoRuntimeExtras.cmake
#
# The modules link the C and C++ runtimes statically, so a single call can bring a large piece of
# them along: the C++ demangler (through the runtime's default terminate handler), the MinGW
# scanf family and its strtod. Our code needs none of them (framework/StaticRuntimeTerminate.cpp,
# std::from_chars); this fails, naming the file and the symbol, when one comes back. With
# EXPECT_EXTRAS the other way round: for a program linked the ordinary way, so a check that finds
# nothing proves something.

cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT FILES)
    message(FATAL_ERROR "NM and FILES must be set")
endif()
set(pattern "^[0-9a-f]+ T (__cxa_demangle|__mingw_v?sscanf|__mingw_strtod|__strtod)$")
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${NM} --defined-only ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR symbols STREQUAL "")
        message(FATAL_ERROR "${NM} could not read the symbols of ${file}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(extras "")
    foreach(line IN LISTS lines)
        if(line MATCHES "${pattern}")
            list(APPEND extras ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(LENGTH extras count)
    if(EXPECT_EXTRAS AND count EQUAL 0)
        message(FATAL_ERROR "${file} defines no demangler, though it keeps the default terminate handler")
    elseif(NOT EXPECT_EXTRAS AND count GREATER 0)
        message(FATAL_ERROR "${file} links runtime parts the modules leave out: ${extras}")
    endif()
    message(STATUS "${file}: ${count} of the left-out runtime symbols")
endforeach()
