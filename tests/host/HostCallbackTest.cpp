// The host callback as a plug-in sees it: the usual queries answered, per-instance values,
// per-thread process level and time info, and unknown opcodes answered with 0.
#include "HostCallback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using namespace host;

namespace
{

intptr_t Call(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
    return HostCallback(effect, opcode, index, value, ptr, opt);
}

// Registers a fresh record and context for each test. The callback finds the context through the
// record's address, so TearDown unregisters it before both members are destroyed.
class HostCallbackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        context.sampleRate = 96000.0;
        context.blockSize = 128;
        // Makes 0 to 2 the valid parameter indexes, which the automation test relies on.
        context.numParams = 3;
        ASSERT_TRUE(RegisterEffect(&effect, &context));
    }
    void TearDown() override { UnregisterEffect(&effect); }

    AEffect effect = {};
    HostContext context;
};

TEST_F(HostCallbackTest, AnswersTheUsualQueries)
{
    EXPECT_EQ(Call(&effect, audioMasterVersion), 2400);
    EXPECT_EQ(Call(&effect, audioMasterGetSampleRate), 96000);
    EXPECT_EQ(Call(&effect, audioMasterGetBlockSize), 128);
    EXPECT_EQ(Call(&effect, audioMasterGetVendorVersion), kHostVersion);
    for (int32_t opcode : {audioMasterGetVendorString, audioMasterGetProductString})
    {
        char text[kVstMaxVendorStrLen + 1];
        // Filling the buffer with non-zero bytes means the comparison below passes only if the
        // callback writes the terminating zero itself.
        std::memset(text, 'x', sizeof(text));
        EXPECT_EQ(Call(&effect, opcode, 0, 0, text), 1);
        EXPECT_STREQ(text, "gravlen-host");
        EXPECT_EQ(Call(&effect, opcode), 0) << "a null buffer is refused, not written";
    }
    char yes[] = "sendVstTimeInfo";
    char unknown[] = "bypass";
    EXPECT_EQ(Call(&effect, audioMasterCanDo, 0, 0, yes), 1);
    EXPECT_EQ(Call(&effect, audioMasterCanDo, 0, 0, unknown), 0);
    EXPECT_EQ(Call(&effect, audioMasterCanDo), 0);
}

TEST_F(HostCallbackTest, CountsNotificationsAndFlagsBadAutomation)
{
    EXPECT_EQ(Call(&effect, audioMasterBeginEdit, 1), 1);
    EXPECT_EQ(Call(&effect, audioMasterAutomate, 1, 0, nullptr, 0.25f), 1);
    EXPECT_EQ(Call(&effect, audioMasterEndEdit, 1), 1);
    EXPECT_EQ(Call(&effect, audioMasterUpdateDisplay), 1);
    Call(&effect, audioMasterAutomate, 3, 0, nullptr, 0.5f); // index out of range
    Call(&effect, audioMasterAutomate, 0, 0, nullptr, 1.5f); // value out of range
    // NaN compares false with everything, so a check for "below 0 or above 1" would let it
    // through.
    Call(&effect, audioMasterAutomate, 0, 0, nullptr, NAN);
    EXPECT_EQ(context.beginEditCalls.load(), 1);
    EXPECT_EQ(context.endEditCalls.load(), 1);
    EXPECT_EQ(context.updateDisplayCalls.load(), 1);
    // Bad calls count here as well: one valid call plus three bad ones make 4, of which 3 are
    // flagged.
    EXPECT_EQ(context.automateCalls.load(), 4);
    EXPECT_EQ(context.badAutomateCalls.load(), 3);
}

TEST_F(HostCallbackTest, UnknownOpcodesAnswerZeroWithAnyArguments)
{
    char buffer[16] = {};
    // Unassigned, negative and largest possible values, each sent with odd arguments and then
    // without an effect.
    for (int32_t opcode : {5, 50, 99, 1000, -1, 0x7FFFFFFF})
    {
        EXPECT_EQ(Call(&effect, opcode, -1, -1, buffer, 1e30f), 0) << opcode;
        EXPECT_EQ(Call(nullptr, opcode), 0) << opcode;
    }
    // The context keeps the last unknown opcode it saw, which is the final one in the list.
    EXPECT_EQ(context.lastUnknownOpcode.load(), 0x7FFFFFFF);
}

TEST_F(HostCallbackTest, TimeInfoFollowsTheTransport)
{
    context.samplePosition = 96000 * 2; // two seconds at 120 BPM: four quarter notes
    context.playing = true;
    const auto* info =
        reinterpret_cast<const VstTimeInfo*>(Call(&effect, audioMasterGetTime, 0, kVstTempoValid));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->samplePos, 192000.0);
    EXPECT_EQ(info->sampleRate, 96000.0);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_DOUBLE_EQ(info->ppqPos, 4.0);
    // A 4/4 bar lasts four quarter notes, so position 4.0 is exactly where the second bar starts
    // and both values agree.
    EXPECT_DOUBLE_EQ(info->barStartPos, 4.0);
    EXPECT_EQ(info->timeSigNumerator, 4);
    EXPECT_EQ(info->timeSigDenominator, 4);
    // The request named just the tempo, yet position, bar and time signature must be marked valid
    // too. Masking with these bits lets the callback set further flags.
    const int32_t wanted =
        kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
    EXPECT_EQ(info->flags & wanted, wanted);
    // A plug-in that asks before it is registered (from its constructor) still gets a record.
    EXPECT_NE(Call(nullptr, audioMasterGetTime), 0);
}

TEST_F(HostCallbackTest, ProcessLevelIsPerThread)
{
    EXPECT_EQ(Call(&effect, audioMasterGetCurrentProcessLevel), kVstProcessLevelUser);
    // Holds the realtime level for this thread until the test ends.
    ProcessLevelScope audio(kVstProcessLevelRealtime);
    EXPECT_EQ(Call(&effect, audioMasterGetCurrentProcessLevel), kVstProcessLevelRealtime);
    intptr_t otherThread = -1;
    // The new thread has no scope of its own and must see the user level. Joining before the check
    // makes the result safe to read, and the initial -1 cannot pass for an answer.
    std::thread([&] { otherThread = Call(&effect, audioMasterGetCurrentProcessLevel); }).join();
    EXPECT_EQ(otherThread, kVstProcessLevelUser);
}

TEST_F(HostCallbackTest, PendingContextAnswersBeforeRegistration)
{
    HostContext constructing;
    constructing.sampleRate = 22050.0;
    AEffect unregistered = {};
    {
        // While this scope lives, a record that is not registered gets its answers from the
        // pending context, as happens when a plug-in calls the host from its constructor.
        // Registration takes precedence, so the fixture's effect still reports 96000.
        PendingContextScope pending(&constructing);
        EXPECT_EQ(Call(&unregistered, audioMasterGetSampleRate), 22050);
        EXPECT_EQ(Call(&effect, audioMasterGetSampleRate), 96000) << "registered effects keep their own";
    }
    EXPECT_EQ(Call(&unregistered, audioMasterGetSampleRate), 44100) << "defaults without any context";
}

} // namespace
