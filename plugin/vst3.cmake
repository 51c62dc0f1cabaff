# The VST 3 bundle Gravlen.vst3, as hosts look for it:
#   Contents/x86_64-linux/Gravlen.so    (Linux; exports GetPluginFactory, ModuleEntry, ModuleExit)
#   Contents/x86_64-win/Gravlen.vst3    (Windows; exports GetPluginFactory, InitDll, ExitDll)
#   Contents/Resources/moduleinfo.json
# The bundle sits alone in vst3/ of the build tree.
set(GRAVLEN_VST3_DIR ${CMAKE_BINARY_DIR}/vst3 CACHE INTERNAL "")
set(GRAVLEN_VST3_BUNDLE ${GRAVLEN_VST3_DIR}/Gravlen.vst3 CACHE INTERNAL "")
if(WIN32)
    set(vst3Architecture x86_64-win)
    set(vst3Suffix .vst3)
else()
    set(vst3Architecture x86_64-linux)
    set(vst3Suffix .so)
endif()

# No VST 2 code: the adapter drives the effect through the plug-in base alone.
gravlen_add_module(Gravlen_vst3
    ENTRY gravlen_vst3_entry
    SUFFIX ${vst3Suffix}
    OUTPUT_DIRECTORY ${GRAVLEN_VST3_BUNDLE}/Contents/${vst3Architecture}
    DEF_FILE ${GRAVLEN_VST3_DEF_FILE}
    VERSION_SCRIPT ${GRAVLEN_VST3_VERSION_SCRIPT}
    LINK gravlen_vst3 gravlen_effect gravlen_editor_layout gravlen_resources)

# moduleinfo.json names the same facts as the factory (a test compares the two). They are read
# from the effect's identity file, the one its description takes them from: the names, the
# subcategories, and the class id a VST 3 class replacing a VST 2 plug-in takes ("VST", the VST 2
# unique id, then the lower-case name, zero-padded to 16 bytes, as hosts print it on every
# system). Hosts derive that id from the VST 2 id themselves, so no compatibility list is needed.
gravlen_read_identity(GRAVLEN_NAME GRAVLEN_VENDOR GRAVLEN_VST2_UNIQUE_ID GRAVLEN_VST3_SUBCATEGORIES)
set(GRAVLEN_VST3_NAME "${identity_GRAVLEN_NAME}")
set(GRAVLEN_VST3_VENDOR "${identity_GRAVLEN_VENDOR}")
string(TOLOWER "${identity_GRAVLEN_NAME}" lowerName)
string(HEX "VST${identity_GRAVLEN_VST2_UNIQUE_ID}${lowerName}" cidHex)
string(APPEND cidHex "00000000000000000000000000000000")
string(SUBSTRING "${cidHex}" 0 32 cidHex)
string(TOUPPER "${cidHex}" GRAVLEN_VST3_CID)
string(REPLACE "|" "\",\n        \"" GRAVLEN_VST3_SUBCATEGORIES_JSON "\"${identity_GRAVLEN_VST3_SUBCATEGORIES}\"")
configure_file(${CMAKE_CURRENT_LIST_DIR}/moduleinfo.json.in ${GRAVLEN_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
    @ONLY)
