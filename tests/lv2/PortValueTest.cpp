// Port floats read as the decimals they stand for, decimals written for Turtle, and symbols.
#include "EffectFactory.h"
#include "Lv2PortLayout.h"
#include "Lv2PortValue.h"
#include "Lv2Turtle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
TEST(Lv2PortValue, AFloatReadsAsTheShortestDecimalThatRoundsToIt)
{
    const struct
    {
        float port;
        double expected;
    } cases[] = {
        {6.1f, 6.1},   {0.9f, 0.9},
        {9.1f, 9.1},   {-24.0f, -24.0},
        {72.0f, 72.0}, {0.1f, 0.1},
        {-0.3f, -0.3}, {33.333332f, 33.333332},
        {1e-3f, 1e-3}, {123456.79f, 123456.79},
        {0.0f, 0.0},   {1.0e20f, 1e20}, // the largest exponents still read exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalFromPortFloat(c.port), c.expected) << c.port;
    // Plain widening where a decimal has no exact fast reading, and for what is not a number.
    EXPECT_EQ(DecimalFromPortFloat(3.0e38f), static_cast<double>(3.0e38f));
    EXPECT_EQ(DecimalFromPortFloat(1.0e-40f), static_cast<double>(1.0e-40f));
    EXPECT_TRUE(std::isnan(DecimalFromPortFloat(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(DecimalFromPortFloat(-std::numeric_limits<float>::infinity()), -HUGE_VAL);
    // Whatever it reads, it rounds back to the port's own float.
    for (float f = -24.0f; f <= 24.0f; f += 0.0137f)
        ASSERT_EQ(static_cast<float>(DecimalFromPortFloat(f)), f);
}

TEST(Lv2PortValue, TurtleDecimalsAreShortAndReadBackExactly)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{72.0, "72.0"}, {6.1, "6.1"},     {-24.0, "-24.0"},
                 {0.0, "0.0"},   {1e-05, "1e-05"}, {100.0 / 3.0, "33.333333333333336"}};
    for (const auto& c : cases)
    {
        char text[40];
        WriteShortestDecimal(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(std::strtod(text, nullptr), c.value);
    }
}

TEST(Lv2PortLayout, SymbolsAreCIdentifiersFromTheNames)
{
    const struct
    {
        const char* name;
        const char* symbol;
    } cases[] = {{"MakeUp", "makeup"},
                 {"Input Gain", "input_gain"},
                 {"3 Band", "_3_band"},
                 {"", "param7"},
                 {"Hard Compress", "hard_compress"},
                 {"Gr\xc3\xb6\xc3\x9f"
                  "e",
                  "gr____e"}};
    for (const auto& c : cases)
    {
        char symbol[kPortSymbolSize];
        SymbolFromName(c.name, 7, symbol);
        EXPECT_STREQ(symbol, c.symbol) << c.name;
    }
}
} // namespace

namespace
{
// Sessions hold the port symbols and the state keys: they come from the description's symbols
// (the bypass as the enable port), and never change.
TEST(Lv2PortLayout, PinsGravlensPortSymbolsAndStateKeys)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    const Lv2PortLayout layout(*effect, DescribeEffect());
    ASSERT_TRUE(layout.Valid());
    const struct
    {
        const char* portSymbol;
        const char* stateKey;
        bool isEnable;
    } pinned[] = {{"enabled", "#bypass", true},
                  {"compress", "#compress", false},
                  {"mix", "#mix", false},
                  {"input", "#input", false},
                  {"makeup", "#makeup", false}};
    // A later parameter's port and key are its symbol, pinned with it in the description's test.
    ASSERT_EQ(layout.ControlCount(), static_cast<uint32_t>(DescribeEffect().parameterCount));
    ASSERT_GE(layout.ControlCount(), std::size(pinned));
    for (uint32_t i = std::size(pinned); i < layout.ControlCount(); ++i)
    {
        EXPECT_STREQ(layout.Control(i).symbol, DescribeEffect().parameters[i].symbol);
        EXPECT_FALSE(layout.Control(i).isEnable);
    }
    for (uint32_t i = 0; i < std::size(pinned); ++i)
    {
        const Lv2ControlPort& port = layout.Control(i);
        EXPECT_EQ(port.param, static_cast<int32_t>(i));
        EXPECT_STREQ(port.symbol, pinned[i].portSymbol);
        EXPECT_EQ(port.isEnable, pinned[i].isEnable);
        EXPECT_EQ(StateKeyUri(DescribeEffect().lv2Uri, port.paramSymbol),
                  std::string(DescribeEffect().lv2Uri) + pinned[i].stateKey);
    }
}

// Sessions hold port numbers: each addition came at the end (the meters after the latency, then
// the side chain's key and its switch), so every earlier port keeps its number. A parameter added
// later gets the next port after these, in the description's order.
TEST(Lv2PortLayout, PinsEveryPortNumber)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    const Lv2PortLayout layout(*effect, DescribeEffect());
    ASSERT_TRUE(layout.Valid());
    const struct
    {
        uint32_t port;
        Lv2PortKind kind;
        uint32_t slot;
    } pinned[] = {
        {0, Lv2PortKind::AudioInput, 0},  {1, Lv2PortKind::AudioInput, 1},  {2, Lv2PortKind::AudioOutput, 0},
        {3, Lv2PortKind::AudioOutput, 1}, {4, Lv2PortKind::Control, 0},     {5, Lv2PortKind::Control, 1},
        {6, Lv2PortKind::Control, 2},     {7, Lv2PortKind::Control, 3},     {8, Lv2PortKind::Control, 4},
        {9, Lv2PortKind::Latency, 0},     {10, Lv2PortKind::Meter, 0},      {11, Lv2PortKind::Meter, 1},
        {12, Lv2PortKind::Meter, 2},      {13, Lv2PortKind::AudioInput, 2}, {14, Lv2PortKind::AudioInput, 3},
        {15, Lv2PortKind::Control, 5},
    };
    constexpr uint32_t kPinnedControls = 6; // Bypass to Side Chain, the controls pinned above
    ASSERT_GE(layout.ControlCount(), kPinnedControls);
    ASSERT_EQ(layout.PortCount(), std::size(pinned) + (layout.ControlCount() - kPinnedControls));
    for (uint32_t control = kPinnedControls; control < layout.ControlCount(); ++control)
    {
        const uint32_t port = static_cast<uint32_t>(std::size(pinned)) + (control - kPinnedControls);
        SCOPED_TRACE(port);
        EXPECT_EQ(layout.Find(port).kind, Lv2PortKind::Control);
        EXPECT_EQ(layout.Find(port).slot, control);
        EXPECT_EQ(layout.ControlPort(control), port);
        EXPECT_EQ(layout.Control(control).param, static_cast<int32_t>(control));
    }
    for (const auto& p : pinned)
    {
        SCOPED_TRACE(p.port);
        const Lv2PortRef ref = layout.Find(p.port);
        EXPECT_EQ(ref.kind, p.kind);
        EXPECT_EQ(ref.slot, p.slot);
        if (p.kind == Lv2PortKind::Control)
        {
            EXPECT_EQ(layout.ControlPort(p.slot), p.port);
        }
        if (p.kind == Lv2PortKind::AudioInput)
        {
            EXPECT_EQ(layout.AudioInputPort(p.slot), p.port);
        }
    }
    EXPECT_EQ(layout.Find(layout.PortCount()).kind, Lv2PortKind::None);
    EXPECT_STREQ(layout.AudioInput(2).symbol, "sc_l");
    EXPECT_STREQ(layout.AudioInput(3).symbol, "sc_r");
    EXPECT_TRUE(layout.AudioInput(3).isSideChain);
    EXPECT_FALSE(layout.AudioInput(1).isSideChain);
}

// A table that does not match the effect's parameters gives no layout to run with.
TEST(Lv2PortLayout, RefusesATableOfAnotherLength)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    ASSERT_NE(effect, nullptr);
    EffectDescription shorter = DescribeEffect();
    shorter.parameterCount -= 1;
    EXPECT_FALSE(Lv2PortLayout(*effect, shorter).Valid());
}
} // namespace
