// Our VST 3 declarations against the published interface: every interface id, and the size and
// field offsets of every record the two sides exchange. The expected values are the published
// ones, written in the interface's own notation (four 32-bit words), not taken from our header.
#include "Vst3Controller.h"
#include "Vst3View.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

using namespace vst3;

namespace
{

// The bytes a published id takes in memory: on Windows the first word and the two halves of the
// second little-endian (COM's GUID), elsewhere every word most significant byte first.
std::array<uint8_t, 16> PublishedBytes(const char* words)
{
    unsigned w[4] = {};
    EXPECT_EQ(std::sscanf(words, "%8x-%8x-%8x-%8x", &w[0], &w[1], &w[2], &w[3]), 4) << words;
    std::array<uint8_t, 16> bytes{};
    for (int word = 0; word < 4; ++word)
        for (int i = 0; i < 4; ++i)
            bytes[word * 4 + i] = static_cast<uint8_t>(w[word] >> (24 - 8 * i));
#if defined(_WIN32)
    std::array<uint8_t, 16> com = bytes;
    const int order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    for (int i = 0; i < 8; ++i)
        com[i] = bytes[order[i]];
    bytes = com;
#endif
    return bytes;
}

struct IdFact
{
    const char* name;
    const Uid& uid;
    const char* published;
};

const IdFact kIdFacts[] = {
    {"FUnknown", FUnknown::iid, "00000000-00000000-C0000000-00000046"},
    {"IBStream", IBStream::iid, "C3BF6EA2-30994752-9B6BF990-1EE33E9B"},
    {"IPluginBase", IPluginBase::iid, "22888DDB-156E45AE-8358B348-08190625"},
    {"IPluginFactory", IPluginFactory::iid, "7A4D811C-52114A1F-AED9D2EE-0B43BF9F"},
    {"IPluginFactory2", IPluginFactory2::iid, "0007B650-F24B4C0B-A464EDB9-F00B2ABB"},
    {"IPluginFactory3", IPluginFactory3::iid, "4555A2AB-C1234E57-9B122910-36878931"},
    {"IComponent", IComponent::iid, "E831FF31-F2D54301-928EBBEE-25697802"},
    {"IAudioProcessor", IAudioProcessor::iid, "42043F99-B7DA453C-A569E79D-9AAEC33D"},
    {"IProcessContextRequirements", IProcessContextRequirements::iid, "2A654303-EF764E3D-95B5FE83-730EF6D0"},
    {"IParamValueQueue", IParamValueQueue::iid, "01263A18-ED074F6F-98C9D356-4604B4FC"},
    {"IParameterChanges", IParameterChanges::iid, "A4779663-0BB64A56-B44384A8-466FEB9D"},
    {"IEventList", IEventList::iid, "3A2C4214-346349FE-B2C4F397-B9695A44"},
    {"IAttributeList", IAttributeList::iid, "1E5F0AEB-CC7F4533-A2544011-38AD5EE4"},
    {"IMessage", IMessage::iid, "936F033B-C6C047DB-BB0882F8-13C1E613"},
    {"IConnectionPoint", IConnectionPoint::iid, "70A4156F-6E6E4026-989148BF-AA60D8D1"},
    {"IHostApplication", IHostApplication::iid, "58E595CC-DB2D4969-8B6AAF8C-36A664E5"},
    {"IEditController", IEditController::iid, "DCD7BBE3-7742448D-A874AACC-979C759E"},
    {"IComponentHandler", IComponentHandler::iid, "93A0BEA3-0BD045DB-8E890B0C-C1E46AC6"},
    {"IComponentHandler2", IComponentHandler2::iid, "F040B4B3-A36047EC-ABCDC045-B4D5A2CC"},
    {"IUnitInfo", IUnitInfo::iid, "3D4BD6B5-913A4FD2-A886E768-A5EB92C1"},
    {"IUnitHandler", IUnitHandler::iid, "4B5147F8-4654486B-8DAB30BA-163A3C56"},
    {"IPlugView", IPlugView::iid, "5BC32507-D06049EA-A6151B52-2B755B29"},
    {"IPlugFrame", IPlugFrame::iid, "367FAF01-AFA94693-8D4DA2A0-ED0882A3"},
    {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid,
     "65ED9690-8AC44525-8AADEF7A-72EA703F"},
    {"IRunLoop", IRunLoop::iid, "18C35366-97764F1A-9C5B8385-7A871389"},
    {"IEventHandler", IEventHandler::iid, "561E65C9-13A0496F-813A2C35-654D7983"},
    {"ITimerHandler", ITimerHandler::iid, "10BDD94F-41424774-821FAD8F-ECA72CA9"},
};

TEST(Vst3InterfaceFacts, EveryInterfaceIdHasItsPublishedBytes)
{
    for (const IdFact& fact : kIdFacts)
    {
        const std::array<uint8_t, 16> expected = PublishedBytes(fact.published);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<uint8_t>(fact.uid.bytes[i]), expected[i]) << fact.name << " byte " << i;
    }
}

struct LayoutFact
{
    const char* field;
    size_t actual;
    size_t published;
};

#define FIELD(type, member, at)                                                                              \
    {                                                                                                        \
#type "::" #member, offsetof(type, member), at                                                       \
    }
#define SIZE(type, bytes)                                                                                    \
    {                                                                                                        \
        "sizeof " #type, sizeof(type), bytes                                                                 \
    }

