# cmake -DOBJDUMP=<objdump> (-DSCAN_DIR=<dir> [-DEXCLUDE_DIR=<dir>] | -DFILES=<f1;f2>) -P CheckWindowsImports.cmake
#
# Reads the import table of each Windows binary with objdump -p and fails, naming the file and
# the DLL, when one imports a DLL that is not part of Windows. SCAN_DIR is searched for every
# .exe and .dll below it (CMake's own probe programs under CMakeFiles/ and EXCLUDE_DIR excepted).

cmake_minimum_required(VERSION 3.25)

# Windows' own DLLs that a plug-in, its tests or its tools may reasonably use.
set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 dwmapi gdi32 imm32 kernel32 msimg32 msvcrt ntdll ole32
    oleaut32 shell32 shlwapi user32 uxtheme version winmm wininet ws2_32)

if(NOT OBJDUMP)
    message(FATAL_ERROR "OBJDUMP is not set")
endif()
set(binaries ${FILES})
if(SCAN_DIR)
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${SCAN_DIR}/*.exe" "${SCAN_DIR}/*.dll")
    foreach(file IN LISTS found)
        if(file MATCHES "/CMakeFiles/")
            continue()
        endif()
        if(EXCLUDE_DIR)
            string(FIND "${file}" "${EXCLUDE_DIR}/" at)
            if(at EQUAL 0)
                continue()
            endif()
        endif()
        list(APPEND binaries "${file}")
    endforeach()
endif()
# The check runs on a built tree: nothing to read means the build made nothing (or SCAN_DIR is
# wrong), and a check of nothing must not pass.
if(NOT binaries)
    message(FATAL_ERROR "no Windows binaries found to check (SCAN_DIR=${SCAN_DIR} FILES=${FILES})")
endif()

set(problems "")
set(count 0)
foreach(file IN LISTS binaries)
    execute_process(COMMAND ${OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump ERROR_VARIABLE error RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} -p ${file} failed: ${error}")
    endif()
    math(EXPR count "${count} + 1")
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
    foreach(entry IN LISTS names)
        string(REGEX REPLACE "^DLL Name: *" "" dll "${entry}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" lower)
        string(REGEX REPLACE "\\.dll$" "" base "${lower}")
        if(NOT base IN_LIST system_dlls)
            list(APPEND problems "${file} imports ${dll}")
        endif()
    endforeach()
endforeach()

if(problems)
    list(SORT problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "binaries that would need DLLs a bare Windows does not have:\n  ${text}")
endif()
message(STATUS "${count} Windows binaries import only Windows' own DLLs")
