// The level and reduction meters: which frame a block's level shows, the hold between draws, the
// one-second fall, bypass and reset, and that running the ballistics once per block at the
// editor's tick shows within one frame what a follower stepped on every sample shows. Drawn from
// a strip whose frame k is one pixel of colour k, so the surface tells which frame Draw chose.
#include "ControlPeakMeter.h"
#include "ControlReductionMeter.h"
#include "IGraphics.h"
#include "MeterFeed.h"
#include "kit/KitBitmap.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// Frames count from 1 at rest to 101 at the end of the scale, so 100 steps span 21 dB and one step
// is 0.21 dB. The count also fits in one byte, which lets a pixel's blue channel carry the frame
// number.
constexpr int32_t kFrames = 101;
constexpr double kRate = 44100.0;
constexpr int32_t kSamplesPerDraw = 1764; // 25 draws per second at 44100 Hz

// One meter in a 1 x 1 editor, drawn from a strip whose frame k is the pixel 0xFF0000kk.
template <class Meter> struct MeterRig
{
    // The strip must be filled and the draw surface created before the first Paint, because
    // DrawnFrame reads the result back from that surface. The rig hands the meter to AddControl
    // and does not delete it itself.
    MeterRig() : graphics(nullptr, 1, 1, 25)
    {
        // Row 0 gets colour 1 and row 100 gets colour 101 (0x65), so a drawn pixel gives the
        // one-based frame number directly.
        for (int32_t y = 0; y < kFrames; ++y)
            image.Row(y)[0] = 0xFF000000u | static_cast<uint32_t>(y + 1);
        graphics.CreateDrawSurface();
        meter = new Meter(nullptr, {0, 0, 1, 1}, BitmapStrip{&image, 1, kFrames, kFrames});
        graphics.AddControl(meter);
    }

    // Paints the editor and answers the frame the meter showed.
    int32_t DrawnFrame()
    {
        // Painting has a side effect the tests depend on: it ends the meter's current hold. Call
        // this once for each draw a test means to simulate, not as a harmless query.
        graphics.Paint({0, 0, 1, 1});
        return static_cast<int32_t>(graphics.DrawSurface()->Row(0)[0] & 0xFFu);
    }

    // Declared before graphics so that it is destroyed after it; the meter's BitmapStrip keeps a
    // pointer to this image.
    KitMemBitmap image{1, kFrames};
    IGraphics graphics;
    Meter* meter = nullptr;
};

class PeakMeter : public ::testing::Test, public MeterRig<ControlPeakMeter>
{
};

class ReductionMeter : public ::testing::Test, public MeterRig<ControlReductionMeter>
{
};

TEST_F(PeakMeter, StartsAtTheFloorWithTheOneSecondFallFor44100Hz)
{
    EXPECT_EQ(-1, meter->ParamIndex());
    EXPECT_DOUBLE_EQ(-21.0, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak());
    // The floor is -21 dB as an amplitude: 10^(-21 / 20) = 10^-1.05, about 0.0891.
    EXPECT_DOUBLE_EQ(std::pow(10.0, -1.05), ControlPeakMeter::floorLevel);
    // This is exp(-5 / (5000 * 44100 * 0.001)) = exp(-1 / 44100), so 44100 samples shrink the
    // distance to the target by a factor of e.
    EXPECT_DOUBLE_EQ(0.9999773245201311, meter->Ballistics().fallCoefficient);
    // A zero rise coefficient lets a louder level through in a single step; only the fall is
    // gradual.
    EXPECT_DOUBLE_EQ(0.0, meter->Ballistics().riseCoefficient);
    EXPECT_EQ(1, DrawnFrame());
}

TEST_F(PeakMeter, ShowsTheLoudestSampleSinceTheLastDraw)
{
    struct Case
    {
        double level;
        int32_t frame;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.0, 101},
        {-1.0, 101},
        {4.0, 101},
        {inf, 101},
        {std::pow(10.0, -10.5 / 20.0), 51},
        {std::pow(10.0, -0.105 / 20.0), 101}, // rounds up to the top frame
        {ControlPeakMeter::floorLevel, 1},
        {0.001, 1},
        {0.0, 1},
        {nan, 1},
    };
    for (const Case& c : cases)
    {
        MeterRig<ControlPeakMeter> fresh;
        fresh.meter->Advance(c.level, 1);
        EXPECT_EQ(c.frame, fresh.DrawnFrame()) << "level " << c.level;
        EXPECT_FALSE(std::isnan(fresh.meter->DisplayDb()));
    }
}

