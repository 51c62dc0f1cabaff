// One table of damaged and edge states through every format's real entry point: VST 2's
// effSetChunk (as a program and, for blocks without the header, as a bank), VST 3's component and
// controller setState, CLAP's state.load and LV2's state restore. Every format must come to the
// same outcome: the same values taken, or the state refused with nothing changed.
#include "StateFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

using namespace statetest;

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// What each instance holds before the case: five values, and every later parameter away from
// its default, so that a state that lacks one must set it to its default.
const Values kBefore = AwayFromDefaults({0.0, 61.0, 33.0, 2.5, -1.5});
const Values kGood{1.0, 63.5, 12.25, -3.7, 5.1};

struct StateCase
{
    std::string what;
    std::vector<uint8_t> bytes;  // the state as the byte formats store it
    std::optional<Lv2State> lv2; // the same state as LV2 properties, where LV2 has one
    std::optional<Values> loads; // the values taken; none: refused
};

std::vector<StateCase> Cases()
{
    std::vector<StateCase> cases = {
        {"values in range", StateBytes(kGood), Lv2Of(kGood), kGood},
        {"out of range: limited", StateBytes({0, 250, -5, 30, -1e300}), Lv2Of({0, 250, -5, 30, -1e300}),
         Values{0, 100, 0, 24, -24}},
        {"a switch at 0.5 is on", StateBytes({0.5, 40, 70, 0, 0}), Lv2Of({0.5, 40, 70, 0, 0}),
         Values{1, 40, 70, 0, 0}},
        {"a switch off its step rounds", StateBytes({0.3, 40, 70, 0, 0}), Lv2Of({0.3, 40, 70, 0, 0}),
         Values{0, 40, 70, 0, 0}},
        {"NaN refuses", StateBytes({0, kNaN, 70, 0, 0}), Lv2Of({0, kNaN, 70, 0, 0}), std::nullopt},
        {"infinity refuses", StateBytes({0, 40, 70, kInf, 0}), Lv2Of({0, 40, 70, kInf, 0}), std::nullopt},
        {"minus infinity refuses", StateBytes({0, 40, 70, 0, -kInf}), Lv2Of({0, 40, 70, 0, -kInf}),
         std::nullopt},
        {"empty", {}, Lv2State{}, std::nullopt},
        {"cut inside the last value",
         []
         {
             auto b = StateBytes(kGood);
             b.resize(b.size() - 4);
             return b;
         }(),
         std::nullopt, std::nullopt},
        {"header only", StateBytes({}), std::nullopt, std::nullopt},
        {"half a header", {0x74, 0x66, 0x66, 0x70, 0x00, 0x00}, std::nullopt, std::nullopt},
        {"a future version", StateBytes(kGood, 0x30000), std::nullopt, std::nullopt},
        {"an older version", StateBytes(kGood, 0xFFFF), std::nullopt, std::nullopt},
        {"trailing bytes are not looked at",
         []
         {
             auto b = StateBytes(kGood);
             b.insert(b.end(), {0xEE, 0xFF, 0x00});
             return b;
         }(),
         std::nullopt, kGood},
        // The counted layout, which the effect writes once it has more parameters than it first had.
        {"counted, all five", Counted(kGood, 5), Lv2Of(kGood), kGood},
        {"counted, three: the rest take their defaults", Counted({1, 63.5, 12.25}, 3),
         Lv2Of({1, 63.5, 12.25}), Values{1, 63.5, 12.25, 0, 0}},
        {"counted, one more than the effect has: the unknown one is skipped",
         []
         {
             Values newer = AwayFromDefaults({1, 63.5, 12.25, -3.7, 5.1, 1});
             newer.push_back(kNaN);
             return Counted(newer, ParamCount() + 1);
         }(),
         std::nullopt, AwayFromDefaults({1, 63.5, 12.25, -3.7, 5.1, 1})},
        {"counted, six: the Side Chain switch on", Counted({1, 63.5, 12.25, -3.7, 5.1, 1}, 6),
         Lv2Of({1, 63.5, 12.25, -3.7, 5.1, 1}), Values{1, 63.5, 12.25, -3.7, 5.1, 1}},
        {"counted, six: a switch at 0.5 is on", Counted({1, 63.5, 12.25, -3.7, 5.1, 0.5}, 6),
         Lv2Of({1, 63.5, 12.25, -3.7, 5.1, 0.5}), Values{1, 63.5, 12.25, -3.7, 5.1, 1}},
        {"counted, cut", Counted({1, 63.5, 12.25}, 5), std::nullopt, std::nullopt},
        {"counted, negative count", Counted(kGood, -1), std::nullopt, std::nullopt},
        {"counted, huge count", Counted(kGood, 0x7FFFFFFF), std::nullopt, std::nullopt},
        {"counted, NaN", Counted({1, kNaN, 12.25, -3.7, 5.1}, 5), std::nullopt, std::nullopt},
        // Without the header: only exactly one value per parameter, each inside its range.
        {"bare, exact and in range", BareBytes(kGood), std::nullopt, kGood},
        {"bare, out of range", BareBytes({0, 250, 70, 0, 0}), std::nullopt, std::nullopt},
        {"bare, a switch at 0.5 rounds", BareBytes({0.5, 40, 70, 0, 0}), std::nullopt,
         Values{1, 40, 70, 0, 0}},
        {"bare, one value short", BareBytes({1, 63.5, 12.25, -3.7}), std::nullopt, std::nullopt},
        {"another plug-in's keys", {}, Lv2State{{"other", BareBytes({1})}}, std::nullopt},
        {"a float, not a double", {}, Lv2State{{"compress", {0, 0, 0xA0, 0x41}, true}}, std::nullopt},
        {"a double of four bytes", {}, Lv2State{{"compress", {0, 0, 0, 0}}}, std::nullopt},
    };
    // Junk of every length around the state's, in bytes that make zero, huge, tiny negative and
    // NaN values: only forty zero bytes are a state (five zeros, each inside its range).
    for (int32_t length : {0, 8, 39, 40, 41, 48, 1000})
        for (uint8_t byte : {0x00, 0x7F, 0xAB, 0xFF})
        {
            const bool taken = length == 40 && byte == 0x00;
            char what[64];
            std::snprintf(what, sizeof what, "junk of %d bytes 0x%02X", static_cast<int>(length), byte);
            cases.push_back({what, std::vector<uint8_t>(static_cast<size_t>(length), byte), std::nullopt,
                             taken ? std::optional<Values>(Values{0, 0, 0, 0, 0}) : std::nullopt});
        }
    return cases;
}

