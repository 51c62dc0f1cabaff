# The UI binary of the LV2 bundle, Gravlen.lv2/GravlenUI.so (Linux): Gravlen's own editor in the
# X11 window layer, talking to the plug-in through its ports only. It exports only
# lv2ui_descriptor; the plug-in library beside it links no GUI library.
if(NOT WIN32)
    add_library(GravlenUI_lv2 MODULE $<TARGET_OBJECTS:gravlen_lv2_ui_entry>)
    set_target_properties(GravlenUI_lv2 PROPERTIES
        PREFIX ""
        OUTPUT_NAME GravlenUI
        LIBRARY_OUTPUT_DIRECTORY ${GRAVLEN_LV2_BUNDLE}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINKER_LANGUAGE CXX)
    target_link_libraries(GravlenUI_lv2 PRIVATE gravlen_lv2_ui gravlen_effect gravlen_editor_layout
                                                gravlen_resources)
    target_link_options(GravlenUI_lv2 PRIVATE -Wl,--version-script=${GRAVLEN_LV2_UI_VERSION_SCRIPT}
                                              -Wl,--no-undefined)
    set_property(TARGET GravlenUI_lv2 APPEND PROPERTY LINK_DEPENDS ${GRAVLEN_LV2_UI_VERSION_SCRIPT})
    # The bundle is whole only with its UI.
    add_dependencies(Gravlen_lv2 GravlenUI_lv2)
endif()
