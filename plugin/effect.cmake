# gravlen_effect: the Gravlen processor (parameters, presets, audio loop, meter feeding) and
# CreateEffect, which a format adapter calls. It builds the editor layout, whose library
# gravlen_editor_layout is defined by editor.cmake (included after this fragment); the link is
# resolved once every fragment has been read.
add_library(gravlen_effect STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Gravlen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GravlenControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CreateEffect.cpp
)
target_include_directories(gravlen_effect PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gravlen_effect PUBLIC gravlen_framework gravlen_engine gravlen_editor_layout)
target_link_libraries(gravlen_effect PRIVATE gravlen_version)
target_compile_features(gravlen_effect PUBLIC cxx_std_20)
