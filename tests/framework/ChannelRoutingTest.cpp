#include "TestEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct ChannelTextCase
{
    // The text holds pairs of inputs-outputs separated by spaces. The expected channel counts in
    // each row equal the largest input and output figures among its configurations.
    const char* text;
    std::vector<std::pair<int32_t, int32_t>> configs;
    int32_t inputs;
    int32_t outputs;
};

class ChannelText : public testing::TestWithParam<ChannelTextCase>
{
};

TEST_P(ChannelText, GivesConfigurationsAndChannels)
{
    const ChannelTextCase& c = GetParam();
    FiveParamEffect effect(c.text);
    std::vector<std::pair<int32_t, int32_t>> configs;
    for (int32_t i = 0; i < effect.ChannelConfigCount(); ++i)
        configs.emplace_back(effect.ChannelConfigAt(i)->inputs, effect.ChannelConfigAt(i)->outputs);
    EXPECT_EQ(configs, c.configs) << '"' << c.text << '"';
    EXPECT_EQ(effect.InputCount(), c.inputs);
    EXPECT_EQ(effect.OutputCount(), c.outputs);
}

INSTANTIATE_TEST_SUITE_P(IEffectBase, ChannelText,
                         testing::Values(ChannelTextCase{"1-1 2-2", {{1, 1}, {2, 2}}, 2, 2},
                                         ChannelTextCase{"2-2", {{2, 2}}, 2, 2},
                                         ChannelTextCase{"1-1  2-2", {{1, 1}, {2, 2}, {2, 2}}, 2, 2},
                                         ChannelTextCase{"", {{0, 0}}, 0, 0},
                                         ChannelTextCase{"1-2", {{1, 2}}, 1, 2},
                                         ChannelTextCase{"x-1 3", {{0, 0}, {3, 0}}, 3, 0},
                                         // Numbers read as C's %d reads them: signs, leading white
                                         // space, and a pair that stops where it stops scanning.
                                         ChannelTextCase{"+2-+2", {{2, 2}}, 2, 2},
                                         ChannelTextCase{"-1--1 \t2-2", {{-1, -1}, {2, 2}}, 2, 2},
                                         ChannelTextCase{"2-x 1 -2", {{2, 0}, {1, 0}, {-2, 0}}, 2, 0},
                                         ChannelTextCase{"+-1-1 99999999999-1", {{0, 0}, {0, 0}}, 0, 0}));

// Both counts must fit the same configuration: 2 in and 1 out fails for "1-1 2-2" although each
// number occurs in it. The empty text accepts 0-0 through its single 0-0 configuration.
TEST(IEffectBase, LegalIOMatchesAConfigurationWithNegativeAsAny)
{
    FiveParamEffect both("1-1 2-2");
    EXPECT_TRUE(both.LegalIO(1, -1));
    EXPECT_TRUE(both.LegalIO(2, 2));
    EXPECT_FALSE(both.LegalIO(2, 1));
    EXPECT_TRUE(both.LegalIO(-1, -1));
    EXPECT_TRUE(both.LegalIO(-1, 1));
    FiveParamEffect stereo("2-2");
    EXPECT_FALSE(stereo.LegalIO(1, -1));
    FiveParamEffect none("");
    EXPECT_TRUE(none.LegalIO(0, 0));
    EXPECT_FALSE(none.LegalIO(1, -1));
}

// A pass-through effect that records how many frames each call of the effect received.
class RoutingEffect : public FiveParamEffect
{
public:
    using FiveParamEffect::FiveParamEffect;
    // Notes the size before handing over to the base copy, so a test can tell whether a long host
    // block was cut into pieces that fit the block size.
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override
    {
        ++calls;
        largestCall = std::max(largestCall, frames);
        IEffectBase::ProcessDoubleReplacing(inputs, outputs, frames);
    }
    int32_t calls = 0;
    int32_t largestCall = 0;
};

enum class Path
{
    Float,
    FloatAccumulate,
    Double,
};

enum class Expect
{
    A,          // the first host input array
    B,          // the second host input array
    Zero,       // silence
    Untouched,  // what the host array held before (7)
    UntouchedA, // 7 plus the first host input
    UntouchedB,
};

// The connection flags describe the effect's two channels, while hostInputs and hostOutputs
// describe the arrays the host passes. The two can differ: host arrays are matched to connected
// channels in order, so with the first input disconnected the host's only array A feeds the second
// channel.
struct RoutingCase
{
    const char* what;
    Path path;
    bool inputConnected[2];
    bool outputConnected[2];
    int32_t blockSize;
    int32_t frames;
    int32_t hostInputs; // arrays the host passes: A, then B
    // One entry per output array handed over, so its length also sets how many arrays RunBlock
    // creates.
    std::vector<Expect> hostOutputs;
};

