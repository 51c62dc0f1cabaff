// The engine's own exp and log against the C library (in long double, so that the reference is
// better than a unit in the last place on every platform), their special values, and the two
// conversions the engine makes with them against the formulas they replace.
#include "EngineMath.h"
#include "EngineStages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxRelativeError = 4e-16;

double RelativeError(double actual, long double reference)
{
    const long double difference = std::fabs(static_cast<long double>(actual) - reference);
    return static_cast<double>(difference / std::fabs(reference));
}

// A reproducible spread of points: n steps from `from` to `to`, each nudged by a pseudo-random
// fraction of a step so that no two sweeps hit the same grid.
template <class Check> void Sweep(double from, double to, int n, Check check)
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i <= n; ++i)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double jitter = static_cast<double>(state >> 11) / 9007199254740992.0;
        check(from + (to - from) * ((i + jitter) / (n + 1)));
    }
}

TEST(EngineMath, ExpIsWithinFourTenthsOfAQuadrillionthOverItsNormalRange)
{
    struct Range
    {
        double from, to;
        int points;
    };
    // The engine's own range first: reductions of 0 to about 2900 dB times ln 10 / 20.
    const Range ranges[] = {
        {-335.0, 0.0, 400000}, {-708.3, 709.7, 400000}, {-1e-3, 1e-3, 100000}, {-0.35, 0.35, 100000}};
    for (const Range& range : ranges)
    {
        double worst = 0.0;
        Sweep(range.from, range.to, range.points,
              [&](double x) {
                  worst = std::max(worst, RelativeError(EngineExp(x), std::exp(static_cast<long double>(x))));
              });
        EXPECT_LE(worst, kMaxRelativeError) << range.from << ".." << range.to;
    }
}

TEST(EngineMath, LogIsWithinFourTenthsOfAQuadrillionthOverTheWholeRange)
{
    // Points spread evenly in the exponent: the engine's mean squares (from the -96 dB floor,
    // 2.5e-10, up to DBL_MAX), everything normal, and the neighbourhood of 1 where ln x -> 0.
    struct Range
    {
        double fromLog2, toLog2;
        int points;
    };
    const Range ranges[] = {{-32.0, 1024.0, 400000}, {-1022.0, 1024.0, 400000}, {-0.5, 0.5, 200000}};
    for (const Range& range : ranges)
    {
        double worst = 0.0;
        Sweep(range.fromLog2, range.toLog2, range.points,
              [&](double e)
              {
                  const double x = std::exp2(e);
                  if (x == 1.0 || !std::isfinite(x))
                      return;
                  worst = std::max(worst, RelativeError(EngineLog(x), std::log(static_cast<long double>(x))));
                  EXPECT_EQ(EngineLog(x), EngineLogOfNormal(x)) << x;
              });
        EXPECT_LE(worst, kMaxRelativeError) << range.fromLog2 << ".." << range.toLog2;
    }
}

TEST(EngineMath, SubnormalResultsAndArgumentsStayWithinAUnitOrTwo)
{
    // Gradual underflow of exp and logarithms of subnormal numbers, against the C library.
    for (double x : {-708.5, -710.0, -720.0, -740.0, -744.4, -745.0})
    {
        const double reference = static_cast<double>(std::exp(static_cast<long double>(x)));
        EXPECT_LE(std::fabs(EngineExp(x) - reference), 2.0 * std::numeric_limits<double>::denorm_min()) << x;
    }
    for (double x : {4.9406564584124654e-324, 1e-320, 3.3e-310, 2.2250738585072009e-308})
    {
        EXPECT_LE(RelativeError(EngineLog(x), std::log(static_cast<long double>(x))), kMaxRelativeError) << x;
    }
}

TEST(EngineMath, SpecialValuesAreThoseOfTheCLibrary)
{
    struct Case
    {
        double x, exp, log;
    };
    const Case cases[] = {
        {0.0, 1.0, -kInf},
        {-0.0, 1.0, -kInf},
        {1.0, std::numbers::e, 0.0},
        {kInf, kInf, kInf},
        {-kInf, 0.0, kNaN},
        {kNaN, kNaN, kNaN},
        {-1.0, 1.0 / std::numbers::e, kNaN},
        {710.0, kInf, 6.565264970035361},
        {1e300, kInf, 690.7755278982137},
        {-746.0, 0.0, kNaN},
        {-1e300, 0.0, kNaN},
        {DBL_MAX, kInf, 709.782712893384},
        {DBL_MIN, 1.0, -708.3964185322641},
    };
    for (const Case& c : cases)
    {
        const double e = EngineExp(c.x);
        const double l = EngineLog(c.x);
        if (std::isnan(c.exp))
            EXPECT_TRUE(std::isnan(e)) << c.x;
        else if (c.exp == 0.0 || std::isinf(c.exp) || c.exp == 1.0)
            EXPECT_EQ(e, c.exp) << c.x;
        else
            EXPECT_NEAR(e, c.exp, 4e-16 * c.exp) << c.x;
        if (std::isnan(c.log))
            EXPECT_TRUE(std::isnan(l)) << c.x;
        else if (c.log == 0.0 || std::isinf(c.log))
            EXPECT_EQ(l, c.log) << c.x;
        else
            EXPECT_NEAR(l, c.log, 4e-16 * std::fabs(c.log)) << c.x;
    }
    // The edges of the finite range.
    EXPECT_TRUE(std::isfinite(EngineExp(709.78)));
    EXPECT_GT(EngineExp(-745.1), 0.0);
}

// The conversions the engine makes: 10 ln(ms) / ln 10 for 20 log10(sqrt(ms)), and
// exp(dB ln 10 / 20) for 10^(dB / 20), against the formulas as written, over the engine's ranges.
TEST(EngineMath, LevelAndGainMatchTheDirectFormulas)
{
    using namespace engine_stages;
    const double floorSquare = 1.584893192461114e-05 * 1.584893192461114e-05;
    double worstLevel = 0.0;
    Sweep(-32.0, 1023.0, 200000,
          [&](double e)
          {
              const double meanSquare = std::exp2(e);
              if (meanSquare <= floorSquare)
                  return; // the floor reading, checked below
              const double direct = 20.0 * std::log10(std::sqrt(meanSquare));
              const double level = LevelDb(meanSquare, floorSquare);
              worstLevel = std::max(worstLevel, std::fabs(level - direct) / std::max(1.0, std::fabs(direct)));
          });
    EXPECT_LE(worstLevel, 1e-12);
    EXPECT_EQ(LevelDb(floorSquare, floorSquare), -96.0);
    EXPECT_EQ(LevelDb(0.0, floorSquare), -96.0);

    double worstGain = 0.0;
    Sweep(-2900.0, 0.0, 200000,
          [&](double db)
          {
              const double direct = std::pow(10.0, db / 20.0);
              if (direct < DBL_MIN)
                  return;
              worstGain = std::max(worstGain, std::fabs(GainFactor(db) - direct) / direct);
          });
    EXPECT_LE(worstGain, 1e-12);
    EXPECT_EQ(GainFactor(0.0), 1.0);
    EXPECT_EQ(GainFactor(-0.0), 1.0);
}
} // namespace
