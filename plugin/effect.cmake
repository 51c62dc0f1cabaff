# gravlen_description: the effect's names, ids per format and parameter table, which every format
# adapter reads; it depends on the framework only, so a DSP-only binary can link it.
string(REGEX REPLACE "/+$" "" gravlenMakerPage "${makerPageUrl}")
# The LV2 URI as the description builds it, for the tests and scripts that look the plug-in up.
gravlen_read_identity(GRAVLEN_LV2_URI_PATH)
set(GRAVLEN_LV2_URI "${gravlenMakerPage}${identity_GRAVLEN_LV2_URI_PATH}" CACHE INTERNAL "The plug-in's LV2 URI")
add_library(gravlen_description STATIC ${CMAKE_CURRENT_LIST_DIR}/GravlenDescription.cpp)
target_include_directories(gravlen_description PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gravlen_description PUBLIC gravlen_framework PRIVATE gravlen_version)
target_compile_definitions(gravlen_description PRIVATE
    GRAVLEN_MAKER_PAGE_URL="${makerPageUrl}"
    GRAVLEN_MAKER_EMAIL="${makerEmail}"
    GRAVLEN_MAKER_PAGE="${gravlenMakerPage}")
target_compile_features(gravlen_description PUBLIC cxx_std_20)

# gravlen_effect: the Gravlen processor (parameters, presets, audio loop, meter feeding) and
# CreateEffect, which a format adapter calls. It builds the editor layout, whose library
# gravlen_editor_layout is defined by editor.cmake (included after this fragment); the link is
# resolved once every fragment has been read.
# What the effect does to its editor's controls (GravlenControls.cpp) is part of the editor
# layout, so that a binary without an editor can do without both (NoEditorWindow.cpp).
# The factory presets' definitions (GravlenFactoryPresets.cpp) have a file of their own too: the
# LV2 DSP binary does without them (Lv2NoFactoryPresets.cpp).
add_library(gravlen_effect STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Gravlen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GravlenFactoryPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CreateEffect.cpp
)
target_include_directories(gravlen_effect PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gravlen_effect PUBLIC gravlen_framework gravlen_description gravlen_engine gravlen_editor_layout)
target_link_libraries(gravlen_effect PRIVATE gravlen_version)
target_compile_features(gravlen_effect PUBLIC cxx_std_20)
