# The plug-in modules: Gravlen.so (Linux) and Gravlen.dll (64-bit Windows). Each exports exactly
# VSTPluginMain and its alias main, and wraps the effect (CreateEffect) in the VST 2 adapter.
gravlen_add_module(Gravlen
    ENTRY gravlen_vst2_entry
    DEF_FILE ${GRAVLEN_VST2_DEF_FILE}
    VERSION_SCRIPT ${GRAVLEN_VST2_VERSION_SCRIPT}
    LINK gravlen_vst2 gravlen_effect gravlen_editor_layout gravlen_resources)
