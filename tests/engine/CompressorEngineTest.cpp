// CompressorEngine: construction, retuning, the static curve, smoothing, mix, bypass, silence and
// recovery from non-finite input.
#include "CompressorEngine.h"
#include "ProgramSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Drives an engine with generated signals and checks its output, its per-frame reduction in dB and
// its public state. Targets are plain fields that a test assigns, while four of them (threshold,
// mix, make-up, bypass) reach the sound through smoothers that start at 0. Tests of settled
// behaviour therefore set the targets, feed a signal long enough for the smoothers to arrive, and
// then measure a second block. State carries over from one block to the next, so each test builds
// its own engine. Exact comparisons mark results that must hold bit for bit; tolerances allow for
// rounding, ripple or a remaining glide.
constexpr int kRate = 44100;
// The smoothers' 20 ms glide in samples: 0.020 * 44100 = 882.
constexpr int kTwentyMs = 882;

// An engine configured the way the effect configures it: attack 15 ms, release 50 ms, ratio 8.
CompressorEngine MakeEffectEngine()
{
    // A new engine has ratio 1, which never reduces, so tests that expect reduction start from
    // here. The smoothers still stand at 0: a caller that needs settled targets has to feed a
    // signal first.
    CompressorEngine engine;
    engine.envelope.SetRiseTime(15.0);
    engine.envelope.SetFallTime(50.0);
    engine.ratio = 8.0;
    return engine;
}

// Advances the engine's state and discards the sound. The signal is taken by value because
// ProcessBlock writes its output over its input, so the caller's samples stay as they were.
void Feed(CompressorEngine& engine, StereoSignal signal)
{
    engine.ProcessBlock(signal.left.data(), signal.right.data(), static_cast<int>(signal.left.size()));
}

void FeedSilence(CompressorEngine& engine, int frames)
{
    // A vector built from a size alone is filled with 0.0, which is the silence wanted here.
    Feed(engine, StereoSignal{std::vector<double>(static_cast<size_t>(frames)),
                              std::vector<double>(static_cast<size_t>(frames))});
}

TEST(CompressorEngine, NewEngineHasTheDocumentedState)
{
    const CompressorEngine engine;
    EXPECT_EQ(engine.sampleRate, 44100.0);
    EXPECT_EQ(engine.ratio, 1.0);
    EXPECT_EQ(engine.thresholdDb, 0.0);
    EXPECT_EQ(engine.makeupGain, 1.0);
    EXPECT_EQ(engine.mix, 1.0);
    EXPECT_EQ(engine.bypass, 0.0);
    // In amplitude terms this is -96 dB: 20 * log10(10^-4.8) = -96.
    EXPECT_EQ(engine.levelFloor, std::pow(10.0, -4.8));
    EXPECT_EQ(engine.gainReductionDb, 0.0);
    EXPECT_EQ(engine.envelope.riseTimeMs, 100.0);
    EXPECT_EQ(engine.envelope.fallTimeMs, 500.0);
    EXPECT_EQ(engine.envelope.riseCoefficient, 0.0);
    EXPECT_EQ(engine.envelope.fallCoefficient, 0.0);
    EXPECT_EQ(engine.envelope.decayExponent, -5.0);
    // The share of the remaining distance covered per sample: 1 - exp(-1.00239343 / (30 ms *
    // 44.1)) = 1 - exp(-1.00239343 / 1323). With an exponent near -1, the detector covers about 63
    // % of a change in its 30 ms, whereas the -5 of the other smoothers gives 99.3 % in their 20
    // ms.
    EXPECT_DOUBLE_EQ(engine.detector.coefficient, 0.00075737999856762);
    EXPECT_EQ(engine.detector.timeMs, 30.0);
    EXPECT_EQ(engine.detector.decayExponent, -1.00239343);
    for (const OnePoleSmoother* smoother :
         {&engine.bypassSmoother, &engine.makeupSmoother, &engine.thresholdSmoother, &engine.mixSmoother})
    {
        // 1 - exp(-5 / 882), with 882 samples in 20 ms.
        EXPECT_DOUBLE_EQ(smoother->coefficient, 0.005652895885512876);
        EXPECT_EQ(smoother->timeMs, 20.0);
        EXPECT_EQ(smoother->value, 0.0);
    }
}

