#pragma once
// The plug-in validator's framework: a report of named checks with PASS, FAIL or SKIP and a
// reason, and the shared means the checks use (fresh instances, rendering signals). The checks
// themselves live in Validate*.cpp, one file per area. Everything runs on the main thread (the
// host's user-interface thread) unless a check starts an audio or automation thread itself.
#include "BlockProcessor.h"
#include "PluginInstance.h"
#include "TestSignal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host
{

enum class CheckStatus
{
    Pass,
    Fail,
    Skip,
};

struct CheckOutcome
{
    CheckStatus status = CheckStatus::Pass;
    std::string detail;

    static CheckOutcome Pass(std::string detail) { return {CheckStatus::Pass, std::move(detail)}; }
    static CheckOutcome Fail(std::string detail) { return {CheckStatus::Fail, std::move(detail)}; }
    static CheckOutcome Skip(std::string detail) { return {CheckStatus::Skip, std::move(detail)}; }
};

class Validation
{
public:
    Validation(std::shared_ptr<PluginModule> module, bool quick);

    bool Quick() const { return quick; }
    const PluginModule& Module() const { return *module; }

    // A new instance, opened, at 44100 Hz with blocks of up to 512 frames, not yet resumed.
    // Null with error filled when the entry point fails.
    std::unique_ptr<PluginInstance> NewInstance(std::string& error, double sampleRate = 44100.0,
                                                int32_t blockFrames = 512);
    std::unique_ptr<PluginInstance> NewRawInstance(std::string& error); // created, not opened
    std::shared_ptr<PluginModule> SharedModule() const { return module; }

private:
    std::shared_ptr<PluginModule> module;
    bool quick;
};

// What a render produced: non-finite samples and the level of every output channel.
struct RenderResult
{
    int64_t frames = 0;
    int64_t nonFinite = 0;
    int64_t firstNonFinite = -1; // frame index
    int64_t lastNonFinite = -1;
    double peak = 0.0;
    // Plug-in outputs 0 and 1 (1 repeats 0 for a mono plug-in), for comparing renders.
    std::vector<double> left;
    std::vector<double> right;
};

// Renders a stereo signal through an opened, resumed instance, blocks sized by nextBlock (called
// with the frames left, returns 1..maxFrames of the processor).
using BlockSchedule = std::function<int32_t(int64_t remaining)>;
RenderResult Render(BlockProcessor& processor, const std::vector<double>& left,
                    const std::vector<double>& right, const BlockSchedule& nextBlock,
                    bool keepOutput = false);
BlockSchedule FixedBlocks(int32_t frames);

// Text helpers for reasons.
#if defined(__MINGW32__)
// MinGW's C++ runtime formats with the C99 rules (%zu, %lld), not those of the Windows CRT.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#elif defined(__GNUC__)
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
std::string Format(const char* format, ...);
#endif

// The check groups, each adding its checks to the list.
struct Check
{
    std::string name;
    std::function<CheckOutcome(Validation&)> run;
};
// Checks that need one or two new, opened instances (as NewInstance makes them): the instances
// are made first, and a plug-in that cannot make them fails the check with the reason.
using InstanceCheck = std::function<CheckOutcome(Validation&, std::unique_ptr<PluginInstance>)>;
using InstancePairCheck = std::function<CheckOutcome(Validation&, std::unique_ptr<PluginInstance>,
                                                     std::unique_ptr<PluginInstance>)>;
Check WithInstance(std::string name, InstanceCheck run, double sampleRate = 44100.0,
                   int32_t blockFrames = 512);
Check WithTwoInstances(std::string name, InstancePairCheck run);

void AddLifecycleChecks(std::vector<Check>& checks);
void AddDispatcherChecks(std::vector<Check>& checks);
void AddParameterChecks(std::vector<Check>& checks);
void AddStateChecks(std::vector<Check>& checks);
void AddHostTrafficChecks(std::vector<Check>& checks);
void AddAudioChecks(std::vector<Check>& checks);
void AddThreadChecks(std::vector<Check>& checks);
void AddEditorChecks(std::vector<Check>& checks);

} // namespace host
