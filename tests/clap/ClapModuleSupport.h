#pragma once
// What the tests of the real Gravlen.clap share: the module paths, a deterministic stereo test
// signal, and renders through the CLAP build (the strict host) and through the VST 2 build.
#include "ClapHost.h"
#include "ClapPresetIndex.h"
#include "LoaderPath.h"
#include "PluginInstance.h"

#include <memory>
#include <string>
#include <vector>

namespace claptest
{

inline std::string ClapPath()
{
    return LoaderPath(GRAVLEN_CLAP_PATH);
}
inline std::string Vst2Path()
{
    return LoaderPath(GRAVLEN_VST2_PATH);
}

constexpr double kSampleRate = 48000.0;

// Two channels of a sweep with noise and level steps, frames long, values in -1..1.
struct Signal
{
    std::vector<double> left, right;
};
Signal TestSignal(int32_t frames);

using Channels = std::vector<std::vector<double>>;

// The state both builds exchange: the chunk header, then one little-endian double per parameter.
std::vector<uint8_t> StateBytes(const std::vector<double>& values);
// The state layout that counts its values, which the effect writes since it has six parameters.
std::vector<uint8_t> CountedStateBytes(const std::vector<double>& values);

// A CLAP render: blocks of blockFrames, 32-bit or 64-bit, events handed to the given block (the
// block index -> events of that block, times inside it). Appends the host's violations.
struct BlockEvents
{
    int32_t block;
    std::vector<clap_event_param_value_t> events;
};
inline clap_event_param_value_t ValueEvent(uint32_t time, clap_id id, double value)
{
    return host::ParamValueEvent(time, id, value);
}

// Renders signal through a fresh activated instance, after preparing it with setup (main thread,
// active, before processing), in blocks of the given sizes in turn (the last size repeats).
Channels RenderClap(host::ClapInstance& instance, const Signal& signal,
                    const std::vector<int32_t>& blockSizes, bool use64,
                    const std::vector<BlockEvents>& events = {},
                    std::vector<clap_process_status>* statuses = nullptr);

// The VST 2 build's render of the same signal after effSetProgram(program) (-1: none).
Channels RenderVst2(const Signal& signal, int32_t blockFrames, int32_t program, bool use64);

} // namespace claptest
