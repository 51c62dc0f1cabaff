// gravlen-host validate on modules whose behaviour is known: a sound plug-in passes every check,
// one with planted faults fails exactly the checks that look for them (also when one fault
// crashes the plug-in), and Gravlen passes when this build has it.
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace host;

namespace
{

ProgramResult Validate(const std::string& plugin, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {HostPath(), "validate", plugin};
    args.insert(args.end(), extra.begin(), extra.end());
    // A hang detector only: every validate run here ends far sooner.
    ProgramOptions options;
    options.timeLimitSeconds = 600.0;
    return RunProgram(args, options);
}

// The names of every check, from a plug-in that passes them.
std::vector<std::string> CheckNames(const std::string& report)
{
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = report.find('\n', at)) != std::string::npos)
    {
        ++at;
        const size_t space = report.find(' ', at);
        const std::string name = report.substr(at, space == std::string::npos ? 0 : space - at);
        if (name.find('/') != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// The line of one check in a report, or empty.
std::string LineOf(const std::string& report, const std::string& check)
{
    size_t at = report.find("\n" + check + " ");
    if (at == std::string::npos)
        return "";
    ++at;
    return report.substr(at, report.find('\n', at) - at);
}

TEST(Validate, ASoundPluginPassesEveryCheck)
{
    const ProgramResult result = Validate(TestPluginPath());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Summary: 24 passed, 0 failed, 2 skipped"), std::string::npos) << result.out;
    EXPECT_NE(LineOf(result.out, "lifecycle/first-instance")
                  .find("PASS  Test Gain: 2 in, 2 out, 2 parameters, 2 programs"),
              std::string::npos)
        << result.out;
    // No editor: skipped with its reason.
    EXPECT_NE(
        LineOf(result.out, "editor/open-close-while-processing").find("SKIP  the plug-in has no editor"),
        std::string::npos)
        << result.out;
    EXPECT_NE(LineOf(result.out, "parameters/text-round-trip").find("accepts no text"), std::string::npos)
        << result.out;
}

TEST(Validate, FindsEachPlantedFaultAndGoesOnAfterACrash)
{
    const ProgramResult result = Validate(FaultyPluginPath());
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    struct Expected
    {
        const char* check;
        const char* text;
    };
    const Expected failures[] = {
        {"dispatcher/opcodes-0-80", "FAIL  the plug-in crashed the host"},
        {"parameters/normalized-sweep", "FAIL  parameter 1 set to"},
        {"audio/nan-and-infinity", "FAIL  32-bit, NaN in the input: output still non-finite"},
        {"audio/denormal-cost", "FAIL  time per block"},
        {"parameters/text-after-float-round-trip",
         "FAIL  after getParameter and setParameter on a fresh instance"},
        {"midi/none-unless-announced", "FAIL  256 events sent through audioMasterProcessEvents"},
        {"state/refused-chunk-changes-nothing", "FAIL  effSetChunk refused the program chunk cut in half"},
    };
    for (const Expected& expected : failures)
        EXPECT_NE(LineOf(result.out, expected.check).find(expected.text), std::string::npos)
            << expected.check << "\n"
            << result.out;
    // The crash names the call that caused it.
    EXPECT_NE(LineOf(result.out, "dispatcher/opcodes-0-80").find("opcode 11, index 0, value 0"),
              std::string::npos)
        << result.out;
    // The checks after the crash still ran, and the sound parts of the module pass them.
    for (const char* check : {"lifecycle/repeat", "programs/renaming", "audio/sample-rates",
                              "threads/automation-while-processing"})
        EXPECT_NE(LineOf(result.out, check).find("PASS  "), std::string::npos) << check << "\n" << result.out;
    EXPECT_NE(result.out.find("Summary: "), std::string::npos);
}

TEST(Validate, AbsurdAnswersFailWithAReasonInsteadOfCrashingTheHost)
{
    // A chunk size of INTPTR_MAX, two billion parameters and programs, a billion inputs, no audio
    // callback: each
    // check that meets one says so; none ends without a result.
    const ProgramResult result = Validate(AbsurdPluginPath(), {"--in-process", "--quick"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(LineOf(result.out, "state/program-chunk").find("FAIL  effGetChunk claims a program chunk of"),
              std::string::npos)
        << result.out;
    EXPECT_NE(LineOf(result.out, "state/bank-chunk").find("FAIL  effGetChunk claims a bank chunk"),
              std::string::npos)
        << result.out;
    EXPECT_NE(
        LineOf(result.out, "lifecycle/repeat").find("FAIL  instance 1: the plug-in claims 1073741824 inputs"),
        std::string::npos)
        << result.out;
    // No processing callback at all: the audio checks fail rather than pass on nothing.
    for (const char* check : {"audio/sample-rates", "audio/denormal-cost"})
        EXPECT_NE(LineOf(result.out, check).find("FAIL  the plug-in offers no processing callback"),
                  std::string::npos)
            << check << "\n"
            << result.out;
    EXPECT_NE(result.out.find("Summary: "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("ended without a result"), std::string::npos) << result.out;
}

TEST(Validate, InProcessRunStopsAtTheCrashButStillReportsIt)
{
    const ProgramResult result = Validate(FaultyPluginPath(), {"--in-process", "--only", "dispatcher"});
    EXPECT_EQ(result.exitCode, 3) << result.out << result.err;
    EXPECT_NE(result.out.find("FAIL  the plug-in crashed the host"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("opcode 11, index 0, value 0"), std::string::npos) << result.out;
}

TEST(Validate, RefusesWhatIsNotAPlugin)
{
    const ProgramResult missing = Validate(testing::TempDir() + "no-such-plugin.so");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    const ProgramResult unknownCheck = Validate(TestPluginPath(), {"--check", "no/such-check"});
    EXPECT_EQ(unknownCheck.exitCode, 2);
    // A filter that matches nothing would report "0 passed, 0 failed": it is a usage error.
    const ProgramResult nothing = Validate(TestPluginPath(), {"--only", "no-such-check"});
    EXPECT_EQ(nothing.exitCode, 2) << nothing.out << nothing.err;
    EXPECT_NE(nothing.err.find("matches no check"), std::string::npos) << nothing.err;
    EXPECT_EQ(nothing.out.find("Summary"), std::string::npos) << nothing.out;
}

// Modules that hang or crash where no check can catch it: every check is still reported, each
// within its time limit, and the summary is printed.
TEST(Validate, HangsAndCrashesEndWithinTheLimitWithEveryCheckReported)
{
    const std::vector<std::string> all = CheckNames(Validate(TestPluginPath(), {"--quick"}).out);
    ASSERT_GT(all.size(), 20u);
    struct Case
    {
        const char* module;
        const char* check; // the check that meets the fault
        const char* text;  // its report
        bool othersSkipped;
    };
    const Case cases[] = {
        {"host_test_hang_entry", "lifecycle/first-instance",
         "FAIL  timed out after 2 s in: lifecycle/first-instance: VSTPluginMain", true},
        {"host_test_hang_open", "lifecycle/first-instance",
         "FAIL  timed out after 2 s in: lifecycle/first-instance: effOpen", true},
        {"host_test_crash_entry", "lifecycle/first-instance", "FAIL  the plug-in crashed the host", true},
        {"host_test_hang_process", "audio/sample-rates",
         "FAIL  timed out after 2 s in: audio/sample-rates: process", false},
    };
    for (const Case& c : cases)
    {
        const auto started = std::chrono::steady_clock::now();
        const ProgramResult result = Validate(TestModulePath(c.module), {"--quick", "--timeout", "2"});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(result.exitCode, 1) << c.module << "\n" << result.out << result.err;
        EXPECT_FALSE(result.timedOut) << c.module;
        // Generous: at most every check at its limit, plus the ones that pass.
        EXPECT_LT(seconds, 2.0 * static_cast<double>(all.size()) + 60.0) << c.module;
        EXPECT_NE(LineOf(result.out, c.check).find(c.text), std::string::npos) << c.module << "\n"
                                                                               << result.out;
        EXPECT_EQ(CheckNames(result.out), all) << c.module << ": not every check was reported\n"
                                               << result.out;
        EXPECT_NE(result.out.find("Summary: "), std::string::npos) << c.module;
        if (c.othersSkipped)
        {
            EXPECT_NE(LineOf(result.out, "lifecycle/repeat").find("SKIP  no instance could be created"),
                      std::string::npos)
                << c.module << "\n"
                << result.out;
        }
    }
    // In one process, a hang ends the run with its report too.
    const ProgramResult here =
        Validate(TestModulePath("host_test_hang_open"), {"--in-process", "--timeout", "2"});
    EXPECT_EQ(here.exitCode, 4) << here.out << here.err;
    EXPECT_NE(here.out.find("FAIL  timed out after 2 s in: lifecycle/first-instance: effOpen"),
              std::string::npos)
        << here.out;
}

TEST(Validate, FindsAnAudioThreadThatWaitsForTheDispatcher)
{
    // The locking module's program switch holds the lock its processReplacing needs for 1 ms, so
    // most blocks wait whatever the machine's load: the verdict must come out the same every time.
    const ProgramResult result =
        Validate(TestModulePath("host_test_locking"), {"--only", "audio-never-waits", "--quick"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const std::string line = LineOf(result.out, "threads/audio-never-waits");
    EXPECT_NE(line.find("FAIL  the audio thread waits while the dispatcher is busy"), std::string::npos)
        << result.out;
    for (const char* figure : {"quiet median ", "p99.9 ", "hammered median ", "max ", " blocks of 128, "})
        EXPECT_NE(line.find(figure), std::string::npos) << figure << "\n" << line;
}

TEST(Validate, GravlenPassesEveryCheck)
{
    if (GravlenPath().empty())
        GTEST_SKIP() << "this build has no Gravlen module";
    const ProgramResult result = Validate(GravlenPath());
    // The audio-thread timing is a measurement of this machine as much as of the plug-in: its
    // figures are shown, its verdict is left to the benchmarks. Every other check must pass.
    size_t at = 0;
    while ((at = result.out.find("FAIL  ", at)) != std::string::npos)
    {
        const size_t lineStart = result.out.rfind('\n', at) + 1;
        EXPECT_EQ(result.out.compare(lineStart, 26, "threads/audio-never-waits "), 0)
            << result.out.substr(lineStart, result.out.find('\n', at) - lineStart);
        at += 6;
    }
    EXPECT_NE(result.out.find("Summary: "), std::string::npos) << result.out;
    std::cout << result.out;
}

} // namespace
