// The effect record and the dispatcher opcodes, driven through the record as a host drives them.
#include "TestEffect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using ::testing::ElementsAre;

namespace
{
// Members are destroyed in reverse order, so the plug-in goes first and the host is still there if
// the plug-in calls back on its way out.
class DispatcherTest : public ::testing::Test
{
protected:
    RecordingHost host;
    std::unique_ptr<TestPlugin> plugin = std::make_unique<TestPlugin>();

    // Asks for a text as a host does and returns what the buffer holds afterwards. The # fill
    // makes an unwritten buffer recognisable: if the opcode writes nothing, the result is 255 #
    // characters, ended by the zero set in the last byte. The dispatcher's answer is dropped, so
    // tests that need it call Dispatch themselves.
    std::string Text(int32_t opcode, int32_t index = 0)
    {
        char buffer[256];
        std::memset(buffer, '#', sizeof(buffer));
        buffer[255] = '\0';
        plugin->Dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    FakeEditor* AttachFakeEditor()
    {
        auto* editor = new FakeEditor;
        plugin->Fx().AttachEditor(editor); // the plug-in owns it from here
        return editor;
    }
};

TEST_F(DispatcherTest, RecordDescribesThePlugIn)
{
    const AEffect& e = *plugin->Effect();
    EXPECT_EQ(e.magic, 0x56737450);
    EXPECT_EQ(e.numPrograms, 6);
    EXPECT_EQ(e.numParams, 5);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    // The whole word is compared, so an extra bit fails as well. The editor flag is absent because
    // no editor is attached yet.
    EXPECT_EQ(e.flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing | effFlagsCanMono);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.ioRatio, 1.0f);
    // The static functions below receive the record and not the instance, so this pointer is their
    // way back to the plug-in. With a null object they answer 0.
    EXPECT_EQ(e.object, plugin.get());
    EXPECT_EQ(e.uniqueID, 0x527A7437); // "Rzt7"
    EXPECT_EQ(e.version, 10001);
    EXPECT_EQ(e.dispatcher, &IEffectVST::VSTDispatcher);
    EXPECT_EQ(e.process, &IEffectVST::VSTProcess);
    EXPECT_EQ(e.processReplacing, &IEffectVST::VSTProcessReplacing);
    EXPECT_EQ(e.processDoubleReplacing, &IEffectVST::VSTProcessDoubleReplacing);
    EXPECT_EQ(e.getParameter, &IEffectVST::VSTGetParameter);
    EXPECT_EQ(e.setParameter, &IEffectVST::VSTSetParameter);
    EXPECT_EQ(plugin->Fx().BlockSize(), 1024);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(plugin->Fx().InputChannelAt(i)->connected);
        EXPECT_TRUE(plugin->Fx().OutputChannelAt(i)->connected);
    }
}

TEST_F(DispatcherTest, MonoFlagFollowsTheChannelConfigurations)
{
    // With 2-2 as the sole input-output pair there is no mono layout, so the flag must stay clear.
    TestPlugin stereoOnly(&RecordingHost::Callback, "2-2");
    EXPECT_EQ(stereoOnly.Effect()->flags & effFlagsCanMono, 0);
    EXPECT_NE(plugin->Effect()->flags & effFlagsCanMono, 0);
}