class BlockRouting : public testing::TestWithParam<RoutingCase>
{
};

// Differs from every sample the table uses, so an array that was never written cannot pass for a
// copied or silent one.
constexpr double kUntouched = 7.0;
// Both ramps use multiples of 1/8, which float holds exactly, so results can be compared with ==
// even after narrowing and after adding 7. A is positive and B negative, which exposes swapped
// channels, and the value changes with each frame, which exposes a piece copied from the wrong
// offset.
double SampleA(int32_t j)
{
    return 0.5 + 0.25 * j;
}
double SampleB(int32_t j)
{
    return -0.125 * (j + 1);
}

double Expected(Expect e, int32_t j)
{
    switch (e)
    {
    case Expect::A:
        return SampleA(j);
    case Expect::B:
        return SampleB(j);
    case Expect::Zero:
        return 0.0;
    case Expect::Untouched:
        return kUntouched;
    case Expect::UntouchedA:
        return kUntouched + SampleA(j);
    case Expect::UntouchedB:
        return kUntouched + SampleB(j);
    }
    return 0.0;
}

// Runs one block with host arrays of the given sample type and returns the outputs. Both inputs
// are always filled, but only the first hostInputs pointers are passed on.
template <class Sample> std::vector<std::vector<Sample>> RunBlock(RoutingEffect& effect, const RoutingCase& c)
{
    std::vector<std::vector<Sample>> in(2, std::vector<Sample>(c.frames));
    for (int32_t j = 0; j < c.frames; ++j)
    {
        in[0][j] = static_cast<Sample>(SampleA(j));
        in[1][j] = static_cast<Sample>(SampleB(j));
    }
    // Prefilled with 7 so that accumulating shows as 7 plus the input and a skipped write stays
    // visible.
    std::vector<std::vector<Sample>> out(c.hostOutputs.size(), std::vector<Sample>(c.frames, kUntouched));
    std::vector<Sample*> inPointers;
    for (int32_t k = 0; k < c.hostInputs; ++k)
        inPointers.push_back(in[k].data());
    std::vector<Sample*> outPointers;
    for (auto& o : out)
        outPointers.push_back(o.data());
    // The choice is made at compile time because the pointer types differ: the branch for the
    // other sample type would not compile. Accumulating exists as a flag on the float call alone.
    if constexpr (std::is_same_v<Sample, float>)
        effect.ProcessFloatBlock(inPointers.data(), outPointers.data(), c.frames,
                                 c.path == Path::FloatAccumulate);
    else
        effect.ProcessDoubleBlock(inPointers.data(), outPointers.data(), c.frames);
    return out;
}

TEST_P(BlockRouting, ReachesTheHostOutputs)
{
    const RoutingCase& c = GetParam();
    RoutingEffect effect("1-1 2-2");
    for (int32_t i = 0; i < 2; ++i)
    {
        // Connects channel by channel, a range of length 1 each time, so that the flags of a row
        // may differ between the two channels.
        effect.ConnectInputs(i, 1, c.inputConnected[i]);
        effect.ConnectOutputs(i, 1, c.outputConnected[i]);
    }
    effect.SetBlockSize(c.blockSize);

    // Float results are widened to double, which loses nothing, so both paths share the comparison
    // below.
    std::vector<std::vector<double>> out;
    if (c.path == Path::Double)
        out = RunBlock<double>(effect, c);
    else
        for (auto& o : RunBlock<float>(effect, c))
            out.emplace_back(o.begin(), o.end());

    for (size_t k = 0; k < c.hostOutputs.size(); ++k)
        for (int32_t j = 0; j < c.frames; ++j)
            ASSERT_EQ(out[k][j], Expected(c.hostOutputs[k], j))
                << c.what << ": output " << k << " frame " << j;
    // A block size of 0 or less gives a limit of 0, which means the effect must not have been
    // handed any frames at all.
    EXPECT_LE(effect.largestCall, std::max(c.blockSize, 0)) << c.what << ": no piece beyond the buffers";
}