TEST(CompressorEngine, NewEngineFadesInFromSilence)
{
    CompressorEngine engine;
    StereoSignal signal = MakeSine(4 * kTwentyMs, -6.0, 100.0);
    const StereoSignal input = signal;
    engine.ProcessBlock(signal.left.data(), signal.right.data(), static_cast<int>(signal.left.size()));
    // Make-up starts at 0 and covers 0.57 % of its way per sample: frame 1 carries about 1.1 %.
    EXPECT_LE(std::fabs(signal.left[1]), 0.012 * std::fabs(input.left[1]));
    // The two bounds bracket 1 - (1 - 0.00565)^2 = 0.01127, the make-up after two steps. An engine
    // that began at full gain would break the upper bound, one that stayed silent the lower.
    EXPECT_GE(std::fabs(signal.left[1]), 0.010 * std::fabs(input.left[1]));
    // Close to 80 ms in, four glide times have passed and the make-up is within about e^-20 of 1.
    // Ratio 1 adds no reduction, so the output has to equal the input.
    const size_t late = signal.left.size() - 10;
    EXPECT_NEAR(signal.left[late], input.left[late], 1e-3 * std::fabs(input.left[late]) + 1e-12);
}

// Starting at the targets: the first frame already runs at the settings (mix 0 passes the input
// times the make-up gain exactly), while the detector and the envelope start from silence.
TEST(CompressorEngine, StartAtTargetsSkipsTheFadeInButNotTheDetector)
{
    CompressorEngine engine = MakeEffectEngine();
    engine.thresholdDb = -30.0;
    engine.makeupGain = 2.0;
    engine.mix = 0.0;
    engine.bypass = 0.0;
    engine.StartAtTargets();
    EXPECT_EQ(engine.thresholdSmoother.value, -30.0);
    EXPECT_EQ(engine.makeupSmoother.value, 2.0);
    EXPECT_EQ(engine.mixSmoother.value, 0.0);
    EXPECT_EQ(engine.bypassSmoother.value, 0.0);
    EXPECT_EQ(engine.detector.value, 0.0);
    EXPECT_EQ(engine.envelope.value, 0.0);

    const StereoSignal input = MakeSine(kTwentyMs, -6.0, 100.0);
    StereoSignal output = input;
    engine.ProcessBlock(output.left.data(), output.right.data(), static_cast<int>(input.left.size()));
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_EQ(output.left[i], input.left[i] * 2.0) << i;
        ASSERT_EQ(output.right[i], input.right[i] * 2.0) << i;
    }
    EXPECT_GT(engine.detector.value, 0.0) << "the detector still follows the signal from silence";
}

