// gravlen-host validate PLUGIN [--quick] [--only TEXT] [--in-process] [--timeout S]: puts any
// VST 2 plug-in through a battery of checks (lifecycle, dispatcher, parameters, state, audio,
// threads, editor), each reported as PASS, FAIL or SKIP with a reason; the exit status is
// non-zero when any check fails.
//
// Every check runs in a process of its own (this program started again with --check NAME), so a
// plug-in that crashes or hangs in one check fails that check and the battery goes on. The first
// check creates the first instance; when that fails, the others are reported as skipped. Each
// check has a time limit: its process reports the call it was stuck in and ends, and is killed
// from here if even that does not happen. --in-process runs them all in this process instead
// (faster; the first crash or hang ends the run, still reported with the check and the call).
#include "CommandLine.h"
#include "Commands.h"
#include "Platform.h"
#include "Subprocess.h"
#include "Validation.h"
#include "Watchdog.h"

#include <chrono>
#include <cstdio>

namespace host
{
namespace
{

const char* const kUsage =
    "usage: gravlen-host validate PLUGIN [--quick] [--only TEXT] [--in-process] [--timeout S]\n";
constexpr double kDefaultTimeLimitSeconds = 60.0;
// How much longer than its own limit a check's process may take before it is stopped from here:
// it reports its own time-out first, which names the stuck call.
constexpr double kChildGraceSeconds = 10.0;
const char* const kFirstInstanceCheck = "lifecycle/first-instance";

CheckOutcome FirstInstance(Validation& validation)
{
    std::string error;
    std::unique_ptr<PluginInstance> probe = validation.NewInstance(error);
    if (!probe)
        return CheckOutcome::Fail(error);
    return CheckOutcome::Pass(Format("%s: %d in, %d out, %d parameters, %d programs, flags 0x%X",
                                     DisplayName(*probe).c_str(), probe->NumInputs(), probe->NumOutputs(),
                                     probe->NumParams(), probe->NumPrograms(),
                                     static_cast<unsigned>(probe->Effect()->flags)));
}

std::vector<Check> AllChecks()
{
    std::vector<Check> checks = {{kFirstInstanceCheck, FirstInstance}};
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

void PrintLine(const std::string& name, CheckStatus status, const std::string& detail)
{
    std::printf("%-36s %s  %s\n", name.c_str(), Word(status), detail.c_str());
    std::fflush(stdout);
}

// Runs one check here and prints its line: "NAME  STATUS  detail (time)". The watchdog ends the
// process with a report when the check takes longer than its limit.
CheckStatus RunHere(Validation& validation, const Check& check, Watchdog& watchdog, double limitSeconds)
{
    std::printf("%-36s ", check.name.c_str());
    std::fflush(stdout);
    SetCrashContext(check.name.c_str());
    watchdog.Arm(limitSeconds);
    const auto started = std::chrono::steady_clock::now();
    const CheckOutcome outcome = check.run(validation);
    watchdog.Disarm();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s  %s (%.2f s)\n", Word(outcome.status), outcome.detail.c_str(), seconds);
    std::fflush(stdout);
    return outcome.status;
}

// The last non-empty line of a child's output.
std::string LastLine(const std::string& out)
{
    std::string line;
    size_t begin = 0;
    while (begin < out.size())
    {
        size_t end = out.find('\n', begin);
        if (end == std::string::npos)
            end = out.size();
        std::string candidate = out.substr(begin, end - begin);
        while (!candidate.empty() && (candidate.back() == '\r' || candidate.back() == ' '))
            candidate.pop_back();
        if (!candidate.empty())
            line = candidate;
        begin = end + 1;
    }
    return line;
}

struct ChildSettings
{
    std::string self;
    std::string plugin;
    bool quick = false;
    double limitSeconds = kDefaultTimeLimitSeconds;
};

// Runs one check in a child process and prints the line it reported; a child that died without
// a result (a crash the reporter could not catch, a hang it could not report) is a failure.
CheckStatus RunIsolated(const ChildSettings& settings, const Check& check)
{
    std::vector<std::string> args = {settings.self,
                                     "validate",
                                     settings.plugin,
                                     "--check",
                                     check.name,
                                     "--timeout",
                                     Format("%g", settings.limitSeconds)};
    if (settings.quick)
        args.push_back("--quick");
    ProgramOptions options;
    options.timeLimitSeconds = settings.limitSeconds + kChildGraceSeconds;
    // A plug-in that forks leaves nothing running past its check.
    options.ownProcessGroup = true;
    const ProgramResult result = RunProgram(args, options);
    // The child prints the check's line last (a crash or time-out report starts a new line).
    std::string line = LastLine(result.out);
    CheckStatus status = CheckStatus::Fail;
    if (line.find("FAIL  ") != std::string::npos)
        status = CheckStatus::Fail;
    else if (line.find("SKIP  ") != std::string::npos && result.exitCode == 0)
        status = CheckStatus::Skip;
    else if (line.find("PASS  ") != std::string::npos && result.exitCode == 0)
        status = CheckStatus::Pass;
    else if (!result.startError.empty())
        line = "FAIL  the check could not be started: " + result.startError;
    else if (result.timedOut)
        line = Format("FAIL  timed out after %g s and stopped (it reported nothing)", settings.limitSeconds);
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

// Child mode: exactly one check, one line.
int RunChild(const std::string& path, const std::vector<Check>& checks, const std::string& name, bool quick,
             double limitSeconds)
{
    const Check* check = nullptr;
    for (const Check& candidate : checks)
        if (candidate.name == name)
            check = &candidate;
    if (check == nullptr)
    {
        std::fprintf(stderr, "gravlen-host validate: no check named \"%s\"\n", name.c_str());
        return kExitUsage;
    }
    InstallCrashReporter();
    Watchdog watchdog;
    // Loading runs the module's static constructors, which may hang or crash too.
    SetCrashContext(name.c_str());
    watchdog.Arm(limitSeconds);
    std::string error;
    std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
    watchdog.Disarm();
    if (!module)
    {
        PrintLine(name, CheckStatus::Fail, error);
        return kExitFailure;
    }
    Validation validation(module, quick);
    return RunHere(validation, *check, watchdog, limitSeconds) == CheckStatus::Fail ? kExitFailure : kExitOk;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "gravlen-host validate: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

} // namespace

int RunValidate(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    double limitSeconds = kDefaultTimeLimitSeconds;
    if (!parsed.Parse(
            args,
            {{"quick", false}, {"only", true}, {"in-process", false}, {"check", true}, {"timeout", true}},
            error) ||
        !parsed.Number("timeout", 0.1, 86400.0, kDefaultTimeLimitSeconds, limitSeconds, error) ||
        parsed.Positional().size() != 1)
        return UsageError(error.empty() ? "expected one plug-in" : error);
    const std::string& path = parsed.Positional()[0];
    const bool quick = parsed.Has("quick");
    const std::vector<Check> checks = AllChecks();
    if (parsed.Has("check"))
        return RunChild(path, checks, parsed.Value("check"), quick, limitSeconds);

    const std::string only = parsed.Value("only");
    std::vector<const Check*> selected;
    for (const Check& check : checks)
        if (check.name != kFirstInstanceCheck && check.name.find(only) != std::string::npos)
            selected.push_back(&check);
    const std::string firstName = kFirstInstanceCheck;
    if (parsed.Has("only") && selected.empty() && firstName.find(only) == std::string::npos)
    {
        std::string names;
        for (const Check& check : checks)
            names += "\n  " + check.name;
        return UsageError("--only \"" + only + "\" matches no check; the checks are:" + names);
    }
    // A file that is not there is a usage-level mistake of the caller, not a finding about a
    // plug-in: it is refused before any check runs.
    if (!PluginModule::CheckReadable(path, error))
    {
        std::fprintf(stderr, "gravlen-host validate: %s\n", error.c_str());
        return kExitFailure;
    }
    std::printf("Validating %s\n", path.c_str());
    std::fflush(stdout);

    ChildSettings settings;
    settings.self = ExecutablePath();
    settings.plugin = path;
    settings.quick = quick;
    settings.limitSeconds = limitSeconds;
    const bool isolated = !parsed.Has("in-process") && !settings.self.empty();
    // In one process, the module is loaded here; a crash or hang then ends the run with its report.
    std::unique_ptr<Watchdog> watchdog;
    std::unique_ptr<Validation> validation;
    if (!isolated)
    {
        InstallCrashReporter();
        watchdog = std::make_unique<Watchdog>();
        SetCrashContext(kFirstInstanceCheck);
        watchdog->Arm(limitSeconds);
        std::shared_ptr<PluginModule> module = PluginModule::Load(path, error);
        watchdog->Disarm();
        if (module)
            validation = std::make_unique<Validation>(module, quick);
    }
    auto run = [&](const Check& check)
    {
        if (isolated)
            return RunIsolated(settings, check);
        if (!validation)
        {
            PrintLine(check.name, CheckStatus::Fail, error);
            return CheckStatus::Fail;
        }
        return RunHere(*validation, check, *watchdog, limitSeconds);
    };

    int passed = 0;
    int failed = 0;
    int skipped = 0;
    auto count = [&](CheckStatus status) {
        (status == CheckStatus::Pass ? passed : status == CheckStatus::Fail ? failed : skipped)++;
    };
    const CheckStatus first = run(checks[0]);
    count(first);
    for (const Check* check : selected)
    {
        if (first == CheckStatus::Fail)
        {
            PrintLine(check->name, CheckStatus::Skip, "no instance could be created");
            count(CheckStatus::Skip);
            continue;
        }
        count(run(*check));
    }
    std::printf("Summary: %d passed, %d failed, %d skipped\n", passed, failed, skipped);
    return failed == 0 ? kExitOk : kExitFailure;
}

} // namespace host
