// gravlen-host validate on modules whose behaviour is known: a sound plug-in passes every check,
// one with planted faults fails exactly the checks that look for them (also when one fault
// crashes the plug-in), and Gravlen passes when this build has it.
#include "HostPaths.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <string>

using namespace host;

namespace
{

ProgramResult Validate(const std::string& plugin, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {HostPath(), "validate", plugin};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args);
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
    EXPECT_NE(result.out.find("Summary: 22 passed, 0 failed, 2 skipped"), std::string::npos) << result.out;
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
}

TEST(Validate, GravlenPassesEveryCheck)
{
    if (GravlenPath().empty())
        GTEST_SKIP() << "this build has no Gravlen module";
    const ProgramResult result = Validate(GravlenPath());
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(" 0 failed"), std::string::npos) << result.out;
    std::cout << result.out;
}

} // namespace