TEST_F(DispatcherTest, FixedAnswers)
{
    struct Case
    {
        int32_t opcode;
        intptr_t expected;
    };
    const Case cases[] = {
        {effGetVstVersion, 2400},
        {effIdentify, 0x4E764566},
        {effGetVendorVersion, 10001},
        {effGetPlugCategory, 1},
        {effGetTailSize, 0},
        {effCanBeAutomated, 1},
        {effEditIdle, 0},
        {effIdle, 0},
        {effProcessVarIo, 0},
        {effGetVu, 0},
        {effEditDraw, 0},
        {effGetParameterProperties, 0},
        {effSetBypass, 1}, // value 0: the host's bypass stays off
        {effStartProcess, 0},
        {effStopProcess, 0},
        {effSetProcessPrecision, 0},
        {effShellGetNextPlugin, 0},
        {999, 0},
        {-7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin->Dispatch(c.opcode, 3, 0, nullptr), c.expected) << "opcode " << c.opcode;
}

TEST_F(DispatcherTest, IdentityTexts)
{
    EXPECT_EQ(Text(effGetEffectName), "Gravlen");
    EXPECT_EQ(Text(effGetVendorString), "Tessavoryworks");
    EXPECT_EQ(Text(effGetProductString), "");
    char name[64];
    EXPECT_EQ(plugin->Dispatch(effGetEffectName, 0, 0, name), 1);
    for (int32_t opcode : {effGetEffectName, effGetVendorString, effGetProductString})
        EXPECT_EQ(plugin->Dispatch(opcode, 0, 0, nullptr), 0);
}

TEST_F(DispatcherTest, ParameterTextsArriveWholeWithinTheInterfaceLimit)
{
    EXPECT_EQ(Text(effGetParamName, kCompress), "Compress"); // exactly the 8-character limit
    EXPECT_EQ(Text(effGetParamName, kMakeUp), "MakeUp");
    EXPECT_EQ(Text(effGetParamLabel, kCompress), "%");
    EXPECT_EQ(Text(effGetParamDisplay, kCompress), "40");
    EXPECT_EQ(Text(effGetParamDisplay, kBypass), "off");
    EXPECT_EQ(Text(effGetParamLabel, kBypass), "");
    EXPECT_EQ(Text(effGetParamLabel, kInput), "dB");
    // Out of range: the buffer stays as the host left it.
    for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
    {
        // Parameters run from 0 to 4, so 5 is the first index past the end. The ### is the start
        // of Text's fill, which shows that not even a terminator was written.
        EXPECT_EQ(Text(opcode, 5).substr(0, 3), "###");
        EXPECT_EQ(Text(opcode, -1).substr(0, 3), "###");
    }
}

TEST_F(DispatcherTest, LongPresetNameIsCutToTheProgramNameLimit)
{
    const std::string longName(200, 'x');
    plugin->Dispatch(effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
    char buffer[64];
    std::memset(buffer, '#', sizeof(buffer));
    plugin->Dispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kVstMaxProgNameLen));
    // The terminator sits at kVstMaxProgNameLen, so this is the first byte that must be left
    // alone. A copy that runs one byte too far fails here.
    EXPECT_EQ(buffer[kVstMaxProgNameLen + 1], '#');
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 0, 0, buffer), 1);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(kVstMaxProgNameLen));
    EXPECT_EQ(std::string(plugin->Fx().PresetName(0)), longName) << "the preset itself keeps its whole name";
}

TEST_F(DispatcherTest, ProgramNamesAndIndexedNames)
{
    EXPECT_EQ(Text(effGetProgramName), "Default");
    EXPECT_EQ(Text(effGetProgramNameIndexed, 1), "Hard Compress");
    char buffer[64] = "untouched";
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 1, 0, buffer), 1);
    // Valid indexes are 0 to 5. A refused index still empties the buffer, so the name from the
    // call before is gone, unlike the parameter texts, which leave the buffer as it was.
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 6, 0, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, -1, 0, buffer), 0);
    EXPECT_EQ(plugin->Dispatch(effGetProgramNameIndexed, 1, 0, nullptr), 0);

    plugin->Dispatch(effSetProgramName, 0, 0, const_cast<char*>("Mine"));
    EXPECT_EQ(Text(effGetProgramName), "Mine");
    plugin->Dispatch(effSetProgramName, 0, 0, const_cast<char*>(""));
    EXPECT_EQ(Text(effGetProgramName), "Mine") << "an empty name keeps the old one";
}

