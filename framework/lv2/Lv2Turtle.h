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
};

// The URI of a state property: the plug-in's URI, "#" and the parameter's stable symbol.
std::string StateKeyUri(const char* pluginUri, const char* paramSymbol);

std::string ManifestTurtle(const IEffectBase& effect, const Lv2BundleNames& names);
// The parameters' current values are their defaults: call on a fresh instance. False with a
// reason in error when a parameter cannot be described (a unit LV2 has no term for, two ports
// with one symbol).
bool PluginTurtle(const IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names,
                  std::string& turtle, std::string& error);
// Loads each defined preset in turn to read its values, so the instance keeps the last one.
std::string PresetsTurtle(IEffectBase& effect, const Lv2PortLayout& layout, const Lv2BundleNames& names);
