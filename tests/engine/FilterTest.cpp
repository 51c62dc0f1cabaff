// FlushDenormal, OnePoleSmoother and EnvelopeFollower.
#include "EnvelopeFollower.h"
#include "FlushDenormal.h"
#include "OnePoleSmoother.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// EXPECT_EQ cannot see the sign of a zero and a NaN never equals itself, so -0.0 and NaN are
// checked after the table instead of in it.
TEST(FlushDenormal, FlushesOnlyMagnitudesBelowTheSinglePrecisionMinimum)
{
    struct Case
    {
        double in;
        double out;
    };
    // The rows 1.1754943e-38, which becomes 0, and 1.175494351e-38, which is kept, closely bracket
    // the bound. DBL_MIN is a normal double but lies far below it, so it is flushed as well.
    const Case cases[] = {
        {1.0e-38, 0.0},
        {-1.0e-38, 0.0},
        {DBL_MIN, 0.0},
        {4.9e-324, 0.0},
        {-4.9e-324, 0.0},
        {1.1754943e-38, 0.0},
        {1.175494351e-38, 1.175494351e-38},
        {-1.175494351e-38, -1.175494351e-38},
        {1.2e-38, 1.2e-38},
        {0.5, 0.5},
        {-3.0, -3.0},
        {kInf, kInf},
        {-kInf, -kInf},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FlushDenormal(c.in), c.out) << c.in;
    }
    EXPECT_TRUE(std::signbit(FlushDenormal(-0.0)));
    EXPECT_TRUE(std::isnan(FlushDenormal(kNaN)));
}

TEST(OnePoleSmoother, CoefficientsUseTheSinglePrecisionMillisecondFactor)
{
    struct Case
    {
        double sampleRate;
        double timeMs;
        double decayExponent;
        double coefficient;
    };
    // The coefficient is 1 - exp(decayExponent / (timeMs * sampleRate * 0.001f)). For 20 ms at
    // 44100 Hz that is 1 - exp(-5 / 882), about 0.0056529. The float factor is slightly above
    // 0.001 and shifts the result by about 2.7e-10, so a double 0.001 would fail these
    // comparisons.
    const Case cases[] = {
        {44100.0, 20.0, -5.0, 0.005652895885512876},
        {48000.0, 20.0, -5.0, 0.00519479323606542},
        {44100.0, 30.0, -1.00239343, 0.00075737999856762},
        {48000.0, 30.0, -1.00239343, 0.0006958642896156553},
    };
    for (const Case& c : cases)
    {
        const OnePoleSmoother smoother(c.sampleRate, c.timeMs, 0.0, c.decayExponent);
        EXPECT_DOUBLE_EQ(smoother.coefficient, c.coefficient) << c.sampleRate << " Hz, " << c.timeMs << " ms";
        EXPECT_NEAR(smoother.coefficient, c.coefficient, 1e-17);
    }
    // Zero time makes the share 1, so a single step covers the whole distance.
    EXPECT_EQ(OnePoleSmoother(44100.0, 0.0, 0.0, -5.0).coefficient, 1.0);
}

TEST(OnePoleSmoother, ReachesNinetyNinePointThreePercentAfterItsTime)
{
    // Each step leaves exp(-5 / 882) of the distance, so after 882 steps exp(-5) = 0.0067 remains
    // and the value ends near 0.9933.
    OnePoleSmoother smoother(44100.0, 20.0, 0.0, -5.0);
    double previous = 0.0;
    for (int i = 0; i < 882; ++i) // 20 ms
    {
        const double value = smoother.Step(1.0);
        ASSERT_GT(value, previous);
        ASSERT_LE(value - previous, smoother.coefficient * (1.0 - previous) * (1.0 + 1e-9)); // no jump
        previous = value;
    }
    EXPECT_GE(previous, 0.993);
    EXPECT_LT(previous, 0.994);
}

TEST(OnePoleSmoother, ZeroTimeJumpsAndSittingOnTheTargetChangesNothing)
{
    OnePoleSmoother instant(44100.0, 0.0, 0.25, -5.0);
    EXPECT_EQ(instant.Step(0.75), 0.75);

    OnePoleSmoother frozen(44100.0, 20.0, 0.25, -5.0);
    // A coefficient of 0 holds the value. Such a step moves nothing, but it must not be taken for
    // one that rounded away, which would land on the target.
    frozen.coefficient = 0.0;
    EXPECT_EQ(frozen.Step(0.75), 0.25);

    // A reached target has to be recognised before the coefficient is used, since even 0 * NaN is
    // NaN.
    OnePoleSmoother settled(44100.0, 20.0, 0.5, -5.0);
    settled.coefficient = kNaN; // any computation would show
    EXPECT_EQ(settled.Step(0.5), 0.5);
}