// A switch stores first and loads second. Mix is set to 0.25, which is 25 on its 0 to 100 range;
// program 1 then loads its own Compress of 72, and going back to 0 brings the 25 back. If the load
// came first, the edit would be lost.
TEST_F(DispatcherTest, ProgramSwitchStoresTheCurrentPresetFirst)
{
    plugin->Effect()->setParameter(plugin->Effect(), kMix, 0.25f);
    EXPECT_EQ(plugin->Dispatch(effSetProgram, 0, 1), 0);
    EXPECT_EQ(plugin->Dispatch(effGetProgram), 1);
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kCompress), 72.0);
    plugin->Dispatch(effSetProgram, 0, 0);
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kMix), 25.0) << "preset 0 took the changed Mix before the switch";

    // Out of range: nothing loads, the current preset stays (its state was stored all the same).
    for (intptr_t bad : {intptr_t{6}, intptr_t{-1}, static_cast<intptr_t>(INT64_C(0x100000001))})
    {
        // 0x100000001 has 1 in its low 32 bits, so a range check made after narrowing to int32_t
        // would take it for program 1 and load it. The check has to see the full value.
        plugin->Dispatch(effSetProgram, 0, bad);
        EXPECT_EQ(plugin->Dispatch(effGetProgram), 0);
    }
}

// The rows depend on their order, because the host extension flags add up in one plug-in:
// hasCockosExtensions sets bit 0, hasCockosViewAsConfig adds bit 1 and gives 3, and the next
// question leaves both set. The upper-case row adds no bit, since case counts in the comparison.
TEST_F(DispatcherTest, CanDoAnswers)
{
    struct Case
    {
        const char* text;
        intptr_t expected;
        int32_t flagsAfter;
    };
    const Case cases[] = {
        {"receiveVstTimeInfo", 1, 0},
        {"receiveVstEvents", 0, 0},
        {"receiveVstMidiEvent", 0, 0},
        {"sendVstEvents", 0, 0},
        {"sendVstMidiEvent", 0, 0},
        {"bypass", 1, 0},
        {"hasCockosExtensions", static_cast<intptr_t>(0xBEEF0000), 1},
        {"HASCOCKOSVIEWASCONFIG", 0, 1},
        {"hasCockosViewAsConfig", static_cast<intptr_t>(0xBEEF0000), 3},
        {"", 0, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.expected) << c.text;
        EXPECT_EQ(plugin->HostExtensionFlags(), c.flagsAfter) << c.text;
    }
    EXPECT_EQ(plugin->Dispatch(effCanDo, 0, 0, nullptr), 0);
}

// The text is the displayed value, not the normalized one. The leading number is read, 0 is taken
// if there is none, and the result is limited to the parameter's range: 250 becomes 100 on
// Compress, -99 becomes -24 on Input. A result of 1 means the text was dealt with, not that it
// held a number.
TEST_F(DispatcherTest, String2Parameter)
{
    struct Case
    {
        int32_t index;
        const char* text;
        intptr_t result;
        double value; // the parameter's value afterwards
    };
    // The plug-in is kept from row to row. After the 12 from "12abc", the text "abc" must really
    // write 0 and not keep the 12.
    const Case cases[] = {
        {kCompress, "55.5", 1, 55.5},  // no snapping to the step
        {kCompress, "250", 1, 100.0},  // limited to the range
        {kCompress, "12abc", 1, 12.0}, // the leading number
        {kCompress, "abc", 1, 0.0},    // no number: 0
        {kInput, "abc", 1, 0.0},       // 0 is inside -24..24
        {kInput, "-99", 1, -24.0},     {kInput, " -3.5e0 dB", 1, -3.5},
        {kMix, "inf", 1, 0.0},                                 // not a decimal number
        {kMix, "nan", 1, 0.0},         {kMix, "0x40", 1, 0.0}, // reads the leading 0 only
        {kMix, "1e999", 1, 100.0},                             // overflow stays finite and is limited
        {kBypass, "on", 1, 1.0},                               // display texts map exactly
        {kBypass, "off", 1, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(plugin->Dispatch(effString2Parameter, c.index, 0, const_cast<char*>(c.text)), c.result)
            << c.text;
        EXPECT_DOUBLE_EQ(plugin->Fx().Value(c.index), c.value) << c.text;
    }
}

TEST_F(DispatcherTest, String2ParameterRefusals)
{
    plugin->Dispatch(effString2Parameter, kBypass, 0, const_cast<char*>("on"));
    // Switching Bypass on has announced a change of its own. Emptying the log here lets the last
    // check prove that the calls below announced nothing, not even the null text that is answered
    // with 1.
    plugin->Fx().log.clear();
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, kBypass, 0, const_cast<char*>("ON")), 0)
        << "case-sensitive";
    // A number is refused although 1 is a value Bypass can hold, because this parameter goes by
    // its display texts.
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, kBypass, 0, const_cast<char*>("1")), 0);
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kBypass), 1.0);
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, kCompress, 0, nullptr), 1)
        << "null text: nothing changes";
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kCompress), 40.0);
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, 5, 0, const_cast<char*>("1")), 0);
    EXPECT_EQ(plugin->Dispatch(effString2Parameter, -1, 0, const_cast<char*>("1")), 0);
    EXPECT_TRUE(plugin->Fx().log.empty());
}