TEST(CompressorEngine, SampleRateChangeRetunesCoefficientsOnly)
{
    CompressorEngine engine = MakeEffectEngine();
    engine.thresholdDb = -20.0;
    engine.mix = 0.5;
    engine.makeupGain = 2.0;
    // Moves the detector, envelope and smoothers away from their starting values; with fresh
    // state, the equality checks below could not tell keeping the state from resetting it.
    Feed(engine, MakeProgramSignal(kRate / 10));
    // A copy taken before retuning, to compare the running state against.
    const CompressorEngine before = engine;

    engine.SetSampleRate(48000.0);
    EXPECT_EQ(engine.sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ(engine.detector.coefficient, 0.0006958642896156553);
    for (const OnePoleSmoother* smoother :
         {&engine.bypassSmoother, &engine.makeupSmoother, &engine.thresholdSmoother, &engine.mixSmoother})
    {
        EXPECT_DOUBLE_EQ(smoother->coefficient, 0.00519479323606542);
    }
    // The envelope coefficients are the share kept per sample, exp(-5 / n), while the smoother
    // coefficients above are the share moved, 1 - exp(-5 / n). At 48000 Hz the 15 ms rise has n =
    // 720.
    EXPECT_DOUBLE_EQ(engine.envelope.riseCoefficient, std::exp(-5.0 / (15.0 * 48000.0 * 0.001)));
    EXPECT_DOUBLE_EQ(engine.envelope.fallCoefficient, std::exp(-5.0 / (50.0 * 48000.0 * 0.001)));
    EXPECT_EQ(engine.detector.value, before.detector.value);
    EXPECT_EQ(engine.envelope.value, before.envelope.value);
    EXPECT_EQ(engine.thresholdSmoother.value, before.thresholdSmoother.value);
    EXPECT_EQ(engine.mixSmoother.value, before.mixSmoother.value);
    EXPECT_EQ(engine.makeupSmoother.value, before.makeupSmoother.value);
    EXPECT_EQ(engine.bypassSmoother.value, before.bypassSmoother.value);
    EXPECT_EQ(engine.gainReductionDb, before.gainReductionDb);

    // Retuning the engine's own 44100 Hz gives back the reference envelope coefficients.
    engine.SetSampleRate(44100.0);
    EXPECT_DOUBLE_EQ(engine.envelope.riseCoefficient, 0.9924699152338644);
    EXPECT_DOUBLE_EQ(engine.envelope.fallCoefficient, 0.9977349953069204);

    const double detectorCoefficient = engine.detector.coefficient;
    // A rate of zero or NaN has to be refused outright: the previous rate and the coefficients
    // derived from it stay in force.
    engine.SetSampleRate(0.0);
    engine.SetSampleRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(engine.sampleRate, 44100.0);
    EXPECT_EQ(engine.detector.coefficient, detectorCoefficient);
}

// A steady sine on both channels, the threshold settled at -30 dB: the reduction settles at
// (1 - 1/ratio) dB per dB above the threshold, or 0 below it.
TEST(CompressorEngine, SteadySineSettlesOnTheStaticCurve)
{
    // The level is given relative to the threshold and the reduction is zero or negative. For
    // ratio 8 and 12 dB over, it is -(1 - 1/8) * 12 = -10.5.
    struct Case
    {
        double ratio;
        double overThresholdDb;
        double reductionDb;
    };
    const Case cases[] = {
        {8.0, 12.0, -10.5}, {8.0, 4.0, -3.5}, {2.0, 12.0, -6.0}, {8.0, -6.0, 0.0}, {1.0, 30.0, 0.0},
    };
    for (const Case& c : cases)
    {
        CompressorEngine engine = MakeEffectEngine();
        engine.ratio = c.ratio;
        engine.thresholdDb = -30.0;
        // One second lets the threshold glide from 0 to -30 dB and the detector and envelope
        // settle before anything is measured.
        Feed(engine, MakeSine(kRate, -30.0 + c.overThresholdDb));
        // Over the last 50 ms, the reduction stays near the curve (the 30 ms detector leaves a
        // small 2 kHz ripple on the mean square).
        StereoSignal tail = MakeSine(kRate / 20, -30.0 + c.overThresholdDb);
        std::vector<double> reductions(tail.left.size());
        engine.ProcessBlock(tail.left.data(), tail.right.data(), static_cast<int>(tail.left.size()),
                            reductions.data());
        // Checking both the lowest and the highest reduction bounds the whole tail, so a ripple
        // that averages out to the right value but swings too far still fails.
        const auto [low, high] = std::minmax_element(reductions.begin(), reductions.end());
        EXPECT_NEAR(*low, c.reductionDb, 0.05) << "ratio " << c.ratio << ", +" << c.overThresholdDb << " dB";
        EXPECT_NEAR(*high, c.reductionDb, 0.05) << "ratio " << c.ratio << ", +" << c.overThresholdDb << " dB";
        // Below the threshold or at ratio 1 the curve gives no reduction at all, so even a tiny
        // rounding residue counts as an error here.
        if (c.reductionDb == 0.0)
        {
            EXPECT_EQ(*low, 0.0);
            EXPECT_EQ(*high, 0.0);
        }
    }
}

TEST(CompressorEngine, RatioOneNeverReducesAtAnyLevel)
{
    for (double levelDb : {-90.0, -40.0, -10.0, 0.0, 20.0})
    {
        // The engine is measured from its first frame, so the check also covers the threshold's
        // glide from 0 to -72 dB. The levels lie on both sides of that threshold, from 18 dB below
        // to 92 dB above.
        CompressorEngine engine; // ratio 1
        engine.thresholdDb = -72.0;
        StereoSignal signal = MakeSine(kRate / 4, levelDb, 440.0);
        std::vector<double> reductions(signal.left.size());
        engine.ProcessBlock(signal.left.data(), signal.right.data(), static_cast<int>(signal.left.size()),
                            reductions.data());
        // Minimum and maximum both at 0 mean that no frame in the block was reduced, including
        // those in the onset.
        EXPECT_EQ(*std::min_element(reductions.begin(), reductions.end()), 0.0) << levelDb;
        EXPECT_EQ(*std::max_element(reductions.begin(), reductions.end()), 0.0) << levelDb;
    }
}

// Each smoothed target covers 99.3 % of a change in 20 ms, without a step.
TEST(CompressorEngine, TargetChangesGlideOverTwentyMilliseconds)
{
    // Pairs each target with the smoother that follows it through pointers to members, so one loop
    // body can set the one and watch the other.
    struct Case
    {
        const char* name;
        double CompressorEngine::*target;
        OnePoleSmoother CompressorEngine::*smoother;
        double newValue;
    };
    const Case cases[] = {
        {"threshold", &CompressorEngine::thresholdDb, &CompressorEngine::thresholdSmoother, -30.0},
        {"mix", &CompressorEngine::mix, &CompressorEngine::mixSmoother, 0.2},
        {"make-up", &CompressorEngine::makeupGain, &CompressorEngine::makeupSmoother, 2.0},
        {"bypass", &CompressorEngine::bypass, &CompressorEngine::bypassSmoother, 1.0},
    };
    for (const Case& c : cases)
    {
        CompressorEngine engine = MakeEffectEngine();
        // Settles the smoothers on the default targets first; otherwise mix and make-up would
        // still be on their way up from 0 and the measured glide would start from a moving point.
        Feed(engine, MakeProgramSignal(kRate));
        const double start = (engine.*c.smoother).value;
        engine.*c.target = c.newValue;
        StereoSignal signal = MakeProgramSignal(kTwentyMs);
        double largestStep = 0.0;
        double previous = start;
        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            engine.ProcessFrame(signal.left[i], signal.right[i]);
            largestStep = std::max(largestStep, std::fabs((engine.*c.smoother).value - previous));
            previous = (engine.*c.smoother).value;
        }
        // Signed differences make this a positive fraction for falling targets too. After 882
        // steps it should be 1 - e^-5 = 0.99326, and the two bounds catch a glide that is too slow
        // or too fast.
        const double covered = (previous - start) / (c.newValue - start);
        EXPECT_GE(covered, 0.993) << c.name;
        EXPECT_LT(covered, 0.994) << c.name;
        // The first step is the largest, 0.565 % of the change. For mix going from 1 to 0.2 that
        // is 0.00452, against a limit of 0.0057 * 0.8 = 0.00456.
        EXPECT_LE(largestStep, 0.0057 * std::fabs(c.newValue - start)) << c.name;
    }
}

