# gravlen_editor_layout: Gravlen's own controls (knobs, sliders, readouts, meters, mascot, link
# areas), the editor layout that places them, and what the effect does to them. Needs the editor core, the engine's follower
# for the meters and the embedded images.
add_library(gravlen_editor_layout STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ControlKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlSliderKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlDigits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlPeakMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlReductionMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlBitmapGraph.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlUrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GravlenEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GravlenControls.cpp
)
target_include_directories(gravlen_editor_layout PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The coordinates come from GravlenLayout.json, which the art generator reads too.
include(${CMAKE_CURRENT_LIST_DIR}/GravlenLayout.cmake)
gravlen_write_layout_header(${CMAKE_CURRENT_LIST_DIR}/GravlenLayout.json ${CMAKE_CURRENT_BINARY_DIR}/layout/GravlenLayout.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/GravlenLayout.json ${CMAKE_CURRENT_LIST_DIR}/GravlenLayout.cmake)
target_include_directories(gravlen_editor_layout PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/layout)
target_link_libraries(gravlen_editor_layout PUBLIC gravlen_editor gravlen_engine gravlen_resources)
# The graphics object comes from the platform's window layer.
if(WIN32)
    target_link_libraries(gravlen_editor_layout PUBLIC gravlen_editor_win)
else()
    target_link_libraries(gravlen_editor_layout PUBLIC gravlen_editor_x11)
endif()
target_compile_definitions(gravlen_editor_layout PRIVATE GRAVLEN_MAKER_PAGE_URL="${makerPageUrl}")
target_compile_features(gravlen_editor_layout PUBLIC cxx_std_20)
