# The CLAP plug-in Gravlen.clap (Linux shared library, Windows DLL): exports only clap_entry and
# wraps the effect in the CLAP adapter. It sits alone in clap/ of the build tree.
add_library(Gravlen_clap MODULE $<TARGET_OBJECTS:gravlen_clap_entry>)
set_target_properties(Gravlen_clap PROPERTIES
    PREFIX ""
    OUTPUT_NAME Gravlen
    SUFFIX .clap
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/clap
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/clap
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINKER_LANGUAGE CXX)
target_link_libraries(Gravlen_clap PRIVATE gravlen_clap gravlen_effect gravlen_editor_layout gravlen_resources)
if(WIN32)
    target_sources(Gravlen_clap PRIVATE ${GRAVLEN_CLAP_DEF_FILE})
    target_link_options(Gravlen_clap PRIVATE -static -static-libgcc -static-libstdc++)
else()
    target_link_options(Gravlen_clap PRIVATE -Wl,--version-script=${GRAVLEN_CLAP_VERSION_SCRIPT} -Wl,--no-undefined)
    set_property(TARGET Gravlen_clap APPEND PROPERTY LINK_DEPENDS ${GRAVLEN_CLAP_VERSION_SCRIPT})
endif()