TEST(CompressorEngine, MixZeroGivesInputTimesMakeUpAndStillReportsTheReduction)
{
    CompressorEngine engine = MakeEffectEngine();
    engine.thresholdDb = -40.0;
    engine.mix = 0.0;
    engine.makeupGain = 2.0;
    Feed(engine, MakeProgramSignal(kRate));
    // The smoother starts at 0 and its target is 0, so it must not have moved. The exact
    // comparisons below depend on this, since any wet share would bring in the reduced signal.
    ASSERT_EQ(engine.mixSmoother.value, 0.0);

    const StereoSignal input = MakeProgramSignal(kRate / 2);
    StereoSignal output = input;
    std::vector<double> reductions(input.left.size());
    engine.ProcessBlock(output.left.data(), output.right.data(), static_cast<int>(input.left.size()),
                        reductions.data());
    // Read after the block but applied to its first frame as well, which works only because the
    // make-up has stopped moving during the second fed above.
    const double k = engine.makeupSmoother.value;
    EXPECT_NEAR(k, 2.0, 1e-12);
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_EQ(output.left[i], input.left[i] * k) << i;
        ASSERT_EQ(output.right[i], input.right[i] * k) << i;
    }
    // The reduction is computed and reported even though none of it is heard at mix 0.
    EXPECT_LT(*std::min_element(reductions.begin(), reductions.end()), -5.0);
}

