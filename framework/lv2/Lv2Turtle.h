#pragma once
// The bundle's Turtle files, written from a plug-in instance: its identity, its ports as
// Lv2PortLayout numbers them, its parameters' ranges, defaults and units, and its factory presets.
// Build time only (the bundle's generator); allocates freely.
#include "IEffectBase.h"
#include "Lv2PortLayout.h"

#include <string>

struct Lv2BundleNames
{
    const char* uri;         // the plug-in's URI
    const char* pluginClass; // its LV2 class ("lv2:CompressorPlugin")
    const char* binary;      // the shared library's file name inside the bundle
    const char* pluginFile;  // the plug-in description's file name
    const char* presetsFile; // the presets' file name
    const char* makerPage;   // the maker's web address
    // Optional (null leaves them out): the UI's library and description file names, the maker's
    // contact address and the address of the licence.
    const char* uiBinary = nullptr;
    const char* uiFile = nullptr;
    const char* makerEmail = nullptr;
    const char* license = nullptr;
};

// LV2 hosts hide a plug-in whose minor version is 0 (experimental) or whose micro version is odd
// (a development build). A release's version major.minor.patch is therefore described as minor
// version 1000 x major + minor and micro version 2 x patch: never 0, always even, and both grow
// with every release (the micro version starts again when the minor one grows, as LV2 orders
// them).
struct Lv2Version
{
    int32_t minor;
    int32_t micro;
};
// packed: major << 16 | minor << 8 | patch.
Lv2Version Lv2VersionOf(int32_t packed);

// The URI of the plug-in's own UI: the plug-in's URI and "#ui".
std::string UiUriOf(const char* pluginUri);

// The URI of a state property: the plug-in's URI, "#" and the parameter's stable symbol.
std::string StateKeyUri(const char* pluginUri, const char* paramSymbol);

std::string ManifestTurtle(const IEffectBase& effect, const Lv2BundleNames& names);
// The parameters' current values are their defaults: call on a fresh instance. False with a
// reason in error when a parameter cannot be described (a unit LV2 has no term for, two ports
// with one symbol).
bool PluginTurtle(const IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names,
                  std::string& turtle, std::string& error);
// The UI's own description (its type, features, the ports it must hear of); "" without a UI.
std::string UiTurtle(const Lv2PortLayout& layout, const Lv2BundleNames& names);
// Loads each defined preset in turn to read its values, so the instance keeps the last one. The
// state's properties (one per parameter) are declared here, beside the states that use them, and
// not in the plug-in's description, which hosts parse whenever they scan or instantiate it.
std::string PresetsTurtle(IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names);