TEST_F(PeakMeter, HoldsAPeakUntilTheNextDrawThenFallsWithAOneSecondTimeConstant)
{
    meter->Advance(1.0, 64);
    meter->Advance(0.0, 1000);
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb()) << "the peak is held until it has been drawn";
    EXPECT_EQ(101, DrawnFrame());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak()) << "a draw starts a new hold";

    // Silence in blocks of 64, drawn 25 times a second: one second later about -21 + 21 / e dB.
    int32_t samples = 0;
    int32_t firstFloorFrameAt = -1;
    while (samples < 7 * static_cast<int32_t>(kRate))
    {
        meter->Advance(0.0, 63);
        meter->Advance(0.0, 1);
        samples += 64;
        if (samples == 689 * 64) // the block that ends one second after the peak's block
        {
            EXPECT_NEAR(-21.0 + 21.0 * std::exp(-samples / kRate), meter->DisplayDb(), 1e-9);
            EXPECT_NEAR(-13.3, meter->DisplayDb(), 0.05);
        }
        if (samples % (kSamplesPerDraw / 28 * 28) < 64 && DrawnFrame() == 1 && firstFloorFrameAt < 0)
            firstFloorFrameAt = samples;
    }
    ASSERT_GT(firstFloorFrameAt, 0);
    EXPECT_NEAR(5.3, firstFloorFrameAt / kRate, 0.05) << "frame 1 after about 5.3 s";
}

// What the meters showed when they stepped a follower on every sample on the audio thread: the
// peak (or deepest reduction) since the last draw, clamped, followed sample by sample.
struct PerSampleMeter
{
    PerSampleMeter(double riseMs, double fallMs, double start) : follower(kRate, riseMs, fallMs, start, -5.0)
    {
        follower.SetSampleRate(kRate);
    }
    EnvelopeFollower follower;
};

// A stretch of output with loud and quiet parts, rising and falling, peaks above full scale and
// bad samples.
std::vector<double> MeterSignal(int32_t frames, uint32_t seed)
{
    std::vector<double> out;
    uint32_t noise = seed;
    for (int32_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double phase = static_cast<double>(i) / kRate;
        // Bursts that swell and die away, over a floor that moves slowly.
        const double burst = std::exp(-std::fmod(phase, 0.37) * 9.0) * ((i / 9000) % 3 == 1 ? 0.05 : 1.3);
        const double bed = 0.08 + 0.07 * std::sin(phase * 2.1);
        const double white = static_cast<double>(noise >> 8) / (1u << 24) * 2.0 - 1.0;
        out.push_back((burst + bed) * white);
    }
    out[4321] = std::numeric_limits<double>::quiet_NaN();
    out[9876] = std::numeric_limits<double>::infinity();
    return out;
}

// The audio and the editor as the plug-in runs them: frames in blocks of blockSize, each measured
// in windows of at most kMeterWindowFrames as the effect measures them (window(begin, end) per
// window), and draw() at the first block boundary after each 25th of a second, where the editor's
// tick comes.
template <typename Window, typename Draw>
void RunBlocksAndDraws(size_t frames, int32_t blockSize, Window&& window, Draw&& draw)
{
    size_t at = 0;
    size_t nextDraw = kSamplesPerDraw;
    size_t blockEnd = 0;
    while (at < frames)
    {
        if (at == blockEnd)
            blockEnd = std::min(frames, at + static_cast<size_t>(blockSize));
        const size_t end = std::min(blockEnd, at + static_cast<size_t>(kMeterWindowFrames));
        window(at, end);
        at = end;
        if (at == blockEnd && at >= nextDraw)
        {
            nextDraw += kSamplesPerDraw;
            draw();
        }
    }
}