// Oversize rows must be split: 11 frames with a block size of 3 need at least four calls, and the
// output must still be continuous. With a block size of 0 or less nothing can be processed, so
// replacing calls write silence, while accumulating leaves the 7s as they were. In the row with
// the first output disconnected, the single host array receives the second channel, B. The row
// without frames passes no output arrays and has no samples to compare.
INSTANTIATE_TEST_SUITE_P(
    IEffectBase, BlockRouting,
    testing::Values(
        RoutingCase{
            "stereo 32-bit", Path::Float, {true, true}, {true, true}, 8, 8, 2, {Expect::A, Expect::B}},
        RoutingCase{
            "stereo 64-bit", Path::Double, {true, true}, {true, true}, 8, 8, 2, {Expect::A, Expect::B}},
        RoutingCase{
            "mono host 32-bit", Path::Float, {true, false}, {true, true}, 8, 8, 1, {Expect::A, Expect::Zero}},
        RoutingCase{"mono host 64-bit",
                    Path::Double,
                    {true, false},
                    {true, true},
                    8,
                    8,
                    1,
                    {Expect::A, Expect::Zero}},
        RoutingCase{"first input disconnected",
                    Path::Float,
                    {false, true},
                    {true, true},
                    8,
                    8,
                    1,
                    {Expect::Zero, Expect::A}},
        RoutingCase{"first input disconnected 64-bit",
                    Path::Double,
                    {false, true},
                    {true, true},
                    8,
                    8,
                    1,
                    {Expect::Zero, Expect::A}},
        RoutingCase{
            "first output disconnected", Path::Float, {true, true}, {false, true}, 8, 8, 2, {Expect::B}},
        RoutingCase{"accumulate",
                    Path::FloatAccumulate,
                    {true, true},
                    {true, true},
                    8,
                    8,
                    2,
                    {Expect::UntouchedA, Expect::UntouchedB}},
        RoutingCase{
            "shorter block", Path::Float, {true, true}, {true, true}, 16, 5, 2, {Expect::A, Expect::B}},
        RoutingCase{"oversize 32-bit in pieces",
                    Path::Float,
                    {true, true},
                    {true, true},
                    3,
                    11,
                    2,
                    {Expect::A, Expect::B}},
        RoutingCase{"oversize accumulate in pieces",
                    Path::FloatAccumulate,
                    {true, true},
                    {true, true},
                    4,
                    10,
                    2,
                    {Expect::UntouchedA, Expect::UntouchedB}},
        RoutingCase{"oversize 64-bit in pieces",
                    Path::Double,
                    {true, false},
                    {true, true},
                    3,
                    10,
                    1,
                    {Expect::A, Expect::Zero}},
        RoutingCase{"block size 0, 32-bit",
                    Path::Float,
                    {true, true},
                    {true, true},
                    0,
                    6,
                    2,
                    {Expect::Zero, Expect::Zero}},
        RoutingCase{"block size 0, accumulate",
                    Path::FloatAccumulate,
                    {true, true},
                    {true, true},
                    0,
                    6,
                    2,
                    {Expect::Untouched, Expect::Untouched}},
        RoutingCase{"block size 0, 64-bit",
                    Path::Double,
                    {true, true},
                    {true, true},
                    0,
                    6,
                    2,
                    {Expect::Zero, Expect::Zero}},
        RoutingCase{"negative block size",
                    Path::Double,
                    {true, true},
                    {true, true},
                    -4,
                    6,
                    2,
                    {Expect::Zero, Expect::Zero}},
        RoutingCase{"no frames", Path::Float, {true, true}, {true, true}, 8, 0, 2, {}}));

// The first stereo block leaves b in the second channel's buffer. Disconnecting that input stops
// it from being refilled but does not clear it, so the old samples keep coming out. Clearing is
// tied to an actual change of block size, here from 4 to 6.
TEST(IEffectBase, ADisconnectedInputReadsWhatWasLastWidenedUntilTheBlockSizeChanges)
{
    RoutingEffect effect("1-1 2-2");
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetBlockSize(4);
    std::vector<float> a{1, 2, 3, 4};
    std::vector<float> b{5, 6, 7, 8};
    std::vector<float> left(4);
    std::vector<float> right(4);
    float* stereoIn[] = {a.data(), b.data()};
    float* monoIn[] = {a.data()};
    float* out[] = {left.data(), right.data()};
    effect.ProcessFloatBlock(stereoIn, out, 4, false);

    effect.ConnectInputs(1, 1, false);
    // One host array is enough now, because a single input is still connected.
    effect.ProcessFloatBlock(monoIn, out, 4, false);
    EXPECT_EQ(right, b) << "the second input still holds the last widened block";

    effect.SetBlockSize(4);
    effect.ProcessFloatBlock(monoIn, out, 4, false);
    EXPECT_EQ(right, b) << "the same block size changes nothing";

    effect.SetBlockSize(6);
    effect.ProcessFloatBlock(monoIn, out, 4, false);
    EXPECT_EQ(right, std::vector<float>(4, 0.0f)) << "a new block size zeroes the buffers";
    EXPECT_EQ(left, a);
}