TEST_F(DispatcherTest, String2ParameterPushesRealValueToEditorAndAnnounces)
{
    FakeEditor* editor = AttachFakeEditor();
    // Whatever attaching the editor recorded is removed, so that the entries checked below belong
    // to this one parameter change.
    editor->pushes.clear();
    plugin->Fx().log.clear();
    host.Clear();
    plugin->Dispatch(effString2Parameter, kMakeUp, 0, const_cast<char*>("6.1"));
    ASSERT_EQ(editor->pushes.size(), 1u);
    EXPECT_EQ(editor->pushes[0].index, kMakeUp);
    EXPECT_DOUBLE_EQ(editor->pushes[0].value, 6.1);
    // The editor gets 6.1 in the parameter's own unit; the flag tells it not to treat the value as
    // a 0 to 1 position.
    EXPECT_FALSE(editor->pushes[0].isNormalized);
    EXPECT_THAT(plugin->Fx().log, ElementsAre("ParameterChanged 4"));
    EXPECT_TRUE(host.calls.empty()) << "the host is not called back";
}

// The index selects the query, the value argument carries the parameter and the float a normalized
// value. Query 7 writes the display text for that value: 0.5 on Mix reads 50.
TEST_F(DispatcherTest, VendorSpecificFormatAndSteppedQueries)
{
    char buffer[64] = "untouched";
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, kMix, buffer, 0.5f), 0xBEEF);
    EXPECT_STREQ(buffer, "50");
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, kBypass, buffer, 1.0f), 0xBEEF);
    EXPECT_STREQ(buffer, "on");
    // The marker is put back because the buffer now holds the bypass text. The next three calls
    // get the same 0xBEEF as a successful one, so the unchanged buffer is the sign that the index
    // or the NaN was refused.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, 5, buffer, 0.5f), 0xBEEF);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, -1, buffer, 0.5f), 0xBEEF);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, kMix, buffer, std::numeric_limits<float>::quiet_NaN()),
              0xBEEF);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 7, kMix, nullptr, 0.5f), 0);

    // For query 8 a parameter that does not exist answers 0, the same as Mix, so the answer does
    // not tell the two apart.
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 8, kBypass), 0xBEEF);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 8, kMix), 0);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 8, 5), 0);
    EXPECT_EQ(plugin->Dispatch(effVendorSpecific, 9, kBypass, buffer), 0);
}

