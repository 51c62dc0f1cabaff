# cmake --install: every format of packaging/formats into its standard folder below the prefix
# (Linux: lib/vst, lib/lv2, ...; Windows: one folder per format, as in the zip), and the host tool
# into bin (Linux) or the top (Windows). A format listed but missing from the build tree stops the
# install with an error naming it. Bundles (folders) are copied whole, without the .debug files a
# release build keeps beside its binaries.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/formats formatLines REGEX "^[a-z0-9]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/formats)
foreach(line IN LISTS formatLines)
    string(REGEX REPLACE "[ \t]+" ";" columns "${line}")
    list(LENGTH columns count)
    if(NOT count EQUAL 6)
        message(FATAL_ERROR "packaging/formats: \"${line}\" has ${count} columns, not 6")
    endif()
    if(WIN32)
        list(GET columns 3 buildFile)
        list(GET columns 4 folder)
    else()
        list(GET columns 1 buildFile)
        list(GET columns 2 folder)
    endif()
    list(GET columns 0 format)
    if(buildFile STREQUAL "-")
        continue()
    endif()
    install(CODE "
        set(source \"${CMAKE_BINARY_DIR}/${buildFile}\")
        if(NOT EXISTS \"\${source}\")
            message(FATAL_ERROR \"Gravlen ${format}: \${source} is missing (listed in packaging/formats); build it first\")
        endif()
        if(IS_DIRECTORY \"\${source}\")
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${folder}\" TYPE DIRECTORY FILES \"\${source}\"
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE
                PATTERN \"*.debug\" EXCLUDE)
        else()
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${folder}\" TYPE FILE FILES \"\${source}\"
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()")
endforeach()
if(WIN32)
    install(TARGETS gravlen-host RUNTIME DESTINATION .)
else()
    install(TARGETS gravlen-host RUNTIME DESTINATION bin)
endif()
