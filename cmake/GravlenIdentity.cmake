# gravlen_read_identity(): the effect's identity facts (plugin/GravlenIdentity.h, the file its
# description is compiled from) as CMake variables identity_GRAVLEN_<FACT>, so the build's own
# texts (moduleinfo.json, the LV2 URI the package tests look for) cannot drift from the binaries.
function(gravlen_read_identity)
    set(identityFile ${PROJECT_SOURCE_DIR}/plugin/GravlenIdentity.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${identityFile})
    file(STRINGS ${identityFile} identityLines REGEX "^#define GRAVLEN_[A-Z0-9_]+ \"[^\"]*\"$")
    foreach(line IN LISTS identityLines)
        string(REGEX MATCH "^#define (GRAVLEN_[A-Z0-9_]+) \"([^\"]*)\"$" matched "${line}")
        set(identity_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
        list(APPEND facts ${CMAKE_MATCH_1})
    endforeach()
    foreach(fact IN LISTS ARGN)
        if(NOT fact IN_LIST facts)
            message(FATAL_ERROR "${identityFile} does not define ${fact}")
        endif()
    endforeach()
endfunction()