TEST_F(DispatcherTest, PinProperties)
{
    struct Case
    {
        int32_t opcode;
        int32_t index;
        intptr_t result;
        int32_t flags;
        const char* label;
    };
    // The label number is the index plus one, and the first pin has one flag bit more than the
    // second, 3 against 1. A refused index leaves the structure alone.
    const Case cases[] = {
        {effGetInputProperties, 0, 1, 3, "Input 1"},   {effGetInputProperties, 1, 1, 1, "Input 2"},
        {effGetInputProperties, 2, 0, -5, "keep"},     {effGetInputProperties, -1, 0, -5, "keep"},
        {effGetOutputProperties, 0, 1, 3, "Output 1"}, {effGetOutputProperties, 1, 1, 1, "Output 2"},
        {effGetOutputProperties, 2, 0, -5, "keep"},
    };
    for (const Case& c : cases)
    {
        VstPinProperties pin{};
        std::strcpy(pin.label, "keep");
        pin.flags = -5;
        pin.arrangementType = 77;
        EXPECT_EQ(plugin->Dispatch(c.opcode, c.index, 0, &pin), c.result);
        EXPECT_EQ(pin.flags, c.flags);
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_EQ(pin.arrangementType, 77) << "fields the plug-in does not fill stay as they were";
    }
    EXPECT_EQ(plugin->Dispatch(effGetInputProperties, 0, 0, nullptr), 0);
}

TEST_F(DispatcherTest, EditorRectAndWindow)
{
    ERect* rect = nullptr;
    EXPECT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(plugin->Dispatch(effEditOpen, 0, 0, this), 0);
    EXPECT_EQ(plugin->Dispatch(effEditClose), 0);

    FakeEditor* editor = AttachFakeEditor();
    EXPECT_EQ(editor->surfaces, 1);
    EXPECT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 518);
    EXPECT_EQ(rect->right, 326);
    EXPECT_EQ(plugin->Dispatch(effEditGetRect, 0, 0, nullptr), 0);

    EXPECT_NE(plugin->Effect()->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(plugin->Dispatch(effEditOpen, 0, 0, this), 1);
    EXPECT_EQ(editor->openedWith, static_cast<void*>(this));
    EXPECT_EQ(plugin->Dispatch(effEditClose), 1);
    EXPECT_EQ(editor->closes, 1);
    EXPECT_THAT(plugin->Fx().log, ElementsAre("EditorOpened", "EditorClosed"));
    editor->windowToReturn = nullptr; // a window that could not be created
    plugin->Fx().log.clear();
    EXPECT_EQ(plugin->Dispatch(effEditOpen, 0, 0, this), 0);
    EXPECT_TRUE(plugin->Fx().log.empty());

    editor->width = 400;
    editor->height = 90;
    plugin->Fx().EditorSizeChanged(1, 1);
    EXPECT_EQ(rect->right, 400);
    EXPECT_EQ(rect->bottom, 90);
}

TEST_F(DispatcherTest, EditCloseAnswersOneOnlyForAnOpenWindow)
{
    FakeEditor* editor = AttachFakeEditor();
    struct Step
    {
        const char* what;
        int32_t opcode;
        void* window; // what the editor's OpenWindow answers
        intptr_t expected;
    };
    const Step steps[] = {
        {"close before any open", effEditClose, nullptr, 0},
        {"open", effEditOpen, editor, 1},
        {"close", effEditClose, nullptr, 1},
        {"second close", effEditClose, nullptr, 0},
        {"open that fails", effEditOpen, nullptr, 0},
        {"close after the failed open", effEditClose, nullptr, 0},
        {"open", effEditOpen, editor, 1},
        {"open again, replacing it", effEditOpen, editor, 1},
        {"reopen that fails closes the old one", effEditOpen, nullptr, 0},
        {"close after it", effEditClose, nullptr, 0},
    };
    for (const Step& step : steps)
    {
        editor->windowToReturn = step.window;
        plugin->Fx().log.clear();
        EXPECT_EQ(plugin->Dispatch(step.opcode, 0, 0, this), step.expected) << step.what;
        if (step.opcode == effEditClose)
        {
            EXPECT_EQ(plugin->Fx().log.size(), static_cast<size_t>(step.expected))
                << step.what << ": EditorClosed";
        }
    }
}

