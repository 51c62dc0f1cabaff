// The engine's loop evaluates cheaper forms of the frame formulas (10 ln(ms)/ln 10 for
// 20 log10(sqrt(ms)), exp for the power of ten, nothing at all for a reduction of exactly 0) and
// keeps its state in locals. Here it is checked against a literal transcription of the ten steps.
#include "CompressorEngine.h"
#include "ProgramSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The frame algorithm written out as directly as possible: square root, 20 log10, pow, the
// follower without its subnormal snap, every smoother through its own Step.
struct DirectEngine
{
    explicit DirectEngine(const CompressorEngine& from)
        : ratio(from.ratio), thresholdDb(from.thresholdDb), makeupGain(from.makeupGain), mix(from.mix),
          bypass(from.bypass), levelFloor(from.levelFloor), envelope(from.envelope), detector(from.detector),
          bypassSmoother(from.bypassSmoother), makeupSmoother(from.makeupSmoother),
          thresholdSmoother(from.thresholdSmoother), mixSmoother(from.mixSmoother)
    {
    }

    void ProcessFrame(double& left, double& right)
    {
        const double x = (std::fabs(left) + std::fabs(right)) * 0.5;
        detector.value = FlushDenormal(detector.value + (x * x - detector.value) * detector.coefficient);
        const double rms = std::sqrt(detector.value);
        const double level = rms <= levelFloor ? -96.0 : 20.0 * std::log10(rms);
        const double t = thresholdSmoother.Step(thresholdDb);
        double g = (1.0 - 1.0 / ratio) * (t - level);
        if (g > 0.0)
        {
            g = 0.0;
        }
        const double r = -g;
        const double coefficient = r > envelope.value ? envelope.riseCoefficient : envelope.fallCoefficient;
        envelope.value = r + (envelope.value - r) * coefficient;
        const double e = envelope.value;
        gainReductionDb = -e;
        const double gain = std::pow(10.0, gainReductionDb / 20.0);
        const double m = mixSmoother.Step(mix);
        const double k = makeupSmoother.Step(makeupGain);
        const double b = bypassSmoother.Step(bypass);
        for (double* s : {&left, &right})
        {
            double w = (1.0 - m) * *s + m * (gain * *s);
            w = w * k;
            *s = (1.0 - b) * w + *s * b;
        }
    }

    double ratio, thresholdDb, makeupGain, mix, bypass, levelFloor;
    double gainReductionDb = 0.0;
    EnvelopeFollower envelope;
    OnePoleSmoother detector, bypassSmoother, makeupSmoother, thresholdSmoother, mixSmoother;
};