// Blocks of these sizes, measured in windows of at most kMeterWindowFrames as the effect measures
// them, the meter advanced once per window at the tick, against the per-sample follower: at every
// draw (25 a second) the drawn frames differ by at most one.
TEST(MeterBallistics, PeakShowsWithinOneFrameOfAPerSampleFollower)
{
    const std::vector<double> signal = MeterSignal(20 * static_cast<int32_t>(kRate), 4242);
    for (int32_t blockSize : {1, 16, 64, 256, 512, 1024, 1764})
    {
        MeterRig<ControlPeakMeter> rig;
        PerSampleMeter reference(0.0, 5000.0, ControlPeakMeter::floorDb);
        double held = ControlPeakMeter::floorLevel;
        int32_t largestDifference = 0;
        RunBlocksAndDraws(
            signal.size(), blockSize,
            [&](size_t begin, size_t end)
            {
                double blockPeak = 0.0;
                for (size_t i = begin; i < end; ++i)
                {
                    const double magnitude = std::fabs(signal[i]);
                    blockPeak = magnitude > blockPeak ? magnitude : blockPeak;
                    held = magnitude > held ? magnitude : held;
                    held = std::clamp(held, ControlPeakMeter::floorLevel, 1.0);
                    reference.follower.Step(20.0 * std::log10(held));
                }
                rig.meter->Advance(blockPeak, static_cast<int64_t>(end - begin));
            },
            [&]
            {
                const int32_t shown = rig.DrawnFrame();
                held = ControlPeakMeter::floorLevel;
                largestDifference = std::max(
                    largestDifference, std::abs(shown - rig.meter->FrameForDb(reference.follower.value)));
            });
        EXPECT_LE(largestDifference, 1) << "blocks of " << blockSize;
    }
}

TEST(MeterBallistics, ReductionShowsWithinOneFrameOfAPerSampleFollower)
{
    const std::vector<double> signal = MeterSignal(20 * static_cast<int32_t>(kRate), 99);
    for (int32_t blockSize : {1, 16, 64, 256, 512, 1024, 1764})
    {
        MeterRig<ControlReductionMeter> rig;
        PerSampleMeter reference(5000.0, 0.0, 0.0);
        double held = 0.0;
        int32_t largestDifference = 0;
        RunBlocksAndDraws(
            signal.size(), blockSize,
            [&](size_t begin, size_t end)
            {
                double deepest = 0.0;
                for (size_t i = begin; i < end; ++i)
                {
                    const double db = -30.0 * std::min(1.0, std::fabs(signal[i])); // NaN stays NaN
                    deepest = db < deepest ? db : deepest;
                    held = db < held ? db : held;
                    held = std::clamp(held, ControlReductionMeter::floorDb, 0.0);
                    reference.follower.Step(held);
                }
                rig.meter->Advance(deepest, static_cast<int64_t>(end - begin));
            },
            [&]
            {
                const int32_t shown = rig.DrawnFrame();
                held = 0.0;
                largestDifference = std::max(
                    largestDifference, std::abs(shown - rig.meter->FrameForDb(reference.follower.value)));
            });
        EXPECT_LE(largestDifference, 1) << "blocks of " << blockSize;
    }
}

TEST_F(PeakMeter, IgnoresBlocksWhileBypassedAndResumesFromThere)
{
    meter->Advance(std::pow(10.0, -10.5 / 20.0), 64);
    EXPECT_EQ(51, DrawnFrame());
    meter->SetBypassed(true);
    graphics.Paint({0, 0, 1, 1}); // clean
    const double shown = meter->DisplayDb();
    for (int32_t i = 0; i < 689; ++i)
        meter->Advance(i % 2 ? 1.0 : 0.0, 64);
    EXPECT_EQ(shown, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak());
    EXPECT_FALSE(meter->NeedsDraw()) << "a frozen meter asks for no redraw";
    EXPECT_EQ(51, DrawnFrame());

    meter->SetBypassed(false);
    meter->Advance(1.0, 64);
    EXPECT_TRUE(meter->NeedsDraw());
    EXPECT_EQ(101, DrawnFrame());
}

TEST_F(PeakMeter, ResetRetunesTheFallAndShowsTheFloorWithoutResettingTheFollower)
{
    meter->Advance(1.0, 1);
    meter->Reset(48000.0);
    EXPECT_DOUBLE_EQ(std::exp(-5.0 / (5000.0 * 48000.0 * 0.001)), meter->Ballistics().fallCoefficient);
    EXPECT_DOUBLE_EQ(-21.0, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak());
    EXPECT_DOUBLE_EQ(0.0, meter->Ballistics().value) << "the follower keeps its value";
    meter->Advance(0.0, 1);
    EXPECT_GT(meter->DisplayDb(), -0.01) << "and continues from it without a jump";
}

TEST_F(ReductionMeter, StartsAtNoReductionWithTheOneSecondRecoveryFor44100Hz)
{
    EXPECT_EQ(-1, meter->ParamIndex());
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb());
    // The roles are swapped against the peak meter: a deeper reduction is a lower value and is
    // taken at once through the zero fall coefficient, while the way back up to 0 dB is slow.
    EXPECT_DOUBLE_EQ(0.9999773245201311, meter->Ballistics().riseCoefficient);
    EXPECT_DOUBLE_EQ(0.0, meter->Ballistics().fallCoefficient);
    EXPECT_EQ(1, DrawnFrame());
}

