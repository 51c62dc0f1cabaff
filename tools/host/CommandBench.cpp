// gravlen-host bench PLUGIN [PLUGIN...]: processing time per stereo frame of plug-ins of any
// format the host loads, measured on the same generated drum-and-bass signal with the plug-ins
// taking turns round by round, so slow drifts of the machine (clock scaling, other load) hit
// every plug-in alike.
#include "BenchTiming.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostCallback.h"
#include "HostedPlugin.h"
#include "RealtimeLoad.h"
#include "TestSignal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace host
{
namespace
{

const char* const kUsage =
    "usage: gravlen-host bench PLUGIN [PLUGIN...] [--block N] [--seconds S] [--rounds R]\n"
    "                          [--precision 32|64] [--set NAME=VALUE]... [--set-on K:NAME=VALUE]...\n"
    "                          [--events N [--swing]] [--floor]\n"
    "       gravlen-host bench --realtime PLUGIN [PLUGIN...] [--seconds S]\n";
// Used for generating the signal, for setting up the plug-ins and for the CPU share, so the three
// agree.
constexpr double kBenchRate = 48000.0;

// The floor of the table: what the host itself pays per block, a plug-in that copies its
// input to its output.
class CopyThrough final : public HostedPlugin
{
public:
    const char* Format() const override { return "-"; }
    int PrintInfo() override { return kExitOk; }
    bool Configure(const HostedSetup& setup, std::string&) override
    {
        frames = static_cast<size_t>(setup.maxFrames);
        data.assign(frames * 4, 0.0f);
        return true;
    }
    int32_t Inputs() const override { return 2; }
    int32_t Outputs() const override { return 2; }
    std::string Name() override { return "copy-through floor"; }
    bool PrepareBuffers(int32_t fileChannels, std::string&) override
    {
        map = MapChannels(fileChannels, 2, 2);
        return true;
    }
    Precision UsedPrecision() const override { return Precision::Single; }
    bool Start(std::string&) override { return true; }
    void Stop() override {}
    void Process(int32_t count) override
    {
        float* volatile out = data.data() + 2 * frames;
        std::memcpy(out, data.data(), sizeof(float) * static_cast<size_t>(count));
        std::memcpy(out + frames, data.data() + frames, sizeof(float) * static_cast<size_t>(count));
    }

protected:
    void SetInput(int32_t input, int32_t frame, double value) override
    {
        data[static_cast<size_t>(input) * frames + frame] = static_cast<float>(value);
    }
    double Output(int32_t output, int32_t frame) const override
    {
        return data[(2 + static_cast<size_t>(output)) * frames + frame];
    }

private:
    size_t frames = 0;
    std::vector<float> data;
};

struct Contender
{
    std::unique_ptr<HostedPlugin> plugin;
    std::string name;
    bool changes = false;           // takes the planned parameter changes
    std::vector<double> nsPerFrame; // one figure per round
};

// --set-on K:NAME=VALUE: the settings for the K-th plug-in (from 1), after the --set ones.
bool SettingsFor(const ParsedArgs& parsed, size_t position, std::vector<std::string>& settings,
                 std::string& error)
{
    settings = parsed.Values("set");
    for (const std::string& value : parsed.Values("set-on"))
    {
        const size_t colon = value.find(':');
        char* end = nullptr;
        const long k = colon == std::string::npos ? 0 : std::strtol(value.c_str(), &end, 10);
        if (colon == std::string::npos || end != value.c_str() + colon || k < 1 ||
            static_cast<size_t>(k) > parsed.Positional().size())
        {
            error = "--set-on " + value + ": expected K:NAME=VALUE with K from 1 to " +
                    std::to_string(parsed.Positional().size());
            return false;
        }
        if (static_cast<size_t>(k) == position + 1)
            settings.push_back(value.substr(colon + 1));
    }
    return true;
}

// bench --realtime: the validator's audio-thread timing, quiet and hammered, for each plug-in in
// turn, in one table.
int RunRealtimeBench(const std::vector<std::string>& plugins, double seconds)
{
    // Progress text goes to stderr, so stdout carries just the table.
    std::fprintf(stderr,
                 "%zu plug-in(s): blocks of %d frames at %.0f Hz, %.1f s quiet then %.1f s hammered each\n",
                 plugins.size(), kRealtimeBlockFrames, kRealtimeSampleRate, seconds, seconds);
    std::printf("%-28s %12s %12s %12s %12s %12s %8s\n", "plug-in", "quiet p99", "quiet p99.9", "hammer p99",
                "hammer p99.9", "hammer max", "waits");
    for (const std::string& path : plugins)
    {
        std::string error;
        std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
        RealtimeFigures figures;
        // The null check comes first, so the measurement only ever gets a loaded module; either
        // failure ends the whole run.
        if (!module || !MeasureRealtime(module, seconds, figures, error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s\n", error.c_str());
            return kExitFailure;
        }
        // For a path without a separator find_last_of returns npos, and adding 1 wraps that to 0,
        // which keeps the whole string.
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        std::printf("%-28s %9.1f us %9.1f us %9.1f us %9.1f us %9.1f us %8s\n", name.c_str(),
                    figures.quietP99, figures.quietP999, figures.hammeredP99, figures.hammeredP999,
                    figures.hammeredMax, AudioThreadWaits(figures) ? "yes" : "no");
        // Shows each finished row before the next plug-in's measurement begins, even when the
        // output goes to a pipe.
        std::fflush(stdout);
    }
    return kExitOk;
}

} // namespace

int RunBench(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    const std::vector<OptionRule> rules = {
        {"block", true},  {"seconds", true}, {"rounds", true}, {"precision", true}, {"set", true},
        {"set-on", true}, {"events", true},  {"swing", false}, {"floor", false},    {"realtime", false}};
    long long block = 512;
    long long rounds = 7;
    long long events = 0;
    double seconds = 5.0;
    if (!parsed.Parse(args, rules, error) || parsed.Positional().empty() ||
        !parsed.Integer("block", 1, 65536, 512, block, error) ||
        !parsed.Integer("rounds", 1, 1000, 7, rounds, error) ||
        !parsed.Integer("events", 0, 4096, 0, events, error) ||
        !parsed.Number("seconds", 0.01, 3600.0, 5.0, seconds, error))
    {
        std::fprintf(stderr, "gravlen-host bench: %s\n%s",
                     error.empty() ? "expected a plug-in" : error.c_str(), kUsage);
        return kExitUsage;
    }
    if (parsed.Has("realtime"))
        return RunRealtimeBench(parsed.Positional(), seconds);
    const std::string precisionText = parsed.Value("precision", "32");
    if (precisionText != "32" && precisionText != "64")
    {
        std::fprintf(stderr, "gravlen-host bench: --precision must be 32 or 64\n%s", kUsage);
        return kExitUsage;
    }
    const Precision precision = precisionText == "64" ? Precision::Double : Precision::Single;

    const StereoSignal signal =
        GenerateDrumAndBass(static_cast<int32_t>(kBenchRate), static_cast<int64_t>(seconds * kBenchRate));
    const std::vector<std::string>& paths = parsed.Positional();
    std::vector<Contender> contenders(paths.size() + (parsed.Has("floor") ? 1 : 0));
    for (size_t i = 0; i < contenders.size(); ++i)
    {
        Contender& contender = contenders[i];
        const bool floor = i == paths.size();
        const std::string path = floor ? "" : paths[i];
        HostedSetup setup;
        setup.sampleRate = kBenchRate;
        setup.maxFrames = static_cast<int32_t>(block);
        setup.precision = precision;
        setup.precisionFallback = true;
        setup.skipMissingParameters = true;
        if (!floor && !SettingsFor(parsed, i, setup.settings, error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s\n%s", error.c_str(), kUsage);
            return kExitUsage;
        }
        contender.plugin = floor ? std::make_unique<CopyThrough>() : HostedPlugin::Load(path, error);
        if (!contender.plugin || !contender.plugin->Configure(setup, error) ||
            !contender.plugin->PrepareBuffers(2, error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s: %s\n", path.c_str(), error.c_str());
            return kExitFailure;
        }
        if (contender.plugin->Inputs() < 1 || contender.plugin->Outputs() < 1)
        {
            std::fprintf(stderr, "gravlen-host bench: %s: no audio inputs or outputs\n", path.c_str());
            return kExitFailure;
        }
        contender.changes =
            events > 0 && !floor &&
            contender.plugin->PlanChanges({static_cast<int32_t>(events), parsed.Has("swing")});
        contender.name = floor ? contender.plugin->Name() : path.substr(path.find_last_of("/\\") + 1);
        if (!contender.plugin->Start(error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s: %s\n", path.c_str(), error.c_str());
            return kExitFailure;
        }
    }

    std::fprintf(stderr,
                 "%zu plug-in(s), %.2f s of stereo signal at 48000 Hz, blocks of %lld, %s-bit, %lld rounds",
                 contenders.size(), seconds, block, precisionText.c_str(), rounds);
    if (events > 0)
        std::fprintf(stderr, ", %lld %s parameter changes per block (VST 3, CLAP)", events,
                     parsed.Has("swing") ? "moving" : "unchanged");
    std::fprintf(stderr, "\n");
    {
        ProcessLevelScope level(kVstProcessLevelRealtime);
        // One untimed pass each: caches, lazily built tables and the first denormal flush.
        for (Contender& contender : contenders)
            TimePass(*contender.plugin, signal, static_cast<int32_t>(block));
        for (long long round = 0; round < rounds; ++round)
            for (Contender& contender : contenders)
                contender.nsPerFrame.push_back(
                    TimePass(*contender.plugin, signal, static_cast<int32_t>(block)));
    }

    const double reference = Median(contenders[0].nsPerFrame);
    std::printf("%-28s %-6s %5s %12s %12s %12s %10s\n", "plug-in", "format", "bits", "ns/frame",
                "min ns/frame", "CPU @48kHz", "ratio");
    int status = kExitOk;
    bool fellBack = false;
    for (Contender& contender : contenders)
    {
        const double median = Median(contender.nsPerFrame);
        const double fastest = *std::min_element(contender.nsPerFrame.begin(), contender.nsPerFrame.end());
        // Real-time share: the time one second of audio takes, over one second.
        const double cpuPercent = median * kBenchRate / 1e9 * 100.0;
        const bool single = contender.plugin->UsedPrecision() == Precision::Single;
        const bool marked = single && precision == Precision::Double;
        fellBack = fellBack || marked;
        std::string format = contender.plugin->Format();
        if (events > 0 && !contender.changes && std::strcmp(contender.plugin->Format(), "-") != 0)
            format += "~";
        std::printf("%-28s %-6s %5s %12.2f %12.2f %11.3f%% %10.3f\n", contender.name.c_str(), format.c_str(),
                    single ? (marked ? "32*" : "32") : "64", median, fastest, cpuPercent,
                    reference > 0.0 ? median / reference : 0.0);
        contender.plugin->Stop();
        if (contender.plugin->Finish() != kExitOk)
            status = kExitFailure;
    }
    if (fellBack)
        std::printf("* no 64-bit processing: measured at 32 bits\n");
    if (events > 0)
        for (const Contender& contender : contenders)
            if (!contender.changes && std::strcmp(contender.plugin->Format(), "-") != 0)
            {
                std::printf("~ no sample-accurate parameter changes in this format: measured without them\n");
                break;
            }
    return status;
}

} // namespace host