bool CloseRelative(double a, double b, double relative)
{
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// A program signal with the settings changing every 100 ms, so that every smoother glides, the
// compressor attacks and releases, and the level crosses the threshold and the -96 dB floor.
struct Scenario
{
    double thresholdDb, mix, makeupGain, bypass, inputScale;
    int frames;
};
constexpr Scenario kScenarios[] = {
    {-28.8, 0.7, 1.0, 0.0, 1.0, 4410},    {-72.0, 0.71, 2.0184, 0.0, 1.0, 4410},
    {-43.2, 0.99, 3.16, 0.0, 0.05, 4410}, {-10.0, 0.3, 0.5, 1.0, 1.0, 4410},
    {0.0, 1.0, 1.0, 0.0, 4.0, 4410},      {-60.0, 0.94, 2.85, 0.0, 1e-6, 30000},
    {-72.0, 0.0, 1.0, 0.0, 1.0, 4410},    {-20.0, 0.5, 1.0, 0.0, 0.0, 30000},
};

TEST(CompressorEngineEquivalence, MatchesTheDirectFormulasToRounding)
{
    CompressorEngine engine;
    engine.envelope.SetRiseTime(15.0);
    engine.envelope.SetFallTime(50.0);
    engine.ratio = 8.0;
    DirectEngine direct(engine);

    const StereoSignal program = MakeProgramSignal(30000);
    double deepestReduction = 0.0;
    int framesAtFloor = 0;
    for (int pass = 0; pass < 3; ++pass)
    {
        for (size_t segment = 0; segment < std::size(kScenarios); ++segment)
        {
            const Scenario& s = kScenarios[(segment + static_cast<size_t>(pass) * 3) % std::size(kScenarios)];
            engine.thresholdDb = direct.thresholdDb = s.thresholdDb;
            engine.mix = direct.mix = s.mix;
            engine.makeupGain = direct.makeupGain = s.makeupGain;
            engine.bypass = direct.bypass = s.bypass;
            for (int i = 0; i < s.frames; ++i)
            {
                const size_t n = static_cast<size_t>(i);
                double left = program.left[n] * s.inputScale;
                double right = program.right[n] * s.inputScale;
                double directLeft = left;
                double directRight = right;
                engine.ProcessFrame(left, right);
                direct.ProcessFrame(directLeft, directRight);
                ASSERT_TRUE(CloseRelative(left, directLeft, 1e-12))
                    << left << " vs " << directLeft << " @" << n;
                ASSERT_TRUE(CloseRelative(right, directRight, 1e-12)) << right << " vs " << directRight;
                // dB is a logarithmic quantity: compare with 1e-12 of at least 1 dB.
                ASSERT_NEAR(engine.gainReductionDb, direct.gainReductionDb,
                            1e-12 * std::max(1.0, std::fabs(direct.gainReductionDb)))
                    << "@" << n;
                deepestReduction = std::min(deepestReduction, engine.gainReductionDb);
                framesAtFloor += std::sqrt(engine.detector.value) <= engine.levelFloor ? 1 : 0;
            }
        }
    }
    // The scenarios really exercised heavy compression and the level floor.
    EXPECT_LT(deepestReduction, -20.0);
    EXPECT_GT(framesAtFloor, 1000);
}

// ProcessBlock is the loop ProcessFrame runs one frame of: any split into blocks gives the same
// bits, the per-frame reductions included.
TEST(CompressorEngineEquivalence, BlocksOfAnySizeMatchSingleFrames)
{
    CompressorEngine byFrame;
    byFrame.envelope.SetRiseTime(15.0);
    byFrame.envelope.SetFallTime(50.0);
    byFrame.ratio = 8.0;
    byFrame.thresholdDb = -40.0;
    byFrame.mix = 0.8;
    CompressorEngine byBlock = byFrame;

    StereoSignal frames = MakeProgramSignal(20000);
    StereoSignal blocks = frames;
    std::vector<double> frameReductions(frames.left.size());
    std::vector<double> blockReductions(frames.left.size());
    for (size_t i = 0; i < frames.left.size(); ++i)
    {
        byFrame.ProcessFrame(frames.left[i], frames.right[i]);
        frameReductions[i] = byFrame.gainReductionDb;
    }
    const int sizes[] = {1, 7, 64, 512, 1000, 4096};
    size_t position = 0;
    for (size_t k = 0; position < blocks.left.size(); ++k)
    {
        const int size =
            std::min<int>(sizes[k % std::size(sizes)], static_cast<int>(blocks.left.size() - position));
        byBlock.ProcessBlock(&blocks.left[position], &blocks.right[position], size,
                             &blockReductions[position]);
        position += static_cast<size_t>(size);
    }
    EXPECT_EQ(frames.left, blocks.left);
    EXPECT_EQ(frames.right, blocks.right);
    EXPECT_EQ(frameReductions, blockReductions);
    EXPECT_EQ(byFrame.gainReductionDb, byBlock.gainReductionDb);
    EXPECT_EQ(byFrame.envelope.value, byBlock.envelope.value);
    EXPECT_EQ(byFrame.detector.value, byBlock.detector.value);
}

TEST(CompressorEngineEquivalence, SameArrayForBothChannelsIsAMonoFrame)
{
    CompressorEngine mono;
    CompressorEngine stereo;
    StereoSignal signal = MakeProgramSignal(5000);
    std::vector<double> shared = signal.left;
    StereoSignal pair{signal.left, signal.left};
    mono.ProcessBlock(shared.data(), shared.data(), 5000);
    stereo.ProcessBlock(pair.left.data(), pair.right.data(), 5000);
    EXPECT_EQ(shared, pair.left);
}
} // namespace
