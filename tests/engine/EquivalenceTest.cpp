// The engine's loop evaluates cheaper forms of the frame formulas (10 ln(ms)/ln 10 for
// 20 log10(sqrt(ms)), exp for the power of ten, nothing at all for a reduction of exactly 0) and
// keeps its state in locals. Here it is checked against a literal transcription of the ten steps.
#include "CompressorEngine.h"
#include "EngineKernels.h"
#include "EngineStages.h"
#include "ProgramSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

// Every kernel set this processor runs (the baseline SSE2 one, and the AVX2 one where there is
// one) gives exactly the per-frame bits, with every smoother gliding at some point, bypass,
// silence, and a non-finite sample in the middle.
TEST(CompressorEngineEquivalence, EveryKernelSetMatchesSingleFramesBitForBit)
{
    std::vector<const EngineKernels*> sets = {&BaselineEngineKernels()};
    if (Avx2EngineKernels() != nullptr)
    {
        sets.push_back(Avx2EngineKernels());
    }
    else
    {
        std::printf("no AVX2 on this processor: only the baseline kernels run\n");
    }
    StereoSignal program = MakeProgramSignal(30000);
    program.left[12345] = std::numeric_limits<double>::quiet_NaN();
    program.right[23456] = std::numeric_limits<double>::infinity();
    for (const EngineKernels* kernels : sets)
    {
        CompressorEngine byFrame;
        byFrame.envelope.SetRiseTime(15.0);
        byFrame.envelope.SetFallTime(50.0);
        byFrame.ratio = 8.0;
        CompressorEngine byBlock = byFrame;
        size_t position = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const Scenario& s : kScenarios)
            {
                byFrame.thresholdDb = byBlock.thresholdDb = s.thresholdDb;
                byFrame.mix = byBlock.mix = s.mix;
                byFrame.makeupGain = byBlock.makeupGain = s.makeupGain;
                byFrame.bypass = byBlock.bypass = s.bypass;
                std::vector<double> frameLeft(static_cast<size_t>(s.frames)), frameRight(frameLeft.size());
                for (size_t i = 0; i < frameLeft.size(); ++i)
                {
                    frameLeft[i] = program.left[(position + i) % program.left.size()] * s.inputScale;
                    frameRight[i] = program.right[(position + i) % program.left.size()] * s.inputScale;
                }
                position += frameLeft.size();
                std::vector<double> blockLeft = frameLeft, blockRight = frameRight;
                std::vector<double> frameReductions(frameLeft.size()), blockReductions(frameLeft.size());
                for (size_t i = 0; i < frameLeft.size(); ++i)
                {
                    byFrame.ProcessFrame(frameLeft[i], frameRight[i]);
                    frameReductions[i] = byFrame.gainReductionDb;
                }
                // Blocks of odd sizes, so that chunks start everywhere relative to the changes.
                for (size_t at = 0; at < blockLeft.size();)
                {
                    const int size =
                        std::min<int>(at % 3 == 0 ? 333 : 97, static_cast<int>(blockLeft.size() - at));
                    byBlock.ProcessBlock(*kernels, &blockLeft[at], &blockRight[at], size,
                                         &blockReductions[at]);
                    at += static_cast<size_t>(size);
                }
                // Compared as bits: NaN outputs must match too.
                ASSERT_EQ(0,
                          std::memcmp(frameLeft.data(), blockLeft.data(), frameLeft.size() * sizeof(double)))
                    << kernels->name << " threshold " << s.thresholdDb;
                ASSERT_EQ(
                    0, std::memcmp(frameRight.data(), blockRight.data(), frameRight.size() * sizeof(double)))
                    << kernels->name;
                ASSERT_EQ(frameReductions, blockReductions) << kernels->name;
            }
        }
        EXPECT_EQ(byFrame.detector.value, byBlock.detector.value) << kernels->name;
        EXPECT_EQ(byFrame.envelope.value, byBlock.envelope.value) << kernels->name;
        EXPECT_EQ(byFrame.mixSmoother.value, byBlock.mixSmoother.value) << kernels->name;
    }
}

