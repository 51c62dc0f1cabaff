// The external key: what the detector hears with it, without it, with a mono one, while the
// switch glides, and that the block loop still gives the per-frame bits in every kernel set.
#include "CompressorEngine.h"
#include "EngineKernels.h"
#include "ProgramSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kTwentyMs = 882;

CompressorEngine MakeEffectEngine(double thresholdDb)
{
    CompressorEngine engine;
    engine.envelope.SetRiseTime(15.0);
    engine.envelope.SetFallTime(50.0);
    engine.ratio = 8.0;
    engine.thresholdDb = thresholdDb;
    engine.mix = 1.0;
    engine.StartAtTargets();
    return engine;
}

// A 1 kHz sine at rmsDb for 100 ms out of every 400 ms (starting at 100 ms), silence between.
StereoSignal MakeBursts(int frames, double rmsDb)
{
    StereoSignal signal = MakeSine(frames, rmsDb, 1000.0);
    for (int i = 0; i < frames; ++i)
    {
        const int inCycle = i % (kRate * 4 / 10);
        if (inCycle < kRate / 10 || inCycle >= kRate / 5)
        {
            signal.left[static_cast<size_t>(i)] = 0.0;
            signal.right[static_cast<size_t>(i)] = 0.0;
        }
    }
    return signal;
}

bool InBurst(int frame)
{
    const int inCycle = frame % (kRate * 4 / 10);
    return inCycle >= kRate / 10 && inCycle < kRate / 5;
}

std::vector<double> Reductions(CompressorEngine& engine, StereoSignal main, const double* keyLeft,
                               const double* keyRight)
{
    std::vector<double> reductions(main.left.size());
    engine.ProcessBlock(BestEngineKernels(), main.left.data(), main.right.data(), keyLeft, keyRight,
                        static_cast<int>(main.left.size()), reductions.data());
    return reductions;
}

// The reductions over the last 50 ms of each burst and of each pause (250 ms after a burst, once
// the detector and the release have let go).
struct BurstFigures
{
    double duringDb = 0.0;   // most negative inside the bursts' ends
    double betweenDb = -1e9; // least negative at the pauses' ends
    double quietestDuringDb = -1e9;
    double deepestBetweenDb = 0.0;
};

BurstFigures Measure(const std::vector<double>& reductions)
{
    BurstFigures figures;
    for (size_t i = 0; i < reductions.size(); ++i)
    {
        const int frame = static_cast<int>(i);
        const int inCycle = frame % (kRate * 4 / 10);
        if (InBurst(frame) && inCycle >= kRate / 5 - kRate / 20)
        {
            figures.duringDb = std::min(figures.duringDb, reductions[i]);
            figures.quietestDuringDb = std::max(figures.quietestDuringDb, reductions[i]);
        }
        if (inCycle >= kRate / 20 && inCycle < kRate / 10)
        {
            figures.deepestBetweenDb = std::min(figures.deepestBetweenDb, reductions[i]);
        }
    }
    return figures;
}

// A steady tone below the threshold on the main input, -6 dB bursts on the key 24 dB above it:
// with the key the compressor ducks during the bursts only, on its own input it never does.
TEST(CompressorEngineSideChain, KeyBurstsReduceOnlyWhileTheyLast)
{
    const int frames = 2 * kRate;
    const StereoSignal main = MakeSine(frames, -40.0, 220.0);
    const StereoSignal key = MakeBursts(frames, -6.0);

    CompressorEngine external = MakeEffectEngine(-30.0);
    external.externalKey = 1.0;
    external.StartAtTargets();
    const BurstFigures keyed = Measure(Reductions(external, main, key.left.data(), key.right.data()));
    // 24 dB over the threshold at 7/8 dB per dB: about -21 dB once the attack has settled.
    EXPECT_LT(keyed.quietestDuringDb, -20.0);
    EXPECT_GT(keyed.duringDb, -22.0);
    EXPECT_GT(keyed.deepestBetweenDb, -0.01) << "released between the bursts";

    CompressorEngine internal = MakeEffectEngine(-30.0);
    for (double reduction : Reductions(internal, main, key.left.data(), key.right.data()))
    {
        ASSERT_EQ(reduction, 0.0) << "the key is not heard on the internal side chain";
    }
}

