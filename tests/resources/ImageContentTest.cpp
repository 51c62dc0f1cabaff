// What the editor relies on inside the strips: areas left clear for readouts and overlaps, a
// visible change for every value step, and bars that grow from the right end.

#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace
{

struct Strip
{
    RgbaImage image;
    int frameHeight = 0;
    int frames = 0;

    const std::uint8_t* At(int frame, int x, int y) const
    {
        return image.At(x, (frame - 1) * frameHeight + y);
    }

    bool FramesEqual(int a, int b) const
    {
        const std::size_t frameBytes = static_cast<std::size_t>(image.width) * frameHeight * 4;
        return std::memcmp(At(a, 0, 0), At(b, 0, 0), frameBytes) == 0;
    }

    // Rows (inside the frame) at which frames a and b differ, as [first, last]; -1 when equal.
    std::pair<int, int> DifferingRows(int a, int b) const
    {
        int first = -1;
        int last = -1;
        for (int y = 0; y < frameHeight; ++y)
        {
            if (std::memcmp(At(a, 0, y), At(b, 0, y), static_cast<std::size_t>(image.width) * 4) != 0)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        return {first, last};
    }

    // Largest alpha inside the frame-relative rectangle [x0, x1) x [y0, y1), over all frames.
    int MaxAlpha(int x0, int y0, int x1, int y1) const
    {
        int alpha = 0;
        for (int f = 1; f <= frames; ++f)
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    alpha = std::max<int>(alpha, At(f, x, y)[3]);
        return alpha;
    }
};

class ImageContent : public ::testing::Test
{
protected:
    static const Strip& Load(const char* fileName)
    {
        static std::map<std::string, Strip> cache;
        auto found = cache.find(fileName);
        if (found == cache.end())
        {
            Strip strip;
            strip.image = DecodeStrip(fileName, 1, &strip.frames);
            strip.frameHeight = strip.frames > 0 ? strip.image.height / strip.frames : 0;
            found = cache.emplace(fileName, std::move(strip)).first;
        }
        return found->second;
    }

    static const Strip& Require(const char* fileName)
    {
        const Strip& strip = Load(fileName);
        EXPECT_GT(strip.image.width, 0) << fileName << " did not decode";
        return strip;
    }
};

TEST_F(ImageContent, EveryStripShowsEachStepAsADifferentFrame)
{
    for (const char* name :
         {"gruffo.png", "bypass.png", "knob.png", "reduction.png", "slider.png", "volume.png"})
    {
        const Strip& strip = Require(name);
        if (strip.image.width == 0)
            continue;
        for (int f = 1; f < strip.frames; ++f)
        {
            EXPECT_FALSE(strip.FramesEqual(f, f + 1)) << name << ": frames " << f << " and " << f + 1;
        }
    }
}

TEST_F(ImageContent, KnobLeavesTheReadoutCornerClear)
{
    // The knob's readout sits at x 9..33, y 140..152 of the knob's frame, over a window painted
    // on the background; the knob must not cover it at any value.
    const Strip& knob = Require("knob.png");
    if (knob.image.width == 0)
        return;
    EXPECT_EQ(0, knob.MaxAlpha(9, 140, 34, 152));
}

TEST_F(ImageContent, SliderKeepsReadoutRowsAndOverlapColumnsClear)
{
    const Strip& slider = Require("slider.png");
    if (slider.image.width == 0)
        return;
    // Readouts on the fader's top edge: MakeUp at x 9..34, Input at x 90..115, rows up to 8.
    EXPECT_EQ(0, slider.MaxAlpha(9, 0, 35, 9));
    EXPECT_EQ(0, slider.MaxAlpha(90, 0, 116, 9));
    // The two faders overlap in editor columns 160..163: the right edge of one frame and the left
    // edge of the other must both be empty, whatever their values.
    EXPECT_EQ(0, slider.MaxAlpha(0, 0, 4, 69));
    EXPECT_EQ(0, slider.MaxAlpha(133, 0, 137, 69));
}

TEST_F(ImageContent, LevelMeterRisesFromTheBottom)
{
    const Strip& meter = Require("volume.png");
    if (meter.image.width == 0)
        return;
    // One step up lights a row or two at the very bottom and nothing else.
    const auto [first, last] = meter.DifferingRows(1, 2);
    EXPECT_GE(first, 239 - 4);
    EXPECT_EQ(238, last);
    // The last step finishes the top of the bar.
    const auto [top, bottom] = meter.DifferingRows(100, 101);
    EXPECT_EQ(0, top);
    EXPECT_LE(bottom, 3);
}

TEST_F(ImageContent, ReductionMeterGrowsDownFromTheTop)
{
    const Strip& meter = Require("reduction.png");
    if (meter.image.width == 0)
        return;
    const auto [first, last] = meter.DifferingRows(1, 2);
    EXPECT_EQ(0, first);
    EXPECT_LE(last, 3);
    const auto [top, bottom] = meter.DifferingRows(100, 101);
    EXPECT_GE(top, 239 - 4);
    EXPECT_EQ(238, bottom);
}

TEST_F(ImageContent, BypassedFrameShowsARedLampTheActiveOneDoesNot)
{
    const Strip& bypass = Require("bypass.png");
    if (bypass.image.width == 0)
        return;
    const auto countRed = [&](int frame)
    {
        int red = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 70; ++x)
            {
                const std::uint8_t* p = bypass.At(frame, x, y);
                red += p[3] > 200 && p[0] > 200 && p[1] < 120 && p[2] < 100;
            }
        return red;
    };
    EXPECT_EQ(0, countRed(1));
    EXPECT_GT(countRed(2), 40);
}

} // namespace
