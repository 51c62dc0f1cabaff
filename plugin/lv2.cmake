# The LV2 bundle Gravlen.lv2 (Linux): the plug-in library, which exports only lv2_descriptor, and
# the Turtle files that the generator writes from the effect itself at build time (manifest.ttl,
# Gravlen.ttl, presets.ttl). The bundle sits alone in lv2/ of the build tree, which is what
# LV2_PATH names for the tools and tests.
if(NOT WIN32)
    string(REGEX REPLACE "/+$" "" makerPage "${makerPageUrl}")
    set(GRAVLEN_LV2_DIR ${CMAKE_BINARY_DIR}/lv2 CACHE INTERNAL "")
    set(GRAVLEN_LV2_BUNDLE ${GRAVLEN_LV2_DIR}/Gravlen.lv2 CACHE INTERNAL "")

    # The adapter wraps the effect's own factory (CreateEffect) and takes the URI, the class, the
    # port symbols and the state keys from its description (DescribeEffect).
    # The DSP library holds no editor (the UI binary has it): the effect is built without one, and
    # only the libraries something in it still uses are recorded as needed, so no window system
    # is among them. Nor does it define the factory presets: hosts read them from the Turtle.
    gravlen_add_module(Gravlen_lv2
        ENTRY gravlen_lv2_entry
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/NoEditorWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/Lv2NoFactoryPresets.cpp
        OUTPUT_DIRECTORY ${GRAVLEN_LV2_BUNDLE}
        VERSION_SCRIPT ${GRAVLEN_LV2_VERSION_SCRIPT}
        # No VST 2 code: the adapter drives the effect through the plug-in base alone.
        LINK gravlen_lv2 gravlen_effect gravlen_editor_layout
        LINK_OPTIONS -Wl,--as-needed)

    add_executable(gravlen_lv2_turtle $<TARGET_OBJECTS:gravlen_lv2_turtle_main>)
    target_link_libraries(gravlen_lv2_turtle PRIVATE gravlen_lv2 gravlen_effect gravlen_editor_layout)

    set(ttlFiles ${GRAVLEN_LV2_BUNDLE}/manifest.ttl ${GRAVLEN_LV2_BUNDLE}/Gravlen.ttl ${GRAVLEN_LV2_BUNDLE}/presets.ttl
                 ${GRAVLEN_LV2_BUNDLE}/GravlenUI.ttl)
    add_custom_command(OUTPUT ${ttlFiles}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GRAVLEN_LV2_BUNDLE}
        COMMAND gravlen_lv2_turtle ${GRAVLEN_LV2_BUNDLE} $<TARGET_FILE_NAME:Gravlen_lv2> Gravlen.ttl presets.ttl
                "${makerPage}" GravlenUI.so GravlenUI.ttl "${licenseUrl}"
        DEPENDS gravlen_lv2_turtle
        COMMENT "Describing Gravlen.lv2")
    add_custom_target(Gravlen_lv2_ttl ALL DEPENDS ${ttlFiles})
    add_dependencies(Gravlen_lv2 Gravlen_lv2_ttl)
endif()

# The bundle's UI binary, GravlenUI.so.
include(${CMAKE_CURRENT_LIST_DIR}/lv2ui.cmake)
