// The level and reduction meters: which frame a pushed level shows, the hold between draws, the
// one-second fall, bypass and reset. Drawn from a strip whose frame k is one pixel of colour k,
// so the surface tells which frame Draw really chose.
#include "ControlPeakMeter.h"
#include "ControlReductionMeter.h"
#include "IGraphics.h"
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

constexpr int32_t kFrames = 101;
constexpr double kRate = 44100.0;
constexpr int32_t kSamplesPerDraw = 1764; // 25 draws per second at 44100 Hz

// One meter in a 1 x 1 editor, drawn from a strip whose frame k is the pixel 0xFF0000kk.
template <class Meter> struct MeterRig
{
    MeterRig() : graphics(nullptr, 1, 1, 25)
    {
        for (int32_t y = 0; y < kFrames; ++y)
            image.Row(y)[0] = 0xFF000000u | static_cast<uint32_t>(y + 1);
        graphics.CreateDrawSurface();
        meter = new Meter(nullptr, {0, 0, 1, 1}, BitmapStrip{&image, 1, kFrames, kFrames});
        graphics.AddControl(meter);
    }

    // Paints the editor and answers the frame the meter showed.
    int32_t DrawnFrame()
    {
        graphics.Paint({0, 0, 1, 1});
        return static_cast<int32_t>(graphics.DrawSurface()->Row(0)[0] & 0xFFu);
    }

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
    EXPECT_DOUBLE_EQ(std::pow(10.0, -1.05), ControlPeakMeter::floorLevel);
    EXPECT_DOUBLE_EQ(0.9999773245201311, meter->Ballistics().fallCoefficient);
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
        fresh.meter->PushPeak(c.level);
        EXPECT_EQ(c.frame, fresh.DrawnFrame()) << "level " << c.level;
        EXPECT_FALSE(std::isnan(fresh.meter->DisplayDb()));
    }
}

TEST_F(PeakMeter, HoldsAPeakUntilTheNextDrawThenFallsWithAOneSecondTimeConstant)
{
    meter->PushPeak(1.0);
    for (int32_t i = 0; i < 1000; ++i)
        meter->PushPeak(0.0);
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb()) << "the peak is held until it has been drawn";
    EXPECT_EQ(101, DrawnFrame());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak()) << "a draw starts a new hold";

    // Silence, drawn 25 times a second: one second later about -21 + 21 / e dB.
    int32_t samples = 0;
    int32_t firstFloorFrameAt = -1;
    while (samples < 7 * static_cast<int32_t>(kRate))
    {
        meter->PushPeak(0.0);
        ++samples;
        if (samples == static_cast<int32_t>(kRate))
        {
            EXPECT_NEAR(-21.0 + 21.0 * std::exp(-1.0), meter->DisplayDb(), 0.01);
            EXPECT_NEAR(-13.3, meter->DisplayDb(), 0.05);
        }
        if (samples % kSamplesPerDraw == 0 && DrawnFrame() == 1 && firstFloorFrameAt < 0)
            firstFloorFrameAt = samples;
    }
    ASSERT_GT(firstFloorFrameAt, 0);
    EXPECT_NEAR(5.3, firstFloorFrameAt / kRate, 0.05) << "frame 1 after about 5.3 s";
}

// The meter takes a logarithm only when its held peak changed; what it shows must not differ
// from taking it on every sample.
TEST_F(PeakMeter, ShowsExactlyWhatAFollowerOfEverySamplesLevelWouldShow)
{
    EnvelopeFollower reference(kRate, 0.0, 5000.0, -21.0, -5.0);
    reference.SetSampleRate(kRate);
    double held = ControlPeakMeter::floorLevel;
    uint32_t noise = 12345;
    for (int32_t i = 0; i < 20000; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double envelope = (i / 2000) % 2 ? 1.0 : 0.05; // loud and quiet stretches
        const double level = envelope * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 2.2;
        meter->PushPeak(level);
        held = std::max(held, std::fabs(level));
        held = std::clamp(held, ControlPeakMeter::floorLevel, 1.0);
        const double expected = reference.Step(20.0 * std::log10(held));
        ASSERT_EQ(expected, meter->DisplayDb()) << "sample " << i;
        if (i % 441 == 440)
        {
            DrawnFrame();
            held = ControlPeakMeter::floorLevel;
        }
    }
}

TEST_F(PeakMeter, IgnoresPushesWhileBypassedAndResumesFromThere)
{
    meter->PushPeak(std::pow(10.0, -10.5 / 20.0));
    EXPECT_EQ(51, DrawnFrame());
    meter->SetBypassed(true);
    graphics.Paint({0, 0, 1, 1}); // clean
    const double shown = meter->DisplayDb();
    for (int32_t i = 0; i < 44100; ++i)
        meter->PushPeak(i % 2 ? 1.0 : 0.0);
    EXPECT_EQ(shown, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak());
    EXPECT_FALSE(meter->NeedsDraw()) << "a frozen meter asks for no redraw";
    EXPECT_EQ(51, DrawnFrame());

    meter->SetBypassed(false);
    meter->PushPeak(1.0);
    EXPECT_TRUE(meter->NeedsDraw());
    EXPECT_EQ(101, DrawnFrame());
}

