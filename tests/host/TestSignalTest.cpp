// The generated drum-and-bass signal: deterministic, peak at -1 dBFS, with transients (a high
// crest factor) and the beat's period.
#include "TestSignal.h"
#include "AudioStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace host;

namespace
{

std::vector<double> Interleave(const StereoSignal& signal)
{
    std::vector<double> frames(static_cast<size_t>(2 * signal.Frames()));
    for (int64_t i = 0; i < signal.Frames(); ++i)
    {
        frames[2 * i] = signal.left[i];
        frames[2 * i + 1] = signal.right[i];
    }
    return frames;
}

TEST(TestSignal, IsDeterministicAndPeaksAtMinusOneDb)
{
    for (int32_t rate : {8000, 44100, 48000, 192000})
    {
        const StereoSignal a = GenerateDrumAndBass(rate, rate * 3);
        const StereoSignal b = GenerateDrumAndBass(rate, rate * 3);
        ASSERT_EQ(a.Frames(), rate * 3);
        EXPECT_EQ(a.left, b.left) << rate;
        EXPECT_EQ(a.right, b.right) << rate;
        const std::vector<double> frames = Interleave(a);
        const AudioStats stats = MeasureInterleaved(frames.data(), a.Frames(), 2);
        EXPECT_NEAR(stats.PeakDb(), -1.0, 1e-9) << rate;
        EXPECT_EQ(stats.nonFinite, 0);
        // Drum material: peaks well above the average level, but not a few clicks in silence.
        EXPECT_GT(stats.CrestDb(), 9.0) << rate;
        EXPECT_LT(stats.CrestDb(), 20.0) << rate;
        EXPECT_NE(a.left, a.right) << "hats and snare echo give the two channels different content";
    }
}

TEST(TestSignal, HitsLandOnTheBeat)
{
    // At 174 BPM a kick starts every bar at sixteenth 0: the loudest 10 ms windows follow the
    // bar period of 4 × 60 / 174 s.
    const int32_t rate = 48000;
    const StereoSignal signal = GenerateDrumAndBass(rate, rate * 5); // three full bars and a half
    const double barSeconds = 4.0 * 60.0 / 174.0;
    for (int bar = 0; bar < 4; ++bar)
    {
        const int64_t start = static_cast<int64_t>(std::llround(bar * barSeconds * rate));
        if (start + 480 > signal.Frames())
            break;
        double before = 0.0;
        double after = 0.0;
        for (int64_t i = start - 480; i < start; ++i)
            if (i >= 0)
                before = std::max(before, std::fabs(signal.left[i]));
        for (int64_t i = start; i < start + 480; ++i)
            after = std::max(after, std::fabs(signal.left[i]));
        EXPECT_GT(after, 2.0 * before + 0.2) << "bar " << bar;
    }
}

TEST(TestSignal, EmptyRequestsGiveEmptySignals)
{
    EXPECT_EQ(GenerateDrumAndBass(48000, 0).Frames(), 0);
    EXPECT_EQ(GenerateDrumAndBass(48000, -5).Frames(), 0);
}

TEST(AudioStats, MeasuresPeakRmsAndCrestAndCountsNonFinite)
{
    const double samples[] = {0.5, -1.0, NAN, 0.5, INFINITY, -0.5};
    const AudioStats stats = MeasureInterleaved(samples, 3, 2);
    EXPECT_DOUBLE_EQ(stats.peak, 1.0);
    EXPECT_DOUBLE_EQ(stats.rms, std::sqrt((0.25 + 1.0 + 0.25 + 0.25) / 4.0));
    EXPECT_EQ(stats.nonFinite, 2);
    EXPECT_NEAR(stats.CrestDb(), -20.0 * std::log10(stats.rms), 1e-12);
    EXPECT_TRUE(std::isinf(AudioStats::ToDb(0.0)));
    const double a[] = {1.0, 2.0, 3.0};
    const double b[] = {1.0, 2.5, NAN};
    EXPECT_DOUBLE_EQ(MaxDifference(a, b, 2), 0.5);
    EXPECT_TRUE(std::isinf(MaxDifference(a, b, 3)));
}

} // namespace
