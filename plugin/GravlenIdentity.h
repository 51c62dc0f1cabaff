#pragma once
// Gravlen's names and format ids, which its description (GravlenDescription.cpp) holds. The build
// reads this file too, for what it writes beside the binaries (the VST 3 bundle's
// moduleinfo.json), so each fact is one `#define NAME "text"` line that CMake can read as well
// as the compiler. Once shipped, none of these may change: hosts and projects find the plug-in
// by them.
#define GRAVLEN_NAME "Gravlen"
#define GRAVLEN_VENDOR "Tessavoryworks"
// The four characters of the VST 2 unique id. The VST 3 class id is derived from it and the name
// (see Vst2MigrationClassId in GravlenDescription.cpp).
#define GRAVLEN_VST2_UNIQUE_ID "Rzt7"
#define GRAVLEN_VST2_MAKER_ID "Qn5d"
#define GRAVLEN_VST3_SUBCATEGORIES "Fx|Dynamics"
// The LV2 URI's path below the maker's web address (which the build is configured with).
#define GRAVLEN_LV2_URI_PATH "/plugins/gravlen"
