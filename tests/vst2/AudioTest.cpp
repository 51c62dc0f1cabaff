// The audio and parameter callbacks of the record, and what they do with bad input.
#include "TestEffect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
class AudioTest : public ::testing::Test
{
protected:
    RecordingHost host;
    std::unique_ptr<TestPlugin> plugin = std::make_unique<TestPlugin>();
    AEffect* e = plugin->Effect();

    template <typename T> struct Block
    {
        explicit Block(int32_t frames, T fill = 0)
            : data(2, std::vector<T>(static_cast<size_t>(frames), fill)), pointers{data[0].data(),
                                                                                   data[1].data()}
        {
        }
        std::vector<std::vector<T>> data;
        T* pointers[4] = {};
    };
};

TEST_F(AudioTest, ThreeCallbacksReplaceOrAccumulate)
{
    Block<float> in(64), out(64, 1.0f);
    for (int32_t i = 0; i < 64; ++i)
    {
        in.data[0][i] = 0.01f * i;
        in.data[1][i] = -0.02f * i;
    }
    // out starts at 1.0, so sample 10 tells the two modes apart: 0.01 * 10 = 0.1 is halved to 0.05
    // here instead of giving 1.05, and the accumulating call below adds another 0.05 to reach 0.1.
    e->processReplacing(e, in.pointers, out.pointers, 64);
    EXPECT_FLOAT_EQ(out.data[0][10], 0.05f);
    EXPECT_FLOAT_EQ(out.data[1][10], -0.1f);
    e->process(e, in.pointers, out.pointers, 64);
    EXPECT_FLOAT_EQ(out.data[0][10], 0.1f) << "the accumulating callback adds";

    Block<double> din(64, 0.5), dout(64, 9.0);
    e->processDoubleReplacing(e, din.pointers, dout.pointers, 64);
    EXPECT_DOUBLE_EQ(dout.data[0][63], 0.25);
    EXPECT_DOUBLE_EQ(dout.data[1][0], 0.25);
}

TEST_F(AudioTest, InPlaceProcessing)
{
    // Input and output are the same memory here, so each sample has to be halved exactly once: 0.8
    // must give 0.4, not 0.2.
    Block<float> io(32, 0.8f);
    e->processReplacing(e, io.pointers, io.pointers, 32);
    EXPECT_FLOAT_EQ(io.data[1][31], 0.4f);
}

TEST_F(AudioTest, OversizeBlocksAreProcessedWhole)
{
    plugin->Dispatch(effSetBlockSize, 0, 256);
    const int32_t frames = 1000; // more than the host promised
    Block<float> in(frames, 1.0f), out(frames, -1.0f);
    e->processReplacing(e, in.pointers, out.pointers, frames);
    EXPECT_FLOAT_EQ(out.data[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out.data[0][frames - 1], 0.5f);
    EXPECT_FLOAT_EQ(out.data[1][frames - 1], 0.5f);
    Block<double> din(frames, 1.0), dout(frames, -1.0);
    e->processDoubleReplacing(e, din.pointers, dout.pointers, frames);
    EXPECT_DOUBLE_EQ(dout.data[1][frames - 1], 0.5);
}

TEST_F(AudioTest, EmptyNegativeAndMissingBlocksTouchNothing)
{
    Block<float> in(16, 1.0f), out(16, 7.0f);
    Block<double> din(16, 1.0), dout(16, 7.0);
    for (int32_t frames : {0, -1, -100000, std::numeric_limits<int32_t>::min()})
    {
        e->processReplacing(e, in.pointers, out.pointers, frames);
        e->process(e, in.pointers, out.pointers, frames);
        e->processDoubleReplacing(e, din.pointers, dout.pointers, frames);
    }
    e->processReplacing(e, nullptr, out.pointers, 16);
    e->processReplacing(e, in.pointers, nullptr, 16);
    e->processDoubleReplacing(e, nullptr, nullptr, 16);
    // One connected and one missing channel. Used as outputs, holes points channel 0 at the input
    // buffer, so the checks below look at out and dout, which must still hold their 7.0.
    float* holes[2] = {in.pointers[0], nullptr};
    e->processReplacing(e, holes, out.pointers, 16);
    e->process(e, in.pointers, holes, 16);
    EXPECT_EQ(out.data[0][0], 7.0f);
    EXPECT_EQ(out.data[1][15], 7.0f);
    EXPECT_EQ(dout.data[0][0], 7.0);
}

TEST_F(AudioTest, MonoHostFeedsOnlyConnectedChannels)
{
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    // The arrangement is passed twice, in the value argument and in the pointer argument. The
    // channel arrays below have a single entry, so reading a second pointer would run past their
    // end.
    plugin->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), &mono);
    std::vector<float> in(8, 1.0f), out(8, 3.0f);
    float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    e->processReplacing(e, inputs, outputs, 8);
    EXPECT_FLOAT_EQ(out[7], 0.5f);
}

