// The Turtle description written from an effect: what it refuses to describe.
#include "Lv2PortLayout.h"
#include "Lv2Turtle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
// A small effect on the plug-in base alone, with the parameters a case asks for.
class DescribedEffect : public IEffectBase
{
public:
    DescribedEffect(const char* firstName, const char* firstUnit, const char* secondName)
        : IEffectBase(2, "1-1 2-2", 1, "Described", "", "Maker", PackVersion(2, 4, 6), FourCharCode("Dscr"),
                      FourCharCode("Mkr1"), false, false, false)
    {
        ParamAt(0)->DefineDouble(firstName, 1.0, 0.0, 10.0, 0.5, firstUnit, 1.0);
        ParamAt(1)->DefineBool(secondName, false, "");
    }
};

const Lv2BundleNames kNames{"urn:test:described", "Described.so", "Described.ttl", "presets.ttl",
                            "https://maker.example"};

// The bundle cannot be described wrongly: a unit LV2 has no term for, or two ports that would
// share a symbol, fail the generator (and so the build) with the reason.
TEST(Lv2Turtle, ADescriptionThatWouldBeWrongIsRefusedWithTheReason)
{
    const struct
    {
        const char* firstName;
        const char* firstUnit;
        const char* secondName;
        const char* reason; // empty: described
    } cases[] = {
        {"Time", "ms", "Bypass", ""},
        {"Drive", "furlongs", "Bypass", "no LV2 unit for \"furlongs\""},
        {"Mix", "%", "MIX", "two ports with the symbol \"mix\""},
        {"Latency", "", "Bypass", "two ports with the symbol \"latency\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstName);
        DescribedEffect effect(c.firstName, c.firstUnit, c.secondName);
        const Lv2PortLayout layout(effect);
        std::string turtle, error;
        const bool described = PluginTurtle(effect, layout, kNames, turtle, error);
        EXPECT_EQ(described, c.reason[0] == 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (described)
        {
            EXPECT_NE(turtle.find("units:unit units:ms"), std::string::npos);
            EXPECT_NE(turtle.find("lv2:designation lv2:enabled"), std::string::npos);
            EXPECT_NE(turtle.find("lv2:minorVersion 2004 ;\n    lv2:microVersion 12"), std::string::npos);
        }
    }
}
} // namespace

namespace
{
// LV2 hosts hide minor version 0 (experimental) and odd micro versions (development builds): every
// release must be neither, and a later release must compare greater (minor first, then micro).
TEST(Lv2Turtle, EveryReleaseVersionIsStableAndLaterReleasesCompareGreater)
{
    const struct
    {
        int32_t major, minor, patch;
        int32_t lv2Minor, lv2Micro;
    } releases[] = {
        {1, 0, 0, 1000, 0},  {1, 0, 1, 1000, 2},       {1, 0, 2, 1000, 4}, {1, 1, 0, 1001, 0},
        {1, 9, 7, 1009, 14}, {1, 255, 255, 1255, 510}, {2, 0, 0, 2000, 0}, {10, 3, 1, 10003, 2},
    };
    std::pair<int32_t, int32_t> previous{0, 0};
    for (const auto& r : releases)
    {
        SCOPED_TRACE(testing::Message() << r.major << "." << r.minor << "." << r.patch);
        const Lv2Version v = Lv2VersionOf(PackVersion(r.major, r.minor, r.patch));
        EXPECT_EQ(v.minor, r.lv2Minor);
        EXPECT_EQ(v.micro, r.lv2Micro);
        EXPECT_NE(v.minor, 0);
        EXPECT_EQ(v.micro % 2, 0);
        EXPECT_GT(std::make_pair(v.minor, v.micro), previous);
        previous = {v.minor, v.micro};
    }
}
} // namespace
