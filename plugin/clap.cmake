# The CLAP plug-in Gravlen.clap (Linux shared library, Windows DLL): exports only clap_entry and
# wraps the effect in the CLAP adapter. It sits alone in clap/ of the build tree.
gravlen_add_module(Gravlen_clap
    ENTRY gravlen_clap_entry
    SUFFIX .clap
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/clap
    DEF_FILE ${GRAVLEN_CLAP_DEF_FILE}
    VERSION_SCRIPT ${GRAVLEN_CLAP_VERSION_SCRIPT}
    LINK gravlen_clap gravlen_effect gravlen_editor_layout gravlen_resources)