TEST(CompressorEngine, SettledBypassPassesTheInputUnchanged)
{
    CompressorEngine engine = MakeEffectEngine();
    // Threshold, make-up and mix are all set to alter the sound strongly, so a remnant of the
    // processed path would show in the exact comparison.
    engine.thresholdDb = -50.0;
    engine.makeupGain = 4.0;
    engine.mix = 0.8;
    engine.bypass = 1.0;
    Feed(engine, MakeProgramSignal(kRate));

    const StereoSignal input = MakeProgramSignal(kRate / 2);
    StereoSignal output = input;
    std::vector<double> reductions(input.left.size());
    engine.ProcessBlock(output.left.data(), output.right.data(), static_cast<int>(input.left.size()),
                        reductions.data());
    // A settled smoother sits exactly on its target, so the crossfade (1 - b) w + s b is exactly s.
    ASSERT_EQ(engine.bypassSmoother.value, 1.0);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);
    // The compressor keeps running behind the bypass.
    EXPECT_LT(*std::min_element(reductions.begin(), reductions.end()), -10.0);
}

TEST(CompressorEngine, SilenceStaysSilentWithoutReductionOrSubnormalState)
{
    CompressorEngine engine = MakeEffectEngine();
    engine.thresholdDb = -72.0;
    Feed(engine, MakeProgramSignal(kRate)); // heavy reduction first
    // Without a real reduction to release from, the silence below would prove nothing about the
    // decay.
    ASSERT_LT(engine.gainReductionDb, -10.0);

    // Ten seconds of digital silence, one 512-frame block at a time: the release decays through
    // the range where a follower would turn subnormal, and must end at exactly 0 dB.
    std::vector<double> left(512), right(512);
    for (int block = 0; block < 10 * kRate / 512; ++block)
    {
        // Processing is in place, so the buffers are cleared before each block to keep the input
        // silent whatever the engine wrote into them.
        std::fill(left.begin(), left.end(), 0.0);
        std::fill(right.begin(), right.end(), 0.0);
        engine.ProcessBlock(left.data(), right.data(), 512);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ(left[i], 0.0);
            ASSERT_EQ(right[i], 0.0);
        }
        for (double state : {engine.detector.value, engine.envelope.value, engine.gainReductionDb})
        {
            ASSERT_NE(std::fpclassify(state), FP_SUBNORMAL) << "block " << block;
        }
    }
    // Decay alone would not bring the detector to 0 in this time. The 861 blocks hold 440832
    // frames, which shrink it by a factor of about exp(-440832 * 1.00239343 / 1323), near 1e-145.
    // The engine has to drop very small values to exactly 0 for this to pass.
    EXPECT_EQ(engine.detector.value, 0.0);
    EXPECT_EQ(engine.envelope.value, 0.0);
    EXPECT_EQ(engine.gainReductionDb, 0.0);

    // From a fresh engine, silence reads -96 dB: below any threshold, so no reduction at all.
    CompressorEngine fresh = MakeEffectEngine();
    fresh.thresholdDb = -72.0;
    FeedSilence(fresh, kRate);
    EXPECT_EQ(fresh.gainReductionDb, 0.0);
    EXPECT_EQ(fresh.envelope.value, 0.0);
}