TEST_F(AudioTest, ParameterCallbacksUseNormalizedValues)
{
    auto* editor = new FakeEditor;
    plugin->Fx().AttachEditor(editor);
    // Attaching may already push values or write to the log, so both are cleared to leave just
    // what setParameter causes.
    editor->pushes.clear();
    plugin->Fx().log.clear();

    EXPECT_FLOAT_EQ(e->getParameter(e, kCompress), 0.4f);
    EXPECT_FLOAT_EQ(e->getParameter(e, kInput), 0.5f);
    e->setParameter(e, kInput, 0.75f);
    // kInput runs from -24 to 24, so 0.75 becomes -24 + 0.75 * 48 = 12. The effect holds this
    // plain value, while the editor is sent the normalized 0.75.
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kInput), 12.0);
    ASSERT_EQ(editor->pushes.size(), 1u);
    EXPECT_EQ(editor->pushes[0].index, kInput);
    EXPECT_DOUBLE_EQ(editor->pushes[0].value, 0.75);
    EXPECT_TRUE(editor->pushes[0].isNormalized);
    EXPECT_THAT(plugin->Fx().log, ::testing::ElementsAre("ParameterChanged 3"));
    EXPECT_TRUE(host.calls.empty()) << "the host is not called back";

    e->setParameter(e, kBypass, 0.5f);
    EXPECT_EQ(plugin->Fx().Value(kBypass), 1.0);
    e->setParameter(e, kBypass, 0.4999f);
    EXPECT_EQ(plugin->Fx().Value(kBypass), 0.0);
}

TEST_F(AudioTest, OutOfRangeAndNonFiniteParameterValuesChangeNothing)
{
    plugin->Fx().log.clear();
    EXPECT_EQ(e->getParameter(e, 5), 0.0f);
    EXPECT_EQ(e->getParameter(e, -1), 0.0f);
    e->setParameter(e, 5, 0.5f);
    e->setParameter(e, -1, 0.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        e->setParameter(e, kMix, bad);
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kMix), 70.0);
    EXPECT_TRUE(plugin->Fx().log.empty());
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(std::isfinite(e->getParameter(e, i)));
}

// An effect whose hooks throw, as allocating effect code could: the callbacks stop the exception
// at the boundary, and the lock it was thrown under is free again afterwards.
class ThrowingEffect : public TestEffect
{
public:
    void Reset() override { throw std::runtime_error("Reset"); }
    void ParameterChanged(int32_t) override { throw std::runtime_error("ParameterChanged"); }
    void ProcessDoubleReplacing(double**, double**, int32_t) override { throw std::runtime_error("process"); }
};

TEST(AudioCallbackBoundary, ExceptionsFromTheEffectNeverReachTheHost)
{
    TestPlugin plugin(new ThrowingEffect);
    AEffect* e = plugin.Effect();
    std::vector<float> in(16, 1.0f), out(16, 0.0f);
    std::vector<double> din(16, 1.0), dout(16, 0.0);
    float* inputs[4] = {in.data(), in.data(), nullptr, nullptr};
    float* outputs[2] = {out.data(), out.data()};
    double* dinputs[4] = {din.data(), din.data(), nullptr, nullptr};
    double* doutputs[2] = {dout.data(), dout.data()};

    EXPECT_NO_THROW(e->setParameter(e, kMix, 0.25f));
    EXPECT_NO_THROW(e->processReplacing(e, inputs, outputs, 16));
    EXPECT_NO_THROW(e->process(e, inputs, outputs, 16));
    EXPECT_NO_THROW(e->processDoubleReplacing(e, dinputs, doutputs, 16));
    EXPECT_EQ(e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f), 0);
    EXPECT_DOUBLE_EQ(plugin.Fx().Value(kMix), 25.0) << "the value was stored before the hook threw";

    bool lockFree = false;
    std::thread other(
        [&]
        {
            lockFree = plugin.Lock().TryLock();
            if (lockFree)
                plugin.Lock().Unlock();
        });
    other.join();
    EXPECT_TRUE(lockFree);
}

TEST_F(AudioTest, NullPointersForEveryOpcodeThatTakesOne)
{
    auto* editor = new FakeEditor;
    plugin->Fx().AttachEditor(editor);
    const int32_t opcodes[] = {
        effSetProgramName,
        effGetProgramName,
        effGetParamLabel,
        effGetParamDisplay,
        effGetParamName,
        effEditGetRect,
        effGetChunk,
        effSetChunk,
        effProcessEvents,
        effString2Parameter,
        effGetProgramNameIndexed,
        effGetInputProperties,
        effGetOutputProperties,
        effSetSpeakerArrangement,
        effGetEffectName,
        effGetVendorString,
        effGetProductString,
        effVendorSpecific,
        effCanDo,
        effGetMidiKeyName,
        effGetSpeakerArrangement,
        effEditOpen,
        effEditClose,
    };
    // 23 opcodes with 6 indices make 138 calls, and surviving them is the main check. For the
    // chunk opcodes index 0 means bank and 1 program; the last four indices lie outside the five
    // parameters.
    for (int32_t opcode : opcodes)
        for (int32_t index : {0, 1, 7, 8, -1, 1000})
            plugin->Dispatch(opcode, index, 0, nullptr, 0.0f);
    // effSetProgramName with a null pointer was among the calls, so preset 0 must still have its
    // initial name.
    EXPECT_STREQ(plugin->Fx().PresetName(0), "Default");
}
} // namespace
