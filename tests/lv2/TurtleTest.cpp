// The Turtle description written from an effect: what it refuses to describe.
#include "Lv2PortLayout.h"
#include "Lv2Turtle.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/units/units.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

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
          description{.name = "Described",
                      .vendor = "Maker",
                      .productName = "",
                      .url = "https://maker.example",
                      .email = "",
                      .version = "2.4.6",
                      .versionPacked = PackVersion(2, 4, 6),
                      .category = "Dynamics",
                      .summary = "Stereo compressor",
                      // Text that looks like Turtle terms, which must stay text.
                      .comment = "A test's own effect: keeps lv2:port, \"units:ms\" and <a:b> as text.",
                      .channels = "1-1 2-2",
                      .presetCount = 1,
                      .doesStateChunks = false,
                      .isInstrument = false,
                      .doesMidi = false,
                      .vst2UniqueId = FourCharCode("Dscr"),
                      .vst2MakerId = FourCharCode("Mkr1"),
                      .lv2Uri = "urn:test:described",
                      .lv2Class = "lv2:CompressorPlugin",
                      .vst3ClassId = {},
                      .vst3Subcategories = "Fx",
                      .clapId = "test.described",
                      .clapFeatures = nullptr,
                      .parameters = rows,
                      .parameterCount = 2,
                      .bypassParameter = 1,
                      .valuesInUncountedStates = 0},
          effect(description)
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
            EXPECT_NE(turtle.find("<" LV2_UNITS__unit "> <" LV2_UNITS__ms ">"), std::string::npos);
            EXPECT_NE(turtle.find("<" LV2_CORE__designation "> <" LV2_CORE__enabled ">"), std::string::npos);
            EXPECT_NE(turtle.find("<" LV2_CORE__minorVersion "> 2004 ;\n<" LV2_CORE__microVersion "> 12"),
                      std::string::npos);
        }
    }
}

// The prefixes a document declares, and the ones its terms use (a name followed by ':' after a
// delimiter, outside the declarations, the literals and the IRIs in angle brackets).
std::set<std::string> Declared(const std::string& turtle)
{
    std::set<std::string> names;
    for (size_t at = turtle.find("@prefix "); at != std::string::npos; at = turtle.find("@prefix ", at + 1))
        names.insert(turtle.substr(at + 8, turtle.find(':', at) - at - 8));
    return names;
}
std::set<std::string> Used(const std::string& turtle)
{
    std::set<std::string> names;
    bool inIri = false, inLiteral = false;
    for (size_t i = 0; i < turtle.size(); ++i)
    {
        const char c = turtle[i];
        if (inLiteral && c == '\\')
        {
            ++i;
            continue;
        }
        if (c == '"' && !inIri)
            inLiteral = !inLiteral;
        if ((c == '<' || c == '>') && !inLiteral)
            inIri = c == '<';
        if (inIri || inLiteral || !std::isalpha(static_cast<unsigned char>(c)) ||
            (i > 0 && (std::isalnum(static_cast<unsigned char>(turtle[i - 1])) || turtle[i - 1] == '@' ||
                       turtle[i - 1] == '"')))
            continue;
        size_t end = i;
        while (end < turtle.size() && std::isalnum(static_cast<unsigned char>(turtle[end])))
            ++end;
        if (end < turtle.size() && turtle[end] == ':' && turtle.compare(i, end - i, "prefix") != 0)
            names.insert(turtle.substr(i, end - i));
        i = end;
    }
    return names;
}

// Hosts parse the bundle's files while they scan and instantiate: the generator's prefixed names
// reach them as full IRIs, with no declaration left to read, while a literal that only looks like
// a prefixed name stays as it was written.
TEST(Lv2Turtle, EveryFileNamesItsTermsByFullIrisAndKeepsItsLiterals)
{
    DescribedEffect described("Time", "ms", "time", "bypass");
    const Lv2PortLayout layout(described.effect, described.description);
    ASSERT_TRUE(layout.Valid());
    Lv2BundleNames names = kNames;
    names.uiBinary = "DescribedUI.so";
    names.uiFile = "DescribedUI.ttl";
    names.makerEmail = "support@maker.example";
    std::string plugin, error;
    ASSERT_TRUE(PluginTurtle(described.effect, layout, names, plugin, error)) << error;
    const std::pair<const char*, std::string> files[] = {
        {"manifest", ManifestTurtle(described.effect, names)},
        {"plugin", plugin},
        {"presets", PresetsTurtle(described.effect, layout, names)},
        {"ui", UiTurtle(layout, names)},
    };
    for (const auto& [file, turtle] : files)
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(Declared(turtle), std::set<std::string>{});
        EXPECT_EQ(Used(turtle), std::set<std::string>{});
        EXPECT_EQ(turtle.find("\n "), std::string::npos) << "an indented line";
    }
    EXPECT_NE(plugin.find("<" LV2_CORE__index "> 0 ;"), std::string::npos);
    EXPECT_NE(plugin.find("a <" LV2_CORE__Plugin ">, <" LV2_CORE__CompressorPlugin "> ;"), std::string::npos);
    EXPECT_NE(plugin.find(R"("A test's own effect: keeps lv2:port, \"units:ms\" and <a:b> as text.")"),
              std::string::npos);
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
