// What the adapter sends the host and what it makes of the answers.
#include "TestEffect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using ::testing::ElementsAre;

namespace
{
// The host is declared first and so outlives the plug-in, also where a test replaces the plug-in.
class HostCallsTest : public ::testing::Test
{
protected:
    RecordingHost host;
    std::unique_ptr<TestPlugin> plugin = std::make_unique<TestPlugin>();
};

// The editor hands over a normalized value: 0.25 goes to the host unchanged and is stored as 25 on
// Mix's 0 to 100 range. Begin and end have to enclose the automate call so that the host sees one
// gesture.
TEST_F(HostCallsTest, EditorGestureIsBracketedAndAutomated)
{
    plugin->Fx().BeginParameterEdit(kMix);
    plugin->Fx().SetParameterFromEditor(kMix, 0.25);
    plugin->Fx().EndParameterEdit(kMix);
    plugin->Fx().ReportPresetChange();
    ASSERT_THAT(host.Opcodes(), ElementsAre(audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit,
                                            audioMasterUpdateDisplay));
    EXPECT_EQ(host.calls[0].index, kMix);
    EXPECT_EQ(host.calls[1].index, kMix);
    EXPECT_FLOAT_EQ(host.calls[1].opt, 0.25f);
    EXPECT_EQ(host.calls[2].index, kMix);
    EXPECT_DOUBLE_EQ(plugin->Fx().Value(kMix), 25.0);
}

TEST_F(HostCallsTest, OfflineOnlyForProcessLevelFour)
{
    for (intptr_t level : {0, 1, 2, 3, 4, 5, -1})
    {
        host.processLevel = level;
        EXPECT_EQ(plugin->Fx().IsRenderingOffline(), level == kVstProcessLevelOffline) << level;
    }
    // Seven levels give seven questions: the answer is not kept, so a host may change to offline
    // rendering between two calls.
    EXPECT_EQ(host.Count(audioMasterGetCurrentProcessLevel), 7);
}

TEST_F(HostCallsTest, SamplePositionTempoAndTimeSignatureFlagRules)
{
    struct Case
    {
        double samplePos;
        double tempo;
        int32_t num, den;
        int32_t flags;
        int32_t position;
        double tempoOut;
        int32_t numOut, denOut;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The position is rounded to the nearest sample, 1000.4 to 1000 and 1000.5 to 1001, held
    // between 0 and INT32_MAX, and needs no flag. Tempo and time signature need theirs. A negative
    // numerator drops the pair, so -3 over 4 gives 0 and 0, while a NaN tempo leaves a good 7 over
    // 8 alone.
    const Case cases[] = {
        {1000.4, 120.0, 3, 4, kVstTempoValid | kVstTimeSigValid, 1000, 120.0, 3, 4},
        {1000.5, 120.0, 3, 4, 0, 1001, 0.0, 0, 0}, // flags missing: nothing but the position
        {-5.0, -1.0, -3, 4, kVstTempoValid | kVstTimeSigValid, 0, 0.0, 0, 0},
        {0.0, 0.0, 0, 0, kVstTempoValid | kVstTimeSigValid, 0, 0.0, 0, 0}, // zero passes these two
        {nan, nan, 7, 8, kVstTempoValid | kVstTimeSigValid, 0, 0.0, 7, 8},
        {1e12, 90.0, 6, 8, kVstTimeSigValid, INT32_MAX, 0.0, 6, 8}, // beyond 32 bits: held at the largest
    };
    for (const Case& c : cases)
    {
        host.time = VstTimeInfo{};
        host.time.samplePos = c.samplePos;
        host.time.tempo = c.tempo;
        host.time.timeSigNumerator = c.num;
        host.time.timeSigDenominator = c.den;
        host.time.flags = c.flags;
        EXPECT_EQ(plugin->Fx().SamplePosition(), c.position) << c.samplePos;
        EXPECT_DOUBLE_EQ(plugin->Fx().Tempo(), c.tempoOut) << c.tempo;
        // Starting from -1 shows that both outputs are written, with 0 where there is nothing to
        // report.
        int32_t num = -1, den = -1;
        plugin->Fx().TimeSignature(&num, &den);
        EXPECT_EQ(num, c.numOut);
        EXPECT_EQ(den, c.denOut);
    }
    // The three queries of a row ask in this order, and each requests just the flag it needs; the
    // position requests none.
    EXPECT_THAT(std::vector<int32_t>(host.wantedTimeFlags.begin(), host.wantedTimeFlags.begin() + 3),
                ElementsAre(0, kVstTempoValid, kVstTimeSigValid));

    host.timeAvailable = false;
    int32_t num = -1, den = -1;
    EXPECT_EQ(plugin->Fx().SamplePosition(), 0);
    EXPECT_EQ(plugin->Fx().Tempo(), 0.0);
    plugin->Fx().TimeSignature(&num, &den);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(den, 0);
    plugin->Fx().TimeSignature(nullptr, nullptr);
}

TEST_F(HostCallsTest, TransportStateTakesOnlyValidFields)
{
    // The numeric fields set here start at -1, which equals no host value below, so a field that
    // still holds it was left alone. The single queries work differently and give 0 for a missing
    // value.
    TransportInfo info;
    info.tempo = -1.0;
    info.ppqPosition = -1.0;
    info.lastBar = -1.0;
    info.cycleStart = -1.0;
    info.cycleEnd = -1.0;
    info.numerator = -1;
    info.denominator = -1;
    info.running = true;

    host.time = VstTimeInfo{};
    host.time.samplePos = 4410.0;
    host.time.flags = kVstTransportPlaying; // none of the five valid bits: nothing at all
    plugin->Fx().TransportState(&info);
    EXPECT_EQ(info.samplePosition, 0.0);
    // Bits 9 to 13, which are the five valid flags set further down.
    EXPECT_EQ(host.wantedTimeFlags.back(), 0x3E00);

    host.time.ppqPos = 8.0;
    host.time.tempo = 0.0;        // must be above zero here
    host.time.barStartPos = -4.0; // must not be negative
    host.time.cycleStartPos = 2.0;
    host.time.cycleEndPos = 6.0;
    host.time.timeSigNumerator = 0; // must be above zero here
    host.time.timeSigDenominator = 4;
    host.time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                      kVstTimeSigValid | kVstTransportCycleActive;
    plugin->Fx().TransportState(&info);
    EXPECT_EQ(info.samplePosition, 4410.0);
    EXPECT_EQ(info.ppqPosition, 8.0);
    EXPECT_EQ(info.tempo, -1.0);
    EXPECT_EQ(info.lastBar, -1.0);
    EXPECT_EQ(info.cycleStart, 2.0);
    EXPECT_EQ(info.cycleEnd, 6.0);
    // The signature is taken as a pair: numerator 0 keeps the good denominator 4 out as well.
    EXPECT_EQ(info.numerator, -1);
    EXPECT_EQ(info.denominator, -1);
    // This was true at the start and is overwritten, because the playing flag is no longer among
    // the host's flags.
    EXPECT_FALSE(info.running);
    EXPECT_TRUE(info.looping);

    host.timeAvailable = false;
    info.samplePosition = 99.0;
    plugin->Fx().TransportState(&info);
    EXPECT_EQ(info.samplePosition, 99.0);
    plugin->Fx().TransportState(nullptr);
}

// Known names are searched for anywhere in the text, without regard to case, and the earlier table
// row wins: a text with both cubase and nuendo gives 3, not 4. Spaces count, so "Pro Tools" finds
// nothing while "ProTools" gives 2.
TEST(HostIdFromProductNameTest, TableOrderCaseAndSubstrings)
{
    struct Case
    {
        const char* text;
        int32_t id;
    };
    const Case cases[] = {
        {"Cubase", 3},
        {"both cubase and nuendo", 3},
        {"Nuendo 12", 4},
        {"REAPER", 1},
        {"Ableton Live", 9},
        {"deLIVEred", 9}, // no word boundaries
        {"Logic Pro X", 21},
        {"LOGIC", 21},
        {"live and logic", 9}, // earlier rows win
        {"Digital Performer", 23},
        {"Pro Tools", 0},
        {"ProTools", 2},
        {"Ardour", 28},
        {"vst3PluginTestHost", 27},
        {"Cakewalk by BandLab", 5},
        {"SAWStudio", 20},
        {"Forte", 15},
        {"Adobe Audition", 17},
        {"Orion", 18},
        {"Samplitude", 8},
        {"FL Studio (Fruity)", 7},
        {"Melodyne", 12},
        {"vstmanlib", 13},
        {"AULab", 14},
        {"GarageBand", 22},
        {"Chainer", 16},
        {"AudioMulch", 25},
        {"PreSonus Studio One", 26},
        {"standalone", 24},
        {"gravlen-host", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostIdFromProductName(c.text), c.id) << (c.text ? c.text : "null");

    // Only the first 255 characters take part, the size of the product buffer.
    std::string padded(255, 'x');
    // After 255 characters of padding the name starts beyond the part that is searched. With 249
    // it ends exactly at the limit, as 249 + 6 = 255, and is found.
    EXPECT_EQ(HostIdFromProductName((padded + "reaper").c_str()), 0);
    EXPECT_EQ(HostIdFromProductName((std::string(249, 'x') + "reaper").c_str()), 1);
}

// The hosts that give only stereo pins: on effOpen, inputs from 2 on are disconnected and outputs
// from 2 on connected, whatever the configurations say; other hosts keep every channel.
TEST_F(HostCallsTest, StereoOnlyHostsGetTwoInputsWhenTheyOpenThePlugin)
{
    for (const char* product : {"Forte", "Adobe Audition", "Orion", "SAWStudio", "REAPER"})
    {
        SCOPED_TRACE(product);
        host.productString = product;
        TestPlugin wide(&RecordingHost::Callback, "4-4");
        AEffect* effect = wide.Effect();
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        const bool stereoOnly = std::string(product) != "REAPER";
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(wide.Fx().InputChannelAt(i)->connected, i < 2 || !stereoOnly) << "input " << i;
            EXPECT_TRUE(wide.Fx().OutputChannelAt(i)->connected) << "output " << i;
        }
    }
}

TEST_F(HostCallsTest, HostIdAsksOnceAndPacksTheVersion)
{
    host.productString = "Cubase";
    host.vendorVersion = 1 * 10000 + 2 * 100 + 3;
    EXPECT_EQ(plugin->HostId(), 3);
    EXPECT_EQ(plugin->HostVersion(), 1 * 65536 + 2 * 256 + 3);
    EXPECT_THAT(host.Opcodes(), ElementsAre(audioMasterGetProductString, audioMasterGetVendorVersion));
    host.productString = "REAPER";
    EXPECT_EQ(plugin->HostId(), 3);
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(HostCallsTest, EmptyProductTextMeansUnknownHostWithoutVersionQuestion)
{
    host.vendorVersion = 50000;
    EXPECT_EQ(plugin->HostId(), 0);
    EXPECT_EQ(plugin->HostVersion(), 0);
    EXPECT_THAT(host.Opcodes(), ElementsAre(audioMasterGetProductString));
    EXPECT_EQ(plugin->HostId(), 0) << "0 is stored as well";
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(HostCallsTest, SendSysExAndMidiReportTheHostsAnswer)
{
    const uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
    SysExMessage sysex;
    sysex.offset = 5;
    sysex.size = 3;
    sysex.data = bytes;
    MidiMessage midi;
    EXPECT_FALSE(plugin->SendSysEx(sysex));
    EXPECT_FALSE(plugin->SendMidiMessage(midi));
    EXPECT_TRUE(host.calls.empty()) << "nothing sent by an effect that declared no MIDI";

    plugin = std::make_unique<TestPlugin>(&RecordingHost::Callback, "1-1 2-2", 6, true);
    EXPECT_TRUE(plugin->SendSysEx(sysex));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].type, kVstSysExType);
    EXPECT_EQ(host.events[0].byteSize, 48);
    EXPECT_EQ(host.events[0].deltaFrames, 5);
    EXPECT_EQ(host.events[0].dumpBytes, 3);
    EXPECT_EQ(host.events[0].dump, reinterpret_cast<const char*>(bytes));

    host.processEventsAnswer = 0;
    EXPECT_FALSE(plugin->SendMidiMessage(midi));
    host.processEventsAnswer = 2;
    EXPECT_FALSE(plugin->SendMidiMessage(midi)) << "only 1 counts as taken";
}

TEST(NoHostCallbackTest, EveryQuestionAnswersZero)
{
    RecordingHost unused;
    TestPlugin plugin(static_cast<audioMasterCallback>(nullptr));
    EXPECT_EQ(plugin.HostId(), 0);
    EXPECT_FALSE(plugin.Fx().IsRenderingOffline());
    EXPECT_EQ(plugin.Fx().SamplePosition(), 0);
    EXPECT_EQ(plugin.Fx().Tempo(), 0.0);
    EXPECT_FALSE(plugin.SendMidiMessage(MidiMessage{}));
    plugin.Fx().BeginParameterEdit(0);
    plugin.Fx().SetParameterFromEditor(0, 1.0);
    EXPECT_EQ(plugin.Dispatch(effOpen), 0);
    EXPECT_TRUE(unused.calls.empty());
}
} // namespace