// Switching off gives the notice first and then Reset; switching on gives the notice alone. A
// repeated on is passed through, so an effect must cope with hearing the same state twice.
TEST_F(DispatcherTest, MainsChangedResetsOnlyWhenSwitchedOff)
{
    plugin->Dispatch(effMainsChanged, 0, 0);
    plugin->Dispatch(effMainsChanged, 0, 1);
    plugin->Dispatch(effMainsChanged, 0, 1);
    EXPECT_THAT(plugin->Fx().log, ElementsAre("ActivationChanged off", "Reset", "ActivationChanged on",
                                              "ActivationChanged on"));
}

TEST_F(DispatcherTest, SampleRateAndBlockSizeEndWithReset)
{
    plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_DOUBLE_EQ(plugin->Fx().SampleRate(), 48000.0);
    plugin->Dispatch(effSetBlockSize, 0, 512);
    EXPECT_EQ(plugin->Fx().BlockSize(), 512);
    EXPECT_THAT(plugin->Fx().log, ElementsAre("Reset", "Reset"));
}

// The opcodes cannot fail: a setting the effect does not run at leaves the last one, untouched
// and without a Reset.
TEST_F(DispatcherTest, UnusableSampleRatesAndBlockSizesAreIgnored)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float rate;
        bool taken;
    } rates[] = {
        {0.0f, false},       {-44100.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false},
        {inf, false},        {-inf, false},      {999.0f, false},
        {1536001.0f, false}, {1e12f, false},     {1000.0f, true},
        {96000.0f, true},    {1536000.0f, true},
    };
    double last = plugin->Fx().SampleRate();
    for (const auto& r : rates)
    {
        plugin->Fx().log.clear();
        plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, r.rate);
        if (r.taken)
            last = r.rate;
        EXPECT_DOUBLE_EQ(plugin->Fx().SampleRate(), last) << r.rate;
        EXPECT_EQ(plugin->Fx().log.size(), r.taken ? 1u : 0u) << r.rate;
    }
    const struct
    {
        intptr_t frames;
        bool taken;
    } sizes[] = {
        {0, false},
        {-64, false},
        {(intptr_t{1} << 20) + 1, false},
        {static_cast<intptr_t>(INT64_C(0x100000000)), false},
        {1, true},
        {intptr_t{1} << 20, true},
        {512, true},
    };
    int32_t lastFrames = plugin->Fx().BlockSize();
    for (const auto& b : sizes)
    {
        plugin->Fx().log.clear();
        plugin->Dispatch(effSetBlockSize, 0, b.frames);
        if (b.taken)
            lastFrames = static_cast<int32_t>(b.frames);
        EXPECT_EQ(plugin->Fx().BlockSize(), lastFrames) << b.frames;
        EXPECT_EQ(plugin->Fx().log.size(), b.taken ? 1u : 0u) << b.frames;
    }
}

TEST_F(DispatcherTest, OpenIdentifiesTheHostOnceAndAnnouncesEveryParameter)
{
    host.productString = "REAPER";
    host.vendorVersion = 60000;
    EXPECT_EQ(plugin->Dispatch(effOpen), 0);
    EXPECT_THAT(plugin->Fx().log,
                ElementsAre("HostIdentified", "ParameterChanged 0", "ParameterChanged 1",
                            "ParameterChanged 2", "ParameterChanged 3", "ParameterChanged 4"));
    EXPECT_TRUE(plugin->HostInitDone());
    EXPECT_EQ(plugin->HostId(), 1);
    EXPECT_EQ(host.Count(audioMasterGetProductString), 1);

    plugin->Fx().log.clear();
    plugin->Dispatch(effOpen);
    EXPECT_EQ(host.Count(audioMasterGetProductString), 1);
    EXPECT_EQ(plugin->Fx().log.size(), 5u) << "parameters are announced again, the host is not asked again";
}