// Calls the base routine directly with one input and two outputs. The 9s in the arrays make sure
// the second output is really written with zeros and not just left alone.
TEST(IEffectBase, BaseProcessCopiesSharedChannelsAndSilencesTheRest)
{
    FiveParamEffect effect("1-2");
    double in[3] = {1, 2, 3};
    double left[3] = {9, 9, 9};
    double right[3] = {9, 9, 9};
    double* inputs[] = {in};
    double* outputs[] = {left, right};
    effect.ProcessDoubleReplacing(inputs, outputs, 3);
    EXPECT_EQ(std::vector<double>(left, left + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(right, right + 3), (std::vector<double>{0, 0, 0}));
}

TEST(IEffectBase, AConnectionRangePastTheChannelsStopsAtTheLast)
{
    FiveParamEffect effect("4-4");
    effect.ConnectInputs(0, 3, false);
    effect.ConnectInputs(3, 0x7FFFFFFF, true); // without overflow
    EXPECT_FALSE(effect.InputChannelAt(2)->connected);
    EXPECT_TRUE(effect.InputChannelAt(3)->connected);
}

TEST(IEffectBase, HostArraysThatAreMissingReadAsSilence)
{
    RoutingEffect effect("1-1 2-2");
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetBlockSize(4);
    std::vector<float> a{1, 2, 3, 4};
    std::vector<float> left(4, 7.0f);
    // The second entries are null although both channels are marked connected, so each pointer has
    // to be checked on its own. The first channel must still be copied, replacing the 7s in left.
    float* in[] = {a.data(), nullptr};
    float* out[] = {left.data(), nullptr};
    effect.ProcessFloatBlock(in, out, 4, false);
    EXPECT_EQ(left, a);
    effect.ProcessFloatBlock(nullptr, nullptr, 4, false); // nothing to read or write: no crash
}
} // namespace

namespace
{
// A block that comes while another thread changes the block size never leaves the host's output
// as it was: every sample of the sentinel the host put there is overwritten, with the effect's
// output or with silence.
TEST(ChannelRouting, ABlockDuringABlockSizeChangeLeavesNoStaleOutput)
{
    FiveParamEffect effect;
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetBlockSize(128);
    constexpr int32_t kFrames = 64;
    std::atomic<bool> done{false};
    std::atomic<bool> running{false};
    std::thread resizer(
        [&]
        {
            while (!running.load())
                std::this_thread::yield();
            for (int32_t n = 0; n < 4000; ++n)
                effect.SetBlockSize(n % 2 == 0 ? 64 : 128);
            done.store(true);
        });
    int64_t blocks = 0;
    int64_t stale = 0;
    std::vector<double> in(kFrames, 0.5), outLeft(kFrames), outRight(kFrames);
    std::vector<float> in32(kFrames, 0.5f), outLeft32(kFrames), outRight32(kFrames);
    while (!done.load() || blocks < 1000)
    {
        std::fill(outLeft.begin(), outLeft.end(), 777.0);
        std::fill(outRight.begin(), outRight.end(), 777.0);
        std::fill(outLeft32.begin(), outLeft32.end(), 777.0f);
        std::fill(outRight32.begin(), outRight32.end(), 777.0f);
        double* inputs[2] = {in.data(), in.data()};
        double* outputs[2] = {outLeft.data(), outRight.data()};
        float* inputs32[2] = {in32.data(), in32.data()};
        float* outputs32[2] = {outLeft32.data(), outRight32.data()};
        effect.ProcessDoubleBlock(inputs, outputs, kFrames);
        effect.ProcessFloatBlock(inputs32, outputs32, kFrames, false);
        running.store(true);
        for (int32_t i = 0; i < kFrames; ++i)
            stale += (outLeft[i] == 777.0) + (outRight[i] == 777.0) + (outLeft32[i] == 777.0f) +
                     (outRight32[i] == 777.0f);
        blocks += 2;
    }
    resizer.join();
    EXPECT_EQ(stale, 0);
    RecordProperty("silenced", std::to_string(effect.SilencedBlocks()) + " of " + std::to_string(blocks));
}
} // namespace
