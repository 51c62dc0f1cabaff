// gravlen-host validate PLUGIN [--quick] [--only TEXT] [--in-process]: puts any VST 2 plug-in
// through a battery of checks (lifecycle, dispatcher, parameters, state, audio, threads, editor),
// each reported as PASS, FAIL or SKIP with a reason; the exit status is non-zero when any check
// fails.
//
// Every check runs in a process of its own (this program started again with --check NAME), so a
// plug-in that crashes in one check fails that check and the battery goes on. --in-process runs
// them all in this process instead (faster; the first crash ends the run, still reported with
// the check and the call in which it happened).
#include "CommandLine.h"
#include "Commands.h"
#include "Platform.h"
#include "Subprocess.h"
#include "Validation.h"

#include <chrono>
#include <cstdio>

namespace host
{
namespace
{

const char* const kUsage = "usage: gravlen-host validate PLUGIN [--quick] [--only TEXT] [--in-process]\n";

std::vector<Check> AllChecks()
{
    std::vector<Check> checks;
    AddLifecycleChecks(checks);
    AddDispatcherChecks(checks);
    AddParameterChecks(checks);
    AddStateChecks(checks);
    AddHostTrafficChecks(checks);
    AddAudioChecks(checks);
    AddThreadChecks(checks);
    AddEditorChecks(checks);
    return checks;
}

const char* Word(CheckStatus status)
{
    return status == CheckStatus::Pass ? "PASS" : status == CheckStatus::Fail ? "FAIL" : "SKIP";
}

// Runs one check here and prints its line: "NAME  STATUS  detail (time)".
CheckOutcome RunHere(Validation& validation, const Check& check)
{
    std::printf("%-36s ", check.name.c_str());
    std::fflush(stdout);
    SetCrashContext(check.name.c_str());
    const auto started = std::chrono::steady_clock::now();
    const CheckOutcome outcome = check.run(validation);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s  %s (%.2f s)\n", Word(outcome.status), outcome.detail.c_str(), seconds);
    std::fflush(stdout);
    return outcome;
}

// Runs one check in a child process and prints the line it reported; a child that died without
// a result (a crash the reporter could not catch, a hang killed from outside) is a failure.
CheckStatus RunIsolated(const std::string& self, const std::string& plugin, const Check& check, bool quick)
{
    std::vector<std::string> args = {self, "validate", plugin, "--check", check.name};
    if (quick)
        args.push_back("--quick");
    const ProgramResult result = RunProgram(args);
    // The child prints the check's line last (a crash report starts a new line).
    std::string line;
    size_t begin = 0;
    while (begin < result.out.size())
    {
        size_t end = result.out.find('\n', begin);
        if (end == std::string::npos)
            end = result.out.size();
        std::string candidate = result.out.substr(begin, end - begin);
        while (!candidate.empty() && (candidate.back() == '\r' || candidate.back() == ' '))
            candidate.pop_back();
        if (!candidate.empty())
            line = candidate;
        begin = end + 1;
    }
    CheckStatus status = CheckStatus::Fail;
    if (line.find("FAIL  ") != std::string::npos)
        status = CheckStatus::Fail;
    else if (line.find("SKIP  ") != std::string::npos && result.exitCode == 0)
        status = CheckStatus::Skip;
    else if (line.find("PASS  ") != std::string::npos && result.exitCode == 0)
        status = CheckStatus::Pass;
    else
        line = "FAIL  the check ended without a result (exit status " + std::to_string(result.exitCode) + ")";
    if (line.compare(0, check.name.size(), check.name) != 0)
        line = Format("%-36s ", check.name.c_str()) + line;
    std::printf("%s\n", line.c_str());
    if (status == CheckStatus::Fail && !result.err.empty())
        std::fprintf(stderr, "%s: the plug-in wrote to stderr:\n%s", check.name.c_str(), result.err.c_str());
    std::fflush(stdout);
    return status;
}

} // namespace

int RunValidate(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    if (!parsed.Parse(args, {{"quick", false}, {"only", true}, {"in-process", false}, {"check", true}},
                      error) ||
        parsed.Positional().size() != 1)
    {
        std::fprintf(stderr, "gravlen-host validate: %s\n%s",
                     error.empty() ? "expected one plug-in" : error.c_str(), kUsage);
        return kExitUsage;
    }
    const std::string& path = parsed.Positional()[0];
    const bool quick = parsed.Has("quick");
    std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
    if (!module)
    {
        std::fprintf(stderr, "gravlen-host validate: %s\n", error.c_str());
        return kExitFailure;
    }
    InstallCrashReporter();
    Validation validation(module, quick);
    const std::vector<Check> checks = AllChecks();

    if (parsed.Has("check"))
    {
        // Child mode: exactly one check, one line.
        for (const Check& check : checks)
            if (check.name == parsed.Value("check"))
                return RunHere(validation, check).status == CheckStatus::Fail ? kExitFailure : kExitOk;
        std::fprintf(stderr, "gravlen-host validate: no check named \"%s\"\n", parsed.Value("check").c_str());
        return kExitUsage;
    }

    {
        SetCrashContext("creating the first instance");
        std::unique_ptr<PluginInstance> probe = validation.NewInstance(error);
        if (!probe)
        {
            std::fprintf(stderr, "gravlen-host validate: %s\n", error.c_str());
            return kExitFailure;
        }
        std::printf("Validating %s (%s): %d in, %d out, %d parameters, %d programs, flags 0x%X\n",
                    DisplayName(*probe).c_str(), path.c_str(), probe->NumInputs(), probe->NumOutputs(),
                    probe->NumParams(), probe->NumPrograms(), static_cast<unsigned>(probe->Effect()->flags));
        std::fflush(stdout);
    }
    const std::string self = ExecutablePath();
    const bool isolated = !parsed.Has("in-process") && !self.empty();
    const std::string only = parsed.Value("only");
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Check& check : checks)
    {
        if (!only.empty() && check.name.find(only) == std::string::npos)
            continue;
        const CheckStatus status =
            isolated ? RunIsolated(self, path, check, quick) : RunHere(validation, check).status;
        (status == CheckStatus::Pass ? passed : status == CheckStatus::Fail ? failed : skipped)++;
    }
    std::printf("Summary: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
    return failed == 0 ? kExitOk : kExitFailure;
}

} // namespace host
