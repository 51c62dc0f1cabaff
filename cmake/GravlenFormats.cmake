# A plug-in format in one call:
#
#   gravlen_add_format(<name> [LINUX_ONLY])
#
# adds the adapter framework/<name> (built on the framework alone), registers its layer rules with
# the include check (framework/<name> may use the framework and its own interface/ folder of
# declarations, which uses nothing; the host tool may use those declarations), and has plugin/
# build the product from plugin/<name>.cmake when that fragment exists. LINUX_ONLY formats are
# still checked on every platform, but built for Linux alone. Call it after the framework and
# before plugin/ and tools/host.
function(gravlen_add_format name)
    cmake_parse_arguments(ARG "LINUX_ONLY" "" "" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "gravlen_add_format(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/framework/${name}/CMakeLists.txt)
        message(FATAL_ERROR "gravlen_add_format(${name}): no framework/${name}/CMakeLists.txt")
    endif()
    set_property(TARGET layer_check APPEND PROPERTY GRAVLEN_FORMATS ${name})
    if(ARG_LINUX_ONLY AND WIN32)
        return()
    endif()
    add_subdirectory(${PROJECT_SOURCE_DIR}/framework/${name} ${PROJECT_BINARY_DIR}/framework/${name})
    set_property(GLOBAL APPEND PROPERTY GRAVLEN_BUILT_FORMATS ${name})
endfunction()

# The products of the formats added so far, from plugin/<name>.cmake (called by plugin/; a macro,
# so the fragments' variables are the caller's, as if it had included them itself).
macro(gravlen_add_format_products)
    get_property(_gravlenFormats GLOBAL PROPERTY GRAVLEN_BUILT_FORMATS)
    foreach(_gravlenFormat IN LISTS _gravlenFormats)
        if(EXISTS ${PROJECT_SOURCE_DIR}/plugin/${_gravlenFormat}.cmake)
            include(${PROJECT_SOURCE_DIR}/plugin/${_gravlenFormat}.cmake)
        endif()
    endforeach()
endmacro()