TEST_F(PeakMeter, ResetRetunesTheFallAndShowsTheFloorWithoutResettingTheFollower)
{
    meter->PushPeak(1.0);
    meter->Reset(48000.0);
    EXPECT_DOUBLE_EQ(std::exp(-5.0 / (5000.0 * 48000.0 * 0.001)), meter->Ballistics().fallCoefficient);
    EXPECT_DOUBLE_EQ(-21.0, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(ControlPeakMeter::floorLevel, meter->HeldPeak());
    EXPECT_DOUBLE_EQ(0.0, meter->Ballistics().value) << "the follower keeps its value";
    meter->PushPeak(0.0);
    EXPECT_GT(meter->DisplayDb(), -0.01) << "and continues from it without a jump";
}

TEST_F(ReductionMeter, StartsAtNoReductionWithTheOneSecondRecoveryFor44100Hz)
{
    EXPECT_EQ(-1, meter->ParamIndex());
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb());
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
        fresh.meter->PushReduction(c.db);
        EXPECT_EQ(c.frame, fresh.DrawnFrame()) << "reduction " << c.db;
    }
}

TEST_F(ReductionMeter, HoldsUntilDrawnThenRecoversWithAOneSecondTimeConstant)
{
    meter->PushReduction(-21.0);
    for (int32_t i = 0; i < 1000; ++i)
        meter->PushReduction(0.0);
    EXPECT_DOUBLE_EQ(-21.0, meter->DisplayDb());
    EXPECT_EQ(101, DrawnFrame());
    EXPECT_DOUBLE_EQ(0.0, meter->HeldDb());
    for (int32_t i = 0; i < static_cast<int32_t>(kRate); ++i)
        meter->PushReduction(0.0);
    EXPECT_NEAR(-21.0 * std::exp(-1.0), meter->DisplayDb(), 0.01);
}

TEST_F(ReductionMeter, IgnoresPushesWhileBypassed)
{
    meter->PushReduction(-10.5);
    EXPECT_EQ(51, DrawnFrame());
    meter->SetBypassed(true);
    graphics.Paint({0, 0, 1, 1});
    for (int32_t i = 0; i < 1000; ++i)
        meter->PushReduction(-20.0);
    EXPECT_DOUBLE_EQ(-10.5, meter->DisplayDb());
    EXPECT_FALSE(meter->NeedsDraw());
    EXPECT_EQ(51, DrawnFrame());
}

TEST_F(ReductionMeter, ResetRetunesTheRecoveryAndShowsNoReduction)
{
    meter->PushReduction(-12.0);
    meter->Reset(96000.0);
    EXPECT_DOUBLE_EQ(std::exp(-5.0 / (5000.0 * 96000.0 * 0.001)), meter->Ballistics().riseCoefficient);
    EXPECT_DOUBLE_EQ(0.0, meter->DisplayDb());
    EXPECT_DOUBLE_EQ(0.0, meter->HeldDb());
    EXPECT_DOUBLE_EQ(-12.0, meter->Ballistics().value);
}

// A stretch of output with loud and quiet parts, peaks above full scale and a NaN on one side.
void MakeMeterSignal(std::vector<double>& left, std::vector<double>& right, std::vector<double>& reductionDb)
{
    uint32_t noise = 777;
    for (int32_t i = 0; i < 30000; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double shape = (i / 3000) % 3 == 0 ? 1.3 : ((i / 3000) % 3 == 1 ? 0.02 : 0.4);
        const double x = shape * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 2.0;
        left.push_back(x);
        right.push_back(i % 7 == 0 ? -0.9 * x : 0.5 * x);
        reductionDb.push_back(-30.0 * std::fabs(x));
    }
    left[4321] = std::numeric_limits<double>::quiet_NaN();
    right[9876] = std::numeric_limits<double>::infinity();
    reductionDb[5555] = std::numeric_limits<double>::quiet_NaN();
}

