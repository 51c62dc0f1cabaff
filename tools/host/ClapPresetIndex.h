#pragma once
// The host's side of CLAP preset discovery, and of the events it hands a plug-in: what a CLAP
// module's preset providers list at the plug-in's own locations (presets inside the plug-in;
// preset files are not searched), and a parameter value event built as a host builds one.
#include "ClapHost.h"

#include <string>
#include <vector>

namespace host
{

struct ClapPreset
{
    std::string name;
    std::string key;      // the load key for preset-load
    std::string pluginId; // "abi:id" of the first plug-in id it names
    uint32_t flags = 0;
};

struct ClapPresetLocation
{
    uint32_t flags = 0;
    uint32_t kind = 0;
    bool hasPath = false; // a plug-in location has none
};

struct ClapPresetIndex
{
    std::vector<ClapPresetLocation> locations;
    std::vector<ClapPreset> presets;
};

// Main thread. Empty when the module has no preset-discovery factory.
ClapPresetIndex DiscoverPresets(const ClapModule& module);

// A core-space param value event at frame time, for any note, port, channel and key.
clap_event_param_value_t ParamValueEvent(uint32_t time, clap_id id, double value, void* cookie = nullptr);

} // namespace host