const LayoutFact kLayoutFacts[] = {
    SIZE(PFactoryInfo, 452),
    FIELD(PFactoryInfo, url, 64),
    FIELD(PFactoryInfo, email, 320),
    FIELD(PFactoryInfo, flags, 448),
    SIZE(PClassInfo, 116),
    FIELD(PClassInfo, cardinality, 16),
    FIELD(PClassInfo, category, 20),
    FIELD(PClassInfo, name, 52),
    SIZE(PClassInfo2, 440),
    FIELD(PClassInfo2, classFlags, 116),
    FIELD(PClassInfo2, subCategories, 120),
    FIELD(PClassInfo2, vendor, 248),
    FIELD(PClassInfo2, version, 312),
    FIELD(PClassInfo2, sdkVersion, 376),
    SIZE(PClassInfoW, 696),
    FIELD(PClassInfoW, name, 52),
    FIELD(PClassInfoW, classFlags, 180),
    FIELD(PClassInfoW, subCategories, 184),
    FIELD(PClassInfoW, vendor, 312),
    FIELD(PClassInfoW, version, 440),
    FIELD(PClassInfoW, sdkVersion, 568),
    SIZE(BusInfo, 276),
    FIELD(BusInfo, channelCount, 8),
    FIELD(BusInfo, name, 12),
    FIELD(BusInfo, busType, 268),
    FIELD(BusInfo, flags, 272),
    SIZE(RoutingInfo, 12),
    SIZE(ProcessSetup, 24),
    FIELD(ProcessSetup, maxSamplesPerBlock, 8),
    FIELD(ProcessSetup, sampleRate, 16),
    SIZE(AudioBusBuffers, 24),
    FIELD(AudioBusBuffers, silenceFlags, 8),
    FIELD(AudioBusBuffers, channelBuffers32, 16),
    SIZE(ProcessData, 80),
    FIELD(ProcessData, numOutputs, 16),
    FIELD(ProcessData, inputs, 24),
    FIELD(ProcessData, outputs, 32),
    FIELD(ProcessData, inputParameterChanges, 40),
    FIELD(ProcessData, outputParameterChanges, 48),
    FIELD(ProcessData, inputEvents, 56),
    FIELD(ProcessData, outputEvents, 64),
    FIELD(ProcessData, processContext, 72),
    SIZE(ProcessContext, 112),
    FIELD(ProcessContext, sampleRate, 8),
    FIELD(ProcessContext, projectTimeSamples, 16),
    FIELD(ProcessContext, systemTime, 24),
    FIELD(ProcessContext, continousTimeSamples, 32),
    FIELD(ProcessContext, projectTimeMusic, 40),
    FIELD(ProcessContext, barPositionMusic, 48),
    FIELD(ProcessContext, cycleStartMusic, 56),
    FIELD(ProcessContext, cycleEndMusic, 64),
    FIELD(ProcessContext, tempo, 72),
    FIELD(ProcessContext, timeSigNumerator, 80),
    FIELD(ProcessContext, timeSigDenominator, 84),
    FIELD(ProcessContext, chord, 88),
    FIELD(ProcessContext, smpteOffsetSubframes, 92),
    FIELD(ProcessContext, frameRate, 96),
    FIELD(ProcessContext, samplesToNextClock, 104),
    SIZE(Event, 48),
    FIELD(Event, sampleOffset, 4),
    FIELD(Event, ppqPosition, 8),
    FIELD(Event, flags, 16),
    FIELD(Event, type, 18),
    SIZE(ParameterInfo, 792),
    FIELD(ParameterInfo, title, 4),
    FIELD(ParameterInfo, shortTitle, 260),
    FIELD(ParameterInfo, units, 516),
    FIELD(ParameterInfo, stepCount, 772),
    FIELD(ParameterInfo, defaultNormalizedValue, 776),
    FIELD(ParameterInfo, unitId, 784),
    FIELD(ParameterInfo, flags, 788),
    SIZE(UnitInfo, 268),
    FIELD(UnitInfo, name, 8),
    FIELD(UnitInfo, programListId, 264),
    SIZE(ProgramListInfo, 264),
    FIELD(ProgramListInfo, name, 4),
    FIELD(ProgramListInfo, programCount, 260),
    SIZE(ViewRect, 16),
    FIELD(ViewRect, bottom, 12),
};

#undef FIELD
#undef SIZE

TEST(Vst3InterfaceFacts, RecordsHaveThePublishedSizesAndOffsets)
{
    for (const LayoutFact& fact : kLayoutFacts)
        EXPECT_EQ(fact.actual, fact.published) << fact.field;
}

// The values that travel as plain numbers.
TEST(Vst3InterfaceFacts, ConstantsHaveThePublishedValues)
{
    const std::pair<const char*, std::pair<long long, long long>> facts[] = {
        {"kResultFalse", {kResultFalse, 1}},
        {"kArrStereo", {static_cast<long long>(kArrStereo), 3}},
        {"kArrMono", {static_cast<long long>(kArrMono), 1 << 19}},
        {"kIsBypass", {ParameterInfo::kIsBypass, 1 << 16}},
        {"kIsProgramChange", {ParameterInfo::kIsProgramChange, 1 << 15}},
        {"kParamValuesChanged", {kParamValuesChanged, 4}},
        {"kUnicode", {PFactoryInfo::kUnicode, 16}},
        {"kManyInstances", {kManyInstances, 0x7FFFFFFF}},
#if defined(_WIN32)
        {"kNoInterface", {kNoInterface, static_cast<int32_t>(0x80004002u)}},
        {"kInvalidArgument", {kInvalidArgument, static_cast<int32_t>(0x80070057u)}},
        {"kNotImplemented", {kNotImplemented, static_cast<int32_t>(0x80004001u)}},
#else
        {"kNoInterface", {kNoInterface, -1}},
        {"kInvalidArgument", {kInvalidArgument, 2}},
        {"kNotImplemented", {kNotImplemented, 3}},
#endif
    };
    for (const auto& [name, values] : facts)
        EXPECT_EQ(values.first, values.second) << name;
}

} // namespace
