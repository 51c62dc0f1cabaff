#include "IEffectParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Shape
{
    Switch,  // DefineBool "Bypass"
    Percent, // 0..100 step 1 "%"
    Decibel, // -24..24 step 0.1 "dB"
};

void Define(IEffectParam& p, Shape shape)
{
    switch (shape)
    {
    case Shape::Switch:
        p.DefineBool("Bypass", false, "");
        break;
    case Shape::Percent:
        p.DefineDouble("Mix", 70.0, 0.0, 100.0, 1.0, "%", 1.0);
        break;
    case Shape::Decibel:
        p.DefineDouble("Input", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        break;
    }
}

enum class Op
{
    SetValue,
    SetFromNormalized,
};

struct ParamCase
{
    const char* what;
    Shape shape;
    double start; // set with SetValue first
    Op op;
    double input;
    double expectedValue;
    const char* expectedText;
    const char* expectedLabel;
};

class ParamSetting : public testing::TestWithParam<ParamCase>
{
};

TEST_P(ParamSetting, GivesValueTextAndLabel)
{
    const ParamCase& c = GetParam();
    IEffectParam p;
    Define(p, c.shape);
    p.SetValue(c.start);
    if (c.op == Op::SetValue)
        p.SetValue(c.input);
    else
        p.SetFromNormalized(c.input);
    EXPECT_NEAR(p.Value(), c.expectedValue, 1e-12) << c.what;
    EXPECT_TRUE(std::isfinite(p.Value())) << c.what;
    EXPECT_STREQ(p.FormatCurrentValue().Get(), c.expectedText) << c.what;
    EXPECT_STREQ(p.DisplayLabel(), c.expectedLabel) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    IEffectParam, ParamSetting,
    testing::Values(
        ParamCase{"switch at 0.5 rounds up", Shape::Switch, 0, Op::SetFromNormalized, 0.5, 1.0, "on", ""},
        ParamCase{"switch below 0.5", Shape::Switch, 1, Op::SetFromNormalized, 0.4999, 0.0, "off", ""},
        ParamCase{"double does not snap", Shape::Percent, 0, Op::SetFromNormalized, 0.407, 40.7, "40", "%"},
        ParamCase{"centre of -24..24", Shape::Decibel, 5, Op::SetFromNormalized, 0.5, 0.0, "0.0", "dB"},
        ParamCase{"above 1 gives max", Shape::Percent, 0, Op::SetFromNormalized, 1.5, 100.0, "100", "%"},
        ParamCase{"SetValue does not snap", Shape::Percent, 0, Op::SetValue, 40.7, 40.7, "40", "%"},
        ParamCase{"SetValue below min", Shape::Percent, 50, Op::SetValue, -3.0, 0.0, "0", "%"},
        ParamCase{"SetValue above max", Shape::Decibel, 0, Op::SetValue, 250.0, 24.0, "24.0", "dB"},
        ParamCase{"one decimal", Shape::Decibel, 0, Op::SetValue, -3.5, -3.5, "-3.5", "dB"},
        ParamCase{"truncation toward zero", Shape::Decibel, 0, Op::SetValue, -0.04, -0.04, "-0.0", "dB"},
        // No operation may leave a value that is not finite: the engine's smoothers would latch.
        ParamCase{"SetValue NaN keeps", Shape::Percent, 33, Op::SetValue, kNaN, 33.0, "33", "%"},
        ParamCase{"SetValue +inf limits", Shape::Percent, 33, Op::SetValue, kInf, 100.0, "100", "%"},
        ParamCase{"SetValue -inf limits", Shape::Decibel, 3, Op::SetValue, -kInf, -24.0, "-24.0", "dB"},
        ParamCase{"normalized NaN keeps", Shape::Percent, 33, Op::SetFromNormalized, kNaN, 33.0, "33", "%"},
        ParamCase{"normalized -inf gives min", Shape::Percent, 33, Op::SetFromNormalized, -kInf, 0.0, "0",
                  "%"},
        ParamCase{"switch -inf is off", Shape::Switch, 1, Op::SetFromNormalized, -kInf, 0.0, "off", ""},
        // A normalized value below 0 is limited to 0, not mapped below min.
        ParamCase{"normalized -1 gives min", Shape::Percent, 33, Op::SetFromNormalized, -1.0, 0.0, "0", "%"},
        ParamCase{"normalized -1 in dB", Shape::Decibel, 3, Op::SetFromNormalized, -1.0, -24.0, "-24.0",
                  "dB"},
        ParamCase{"normalized 2 in dB", Shape::Decibel, 3, Op::SetFromNormalized, 2.0, 24.0, "24.0", "dB"},
        ParamCase{"normalized +inf gives max", Shape::Decibel, 0, Op::SetFromNormalized, kInf, 24.0, "24.0",
                  "dB"}));

TEST(IEffectParam, BlankParameterSnapsLikeAnInteger)
{
    IEffectParam p;
    EXPECT_EQ(p.Kind(), ParamKind::Unset);
    p.SetFromNormalized(0.6);
    EXPECT_EQ(p.Value(), 1.0);
    p.SetFromNormalized(0.49);
    EXPECT_EQ(p.Value(), 0.0);
    EXPECT_STREQ(p.Name(), "");
    EXPECT_STREQ(p.DisplayLabel(), "");
}

TEST(IEffectParam, ToNormalizedLimitsToTheRangeWithAnyShape)
{
    for (double shape : {1.0, 0.5, 3.0})
    {
        IEffectParam p;
        p.DefineDouble("x", 0.0, -24.0, 24.0, 0.1, "dB", shape);
        EXPECT_EQ(p.ToNormalized(30.0), 1.0) << shape;
        EXPECT_EQ(p.ToNormalized(-30.0), 0.0) << shape;
        EXPECT_NEAR(p.ToNormalized(p.FromNormalized(0.3)), 0.3, 1e-12) << shape;
    }
    IEffectParam root;
    root.DefineDouble("x", 30.0, 0.0, 100.0, 1.0, "", 0.5);
    root.SetFromNormalized(-0.25); // limited to 0 before pow could see a negative base
    EXPECT_EQ(root.Value(), 0.0);

    IEffectParam squared;
    squared.DefineDouble("x", 0.0, 0.0, 100.0, 1.0, "", 2.0);
    EXPECT_DOUBLE_EQ(squared.FromNormalized(0.5), 25.0);
    EXPECT_DOUBLE_EQ(squared.FromNormalized(2.0), 400.0) << "neither snapped nor limited";
}

TEST(IEffectParam, DefineDoubleRaisesMaxAndKeepsTheInitialValue)
{
    IEffectParam p;
    p.DefineDouble("x", 17.0, 5.0, 5.0, 1.0, "", 0.0);
    EXPECT_EQ(p.Max(), 6.0);
    EXPECT_EQ(p.Value(), 17.0) << "stored unchanged: neither limited nor snapped";
    EXPECT_EQ(p.Shape(), 1.0) << "shape 0 keeps the previous shape";
    EXPECT_EQ(p.Kind(), ParamKind::Double);

    p.DefineDouble("x", kNaN, 0.0, 1.0, 1.0, "", 1.0);
    EXPECT_EQ(p.Value(), 17.0) << "a NaN initial value leaves the value";
}

TEST(IEffectParam, DisplayPrecisionFollowsTheStep)
{
    const struct
    {
        double step;
        int32_t precision;
    } cases[] = {{1.0, 0}, {0.1, 1}, {0.25, 2}, {0.01, 2}, {0.001, 3}, {1.0 / 3.0, 6}, {1e-7, 6}, {5.0, 0}};
    for (const auto& c : cases)
    {
        IEffectParam p;
        p.DefineDouble("x", 0.0, 0.0, 10.0, c.step, "", 1.0);
        EXPECT_EQ(p.DisplayPrecision(), c.precision) << c.step;
    }
}

TEST(IEffectParam, FormatValueOfANormalizedValueLeavesTheValue)
{
    IEffectParam p;
    Define(p, Shape::Decibel);
    p.SetValue(-7.0);
    EXPECT_STREQ(p.FormatValue(0.5, true, true).Get(), "0.0");
    EXPECT_STREQ(p.FormatValue(0.75, true, true).Get(), "12.0");
    EXPECT_EQ(p.Value(), -7.0);

    IEffectParam sw;
    Define(sw, Shape::Switch);
    EXPECT_STREQ(sw.FormatValue(1.0, false, false).Get(), "1") << "display texts not used";
    EXPECT_STREQ(sw.FormatValue(0.9, true, true).Get(), "off") << "no snapping: 0.9 truncates to 0";

    EXPECT_STREQ(p.FormatValue(-1.0, true, true).Get(), "-24.0") << "a normalized value is limited to 0..1";
    EXPECT_STREQ(p.FormatValue(7.0, true, true).Get(), "24.0");
}

// Hosts keep parameters as 32-bit normalized floats: a value saved through getParameter and
// restored through setParameter must show the same text, at every display step of both
// precisions, with shapes that bend the mapping too.
TEST(IEffectParam, TextSurvivesTheHostsNormalizedFloat)
{
    const struct
    {
        double min, max, step, shape;
    } ranges[] = {
        {0.0, 100.0, 1.0, 1.0},  // percent, whole numbers
        {-24.0, 24.0, 0.1, 1.0}, // decibels, one decimal
        {-24.0, 24.0, 1.0, 1.0}, // whole numbers below zero truncate toward zero
        {0.0, 100.0, 1.0, 2.0},  {-24.0, 24.0, 0.1, 0.5},
    };
    for (const auto& r : ranges)
    {
        IEffectParam original;
        original.DefineDouble("x", 0.0, r.min, r.max, r.step, "", r.shape);
        IEffectParam restored;
        restored.DefineDouble("x", 0.0, r.min, r.max, r.step, "", r.shape);
        const int32_t steps = static_cast<int32_t>(std::lround((r.max - r.min) / r.step));
        int32_t changed = 0;
        for (int32_t i = 0; i <= steps; ++i)
        {
            original.SetValue(r.min + i * r.step);
            const float saved = static_cast<float>(original.NormalizedValue());
            restored.SetFromNormalized(saved);
            const std::string before = original.FormatCurrentValue().Get();
            const std::string after = restored.FormatCurrentValue().Get();
            changed += before != after ? 1 : 0;
            EXPECT_EQ(after, before) << r.min << ".." << r.max << " shape " << r.shape << ", saved as "
                                     << saved;
        }
        EXPECT_EQ(changed, 0) << "of " << steps + 1 << " steps of " << r.min << ".." << r.max;
    }

    IEffectParam mix;
    Define(mix, Shape::Percent);
    mix.SetFromNormalized(0.7f); // 69.9999988
    EXPECT_STREQ(mix.FormatCurrentValue().Get(), "70");
    EXPECT_STREQ(mix.FormatValue(-0.7f, true, true).Get(), "0");
    mix.SetValue(69.999);
    EXPECT_STREQ(mix.FormatCurrentValue().Get(), "69") << "a real fraction below still truncates";
}

TEST(IEffectParam, FormatValueOutsideTheIntegerRangeIsSafe)
{
    IEffectParam p;
    p.DefineDouble("x", 0.0, 0.0, 1e300, 1.0, "", 1.0);
    p.AddDisplayText(0, "zero");
    EXPECT_STREQ(p.FormatValue(1e12, false, true).Get(), "1000000000000");
    EXPECT_STREQ(p.FormatValue(-3e9, false, true).Get(), "-3000000000");
    EXPECT_STREQ(p.FormatValue(0.7, false, true).Get(), "zero");
}

TEST(IEffectParam, FirstDisplayTextWinsAndEmptyTextsNeverReplace)
{
    IEffectParam p;
    p.DefineDouble("Mode", 1.0, 0.0, 3.0, 1.0, "x", 1.0);
    p.AddDisplayText(1, "first");
    p.AddDisplayText(1, "second");
    p.AddDisplayText(2, "");
    EXPECT_EQ(p.DisplayTextCount(), 3);
    EXPECT_STREQ(p.DisplayTextFor(1), "first");
    EXPECT_STREQ(p.DisplayTextFor(3), "");
    EXPECT_STREQ(p.FormatCurrentValue().Get(), "first");
    EXPECT_STREQ(p.DisplayLabel(), "");

    int32_t found = -1;
    EXPECT_TRUE(p.MapDisplayText("second", &found));
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(p.MapDisplayText("Second", &found)) << "case-sensitive";
    EXPECT_FALSE(p.MapDisplayText("firs", &found)) << "whole text";
    EXPECT_FALSE(p.MapDisplayText(nullptr, &found));

    p.SetValue(2.0);
    EXPECT_STREQ(p.FormatCurrentValue().Get(), "2");
    EXPECT_STREQ(p.DisplayLabel(), "x") << "an empty display text shows the label";
    p.SetValue(3.0);
    EXPECT_STREQ(p.DisplayLabel(), "x");
}

TEST(IEffectParam, TextsAreCutToTheirField)
{
    IEffectParam p;
    p.DefineDouble("a name far longer than thirty-one characters", 0.0, 0.0, 1.0, 1.0, "label", 1.0);
    EXPECT_EQ(std::string(p.Name()).size(), 31u);
    p.AddDisplayText(0, "a display text far longer than thirty-one characters");
    EXPECT_EQ(std::string(p.DisplayTextFor(0)).size(), 31u);
}
} // namespace