TEST(OnePoleSmoother, LandsExactlyOnItsTargetOnceTheStepRoundsAway)
{
    // The plain formula would stall some 88 units in the last place short of 1.0 and recompute on
    // every sample; the smoother lands on the target instead, and every step before that is the
    // plain formula.
    for (double target : {1.0, 0.7, -28.8, 2.0184})
    {
        OnePoleSmoother smoother(44100.0, 20.0, 0.0, -5.0);
        int steps = 0;
        // The step limit lets a smoother that never lands fail the check after the loop instead of
        // hanging the test.
        while (smoother.value != target && steps < 100000)
        {
            const double before = smoother.value;
            const double plain = before + (target - before) * smoother.coefficient;
            smoother.Step(target);
            if (smoother.value != target)
            {
                ASSERT_EQ(smoother.value, plain);
            }
            else
            {
                ASSERT_LE(std::fabs(target - before), 100.0 * std::fabs(target) * DBL_EPSILON);
            }
            ++steps;
        }
        EXPECT_EQ(smoother.value, target);
        EXPECT_LT(steps, 10000) << target; // about 37 dB of distance per 20 ms: 0.5 s to 1e-16
    }
}

TEST(OnePoleSmoother, NaNTargetCountsAsDifferent)
{
    // NaN compares unequal to 0.5, so the shortcut for a reached target does not apply and the NaN
    // passes through the formula into the value.
    OnePoleSmoother smoother(44100.0, 20.0, 0.5, -5.0);
    EXPECT_TRUE(std::isnan(smoother.Step(kNaN)));
}

TEST(OnePoleSmoother, DecayToZeroIsFlushedToExactlyZero)
{
    OnePoleSmoother smoother(44100.0, 20.0, 1.0, -5.0);
    int steps = 0;
    // Falling from 1 to 1.18e-38 takes ln(8.5e37) / 0.00567, about 15400 steps, which fits under
    // the limit of 20000 checked below.
    while (smoother.value != 0.0 && steps < 100000)
    {
        smoother.Step(0.0);
        ASSERT_TRUE(smoother.value == 0.0 || std::fabs(smoother.value) >= kDenormalBound) << smoother.value;
        ++steps;
    }
    EXPECT_EQ(smoother.value, 0.0);
    EXPECT_LT(steps, 20000); // 1e-38 is reached after about 87 dB / 0.049 dB per sample
}

// Glide is Step with its tests moved off the value's chain: from every start below, a run of
// either must give the same bits at every sample, through glides, landings, flushes into and out
// of the subnormal range, signed zeros, infinities, NaN and coefficients of 0 and 1.
TEST(OnePoleSmoother, GlideGivesStepsBitsAtEverySample)
{
    struct Case
    {
        double value, target, timeMs;
    };
    const double tiny = 1e-300;
    const Case cases[] = {
        {0.0, 1.0, 20.0},
        {1.0, 0.0, 20.0},
        {-0.0, 0.5, 20.0},
        {0.5, -0.0, 20.0},
        {-0.0, -0.0, 20.0},
        {0.0, -0.0, 20.0},
        {0.25, 0.25, 20.0},
        {0.0, tiny, 20.0},
        {tiny, 0.0, 20.0},
        {0.0, 2e-38, 20.0},
        {-1.0, 5e-39, 20.0},
        {-28.8, -72.0, 20.0},
        {1.4, 1.0, 0.0},
        {0.3, kNaN, 20.0},
        {kNaN, 0.3, 20.0},
        {kInf, 0.0, 20.0},
        {0.0, kInf, 20.0},
        {-kInf, kInf, 20.0},
        {0.7, 0.7000000000000001, 20.0},
        {1.0, 1.0 + DBL_EPSILON, 1e12},
        {-3.0, 0.0, 1e300},
    };
    for (const Case& c : cases)
    {
        OnePoleSmoother stepped(44100.0, c.timeMs, c.value, -5.0);
        OnePoleSmoother glided = stepped;
        for (int i = 0; i < 20000; ++i)
        {
            // Half way the target turns back, so each run glides and lands both ways.
            const double target = i < 10000 ? c.target : c.value;
            const double a = stepped.Step(target);
            const double b = glided.Glide(target);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                << "from " << c.value << " to " << c.target << " (" << c.timeMs << " ms), sample " << i
                << ": Step " << a << ", Glide " << b;
            ASSERT_EQ(std::memcmp(&stepped.value, &glided.value, sizeof a), 0);
        }
    }
}