TEST_F(ReductionMeter, ShowsTheDeepestReductionSinceTheLastDraw)
{
    struct Case
    {
        double db;
        int32_t frame;
    };
    const Case cases[] = {
        {0.0, 1},
        {-0.21, 2},
        {-10.5, 51},
        {-21.0, 101},
        {-40.0, 101},
        {3.0, 1},
        {-0.1, 1},
        {-std::numeric_limits<double>::infinity(), 101},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const Case& c : cases)
    {
        MeterRig<ControlReductionMeter> fresh;
        fresh.meter->Advance(c.db, 1);
        EXPECT_EQ(c.frame, fresh.DrawnFrame()) << "reduction " << c.db;
    }
}

TEST_F(ReductionMeter, HoldsUntilDrawnThenRecoversWithAOneSecondTimeConstant)
{
    meter->Advance(-21.0, 64);
    meter->Advance(0.0, 1000);
    EXPECT_DOUBLE_EQ(-21.0, meter->DisplayDb());
    EXPECT_EQ(101, DrawnFrame());
    EXPECT_DOUBLE_EQ(0.0, meter->HeldDb());
    for (int32_t i = 0; i < 25; ++i)
        meter->Advance(0.0, kSamplesPerDraw);
    EXPECT_NEAR(-21.0 * std::exp(-1.0), meter->DisplayDb(), 0.01);
}

TEST_F(ReductionMeter, IgnoresBlocksWhileBypassed)
{
    meter->Advance(-10.5, 64);
    EXPECT_EQ(51, DrawnFrame());
    meter->SetBypassed(true);
    graphics.Paint({0, 0, 1, 1});
    for (int32_t i = 0; i < 100; ++i)
        meter->Advance(-20.0, 64);
    EXPECT_DOUBLE_EQ(-10.5, meter->DisplayDb());
    EXPECT_FALSE(meter->NeedsDraw());
    EXPECT_EQ(51, DrawnFrame());
}

TEST_F(ReductionMeter, ResetRetunesTheRecoveryAndShowsNoReduction)
{
    meter->Advance(-12.0, 1);
    meter->Reset(96000.0);
    EXPECT_DOUBLE_EQ(std::exp(-5.0 / (5000.0 * 96000.0 * 0.001)), meter->Ballistics().riseCoefficient);
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(0.0, meter->HeldDb());
    EXPECT_DOUBLE_EQ(-12.0, meter->Ballistics().value);
}

// A meter asks for a paint only when the frame it would show changes: in silence, or at a steady
// level, an open editor paints nothing; a level that moves the frame is painted at the next tick.
TEST_F(PeakMeter, AsksForAPaintOnlyWhenItsFrameChanges)
{
    DrawnFrame();
    meter->Advance(0.0, kSamplesPerDraw);
    EXPECT_FALSE(meter->NeedsDraw()) << "silence keeps the floor frame";
    meter->Advance(0.9, kSamplesPerDraw);
    EXPECT_TRUE(meter->NeedsDraw());
    const int32_t shown = DrawnFrame();
    EXPECT_GT(shown, 1);
    EXPECT_FALSE(meter->NeedsDraw()) << "drawn: nothing new until the level moves";
    // Back to silence: the hold ends at the tick, so the meter falls, frame by frame.
    int32_t paints = 0;
    for (int32_t tick = 0; tick < 400; ++tick) // 16 s: the fall has a one-second time constant
    {
        meter->Advance(0.0, kSamplesPerDraw);
        if (meter->NeedsDraw())
        {
            ++paints;
            DrawnFrame();
        }
    }
    EXPECT_EQ(DrawnFrame(), 1) << "fell back to the floor";
    EXPECT_GT(paints, 0);
    EXPECT_LT(paints, 200) << "no paints once at the floor";
}

TEST_F(ReductionMeter, AsksForAPaintOnlyWhenItsFrameChanges)
{
    DrawnFrame();
    meter->Advance(0.0, kSamplesPerDraw);
    EXPECT_FALSE(meter->NeedsDraw());
    meter->Advance(-12.0, kSamplesPerDraw);
    EXPECT_TRUE(meter->NeedsDraw());
    DrawnFrame();
    EXPECT_FALSE(meter->NeedsDraw());
}

} // namespace
