# One plug-in binary, built the way every format's binary is built:
#
#   gravlen_add_module(<target> ENTRY <object library> [OUTPUT_NAME <name>] [SUFFIX <suffix>]
#                      [OUTPUT_DIRECTORY <folder>] [VERSION_SCRIPT <file>] [DEF_FILE <file>]
#                      [SOURCES <file>...] [LINK <library>...] [LINK_OPTIONS <option>...])
#
# A MODULE library of the adapter's entry objects (linked directly, so that the entry points and
# whatever OBJECT library comes with LINK, such as the compiled resources, end up in the binary
# itself) and SOURCES, named OUTPUT_NAME (default Gravlen) with SUFFIX (default the platform's),
# written to OUTPUT_DIRECTORY (default the calling folder's build folder), with hidden
# visibility, linked with LINK. It exports exactly the entry points its format defines: through
# DEF_FILE on Windows, where the runtime is also linked statically so the binary imports only
# Windows' own DLLs, and through VERSION_SCRIPT elsewhere, with no undefined symbols left.
function(gravlen_add_module target)
    cmake_parse_arguments(ARG "" "ENTRY;OUTPUT_NAME;SUFFIX;OUTPUT_DIRECTORY;VERSION_SCRIPT;DEF_FILE"
                          "SOURCES;LINK;LINK_OPTIONS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_ENTRY)
        message(FATAL_ERROR "gravlen_add_module(${target}): needs ENTRY; unknown: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT ARG_OUTPUT_NAME)
        set(ARG_OUTPUT_NAME Gravlen)
    endif()
    add_library(${target} MODULE $<TARGET_OBJECTS:${ARG_ENTRY}> ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINKER_LANGUAGE CXX)
    if(ARG_SUFFIX)
        set_target_properties(${target} PROPERTIES SUFFIX ${ARG_SUFFIX})
    endif()
    if(ARG_OUTPUT_DIRECTORY)
        set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
                                                   RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LINK})
    if(WIN32)
        if(NOT ARG_DEF_FILE)
            message(FATAL_ERROR "gravlen_add_module(${target}): a Windows binary needs its DEF_FILE")
        endif()
        # The runtime is static here: our own terminate handler keeps its demangler out, our own
        # throw functions its string classes.
        target_sources(${target} PRIVATE ${ARG_DEF_FILE} ${PROJECT_SOURCE_DIR}/framework/StaticRuntimeTerminate.cpp
                                         ${PROJECT_SOURCE_DIR}/framework/StaticRuntimeThrow.cpp)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ ${ARG_LINK_OPTIONS})
    else()
        if(NOT ARG_VERSION_SCRIPT)
            message(FATAL_ERROR "gravlen_add_module(${target}): needs its VERSION_SCRIPT")
        endif()
        target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_VERSION_SCRIPT} -Wl,--no-undefined
                                              ${ARG_LINK_OPTIONS})
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_VERSION_SCRIPT})
    endif()
endfunction()
