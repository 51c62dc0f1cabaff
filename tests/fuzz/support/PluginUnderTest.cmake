# gravlen_link_plugin_under_test(<target>): gives a test program the plug-in the harnesses drive
# (support/PluginUnderTest.h): the Gravlen effect behind the real entry logic, with its
# embedded images.
set(GRAVLEN_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(gravlen_link_plugin_under_test target)
    target_sources(${target} PRIVATE
        ${GRAVLEN_TEST_SUPPORT_DIR}/PluginUnderTest.cpp
        ${GRAVLEN_TEST_SUPPORT_DIR}/PluginChecks.cpp
        ${GRAVLEN_TEST_SUPPORT_DIR}/BankNames.cpp)
    target_include_directories(${target} PRIVATE ${GRAVLEN_TEST_SUPPORT_DIR})
    # The editor layout the effect builds registers the images, which brings them into the program.
    target_link_libraries(${target} PRIVATE gravlen_vst2 gravlen_effect gravlen_editor gravlen_resources)
endfunction()
