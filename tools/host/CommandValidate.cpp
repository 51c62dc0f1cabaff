// gravlen-host validate PLUGIN [--quick] [--only TEXT]: puts any VST 2 plug-in through a battery
// of checks (lifecycle, dispatcher, parameters, state, audio, threads, editor), each reported as
// PASS, FAIL or SKIP with a reason. The exit status is non-zero when any check fails. A check's
// name is printed before it runs, so a plug-in that crashes the host is caught in the act.
#include "CommandLine.h"
#include "Commands.h"
#include "Platform.h"
#include "Validation.h"

#include <chrono>
#include <cstdio>

namespace host
{

int RunValidate(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {{"quick", false}, {"only", true}}, error) || parsed.Positional().size() != 1)
    {
        std::fprintf(stderr, "gravlen-host validate: %s\nusage: gravlen-host validate PLUGIN [--quick] [--only TEXT]\n",
                     error.empty() ? "expected one plug-in" : error.c_str());
        return kExitUsage;
    }
    const std::string& path = parsed.Positional()[0];
    std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
    if (!module)
    {
        std::fprintf(stderr, "gravlen-host validate: %s\n", error.c_str());
        return kExitFailure;
    }
    InstallCrashReporter();
    Validation validation(module, parsed.Has("quick"));
    {
        std::unique_ptr<PluginInstance> probe = validation.NewInstance(error);
        if (!probe)
        {
            std::fprintf(stderr, "gravlen-host validate: %s\n", error.c_str());
            return kExitFailure;
        }
        std::printf("Validating %s (%s): %d in, %d out, %d parameters, %d programs, flags 0x%X\n",
                    DisplayName(*probe).c_str(), path.c_str(), probe->NumInputs(), probe->NumOutputs(),
                    probe->NumParams(), probe->NumPrograms(), static_cast<unsigned>(probe->Effect()->flags));
    }

    std::vector<Check> checks;
    AddLifecycleChecks(checks);
    AddDispatcherChecks(checks);
    AddParameterChecks(checks);
    AddStateChecks(checks);
    AddAudioChecks(checks);
    AddThreadChecks(checks);
    AddEditorChecks(checks);

    const std::string only = parsed.Value("only");
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Check& check : checks)
    {
        if (!only.empty() && check.name.find(only) == std::string::npos)
            continue;
        std::printf("%-36s ", check.name.c_str());
        std::fflush(stdout);
        SetCrashContext(check.name.c_str());
        const auto started = std::chrono::steady_clock::now();
        const CheckOutcome outcome = check.run(validation);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const char* word = outcome.status == CheckStatus::Pass ? "PASS" : outcome.status == CheckStatus::Fail ? "FAIL" : "SKIP";
        std::printf("%s  %s (%.2f s)\n", word, outcome.detail.c_str(), seconds);
        std::fflush(stdout);
        (outcome.status == CheckStatus::Pass ? passed : outcome.status == CheckStatus::Fail ? failed : skipped)++;
    }
    std::printf("Summary: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
    return failed == 0 ? kExitOk : kExitFailure;
}

} // namespace host