// The block pushes are the per-frame pushes run over a block: the same shown level, hold and
// follower after every block, whatever the block sizes, with draws between blocks and a
// stretch of bypass.
TEST(MeterBlockPush, PeakBlocksGiveExactlyThePerFrameState)
{
    std::vector<double> left, right, reductionDb;
    MakeMeterSignal(left, right, reductionDb);
    MeterRig<ControlPeakMeter> byFrame;
    MeterRig<ControlPeakMeter> byBlock;
    const int32_t sizes[] = {512, 64, 1, 333, 1764, 7};
    size_t at = 0;
    for (int32_t block = 0; at < left.size(); ++block)
    {
        const int32_t size =
            std::min<int32_t>(sizes[block % std::size(sizes)], static_cast<int32_t>(left.size() - at));
        const bool bypass = block >= 40 && block < 44;
        byFrame.meter->SetBypassed(bypass);
        byBlock.meter->SetBypassed(bypass);
        for (int32_t i = 0; i < size; ++i)
            byFrame.meter->PushPeak(std::fmax(std::fabs(left[at + i]), std::fabs(right[at + i])));
        byBlock.meter->PushPeakBlock(&left[at], &right[at], size);
        at += static_cast<size_t>(size);
        ASSERT_EQ(byFrame.meter->DisplayDb(), byBlock.meter->DisplayDb()) << "block " << block;
        ASSERT_EQ(byFrame.meter->HeldPeak(), byBlock.meter->HeldPeak()) << "block " << block;
        ASSERT_EQ(byFrame.meter->Ballistics().value, byBlock.meter->Ballistics().value) << "block " << block;
        ASSERT_EQ(byFrame.meter->NeedsDraw(), byBlock.meter->NeedsDraw()) << "block " << block;
        if (block % 3 == 2)
        {
            ASSERT_EQ(byFrame.DrawnFrame(), byBlock.DrawnFrame()) << "block " << block;
        }
    }
    byBlock.meter->PushPeakBlock(left.data(), right.data(), 0);
    EXPECT_EQ(byFrame.meter->DisplayDb(), byBlock.meter->DisplayDb()) << "an empty block changes nothing";
}

TEST(MeterBlockPush, ReductionBlocksGiveExactlyThePerFrameState)
{
    std::vector<double> left, right, reductionDb;
    MakeMeterSignal(left, right, reductionDb);
    MeterRig<ControlReductionMeter> byFrame;
    MeterRig<ControlReductionMeter> byBlock;
    const int32_t sizes[] = {512, 64, 1, 333, 1764, 7};
    const double mixShare = 0.71;
    size_t at = 0;
    for (int32_t block = 0; at < reductionDb.size(); ++block)
    {
        const int32_t size =
            std::min<int32_t>(sizes[block % std::size(sizes)], static_cast<int32_t>(reductionDb.size() - at));
        const bool bypass = block >= 40 && block < 44;
        byFrame.meter->SetBypassed(bypass);
        byBlock.meter->SetBypassed(bypass);
        for (int32_t i = 0; i < size; ++i)
            byFrame.meter->PushReduction(mixShare * reductionDb[at + i]);
        byBlock.meter->PushReductionBlock(&reductionDb[at], mixShare, size);
        at += static_cast<size_t>(size);
        ASSERT_EQ(byFrame.meter->DisplayDb(), byBlock.meter->DisplayDb()) << "block " << block;
        ASSERT_EQ(byFrame.meter->HeldDb(), byBlock.meter->HeldDb()) << "block " << block;
        ASSERT_EQ(byFrame.meter->Ballistics().value, byBlock.meter->Ballistics().value) << "block " << block;
        if (block % 3 == 2)
        {
            ASSERT_EQ(byFrame.DrawnFrame(), byBlock.DrawnFrame()) << "block " << block;
        }
    }
}

} // namespace

namespace
{
// A meter asks for a paint only when the frame it would show changes: in silence, or at a steady
// level, an open editor paints nothing; a level that moves the frame is painted at the next tick.
TEST_F(PeakMeter, AsksForAPaintOnlyWhenItsFrameChanges)
{
    DrawnFrame();
    std::vector<double> silence(kSamplesPerDraw, 0.0);
    meter->PushPeakBlock(silence.data(), silence.data(), kSamplesPerDraw);
    EXPECT_FALSE(meter->NeedsDraw()) << "silence keeps the floor frame";
    std::vector<double> loud(kSamplesPerDraw, 0.9);
    meter->PushPeakBlock(loud.data(), loud.data(), kSamplesPerDraw);
    EXPECT_TRUE(meter->NeedsDraw());
    const int32_t shown = DrawnFrame();
    EXPECT_GT(shown, 1);
    EXPECT_FALSE(meter->NeedsDraw()) << "drawn: nothing new until the level moves";
    // Back to silence: the hold ends at the tick, so the meter falls, frame by frame.
    int32_t paints = 0;
    for (int32_t tick = 0; tick < 400; ++tick) // 16 s: the fall has a one-second time constant
    {
        meter->PushPeakBlock(silence.data(), silence.data(), kSamplesPerDraw);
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
    std::vector<double> none(kSamplesPerDraw, 0.0);
    meter->PushReductionBlock(none.data(), 1.0, kSamplesPerDraw);
    EXPECT_FALSE(meter->NeedsDraw());
    std::vector<double> deep(kSamplesPerDraw, -12.0);
    meter->PushReductionBlock(deep.data(), 1.0, kSamplesPerDraw);
    EXPECT_TRUE(meter->NeedsDraw());
    DrawnFrame();
    EXPECT_FALSE(meter->NeedsDraw());
}
} // namespace