// The engine's branch-free follower step is EnvelopeFollower::Step for every target the engine
// produces: 0, or a magnitude far above the snap distance; and for NaN.
TEST(CompressorEngineEquivalence, BranchFreeEnvelopeStepIsTheFollowersStep)
{
    EnvelopeFollower follower(44100.0, 15.0, 50.0, 0.0, -5.0);
    follower.SetSampleRate(44100.0);
    const double values[] = {0.0, -0.0, 1e-290, 1e-30, 0.3, 10.5, 10.5 + 1e-14, 60.0, 2900.0};
    const double targets[] = {0.0,  -0.0, 1e-30,  0.3,
                              10.5, 60.0, 2900.0, std::numeric_limits<double>::quiet_NaN()};
    for (double value : values)
    {
        for (double target : targets)
        {
            follower.value = value;
            const double expected = follower.Step(target);
            const double actual = engine_stages::EnvelopeStep(value, target, follower.riseCoefficient,
                                                              follower.fallCoefficient);
            EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof expected)) << value << " -> " << target;
        }
    }
    // A release that reaches the subnormal range lands on 0 in both.
    double value = 1e-290;
    follower.value = value;
    for (int i = 0; i < 20000; ++i)
    {
        value = engine_stages::EnvelopeStep(value, 0.0, follower.riseCoefficient, follower.fallCoefficient);
        follower.Step(0.0);
        ASSERT_EQ(value, follower.value) << i;
    }
    EXPECT_EQ(value, 0.0);
}
// Targets that change at frames inside one call (TargetChange) give exactly what calls split at
// those frames give with the fields written between them, in every kernel set: the smoothers,
// the input stage and the side chain's switch take each change at its frame, also several in one
// chunk, at a chunk's first frame, on consecutive frames and in the middle of a key glide.
TEST(CompressorEngineEquivalence, TargetChangesInsideACallEqualCallsSplitThere)
{
    using Change = CompressorEngine::TargetChange;
    const Change base{0, -30.0, 1.0, 0.7, 0.0, 0.0, 1.0};
    auto with =
        [&](int frame, double thresholdDb, double mix, double key, double inputGain, double bypass = 0.0)
    { return Change{frame, thresholdDb, 1.5, mix, bypass, key, inputGain}; };
    struct Schedule
    {
        const char* name;
        std::vector<Change> changes;
    };
    const std::vector<Schedule> schedules = {
        {"none", {}},
        {"the same targets again", {with(10, -30.0, 0.7, 0.0, 1.0), with(200, -30.0, 0.7, 0.0, 1.0)}},
        {"at the first frame", {with(0, -50.0, 0.4, 0.0, 2.0)}},
        {"one mid-chunk", {with(77, -50.0, 0.4, 0.0, 2.0)}},
        {"at a chunk's first frame and the last frame",
         {with(128, -60.0, 0.9, 0.0, 0.5), with(299, -10.0, 0.2, 0.0, 1.0)}},
        {"on consecutive frames, twice on one",
         {with(30, -40.0, 0.5, 0.0, 1.2), with(31, -41.0, 0.5, 0.0, 1.3), with(31, -42.0, 0.6, 0.0, 1.4),
          with(32, -43.0, 0.6, 0.0, 1.5)}},
        {"the key switched on, off inside its glide, on again",
         {with(20, -40.0, 0.7, 1.0, 1.0), with(60, -40.0, 0.7, 0.0, 1.0), with(61, -40.0, 0.7, 1.0, 1.0),
          with(250, -45.0, 0.8, 1.0, 0.8)}},
        {"the bypass on", {with(90, -30.0, 0.7, 0.0, 1.0, 1.0)}},
    };
    std::vector<const EngineKernels*> sets = {&BaselineEngineKernels()};
    if (Avx2EngineKernels() != nullptr)
        sets.push_back(Avx2EngineKernels());
    constexpr int kFrames = 300;
    const StereoSignal program = MakeProgramSignal(2 * kFrames);
    for (const EngineKernels* kernels : sets)
        for (const Schedule& schedule : schedules)
        {
            SCOPED_TRACE(std::string(kernels->name) + ": " + schedule.name);
            CompressorEngine split;
            split.envelope.SetRiseTime(15.0);
            split.envelope.SetFallTime(50.0);
            split.ratio = 8.0;
            split.thresholdDb = base.thresholdDb;
            split.makeupGain = base.makeupGain;
            split.mix = base.mix;
            split.StartAtTargets();
            OnePoleSmoother splitGain{44100.0, 20.0, 1.0, -5.0};
            // A stretch before, so the changes meet a running compressor and a gliding make-up.
            std::vector<double> warmLeft(program.left.begin(), program.left.begin() + kFrames);
            std::vector<double> warmRight(program.right.begin(), program.right.begin() + kFrames);
            split.makeupGain = 1.5;
            split.ProcessBlock(*kernels, warmLeft.data(), warmRight.data(), warmLeft.data(), warmRight.data(),
                               kFrames, nullptr, &splitGain, 1.0);
            CompressorEngine inside = split;
            OnePoleSmoother insideGain = splitGain;

            // The key is the main signal further on.
            const double* keyLeft = program.left.data() + kFrames;
            const double* keyRight = program.right.data() + kFrames;
            std::vector<double> left(program.left.begin() + 100, program.left.begin() + 100 + kFrames);
            std::vector<double> right(program.right.begin() + 100, program.right.begin() + 100 + kFrames);
            std::vector<double> splitLeft = left, splitRight = right;
            std::vector<double> splitReductions(kFrames), insideReductions(kFrames);
            double gainTarget = 1.0;
            int from = 0;
            for (const Change& change : schedule.changes)
            {
                if (change.frame > from)
                    split.ProcessBlock(*kernels, &splitLeft[from], &splitRight[from], keyLeft + from,
                                       keyRight + from, change.frame - from, &splitReductions[from],
                                       &splitGain, gainTarget);
                from = change.frame;
                split.thresholdDb = change.thresholdDb;
                split.makeupGain = change.makeupGain;
                split.mix = change.mix;
                split.bypass = change.bypass;
                split.externalKey = change.externalKey;
                gainTarget = change.inputGainTarget;
            }
            split.ProcessBlock(*kernels, &splitLeft[from], &splitRight[from], keyLeft + from, keyRight + from,
                               kFrames - from, &splitReductions[from], &splitGain, gainTarget);

            inside.ProcessBlock(*kernels, left.data(), right.data(), keyLeft, keyRight, kFrames,
                                insideReductions.data(), &insideGain, 1.0, schedule.changes.data(),
                                static_cast<int>(schedule.changes.size()));
            EXPECT_EQ(0, std::memcmp(splitLeft.data(), left.data(), left.size() * sizeof(double)));
            EXPECT_EQ(0, std::memcmp(splitRight.data(), right.data(), right.size() * sizeof(double)));
            EXPECT_EQ(splitReductions, insideReductions);
            // And the state it leaves: the last targets in the fields, every smoother where the
            // split calls left it.
            EXPECT_EQ(split.thresholdDb, inside.thresholdDb);
            EXPECT_EQ(split.mix, inside.mix);
            EXPECT_EQ(split.externalKey, inside.externalKey);
            EXPECT_EQ(split.bypass, inside.bypass);
            EXPECT_EQ(split.keySmoother.value, inside.keySmoother.value);
            EXPECT_EQ(split.thresholdSmoother.value, inside.thresholdSmoother.value);
            EXPECT_EQ(split.mixSmoother.value, inside.mixSmoother.value);
            EXPECT_EQ(split.envelope.value, inside.envelope.value);
            EXPECT_EQ(split.detector.value, inside.detector.value);
            EXPECT_EQ(splitGain.value, insideGain.value);
        }
}
} // namespace
