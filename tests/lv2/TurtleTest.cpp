// The Turtle description written from an effect: what it refuses to describe.
#include "Lv2PortLayout.h"
#include "Lv2Turtle.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A small effect described by a table of its own, with the parameters a case asks for.
struct DescribedEffect
{
    DescribedEffect(const char* firstName, const char* firstUnit, const char* firstSymbol,
                    const char* secondSymbol)
        : rows{{firstName, firstSymbol, 0, ParamKind::Double, 1.0, 0.0, 10.0, 0.5, firstUnit, 1.0,
                kParameterAutomatable},
               {"Bypass", secondSymbol, 1, ParamKind::Bool, 0.0, 0.0, 1.0, 1.0, "", 1.0,
                kParameterAutomatable | kParameterStepped | kParameterIsBypass}},
          description{"Described",
                      "Maker",
                      "https://maker.example",
                      "",
                      "2.4.6",
                      PackVersion(2, 4, 6),
                      "Dynamics",
                      FourCharCode("Dscr"),
                      FourCharCode("Mkr1"),
                      "urn:test:described",
                      "lv2:CompressorPlugin",
                      {},
                      "Fx",
                      "test.described",
                      nullptr,
                      rows,
                      2,
                      1},
          effect(description, "1-1 2-2", 1)
    {
    }
    ParameterDescription rows[2];
    EffectDescription description;
    IEffectBase effect;
};

const Lv2BundleNames kNames{"urn:test:described", "lv2:CompressorPlugin", "Described.so",
                            "Described.ttl",      "presets.ttl",          "https://maker.example"};

// The bundle cannot be described wrongly: a unit LV2 has no term for, two ports that would share
// a symbol, or two parameters sharing a state key fail the generator (and so the build) with the
// reason.
TEST(Lv2Turtle, ADescriptionThatWouldBeWrongIsRefusedWithTheReason)
{
    const struct
    {
        const char* firstName;
        const char* firstUnit;
        const char* firstSymbol;
        const char* secondSymbol;
        const char* reason; // empty: described
    } cases[] = {
        {"Time", "ms", "time", "bypass", ""},
        {"Drive", "furlongs", "drive", "bypass", "no LV2 unit for \"furlongs\""},
        {"Latency", "", "latency", "bypass", "two ports with the symbol \"latency\""},
        {"Enabled", "", "enabled", "bypass", "two ports with the symbol \"enabled\""},
        {"Again", "", "bypass", "bypass", "two parameters with the symbol \"bypass\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstName);
        DescribedEffect described(c.firstName, c.firstUnit, c.firstSymbol, c.secondSymbol);
        const Lv2PortLayout layout(described.effect, described.description);
        ASSERT_TRUE(layout.Valid());
        std::string turtle, error;
        const bool written = PluginTurtle(described.effect, layout, kNames, turtle, error);
        EXPECT_EQ(written, c.reason[0] == 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (written)
        {
            EXPECT_NE(turtle.find("units:unit units:ms"), std::string::npos);
            EXPECT_NE(turtle.find("lv2:designation lv2:enabled"), std::string::npos);
            EXPECT_NE(turtle.find("lv2:minorVersion 4 ;\n    lv2:microVersion 6"), std::string::npos);
        }
    }
}
} // namespace
