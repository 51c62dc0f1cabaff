#pragma once
// The common preparation of an instance before processing, for process and bench: sample rate
// and block size (in this order, before resuming), then --program or --preset, then every --set
// in order. User-interface thread.
#include "PluginInstance.h"

#include <string>
#include <vector>

namespace host
{

struct SetupOptions
{
    double sampleRate = 44100.0;
    int32_t blockFrames = 512;
    long long program = -1;            // --program N, or -1
    std::string presetName;            // --preset NAME, or empty
    std::vector<std::string> settings; // --set NAME=VALUE, in order
    // Print what was chosen to stderr.
    bool verbose = true;
    // Settings naming a parameter the plug-in lacks are skipped with a note instead of failing
    // (bench: one --set for plug-ins with different parameters).
    bool skipMissingParameters = false;
};

// Opens the instance and configures it; false with error filled for an unknown program,
// preset, parameter or value.
bool SetUpInstance(PluginInstance& instance, const SetupOptions& options, std::string& error);

} // namespace host
