// gravlen-host bench PLUGIN [PLUGIN...]: processing time per stereo frame, measured on the same
// generated drum-and-bass signal with the plug-ins taking turns round by round, so slow drifts of
// the machine (clock scaling, other load) hit every plug-in alike.
#include "BenchTiming.h"
#include "BlockProcessor.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostCallback.h"
#include "PluginSetup.h"
#include "RealtimeLoad.h"
#include "TestSignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace host
{
namespace
{

const char* const kUsage =
    "usage: gravlen-host bench PLUGIN [PLUGIN...] [--block N] [--seconds S] [--rounds R]\n"
    "                          [--precision 32|64] [--set NAME=VALUE]...\n"
    "       gravlen-host bench --realtime PLUGIN [PLUGIN...] [--seconds S]\n";
constexpr double kBenchRate = 48000.0;

struct Contender
{
    std::unique_ptr<PluginInstance> instance;
    BlockProcessor processor;
    std::string name;
    std::vector<double> nsPerFrame; // one figure per round
    Precision precision = Precision::Single;
};

// One pass over the whole signal; only the plug-in's processing calls are timed, not the copying
// of the signal into its input buffers.
// bench --realtime: the validator's audio-thread timing, quiet and hammered, for each plug-in in
// turn, in one table.
int RunRealtimeBench(const std::vector<std::string>& plugins, double seconds)
{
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
        if (!module || !MeasureRealtime(module, seconds, figures, error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s\n", error.c_str());
            return kExitFailure;
        }
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        std::printf("%-28s %9.1f us %9.1f us %9.1f us %9.1f us %9.1f us %8s\n", name.c_str(),
                    figures.quietP99, figures.quietP999, figures.hammeredP99, figures.hammeredP999,
                    figures.hammeredMax, AudioThreadWaits(figures) ? "yes" : "no");
        std::fflush(stdout);
    }
    return kExitOk;
}

} // namespace

int RunBench(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    const std::vector<OptionRule> rules = {{"block", true},     {"seconds", true}, {"rounds", true},
                                           {"precision", true}, {"set", true},     {"realtime", false}};
    long long block = 512;
    long long rounds = 7;
    double seconds = 5.0;
    if (!parsed.Parse(args, rules, error) || parsed.Positional().empty() ||
        !parsed.Integer("block", 1, 65536, 512, block, error) ||
        !parsed.Integer("rounds", 1, 1000, 7, rounds, error) ||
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
    std::vector<Contender> contenders(parsed.Positional().size());
    for (size_t i = 0; i < contenders.size(); ++i)
    {
        Contender& contender = contenders[i];
        contender.instance = PluginInstance::Load(parsed.Positional()[i], error);
        if (!contender.instance)
        {
            std::fprintf(stderr, "gravlen-host bench: %s\n", error.c_str());
            return kExitFailure;
        }
        SetupOptions setup;
        setup.sampleRate = kBenchRate;
        setup.blockFrames = static_cast<int32_t>(block);
        setup.settings = parsed.Values("set");
        setup.skipMissingParameters = true;
        // A plug-in without 64-bit processing is measured at 32 bits, marked in the table.
        contender.precision = precision;
        if (precision == Precision::Double && !contender.instance->Supports(Precision::Double))
            contender.precision = Precision::Single;
        if (!SetUpInstance(*contender.instance, setup, error) ||
            !contender.processor.Prepare(*contender.instance, 2, static_cast<int32_t>(block),
                                         contender.precision, error))
        {
            std::fprintf(stderr, "gravlen-host bench: %s: %s\n", parsed.Positional()[i].c_str(),
                         error.c_str());
            return kExitFailure;
        }
        contender.name = DisplayName(*contender.instance);
        contender.instance->Resume();
    }

    std::fprintf(stderr,
                 "%zu plug-in(s), %.2f s of stereo signal at 48000 Hz, blocks of %lld, %s-bit, %lld rounds\n",
                 contenders.size(), seconds, block, precisionText.c_str(), rounds);
    {
        ProcessLevelScope level(kVstProcessLevelRealtime);
        // One untimed pass each: caches, lazily built tables and the first denormal flush.
        for (Contender& contender : contenders)
            TimeVst2Pass(contender.processor, signal, static_cast<int32_t>(block));
        for (long long round = 0; round < rounds; ++round)
            for (Contender& contender : contenders)
                contender.nsPerFrame.push_back(
                    TimeVst2Pass(contender.processor, signal, static_cast<int32_t>(block)));
    }

    const double reference = Median(contenders[0].nsPerFrame);
    std::printf("%-28s %6s %12s %12s %12s %10s\n", "plug-in", "bits", "ns/frame", "min ns/frame",
                "CPU @48kHz", "ratio");
    for (Contender& contender : contenders)
    {
        const double median = Median(contender.nsPerFrame);
        const double fastest = *std::min_element(contender.nsPerFrame.begin(), contender.nsPerFrame.end());
        // Real-time share: the time one second of audio takes, over one second.
        const double cpuPercent = median * kBenchRate / 1e9 * 100.0;
        const bool fellBack = contender.precision != precision;
        std::printf("%-28s %6s %12.2f %12.2f %11.3f%% %10.3f\n", contender.name.c_str(),
                    contender.precision == Precision::Double ? "64"
                    : fellBack                               ? "32*"
                                                             : "32",
                    median, fastest, cpuPercent, reference > 0.0 ? median / reference : 0.0);
        contender.instance->Close();
    }
    for (const Contender& contender : contenders)
        if (contender.precision != precision)
        {
            std::printf("* no 64-bit processing: measured at 32 bits\n");
            break;
        }
    return kExitOk;
}

} // namespace host