bool HasHeader(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "\x74\x66\x66\x70", 4) == 0;
}

TEST(StateTable, EveryFormatTakesOrRefusesEachStateAlike)
{
    int32_t runs = 0;
    for (const StateCase& c : Cases())
    {
        for (const std::string& name : FormatNames())
        {
            std::unique_ptr<StateFormat> format = NewFormat(name);
            ASSERT_TRUE(format) << name;
            if (format->TakesBytes() ? c.bytes.empty() && c.lv2 && !c.lv2->empty() : !c.lv2)
                continue; // a state this format has no form of
            // A bank chunk with the header is a bank; only a headerless block is read as state.
            if (name == "vst2 bank" && HasHeader(c.bytes))
                continue;
            SCOPED_TRACE(c.what + " through " + name);
            ASSERT_TRUE(format->Prepare(kBefore));
            ASSERT_EQ(format->Saved(), kBefore);

            // A taken state gives every parameter it lacks its default (a first-layout state every
            // parameter after the first five); a refused one changes nothing.
            const bool taken = format->TakesBytes() ? format->LoadBytes(c.bytes) : format->LoadLv2(*c.lv2);
            EXPECT_EQ(taken, c.loads.has_value());
            EXPECT_EQ(format->Saved(), c.loads ? Full(*c.loads) : kBefore);
            ++runs;
        }
    }
    EXPECT_GT(runs, 100);
}

// A VST 3 host may keep more in the stream after the plug-in's state: exactly the state is read.
TEST(StateTable, Vst3ReadsExactlyItsStateFromTheStream)
{
    std::unique_ptr<StateFormat> vst3 = NewFormat("vst3 component");
    ASSERT_TRUE(vst3);
    for (const std::vector<uint8_t>& state : {StateBytes(kGood), Counted(kGood, 5)})
    {
        std::vector<uint8_t> bytes = state;
        bytes.insert(bytes.end(), {'n', 'e', 'x', 't'});
        EXPECT_TRUE(vst3->LoadBytes(bytes));
        EXPECT_EQ(vst3->StreamPosition(), static_cast<int64_t>(state.size()));
        EXPECT_EQ(vst3->Saved(), Full(kGood));
    }
}
} // namespace
