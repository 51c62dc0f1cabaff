# cmake -DNM=<nm> -DFILES=<f1;f2> [-DEXPECT_WRITER=ON] -P CheckNoPngWriter.cmake
#
# A plug-in module only decodes PNG files, so it is linked with the read-only libpng: this fails,
# naming the file and a symbol, when a module defines a PNG writer or zlib's deflate after all
# (the modules of this build are not stripped, so their symbol tables show what was linked in).
# With EXPECT_WRITER the other way round: for a program that does write PNG files, so a check
# that finds nothing proves something.

cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT FILES)
    message(FATAL_ERROR "NM and FILES must be set")
endif()
set(pattern "^[0-9a-f]+ T (png_write_[a-zA-Z0-9_]+|png_create_write_struct|deflate[a-zA-Z0-9_]*)$")
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${NM} --defined-only ${file} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR symbols STREQUAL "")
        message(FATAL_ERROR "${NM} could not read the symbols of ${file}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(writers "")
    foreach(line IN LISTS lines)
        if(line MATCHES "${pattern}")
            list(APPEND writers ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(LENGTH writers count)
    if(EXPECT_WRITER AND count EQUAL 0)
        message(FATAL_ERROR "${file} defines no PNG writer, though it writes PNG files")
    elseif(NOT EXPECT_WRITER AND count GREATER 0)
        list(GET writers 0 first)
        message(FATAL_ERROR "${file} defines ${count} PNG writer or deflate symbols (${first}, ...): "
                            "it links the whole libpng, not the read-only one")
    endif()
    message(STATUS "${file}: ${count} PNG writer symbols")
endforeach()
