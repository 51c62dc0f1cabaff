# gravlen_link_plugin_under_test(<target>): gives a test program the plug-in the harnesses drive
# (support/PluginUnderTest.h). With the Gravlen effect's library in the build that is the real
# effect behind the real entry logic; before it exists, a stand-in effect with the same parameters
# and presets, so the adapter, the state code and the editor core are exercised all the same.
set(GRAVLEN_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(gravlen_link_plugin_under_test target)
    target_sources(${target} PRIVATE
        ${GRAVLEN_TEST_SUPPORT_DIR}/PluginUnderTest.cpp
        ${GRAVLEN_TEST_SUPPORT_DIR}/PluginChecks.cpp
        ${GRAVLEN_TEST_SUPPORT_DIR}/BankNames.cpp)
    target_include_directories(${target} PRIVATE ${GRAVLEN_TEST_SUPPORT_DIR})
    if(TARGET gravlen_effect)
        target_compile_definitions(${target} PRIVATE GRAVLEN_REAL_EFFECT=1)
        target_link_libraries(${target} PRIVATE gravlen_vst2 gravlen_effect)
        foreach(extra gravlen_editor_layout gravlen_resources)
            if(TARGET ${extra})
                target_link_libraries(${target} PRIVATE ${extra})
            endif()
        endforeach()
        # The adapter's entry logic calls CreateEffect and the effect calls the adapter back.
        target_link_libraries(${target} PRIVATE gravlen_vst2 gravlen_effect)
    else()
        target_sources(${target} PRIVATE ${GRAVLEN_TEST_SUPPORT_DIR}/StandInEffect.cpp)
        target_link_libraries(${target} PRIVATE gravlen_vst2 gravlen_editor)
    endif()
    if(TARGET gravlen_editor)
        target_link_libraries(${target} PRIVATE gravlen_editor)
    endif()
endfunction()