// The input arrangement travels as an address in the value argument, the output arrangement in the
// pointer argument. Either may be null, which leaves that side alone. When setting, the channel
// count decides which channels are connected, counted from 0.
TEST_F(DispatcherTest, SpeakerArrangements)
{
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    EXPECT_EQ(plugin->Dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->type, kSpeakerArrStereo);
    EXPECT_EQ(in->numChannels, 2);
    EXPECT_EQ(out->type, kSpeakerArrStereo);
    EXPECT_EQ(plugin->Dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 1);

    VstSpeakerArrangement mono{};
    mono.type = kSpeakerArrMono;
    mono.numChannels = 1;
    EXPECT_EQ(plugin->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&mono), nullptr), 1);
    EXPECT_TRUE(plugin->Fx().InputChannelAt(0)->connected);
    EXPECT_FALSE(plugin->Fx().InputChannelAt(1)->connected);
    EXPECT_TRUE(plugin->Fx().OutputChannelAt(1)->connected) << "no output arrangement given";
    EXPECT_EQ(in->numChannels, 2) << "the stored arrangements do not change";

    // Counts the plug-in cannot match are not refused: -3 disconnects even channel 0, and 99
    // connects the two channels there are.
    VstSpeakerArrangement odd{};
    odd.numChannels = -3;
    plugin->Dispatch(effSetSpeakerArrangement, 0, 0, &odd);
    EXPECT_FALSE(plugin->Fx().OutputChannelAt(0)->connected);
    odd.numChannels = 99;
    plugin->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&odd), &odd);
    EXPECT_TRUE(plugin->Fx().InputChannelAt(1)->connected);
    EXPECT_TRUE(plugin->Fx().OutputChannelAt(1)->connected);

    // The type follows from the channel count: 0 is empty, 1 is mono, and 3 becomes user defined,
    // whatever the 0-0 pair beside it says.
    TestPlugin three(&RecordingHost::Callback, "3-3 0-0");
    EXPECT_EQ(three.InputArrangement().type, kSpeakerArrUserDefined);
    TestPlugin none(&RecordingHost::Callback, "0-1");
    EXPECT_EQ(none.InputArrangement().type, kSpeakerArrEmpty);
    EXPECT_EQ(none.OutputArrangement().type, kSpeakerArrMono);
}

TEST_F(DispatcherTest, ProcessEventsPassesMidiBackOnlyForAnEffectThatDeclaresMidi)
{
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(note);
    note.deltaFrames = 17;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    char dump[] = {static_cast<char>(0xF0), 1, static_cast<char>(0xF7)};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(sysex);
    sysex.dumpBytes = 3;
    sysex.sysexDump = dump;
    // Laid out like the host's event list, with room for three pointers. The note comes last,
    // behind a system-exclusive entry and a null one, so a loop that stopped at either would send
    // nothing back.
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[3];
    } list{3, 0, {reinterpret_cast<VstEvent*>(&sysex), nullptr, reinterpret_cast<VstEvent*>(&note)}};

    EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(host.Count(audioMasterProcessEvents), 0) << "a host told there is no MIDI has no port for it";

    TestPlugin midiEffect(&RecordingHost::Callback, "1-1 2-2", 6, true);
    EXPECT_EQ(midiEffect.Dispatch(effProcessEvents, 0, 0, &list), 1);
    ASSERT_EQ(host.events.size(), 1u) << "system-exclusive messages are ignored, null entries skipped";
    EXPECT_EQ(host.events[0].type, kVstMidiType);
    EXPECT_EQ(host.events[0].byteSize, 32);
    EXPECT_EQ(host.events[0].deltaFrames, 17);
    EXPECT_EQ(host.events[0].midi[0], 0x90);
    EXPECT_EQ(host.events[0].midi[1], 60);
    EXPECT_EQ(host.events[0].midi[2], 100);
    EXPECT_EQ(host.events[0].midi[3], 0);
    EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, nullptr), 0);
}

