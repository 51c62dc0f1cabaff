// Option parsing and the number readers the commands rely on.
#include "CommandLine.h"
#include "ParameterTools.h"

#include <gtest/gtest.h>

using namespace host;

namespace
{

// The flag says whether the option takes a value, so "quiet" must stand alone.
const std::vector<OptionRule> kRules = {{"block", true}, {"set", true}, {"quiet", false}};

TEST(CommandLine, KeepsPositionalsAndRepeatedOptionsInOrder)
{
    ParsedArgs args;
    std::string error;
    // A value may be the next argument or follow an equals sign. Just the first equals sign after
    // the option name splits, so --set=Bypass=on yields "Bypass=on" with its own sign intact.
    ASSERT_TRUE(args.Parse(
        {"a.so", "--set", "Mix=50", "in.wav", "--block=64", "--set=Bypass=on", "--quiet", "out.wav"}, kRules,
        error))
        << error;
    EXPECT_EQ(args.Positional(), (std::vector<std::string>{"a.so", "in.wav", "out.wav"}));
    EXPECT_EQ(args.Values("set"), (std::vector<std::string>{"Mix=50", "Bypass=on"}));
    EXPECT_TRUE(args.Has("quiet"));
    long long block = 0;
    EXPECT_TRUE(args.Integer("block", 1, 8192, 512, block, error));
    EXPECT_EQ(block, 64);
}

TEST(CommandLine, RejectsMalformedOptions)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--block"}, "needs a value"},
        {{"--quiet=yes"}, "takes no value"},
    };
    for (const Case& c : cases)
    {
        ParsedArgs args;
        std::string error;
        EXPECT_FALSE(args.Parse(c.args, kRules, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(CommandLine, IntegerOptionsMustBeWholeAndInRange)
{
    // With the range 1 to 8192, "0" and "9000" fall just outside or well above it, while the
    // others are not whole numbers from start to end.
    for (const char* bad : {"0", "9000", "12x", "", "1.5"})
    {
        ParsedArgs args;
        std::string error;
        // Parse must accept these, because it checks that a value is present, not what it says;
        // the conversion in Integer is what fails.
        ASSERT_TRUE(args.Parse({"--block", bad}, kRules, error));
        long long value = 0;
        EXPECT_FALSE(args.Integer("block", 1, 8192, 512, value, error)) << bad;
        EXPECT_NE(error.find("--block"), std::string::npos);
    }
    ParsedArgs none;
    std::string error;
    ASSERT_TRUE(none.Parse({}, kRules, error));
    long long value = 0;
    // An absent option is no error: Integer succeeds and hands back the fallback, 512.
    EXPECT_TRUE(none.Integer("block", 1, 8192, 512, value, error));
    EXPECT_EQ(value, 512);
}

TEST(ParameterText, TrimsComparesAndParses)
{
    EXPECT_EQ(Trim("  Drums Punch \t"), "Drums Punch");
    EXPECT_TRUE(EqualsIgnoringCase("drums punch", "Drums PUNCH"));
    EXPECT_FALSE(EqualsIgnoringCase("Drums", "Drums Punch"));
    double number = 0.0;
    EXPECT_TRUE(ParseNumber(" -3.5 ", number));
    EXPECT_DOUBLE_EQ(number, -3.5);
    // Surrounding blanks are tolerated, but trailing text such as a unit makes the whole text
    // fail.
    EXPECT_FALSE(ParseNumber("3.5 dB", number));
    // The standard library's strtod accepts "nan", so a reader built on it has to refuse the
    // result itself.
    EXPECT_FALSE(ParseNumber("nan", number));
    EXPECT_FALSE(ParseNumber("", number));
}

} // namespace
