# The plug-in modules: Gravlen.so (Linux) and Gravlen.dll (64-bit Windows). Each exports exactly
# VSTPluginMain and its alias main, and wraps the effect (CreateEffect) in the VST 2 adapter.
add_library(Gravlen MODULE $<TARGET_OBJECTS:gravlen_vst2_entry>)
set_target_properties(Gravlen PROPERTIES
    PREFIX ""
    OUTPUT_NAME Gravlen
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINKER_LANGUAGE CXX)
# Linked directly, an OBJECT library's objects (the compiled .rc on Windows, the embedded image
# arrays elsewhere) end up inside the module itself.
target_link_libraries(Gravlen PRIVATE gravlen_vst2 gravlen_effect gravlen_editor_layout gravlen_resources)

if(WIN32)
    # A .def file fixes the export table; the runtime is linked statically, so the DLL imports
    # only Windows' own DLLs.
    target_sources(Gravlen PRIVATE ${GRAVLEN_VST2_DEF_FILE})
    target_link_options(Gravlen PRIVATE -static -static-libgcc -static-libstdc++)
else()
    target_link_options(Gravlen PRIVATE
        -Wl,--version-script=${GRAVLEN_VST2_VERSION_SCRIPT}
        -Wl,--no-undefined)
    set_property(TARGET Gravlen APPEND PROPERTY LINK_DEPENDS ${GRAVLEN_VST2_VERSION_SCRIPT})
endif()