// On its own input, with any key beside it (loud, NaN, infinite), the engine gives exactly the
// bits it gives without one; the key arrays are not written.
TEST(CompressorEngineSideChain, InternalIgnoresTheKeyBitForBit)
{
    const int frames = kRate;
    StereoSignal program = MakeProgramSignal(frames);
    StereoSignal key = MakeProgramSignal(frames);
    for (double& s : key.left)
        s *= 4.0;
    key.left[100] = std::numeric_limits<double>::quiet_NaN();
    key.right[2000] = std::numeric_limits<double>::infinity();
    const StereoSignal keyBefore = key;

    CompressorEngine plain = MakeEffectEngine(-40.0);
    CompressorEngine keyed = plain;
    StereoSignal plainOut = program;
    StereoSignal keyedOut = program;
    std::vector<double> plainReductions(frames), keyedReductions(frames);
    plain.ProcessBlock(BestEngineKernels(), plainOut.left.data(), plainOut.right.data(), frames,
                       plainReductions.data());
    keyed.ProcessBlock(BestEngineKernels(), keyedOut.left.data(), keyedOut.right.data(), key.left.data(),
                       key.right.data(), frames, keyedReductions.data());
    EXPECT_EQ(0, std::memcmp(plainOut.left.data(), keyedOut.left.data(), frames * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(plainOut.right.data(), keyedOut.right.data(), frames * sizeof(double)));
    EXPECT_EQ(plainReductions, keyedReductions);
    EXPECT_EQ(0, std::memcmp(key.left.data(), keyBefore.left.data(), frames * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(key.right.data(), keyBefore.right.data(), frames * sizeof(double)));
}

// Listening to a key that is not there (null arrays, or the frame calls without one) is
// listening to silence: a loud main input passes with no reduction, times the make-up gain.
TEST(CompressorEngineSideChain, ExternalWithoutAKeyHearsSilence)
{
    const int frames = kRate / 2;
    const StereoSignal main = MakeSine(frames, -3.0, 220.0);

    CompressorEngine byBlock = MakeEffectEngine(-50.0);
    byBlock.externalKey = 1.0;
    byBlock.makeupGain = 2.0;
    byBlock.StartAtTargets();
    CompressorEngine byFrame = byBlock;
    StereoSignal out = main;
    std::vector<double> reductions(frames);
    byBlock.ProcessBlock(BestEngineKernels(), out.left.data(), out.right.data(), nullptr, nullptr, frames,
                         reductions.data());
    for (int i = 0; i < frames; ++i)
    {
        const size_t n = static_cast<size_t>(i);
        ASSERT_EQ(reductions[n], 0.0) << i;
        ASSERT_EQ(out.left[n], main.left[n] * 2.0) << i;
        double left = main.left[n];
        double right = main.right[n];
        byFrame.ProcessFrame(left, right);
        ASSERT_EQ(left, out.left[n]) << i;
        ASSERT_EQ(right, out.right[n]) << i;
    }
    EXPECT_EQ(byBlock.detector.value, 0.0);
}

// A mono key is one array passed as both channels: the detector hears |k|, as from a stereo key
// with the same signal on both sides; a key on one side only is heard at half its magnitude.
TEST(CompressorEngineSideChain, MonoKeyFeedsBothSidesOfTheSum)
{
    const int frames = kRate / 2;
    const StereoSignal main = MakeSine(frames, -20.0, 220.0);
    const StereoSignal key = MakeProgramSignal(frames);
    const std::vector<double> silence(static_cast<size_t>(frames));

    auto run = [&](const double* keyLeft, const double* keyRight)
    {
        CompressorEngine engine = MakeEffectEngine(-40.0);
        engine.externalKey = 1.0;
        engine.StartAtTargets();
        StereoSignal out = main;
        std::vector<double> reductions = Reductions(engine, out, keyLeft, keyRight);
        return std::make_pair(reductions, engine.detector.value);
    };
    const auto mono = run(key.left.data(), key.left.data());
    const StereoSignal twin{key.left, key.left};
    const auto stereo = run(twin.left.data(), twin.right.data());
    EXPECT_EQ(mono.first, stereo.first);

    // Left alone: (|k| + 0) / 2, a quarter of the mean square, 6 dB down.
    const auto oneSided = run(key.left.data(), silence.data());
    std::vector<double> halfKey = key.left;
    for (double& s : halfKey)
        s *= 0.5;
    const auto halved = run(halfKey.data(), halfKey.data());
    for (size_t i = 0; i < oneSided.first.size(); ++i)
    {
        ASSERT_NEAR(oneSided.first[i], halved.first[i], 1e-9) << i;
    }
    EXPECT_LT(*std::min_element(mono.first.begin(), mono.first.end()), -5.0);
}

// Switching the source moves the detector's input over 20 ms like the other settings, instead of
// kinking the detector's course at the switch; it lands exactly on each side, so that a settled
// engine takes the one-source passes again.
TEST(CompressorEngineSideChain, SwitchingGlidesAndLands)
{
    // Main loud and steady (no ripple in the detector), key silent: switching to the key
    // releases the reduction.
    const int frames = kRate;
    const StereoSignal main{std::vector<double>(frames, 0.5), std::vector<double>(frames, -0.5)};
    CompressorEngine engine = MakeEffectEngine(-40.0);
    StereoSignal out = main;
    ASSERT_LT(Reductions(engine, out, nullptr, nullptr).back(), -25.0);
    // The same engine with a switch that does not glide.
    CompressorEngine instant = engine;
    instant.keySmoother.timeMs = 0.0;
    instant.keySmoother.SetSampleRate(kRate);
    const double before = engine.detector.value;

    engine.externalKey = 1.0;
    instant.externalKey = 1.0;
    std::vector<double> shares;
    // The detector's course from two frames before the switch (settled: the same value).
    std::vector<double> detector{before, before};
    std::vector<double> instantDetector = detector;
    for (int i = 0; i < frames; ++i)
    {
        double left = main.left[static_cast<size_t>(i)];
        double right = main.right[static_cast<size_t>(i)];
        double instantLeft = left;
        double instantRight = right;
        engine.ProcessFrame(left, right, 0.0, 0.0);
        instant.ProcessFrame(instantLeft, instantRight, 0.0, 0.0);
        shares.push_back(engine.keySmoother.value);
        detector.push_back(engine.detector.value);
        instantDetector.push_back(instant.detector.value);
    }
    // The share of the key after one frame and after 20 ms, as the other 20 ms smoothers.
    EXPECT_NEAR(shares[0], 0.005652895885512876, 1e-15);
    EXPECT_NEAR(shares[kTwentyMs - 1], 1.0 - std::exp(-5.0), 1e-3);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0) << "lands on the target";
    EXPECT_GT(engine.gainReductionDb, -1e-9);

    // The largest change of the detector's slope from one frame to the next, over the switch.
    auto largestBend = [](const std::vector<double>& course)
    {
        double largest = 0.0;
        for (size_t i = 1; i + 1 < course.size(); ++i)
        {
            largest = std::max(largest, std::fabs(course[i + 1] - 2.0 * course[i] + course[i - 1]));
        }
        return largest;
    };
    EXPECT_LT(largestBend(detector), 0.02 * largestBend(instantDetector));

    engine.externalKey = 0.0;
    for (int i = 0; i < kRate / 4; ++i)
    {
        double left = main.left[static_cast<size_t>(i)];
        double right = main.right[static_cast<size_t>(i)];
        engine.ProcessFrame(left, right, 0.0, 0.0);
    }
    EXPECT_EQ(engine.keySmoother.value, 0.0) << "lands back on the own input";
}

// A switch while a mid glide of the threshold, make-up, mix and bypass goes on, a NaN and an
// infinity on each input, a mono stretch and a missing key: ProcessBlock in every kernel set and
// any block sizes gives the per-frame bits.
TEST(CompressorEngineSideChain, EveryKernelSetMatchesSingleFramesWithAKey)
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
    const int frames = 3 * kRate;
    StereoSignal program = MakeProgramSignal(frames);
    StereoSignal key = MakeBursts(frames, -10.0);
    const StereoSignal keyProgram = MakeProgramSignal(frames);
    for (int i = 0; i < frames; ++i)
    {
        key.right[static_cast<size_t>(i)] += 0.3 * keyProgram.right[static_cast<size_t>(i)];
    }
    program.left[5000] = std::numeric_limits<double>::quiet_NaN();
    key.left[60000] = std::numeric_limits<double>::quiet_NaN();
    key.right[70000] = std::numeric_limits<double>::infinity();
    program.right[80000] = -std::numeric_limits<double>::infinity();

    // Settings per segment: the source, then the others as in the effect's presets.
    struct Segment
    {
        int frames;
        double externalKey, thresholdDb, mix, makeupGain, bypass;
        bool mono, withoutKey;
    };
    const Segment segments[] = {
        {9000, 0.0, -28.8, 0.7, 1.0, 0.0, false, false},  {9000, 1.0, -28.8, 0.7, 1.0, 0.0, false, false},
        {400, 0.0, -50.0, 0.9, 2.0, 0.0, false, false},   {12000, 1.0, -50.0, 0.9, 2.0, 0.0, false, false},
        {20000, 1.0, -40.0, 0.5, 1.0, 0.0, true, false},  {15000, 1.0, -40.0, 0.5, 1.0, 1.0, false, false},
        {10000, 0.0, -40.0, 0.5, 1.0, 0.0, false, false}, {9000, 1.0, -40.0, 0.5, 1.0, 0.0, false, true},
        {30000, 0.0, -20.0, 1.0, 1.0, 0.0, false, true},
    };
    for (const EngineKernels* kernels : sets)
    {
        CompressorEngine byFrame = MakeEffectEngine(0.0);
        CompressorEngine byBlock = byFrame;
        size_t position = 0;
        for (const Segment& s : segments)
        {
            for (CompressorEngine* e : {&byFrame, &byBlock})
            {
                e->externalKey = s.externalKey;
                e->thresholdDb = s.thresholdDb;
                e->mix = s.mix;
                e->makeupGain = s.makeupGain;
                e->bypass = s.bypass;
            }
            const size_t count = static_cast<size_t>(s.frames);
            std::vector<double> frameLeft(program.left.begin() + static_cast<long>(position),
                                          program.left.begin() + static_cast<long>(position + count));
            std::vector<double> frameRight(program.right.begin() + static_cast<long>(position),
                                           program.right.begin() + static_cast<long>(position + count));
            const double* keyLeft = s.withoutKey ? nullptr : &key.left[position];
            const double* keyRight = s.withoutKey ? nullptr : s.mono ? keyLeft : &key.right[position];
            std::vector<double> blockLeft = frameLeft, blockRight = frameRight;
            std::vector<double> frameReductions(count), blockReductions(count);
            for (size_t i = 0; i < count; ++i)
            {
                byFrame.ProcessFrame(frameLeft[i], frameRight[i], keyLeft ? keyLeft[i] : 0.0,
                                     keyRight ? keyRight[i] : 0.0);
                frameReductions[i] = byFrame.gainReductionDb;
            }
            for (size_t at = 0; at < count;)
            {
                const int size = std::min<int>(at % 3 == 0 ? 333 : 97, static_cast<int>(count - at));
                byBlock.ProcessBlock(*kernels, &blockLeft[at], &blockRight[at],
                                     keyLeft ? keyLeft + at : nullptr, keyRight ? keyRight + at : nullptr,
                                     size, &blockReductions[at]);
                at += static_cast<size_t>(size);
            }
            ASSERT_EQ(0, std::memcmp(frameLeft.data(), blockLeft.data(), count * sizeof(double)))
                << kernels->name << " at " << position;
            ASSERT_EQ(0, std::memcmp(frameRight.data(), blockRight.data(), count * sizeof(double)))
                << kernels->name << " at " << position;
            ASSERT_EQ(frameReductions, blockReductions) << kernels->name << " at " << position;
            position += count;
        }
        EXPECT_EQ(byFrame.detector.value, byBlock.detector.value) << kernels->name;
        EXPECT_EQ(byFrame.keySmoother.value, byBlock.keySmoother.value) << kernels->name;
        EXPECT_EQ(byFrame.envelope.value, byBlock.envelope.value) << kernels->name;
    }
}

TEST(CompressorEngineSideChain, RetuningAndStartingAtTargetsIncludeTheKeySmoother)
{
    CompressorEngine engine;
    EXPECT_EQ(engine.externalKey, 0.0);
    EXPECT_EQ(engine.keySmoother.value, 0.0);
    EXPECT_DOUBLE_EQ(engine.keySmoother.coefficient, 0.005652895885512876);
    engine.SetSampleRate(48000.0);
    EXPECT_DOUBLE_EQ(engine.keySmoother.coefficient, 0.00519479323606542);
    engine.externalKey = 1.0;
    engine.StartAtTargets();
    EXPECT_EQ(engine.keySmoother.value, 1.0);
}
} // namespace
