// What the adapter tells the host and accepts from it beyond the plain opcodes: the call that
// makes a host re-read the parameters, values outside 0..1, and the bypass switch.
#include "TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Index 0 asks for the whole bank and 1 for the current program. The bytes are copied out at once,
// so later chunk calls cannot change what a test holds. A size of zero or less, or a null pointer,
// gives an empty vector.
std::vector<uint8_t> ChunkOf(TestPlugin& effect, bool bank)
{
    void* data = nullptr;
    const intptr_t size = effect.Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

// The host is declared before the plug-in, so it is built first and destroyed last, and is still
// there for any callback made while the plug-in lives.
class HostTrafficTest : public ::testing::Test
{
protected:
    RecordingHost host;
    std::unique_ptr<TestPlugin> plugin = std::make_unique<TestPlugin>();
};

TEST_F(HostTrafficTest, HostIsToldToReReadParametersAfterProgramSwitchesAndChunkLoads)
{
    // Whether another thread could take the plug-in's lock while the host was being told: the
    // host may call back in from any thread, so the call must come after the lock is released.
    std::vector<bool> lockFree;
    host.onCall = [&](int32_t opcode)
    {
        if (opcode != audioMasterUpdateDisplay)
            return;
        bool free = false;
        std::thread(
            [&]
            {
                free = plugin->Lock().TryLock();
                if (free)
                    plugin->Lock().Unlock();
            })
            .join();
        lockFree.push_back(free);
    };
    plugin->Dispatch(effSetProgram, 0, 2);
    // A host that brackets its switch reads the values itself: telling it would only read as the
    // plug-in's own change.
    host.Clear();
    plugin->Dispatch(effBeginSetProgram);
    plugin->Dispatch(effSetProgram, 0, 3);
    plugin->Dispatch(effEndSetProgram);
    EXPECT_EQ(host.Count(audioMasterUpdateDisplay), 0) << "bracketed program switch";
    EXPECT_EQ(plugin->Dispatch(effGetProgram), 3);
    plugin->Dispatch(effSetProgram, 0, 1); // so the program chunk below holds the second program
    std::vector<uint8_t> program = ChunkOf(*plugin, false);
    std::vector<uint8_t> bank = ChunkOf(*plugin, true);
    std::vector<uint8_t> junk(8, 0x55);

    struct Case
    {
        const char* what;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        std::vector<uint8_t>* chunk;
        int32_t updates;
    };
    const Case cases[] = {
        {"program switch", effSetProgram, 0, 0, nullptr, 1},
        {"switch to the current program", effSetProgram, 0, 0, nullptr, 1},
        {"no such program", effSetProgram, 0, 6, nullptr, 0},
        {"program chunk", effSetChunk, 1, 0, &program, 1},
        {"bank chunk", effSetChunk, 0, 0, &bank, 1},
        {"refused chunk", effSetChunk, 1, 0, &junk, 0},
        {"program name", effSetProgramName, 0, 0, nullptr, 0},
        {"parameter text", effString2Parameter, kMix, 0, nullptr, 0},
    };
    char text[] = "12";
    for (const Case& c : cases)
    {
        host.Clear();
        lockFree.clear();
        void* ptr = c.chunk ? static_cast<void*>(c.chunk->data()) : static_cast<void*>(text);
        const intptr_t value = c.chunk ? static_cast<intptr_t>(c.chunk->size()) : c.value;
        plugin->Dispatch(c.opcode, c.index, value, ptr);
        EXPECT_EQ(host.Count(audioMasterUpdateDisplay), c.updates) << c.what;
        EXPECT_EQ(lockFree, std::vector<bool>(c.updates, true)) << c.what;
    }
    host.Clear();
    plugin->Effect()->setParameter(plugin->Effect(), kMix, 0.5f);
    EXPECT_TRUE(host.calls.empty()) << "automation the host sent is not echoed";
}

TEST_F(HostTrafficTest, NormalizedValuesOutsideTheRangeAreLimitedWhereTheyEnter)
{
    auto* editor = new FakeEditor;
    plugin->Fx().AttachEditor(editor);
    struct Case
    {
        int32_t index;
        float input;
        float normalized;
        const char* text;
    };
    // Input and MakeUp run from -24 to 24, so a normalized -1 is stored as 0 and reads "-24.0",
    // and 2 is stored as 1 and reads "24.0". The last row lies inside the range and must pass
    // through unchanged.
    const Case cases[] = {
        {kCompress, -1.0f, 0.0f, "0"}, {kInput, -1.0f, 0.0f, "-24.0"},   {kInput, 2.0f, 1.0f, "24.0"},
        {kMix, 1.5f, 1.0f, "100"},     {kMakeUp, -0.25f, 0.0f, "-24.0"}, {kBypass, -3.0f, 0.0f, "off"},
        {kBypass, 7.0f, 1.0f, "on"},   {kMix, 0.7f, 0.7f, "70"},
    };
    AEffect* e = plugin->Effect();
    for (const Case& c : cases)
    {
        for (bool fromEditor : {false, true})
        {
            editor->pushes.clear();
            host.Clear();
            // Every pass starts from 0.5, so the limited value is a real change even if the pass
            // before left the parameter there. This also pushes 0.5 to the editor, which is why
            // the last push is examined below.
            e->setParameter(e, c.index, 0.5f);
            if (fromEditor)
                plugin->Fx().SetParameterFromEditor(c.index, c.input);
            else
                e->setParameter(e, c.index, c.input);
            EXPECT_FLOAT_EQ(e->getParameter(e, c.index), c.normalized) << c.index << " " << c.input;
            char display[64] = {};
            plugin->Dispatch(effGetParamDisplay, c.index, 0, display);
            EXPECT_STREQ(display, c.text) << c.index << " " << c.input;
            if (fromEditor)
            {
                // Stopping here on a wrong count also protects calls.back() from an empty list.
                ASSERT_EQ(host.Count(audioMasterAutomate), 1);
                EXPECT_FLOAT_EQ(host.calls.back().opt, c.normalized) << "the host hears the stored value";
            }
            else
            {
                ASSERT_FALSE(editor->pushes.empty());
                EXPECT_FLOAT_EQ(static_cast<float>(editor->pushes.back().value), c.normalized)
                    << "the controls get the limited value";
            }
        }
    }

    char text[64] = {};
    // The parameter index travels in value and the normalized value in opt, so -1 for Input must
    // give the text that belongs to 0.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, kInput, text, -1.0f), 0xBEEF);
    EXPECT_STREQ(text, "-24.0") << "the text of a normalized value is limited too";
}

TEST_F(HostTrafficTest, BypassIsASwitchTheOtherParametersHaveNoProperties)
{
    // Starting at -1 includes an index that no parameter has.
    for (int32_t index = -1; index <= 5; ++index)
    {
        VstParameterProperties properties;
        // The fill pattern makes both kinds of mistake visible: a field left unset in an accepted
        // answer and a byte written in a refused one.
        std::memset(&properties, 0x5A, sizeof properties);
        const intptr_t answer = plugin->Dispatch(effGetParameterProperties, index, 0, &properties);
        if (index == kBypass)
        {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(properties.flags, kVstParameterIsSwitch);
            EXPECT_STREQ(properties.label, "Bypass");
            EXPECT_STREQ(properties.shortLabel, "Bypass");
            EXPECT_EQ(properties.stepFloat, 0.0f) << "the fields no flag names are cleared";
            continue;
        }
        EXPECT_EQ(answer, 0) << index;
        VstParameterProperties untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        // Comparing whole structs byte by byte works here, padding included, because both were
        // filled by the same memset.
        EXPECT_EQ(std::memcmp(&properties, &untouched, sizeof properties), 0) << index;
    }
    // With nowhere to write, even the bypass parameter answers 0.
    EXPECT_EQ(plugin->Dispatch(effGetParameterProperties, kBypass, 0, nullptr), 0);
}

TEST_F(HostTrafficTest, HostBypassIsAStateOfItsOwnBesideTheBypassParameter)
{
    char bypass[] = "bypass";
    EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, bypass), 1);
    auto* editor = new FakeEditor;
    plugin->Fx().AttachEditor(editor);

    // The host's switch never moves the parameter (the host could not be told when the editor
    // moves it back); the effect hears of each change once, and the host is not called back.
    struct Step
    {
        intptr_t value;
        bool hostBypassed;
        std::vector<std::string> log;
    };
    const Step steps[] = {{1, true, {"HostBypass on"}},
                          {5, true, {}},
                          {0, false, {"HostBypass off"}},
                          {0, false, {}},
                          {-1, true, {"HostBypass on"}}};
    for (const Step& step : steps)
    {
        plugin->Fx().log.clear();
        editor->pushes.clear();
        host.Clear();
        EXPECT_EQ(plugin->Dispatch(effSetBypass, 0, step.value), 1) << step.value;
        EXPECT_EQ(plugin->Fx().IsHostBypassed(), step.hostBypassed) << step.value;
        EXPECT_EQ(plugin->Fx().log, step.log) << step.value;
        EXPECT_EQ(plugin->Get(kBypass), 0.0f) << step.value;
        EXPECT_TRUE(editor->pushes.empty()) << step.value;
        EXPECT_TRUE(host.calls.empty()) << step.value;
    }
    // Neither state moves the other, and the effect's state holds only the parameter.
    plugin->Effect()->setParameter(plugin->Effect(), kBypass, 1.0f);
    plugin->Effect()->setParameter(plugin->Effect(), kBypass, 0.0f);
    EXPECT_TRUE(plugin->Fx().IsHostBypassed());
    StateChunk withHostBypass;
    ASSERT_TRUE(plugin->Fx().SerializeParams(withHostBypass));
    EXPECT_EQ(plugin->Dispatch(effSetBypass, 0, 0), 1);
    StateChunk withoutHostBypass;
    ASSERT_TRUE(plugin->Fx().SerializeParams(withoutHostBypass));
    EXPECT_EQ(withHostBypass.Size(), withoutHostBypass.Size());
    EXPECT_EQ(std::memcmp(withHostBypass.Data(), withoutHostBypass.Data(), withHostBypass.Size()), 0);

    // An effect without a bypass parameter leaves the host's bypass to the host.
    plugin->Fx().SetBypassParameter(-1);
    EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, bypass), 0);
    EXPECT_EQ(plugin->Dispatch(effSetBypass, 0, 1), 0);
    EXPECT_FALSE(plugin->Fx().IsHostBypassed());
    EXPECT_EQ(plugin->Get(kBypass), 0.0f);
}
} // namespace
