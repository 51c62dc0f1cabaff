# cmake -DNM=<nm> -DFILES=<f1;f2> -DSYMBOLS=<regex> -DWHAT=<text> [-DEXPECT=ON] -P CheckDefinedSymbols.cmake
#
# Fails, naming the file and the symbols, when a binary defines a function whose name matches
# SYMBOLS (a part of a statically linked library the plug-in modules leave out: libpng's writer and
# zlib's deflate, the C++ demangler, the MinGW scanf family, the strings of the runtime's
# exceptions). The modules of this build are not stripped, so their symbol tables show what was
# linked in. With EXPECT the other way round: for a program linked the ordinary way, so a check
# that finds nothing proves something.

cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT FILES OR NOT SYMBOLS OR NOT WHAT)
    message(FATAL_ERROR "NM, FILES, SYMBOLS and WHAT must be set")
endif()
set(pattern "^[0-9a-f]+ T (${SYMBOLS})$")
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${NM} --defined-only ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR symbols STREQUAL "")
        message(FATAL_ERROR "${NM} could not read the symbols of ${file}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(found "")
    foreach(line IN LISTS lines)
        if(line MATCHES "${pattern}")
            list(APPEND found ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(LENGTH found count)
    if(EXPECT AND count EQUAL 0)
        message(FATAL_ERROR "${file} defines no ${WHAT} symbol, though it is linked the ordinary way")
    elseif(NOT EXPECT AND count GREATER 0)
        message(FATAL_ERROR "${file} defines ${count} ${WHAT} symbols the modules leave out: ${found}")
    endif()
    message(STATUS "${file}: ${count} ${WHAT} symbols")
endforeach()