// One non-finite (or overflowing) sample must not latch in the detector: that frame's output on
// the affected side is non-finite, every later frame is processed as if nothing had happened.
TEST(CompressorEngine, RecoversFromANonFiniteInputSample)
{
    // 1e200 is finite, but its square exceeds the range of a double, so it tests the overflow
    // inside the detector rather than a bad input value.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e200};
    for (double sample : bad)
    {
        CompressorEngine engine = MakeEffectEngine();
        engine.thresholdDb = -30.0;
        Feed(engine, MakeSine(kRate / 2, -18.0));
        // An independent copy in the same settled state, which receives an ordinary frame where
        // the first engine gets the bad one.
        CompressorEngine twin = engine;

        double left = sample;
        double right = 0.1;
        engine.ProcessFrame(left, right);
        // The bad value passes through on its own side: NaN and the infinities stay non-finite,
        // while 1e200 must come out finite.
        EXPECT_EQ(std::isfinite(left), std::isfinite(sample)) << sample;
        // The right channel is the proof that the gain stayed finite, since it would be spoiled as
        // well if the bad level reached the reduction.
        EXPECT_TRUE(std::isfinite(right)) << sample;
        EXPECT_TRUE(std::isfinite(engine.detector.value)) << sample;
        EXPECT_TRUE(std::isfinite(engine.envelope.value)) << sample;
        EXPECT_TRUE(std::isfinite(engine.gainReductionDb)) << sample;
        double twinLeft = 0.1;
        double twinRight = 0.1;
        twin.ProcessFrame(twinLeft, twinRight);

        // Within a second the two engines agree again: the detector forgets a held frame with
        // its 30 ms time constant.
        StereoSignal signal = MakeSine(kRate, -18.0);
        StereoSignal twinSignal = signal;
        std::vector<double> reductions(signal.left.size());
        engine.ProcessBlock(signal.left.data(), signal.right.data(), kRate, reductions.data());
        Feed(twin, twinSignal);
        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(signal.left[i]) && std::isfinite(signal.right[i]))
                << sample << " @" << i;
        }
        // One second is about 33 detector time constants, which shrinks the difference left by the
        // odd frame to around e^-33, far below this tolerance.
        EXPECT_NEAR(engine.gainReductionDb, twin.gainReductionDb, 1e-9) << sample;
        // Agreement with the twin alone could hide a shared error, so the value is also checked
        // against the curve: -18 dB is 12 dB over -30, giving -10.5 at ratio 8.
        EXPECT_NEAR(engine.gainReductionDb, -10.5, 0.05) << sample;
    }
}

TEST(CompressorEngine, EmptyBlockChangesNothing)
{
    CompressorEngine engine = MakeEffectEngine();
    double sample = 0.5;
    engine.ProcessBlock(&sample, &sample, 0);
    // A negative count must be treated like zero. The buffer holds a single sample, so a count
    // turned into a large unsigned number would run far past it.
    engine.ProcessBlock(&sample, &sample, -3);
    EXPECT_EQ(sample, 0.5);
    EXPECT_EQ(engine.detector.value, 0.0);
    // The mix target is 1 while its smoother stands at 0, so a single processed frame would have
    // moved it to about 0.00565.
    EXPECT_EQ(engine.mixSmoother.value, 0.0);
}
} // namespace