// An effect with VST 2 hooks of its own: it answers every note with the note and its octave, and
// names the keys.
class OctaveEffect : public TestEffect
{
public:
    OctaveEffect() : TestEffect("1-1 2-2", 6, true) {}
    void HandleMidiMessage(const MidiMessage& message, IVstMidiOut& out) override
    {
        MidiMessage octave = message;
        octave.data1 = static_cast<uint8_t>(message.data1 + 12);
        log.push_back(out.SendMidiMessage(message) && out.SendMidiMessage(octave) ? "kept" : "refused");
    }
    bool MidiNoteName(int32_t note, char* text) override
    {
        std::snprintf(text, 64, "key %d", note);
        return true;
    }
};

TEST_F(DispatcherTest, AnEffectsOwnMidiHooksAnswerAndWhatTheySendWaitsForTheLocksRelease)
{
    TestPlugin octave(new OctaveEffect);
    std::vector<bool> lockHeld;
    host.onCall = [&](int32_t opcode)
    {
        if (opcode == audioMasterProcessEvents)
            lockHeld.push_back(octave.Lock().HeldByThisThread());
    };
    VstMidiEvent notes[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i;
        notes[i].midiData[0] = static_cast<char>(0x90);
        notes[i].midiData[1] = static_cast<char>(60 + i);
    }
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[2];
    } list{2, 0, {reinterpret_cast<VstEvent*>(&notes[0]), reinterpret_cast<VstEvent*>(&notes[1])}};

    EXPECT_EQ(octave.Dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_THAT(octave.Fx().log, ElementsAre("kept", "kept"));
    ASSERT_EQ(host.events.size(), 4u);
    const int32_t sent[][2] = {{0, 60}, {0, 72}, {1, 61}, {1, 73}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(host.events[i].deltaFrames, sent[i][0]) << i;
        EXPECT_EQ(host.events[i].midi[1], sent[i][1]) << i;
    }
    EXPECT_THAT(lockHeld, ElementsAre(false, false, false, false));

    MidiKeyName key{};
    key.thisKeyNumber = 64;
    EXPECT_EQ(octave.Dispatch(effGetMidiKeyName, 0, 0, &key), 1);
    EXPECT_STREQ(key.keyName, "key 64");
    host.onCall = nullptr;
}

// A refusal still empties the name, so a host that reads the field without looking at the answer
// finds no leftover text.
TEST_F(DispatcherTest, MidiKeyNameIsClearedAndRefused)
{
    MidiKeyName key{};
    key.thisKeyNumber = 60;
    std::strcpy(key.keyName, "stale");
    EXPECT_EQ(plugin->Dispatch(effGetMidiKeyName, 0, 0, &key), 0);
    EXPECT_STREQ(key.keyName, "");
    EXPECT_EQ(plugin->Dispatch(effGetMidiKeyName, 0, 0, nullptr), 0);
}

// Works on a plug-in made with plain new, because effClose itself deletes it and an owning pointer
// would delete it a second time. After that call neither the plug-in nor its record may be
// touched.
TEST(DispatcherCloseTest, CloseDestroysThePlugInAndRecordWithoutObjectIsInert)
{
    RecordingHost host;
    auto* plugin = new TestPlugin;
    AEffect* effect = plugin->Effect();
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f),
              0); // ASan would flag a leak or reuse

    AEffect orphan{};
    orphan.object = nullptr;
    for (int32_t opcode : {effOpen, effClose, effGetVstVersion, effIdentify, effCanDo})
        EXPECT_EQ(IEffectVST::VSTDispatcher(&orphan, opcode, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(IEffectVST::VSTDispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(IEffectVST::VSTGetParameter(&orphan, 0), 0.0f);
    // These two return nothing, so the check is that they come back at all. With null buffer lists
    // and 64 frames, the object has to be tested before a buffer is read.
    IEffectVST::VSTSetParameter(&orphan, 0, 1.0f);
    IEffectVST::VSTProcessReplacing(&orphan, nullptr, nullptr, 64);
}
} // namespace
