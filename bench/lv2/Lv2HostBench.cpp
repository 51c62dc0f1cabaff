// Gravlen.lv2 beside the LSP and Zam LV2 compressors, each loaded by lilv with the features hosts
// give (URID map, options with the block length) and run at its default settings on the same
// stereo drum-and-bass-like signal. lv2bench cannot load the Zam bundles (they require the options
// feature), so this host measures all of them the same way. Figures: ns per stereo frame.
#include "EffectFactory.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Loads LV2 plug-ins through lilv and times their run call on one shared test signal. World and
// Signal are built once, at first use, and serve every run, while BM_Lv2Plugin creates a fresh
// instance for each. It offers the host features, connects outputs and controls once, then moves
// the audio inputs along the signal before each run. The instance is freed before the buffers and
// feature data it was given go out of scope.
constexpr double kRate = 48000.0;
constexpr int32_t kSignalFrames = 48000;

std::vector<std::string>& UriTable()
{
    static std::vector<std::string> uris;
    return uris;
}

// Returns the position in the table plus one, because LV2 reserves 0 for "no URID". A known URI
// gets its old number again, so ids stay the same across runs; the first one mapped in the process
// is 1. There is no lock, so calls must not overlap.
LV2_URID Map(LV2_URID_Map_Handle, const char* uri)
{
    std::vector<std::string>& uris = UriTable();
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

LilvWorld* World()
{
    // The static initialiser runs the lambda once, so the costly scan of installed bundles is not
    // repeated for each benchmark.
    static LilvWorld* world = []
    {
        LilvWorld* w = lilv_world_new();
        lilv_world_load_all(w); // the installed peers
        LilvNode* bundle = lilv_new_uri(w, GRAVLEN_LV2_BUNDLE_URI);
        lilv_world_load_bundle(w, bundle); // this build's Gravlen.lv2
        lilv_node_free(bundle);
        return w;
    }();
    return world;
}

// A kick every half second, a bass tone and noisy hats: loud peaks and quiet gaps.
const std::vector<float>& Signal()
{
    static const std::vector<float> signal = []
    {
        std::vector<float> s(kSignalFrames);
        uint32_t noise = 1;
        for (int32_t i = 0; i < kSignalFrames; ++i)
        {
            const double t = i / kRate;
            const double beat = std::fmod(t, 0.5);
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits of the noise, 0 to 16777215, are scaled to -1 up to just below 1,
            // then to a tenth of that. The decay restarts every eighth of a second, having fallen
            // to exp(-7.5), about 0.0006.
            const double hat = (static_cast<int32_t>(noise >> 8) / 8388608.0 - 1.0) * 0.1 *
                               std::exp(-std::fmod(t, 0.125) * 60.0);
            // The pitch starts at 55 * 3 = 165 Hz and settles at 55 Hz as the inner exponential
            // dies away.
            const double kick = 0.9 * std::exp(-beat * 18.0) *
                                std::sin(2 * M_PI * 55.0 * beat * (1.0 + 2.0 * std::exp(-beat * 30.0)));
            s[i] = static_cast<float>(kick + 0.2 * std::sin(2 * M_PI * 82.4 * t) + hat);
        }
        return s;
    }();
    return signal;
}

void BM_Lv2Plugin(benchmark::State& state, const char* uri)
{
    const int32_t block = static_cast<int32_t>(state.range(0));
    LilvWorld* world = World();
    LilvNode* uriNode = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    // The node served only for the lookup; the plugin found belongs to the world and stays valid.
    lilv_node_free(uriNode);
    if (!plugin)
    {
        state.SkipWithError((std::string("not installed: ") + uri).c_str());
        return;
    }
    // The map, the options and the block length are locals of this function because a plug-in may
    // keep pointers to them until it is freed.
    LV2_URID_Map map{nullptr, Map};
    int32_t blockLength = block;
    const LV2_URID intType = Map(nullptr, LV2_ATOM__Int);
    // Minimum and maximum are equal since every run has exactly this many frames. The all-zero
    // entry ends the array.
    LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, Map(nullptr, LV2_BUF_SIZE__maxBlockLength),
                                     sizeof(int32_t), intType, &blockLength},
                                    {LV2_OPTIONS_INSTANCE, 0, Map(nullptr, LV2_BUF_SIZE__minBlockLength),
                                     sizeof(int32_t), intType, &blockLength},
                                    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    LV2_Feature bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, &bounded, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, features);
    if (!instance)
    {
        state.SkipWithError("instantiation failed");
        return;
    }

    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    // Sized in full before the ports are connected: the plug-in keeps the address of each element,
    // which a later reallocation would invalidate.
    std::vector<float> controls(portCount, 0.0f);
    std::vector<float> defaults(portCount);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    std::vector<std::vector<float>> buffers;
    std::vector<uint32_t> inputs;
    buffers.reserve(portCount);
    for (uint32_t i = 0; i < portCount; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        // Inputs are only noted here, because their address changes with every run and is set in
        // the timed loop.
        if (lilv_port_is_a(plugin, port, audioClass) && lilv_port_is_a(plugin, port, inputClass))
        {
            inputs.push_back(i);
        }
        else if (lilv_port_is_a(plugin, port, audioClass))
        {
            buffers.emplace_back(static_cast<size_t>(block));
            lilv_instance_connect_port(instance, i, buffers.back().data());
        }
        else if (lilv_port_is_a(plugin, port, controlClass))
        {
            // Ports without a default report NaN, which becomes 0. Control outputs come through
            // here too and get a float the plug-in can write to.
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
    }
    // Every audio input (a side chain too) reads the signal, each channel a few frames later than
    // the one before, moving on by a block per run as a host's buffers would.
    std::vector<std::vector<float>> channels(inputs.size(), std::vector<float>(kSignalFrames + block));
    // The extra block at the end repeats the start of the signal, so a run may begin at any
    // position below kSignalFrames. With 512 frames a run at 47616 reads up to 48127, and the next
    // position is 48128 % 48000 = 128.
    for (size_t c = 0; c < channels.size(); ++c)
        for (int32_t f = 0; f < kSignalFrames + block; ++f)
            channels[c][f] = Signal()[(f + 7 * static_cast<int32_t>(c)) % kSignalFrames];
    lilv_instance_activate(instance);
    int32_t position = 0;
    for (auto _ : state)
    {
        // Reconnecting is part of the measured time, for every plug-in alike.
        for (size_t c = 0; c < inputs.size(); ++c)
            lilv_instance_connect_port(instance, inputs[c], channels[c].data() + position);
        lilv_instance_run(instance, static_cast<uint32_t>(block));
        benchmark::ClobberMemory();
        position = (position + block) % kSignalFrames;
    }
    state.SetItemsProcessed(state.iterations() * block);
    // The inverted rate is seconds per frame, printed with an SI prefix: 64000 frames in 1.28 ms
    // give 20n, that is 20 ns.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * block),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Undoes the activation before freeing, while the connected buffers still exist.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* node : {audioClass, inputClass, controlClass})
        lilv_node_free(node);
}

// The URI the description gives, the one the bundle's Turtle files state.
const char* const kGravlen = DescribeEffect().lv2Uri;
BENCHMARK_CAPTURE(BM_Lv2Plugin, Gravlen, kGravlen)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(BM_Lv2Plugin, LspCompressorStereo, "http://lsp-plug.in/plugins/lv2/compressor_stereo")
    ->Arg(64)
    ->Arg(512);
BENCHMARK_CAPTURE(BM_Lv2Plugin, ZamCompX2, "urn:zamaudio:ZamCompX2")->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(BM_Lv2Plugin, ZamComp, "urn:zamaudio:ZamComp")->Arg(64)->Arg(512);
} // namespace
