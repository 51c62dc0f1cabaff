# The UI binary of the LV2 bundle, Gravlen.lv2/GravlenUI.so (Linux): Gravlen's own editor in the
# X11 window layer, talking to the plug-in through its ports only. It exports only
# lv2ui_descriptor; the plug-in library beside it links no GUI library.
if(NOT WIN32)
    gravlen_add_module(GravlenUI_lv2
        ENTRY gravlen_lv2_ui_entry
        OUTPUT_NAME GravlenUI
        OUTPUT_DIRECTORY ${GRAVLEN_LV2_BUNDLE}
        VERSION_SCRIPT ${GRAVLEN_LV2_UI_VERSION_SCRIPT}
        LINK gravlen_lv2_ui gravlen_effect gravlen_editor_layout gravlen_resources)
    # The bundle is whole only with its UI.
    add_dependencies(Gravlen_lv2 GravlenUI_lv2)
endif()