TEST(OnePoleSmoother, SampleRateChangeKeepsTheValueAndIgnoresUnusableRates)
{
    OnePoleSmoother smoother(44100.0, 20.0, 0.3, -5.0);
    // The coefficient is recomputed for the new rate while the value stays, so a smoothed setting
    // does not jump.
    smoother.SetSampleRate(48000.0);
    EXPECT_EQ(smoother.sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ(smoother.coefficient, 0.00519479323606542);
    EXPECT_EQ(smoother.value, 0.3);
    for (double bad : {0.0, -44100.0, kNaN, kInf})
    {
        smoother.SetSampleRate(bad);
        EXPECT_EQ(smoother.sampleRate, 48000.0) << bad;
        EXPECT_DOUBLE_EQ(smoother.coefficient, 0.00519479323606542) << bad;
    }
}

TEST(EnvelopeFollower, CoefficientsAreTheRetainedShare)
{
    EnvelopeFollower follower(44100.0, 100.0, 500.0, 0.0, -5.0);
    EXPECT_EQ(follower.riseCoefficient, 0.0); // not computed until asked
    EXPECT_EQ(follower.fallCoefficient, 0.0);
    follower.SetRiseTime(15.0);
    follower.SetFallTime(50.0);
    // The retained share is exp(-5 / samples): 15 ms at 44100 Hz is 661.5 samples, giving 0.99247.
    // Here a larger number means slower movement, the reverse of OnePoleSmoother's coefficient.
    EXPECT_DOUBLE_EQ(follower.riseCoefficient, 0.9924699152338644);
    EXPECT_DOUBLE_EQ(follower.fallCoefficient, 0.9977349953069204);
    follower.SetFallTime(5000.0);
    EXPECT_DOUBLE_EQ(follower.fallCoefficient, 0.9999773245201311);
    follower.SetRiseTime(0.0);
    EXPECT_EQ(follower.riseCoefficient, 0.0);

    EnvelopeFollower retimed(44100.0, 15.0, 50.0, 2.0, -5.0);
    // Both coefficients come from the times given to the constructor, with a double 0.001 where
    // the smoother uses a float factor.
    retimed.SetSampleRate(48000.0);
    EXPECT_DOUBLE_EQ(retimed.riseCoefficient, std::exp(-5.0 / (15.0 * 48000.0 * 0.001)));
    EXPECT_DOUBLE_EQ(retimed.fallCoefficient, std::exp(-5.0 / (50.0 * 48000.0 * 0.001)));
    EXPECT_EQ(retimed.value, 2.0);
    retimed.SetSampleRate(-1.0);
    EXPECT_EQ(retimed.sampleRate, 48000.0);
}

TEST(EnvelopeFollower, RisesAndFallsAtTheirOwnSpeed)
{
    EnvelopeFollower follower(44100.0, 15.0, 50.0, 0.0, -5.0);
    // The rate is the one already set, yet this call must compute both coefficients, so the setter
    // may not return early on an equal rate.
    follower.SetSampleRate(44100.0);
    EXPECT_EQ(follower.Step(10.0), 10.0 + (0.0 - 10.0) * follower.riseCoefficient);
    follower.value = 10.0;
    // The coefficient scales the distance to the target: 6 * 0.99773 leaves about 5.986, so the
    // value moves from 10 to 9.986.
    EXPECT_EQ(follower.Step(4.0), 4.0 + 6.0 * follower.fallCoefficient);
    // A target equal to the value uses the fall coefficient and stays put.
    follower.value = 3.0;
    EXPECT_EQ(follower.Step(3.0), 3.0);

    EnvelopeFollower meter(44100.0, 0.0, 5000.0, -21.0, -5.0);
    meter.SetFallTime(5000.0);
    EXPECT_EQ(meter.Step(-6.0), -6.0); // rise 0 ms: taken at once
}

TEST(EnvelopeFollower, DecayTowardsZeroEndsAtZeroInsteadOfStayingSubnormal)
{
    // Without the snap the value would sink into subnormals after about 310 000 samples and stay
    // at 4.9e-324 for ever. Above 1e-300 every step must equal the plain formula.
    EnvelopeFollower follower(44100.0, 15.0, 50.0, 10.0, -5.0);
    follower.SetSampleRate(44100.0);
    int steps = 0;
    // Each step multiplies by exp(-5 / 2205), so getting from 10 down to 1e-300 takes about 305600
    // steps. The lower bound of 300000 after the loop catches a snap that comes too early.
    while (follower.value != 0.0 && steps < 1000000)
    {
        const double expected = follower.value * follower.fallCoefficient;
        const double value = follower.Step(0.0);
        ASSERT_NE(std::fpclassify(value), FP_SUBNORMAL) << "step " << steps;
        if (expected >= kEnvelopeSnapDistance)
        {
            ASSERT_EQ(value, expected);
        }
        ++steps;
    }
    EXPECT_EQ(follower.value, 0.0);
    EXPECT_GT(steps, 300000);

    // Same from below (the reduction meter recovers towards 0 dB from negative values).
    EnvelopeFollower meter(44100.0, 5000.0, 0.0, -20.0, -5.0);
    meter.SetRiseTime(5000.0);
    // 0 lies above the negative value, so the rise time governs. A step removes about 5 / 220500
    // of the value and some 30.6 million steps are needed, hence the limit of 40 million.
    for (int i = 0; i < 40000000 && meter.value != 0.0; ++i)
    {
        meter.Step(0.0);
    }
    EXPECT_EQ(meter.value, 0.0);
}
} // namespace
