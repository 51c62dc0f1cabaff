// The real Gravlen.vst3, loaded through its exported entry by the host tool's VST 3 loader, beside
// the real VST 2 module: the factory and its class, the buses, renders bit-identical to the VST 2
// build at every program and block size, changes at their frames against the split-block VST 2
// reference, the state, the program list and what the host is told.
#include "GravlenDescription.h"
#include "PluginInstance.h"
#include "UnitsHost.h"
#include "Vst3Module.h"
#include "Vst3Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(GRAVLEN_COUNT_ALLOCATIONS)
#include "AllocationCounter.h"
#endif

using namespace host;
using namespace vst3;

namespace
{

constexpr double kRate = 44100.0;
constexpr int32_t kFrames = 12000;
constexpr ParamID kProgramId = 0x50524F47;
constexpr int32_t kPrograms = 6;
// The parameters as the effect describes them: the module must show the same table.
const ParamID kParams = static_cast<ParamID>(GravlenDescription().parameterCount);
constexpr const char* kPrintedClassId = "565354527A7437677261766C656E0000";

// A class id as a host of this system prints it from the 16 bytes the factory handed over. A
// Windows host reads them as a COM GUID: a 32-bit and two 16-bit fields in the machine's
// (little-endian) order, then eight single bytes; elsewhere the bytes print in order.
std::string HostPrintedId(const char* bytes)
{
    char text[33] = {};
#if defined(_WIN32)
    struct
    {
        uint32_t data1;
        uint16_t data2;
        uint16_t data3;
        uint8_t data4[8];
    } guid;
    static_assert(sizeof guid == 16);
    std::memcpy(&guid, bytes, sizeof guid);
    std::snprintf(text, sizeof text, "%08X%04X%04X", static_cast<unsigned>(guid.data1),
                  static_cast<unsigned>(guid.data2), static_cast<unsigned>(guid.data3));
    for (int i = 0; i < 8; ++i)
        std::snprintf(text + 16 + 2 * i, 3, "%02X", static_cast<unsigned>(guid.data4[i]));
#else
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", static_cast<unsigned char>(bytes[i]));
#endif
    return text;
}

// Drum-like bursts over a low sine, both channels different: enough level to drive every program.
std::vector<std::vector<double>> TestSignal()
{
    std::vector<std::vector<double>> signal(2, std::vector<double>(kFrames));
    uint32_t noise = 12345;
    for (int32_t i = 0; i < kFrames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double white = (static_cast<double>(noise >> 8) / 8388608.0) - 1.0;
        const double burst = std::exp(-static_cast<double>(i % 3000) / 400.0);
        const double tone = 0.4 * std::sin(2.0 * std::numbers::pi * 110.0 * i / kRate);
        signal[0][i] = 0.5 * burst * white + tone;
        signal[1][i] = 0.45 * burst * white - 0.8 * tone;
    }
    return signal;
}

struct Change
{
    int32_t frame; // within the whole signal
    int32_t index; // the VST 2 index, which is the VST 3 id
    float value;   // normalized, as a VST 2 host keeps it
};

// Renders the signal through one plug-in in blocks of block frames, in the given sample type.
class Renderer
{
public:
    virtual ~Renderer() = default;
    virtual void Block(void** in, void** out, int32_t frames, const std::vector<Change>& changes) = 0;

    template <class Sample>
    std::vector<std::vector<Sample>> Render(int32_t block, const std::vector<Change>& changes = {})
    {
        const auto signal = TestSignal();
        std::vector<std::vector<Sample>> in(2, std::vector<Sample>(kFrames));
        std::vector<std::vector<Sample>> out(2, std::vector<Sample>(kFrames));
        for (int c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kFrames; ++i)
                in[c][i] = static_cast<Sample>(signal[c][i]);
        for (int32_t start = 0; start < kFrames; start += block)
        {
            const int32_t frames = std::min(block, kFrames - start);
            void* inPtr[2] = {in[0].data() + start, in[1].data() + start};
            void* outPtr[2] = {out[0].data() + start, out[1].data() + start};
            std::vector<Change> here;
            for (const Change& change : changes)
                if (change.frame >= start && change.frame < start + frames)
                    here.push_back({change.frame - start, change.index, change.value});
            Block(inPtr, outPtr, frames, here);
        }
        return out;
    }
};

// The VST 2 build; a change at frame k splits the block there, the host's way before VST 3.
class Vst2Renderer : public Renderer
{
public:
    Vst2Renderer(int32_t program, int32_t block, Precision precision) : precision(precision)
    {
        std::string error;
        auto module = PluginModule::Load(GRAVLEN_VST2_PATH, error);
        EXPECT_TRUE(module) << error;
        instance = PluginInstance::CreateOpened(module, kRate, block, error);
        EXPECT_TRUE(instance) << error;
        instance->Dispatch(effSetProgram, 0, program);
        instance->Resume();
    }
    void Block(void** in, void** out, int32_t frames, const std::vector<Change>& changes) override
    {
        const size_t sampleBytes = precision == Precision::Double ? sizeof(double) : sizeof(float);
        int32_t done = 0;
        size_t next = 0;
        while (done < frames)
        {
            for (; next < changes.size() && changes[next].frame <= done; ++next)
                instance->SetParameter(changes[next].index, changes[next].value);
            const int32_t end = next < changes.size() ? changes[next].frame : frames;
            void* inPiece[4] = {static_cast<char*>(in[0]) + done * sampleBytes,
                                static_cast<char*>(in[1]) + done * sampleBytes, nullptr, nullptr};
            void* outPiece[2] = {static_cast<char*>(out[0]) + done * sampleBytes,
                                 static_cast<char*>(out[1]) + done * sampleBytes};
            instance->Process(precision, inPiece, outPiece, 2, end - done);
            done = end;
        }
    }
    std::unique_ptr<PluginInstance> instance;
    Precision precision;
};

std::shared_ptr<Vst3Module> LoadGravlen()
{
    std::string error;
    static std::shared_ptr<Vst3Module> module = Vst3Module::Load(GRAVLEN_VST3_BUNDLE, error);
    EXPECT_TRUE(module) << error;
    return module;
}

std::unique_ptr<Vst3Instance> NewGravlen()
{
    std::string error;
    auto module = LoadGravlen();
    if (!module || !module->FirstAudioEffect())
        return nullptr;
    auto instance = Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// The VST 3 build; every change of a block as a point at its frame.
class Vst3Renderer : public Renderer
{
public:
    Vst3Renderer(int32_t program, int32_t block, int32_t sampleSize)
    {
        instance = NewGravlen();
        EXPECT_EQ(instance->SetStereo(), kResultTrue);
        // A VST 2 host's order: sample rate and block size, the program, then processing on.
        EXPECT_EQ(instance->Setup(kRate, block, sampleSize), kResultOk);
        instance->QueueChange(kProgramId, program / double(kPrograms - 1));
        EXPECT_EQ(instance->Activate(), kResultOk);
    }
    void Block(void** in, void** out, int32_t frames, const std::vector<Change>& changes) override
    {
        for (const Change& change : changes)
            instance->QueueChange(static_cast<ParamID>(change.index), change.value, change.frame);
        ASSERT_EQ(instance->Process(in, out, frames), kResultOk);
    }
    std::unique_ptr<Vst3Instance> instance;
};

template <class Sample>
void ExpectSameBits(const std::vector<std::vector<Sample>>& a, const std::vector<std::vector<Sample>>& b,
                    const std::string& what)
{
    for (int c = 0; c < 2; ++c)
    {
        ASSERT_EQ(a[c].size(), b[c].size());
        const int32_t differing = static_cast<int32_t>(
            std::mismatch(a[c].begin(), a[c].end(), b[c].begin(),
                          [](Sample x, Sample y) { return std::memcmp(&x, &y, sizeof x) == 0; })
                .first -
            a[c].begin());
        EXPECT_EQ(differing, static_cast<int32_t>(a[c].size()))
            << what << ", channel " << c << ": first difference";
    }
}

TEST(Vst3Module, FactoryAndClassComeFromTheDescription)
{
    auto module = LoadGravlen();
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->HasFactory3());
    EXPECT_STREQ(module->FactoryInfo().vendor, "Tessavoryworks");
    EXPECT_EQ(std::string(module->FactoryInfo().url).rfind("https://", 0), 0u);
    EXPECT_NE(std::string(module->FactoryInfo().email).find('@'), std::string::npos);
    ASSERT_EQ(module->Classes().size(), 1u);
    const Vst3ClassInfo& cls = module->Classes()[0];
    EXPECT_EQ(cls.category, "Audio Module Class");
    EXPECT_EQ(cls.name, "Gravlen");
    EXPECT_EQ(cls.subCategories, "Fx|Dynamics");
    EXPECT_EQ(cls.version, "1.0.1");
    EXPECT_EQ(cls.sdkVersion.rfind("VST 3.", 0), 0u);
    // The class id that names the VST 2 predecessor ("VST", its unique id, its name in lower case)
    // prints the same on every system, read from the factory's bytes as this system's hosts do.
    EXPECT_EQ(HostPrintedId(cls.cid.bytes), kPrintedClassId);

    // moduleinfo.json tells a scanning host the same facts without loading the module.
    std::ifstream file(std::string(GRAVLEN_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json";
    std::stringstream json;
    json << file.rdbuf();
    for (const std::string& fact :
         {std::string("\"Vendor\": \"") + module->FactoryInfo().vendor + "\"",
          std::string("\"URL\": \"") + module->FactoryInfo().url + "\"",
          std::string("\"E-Mail\": \"") + module->FactoryInfo().email + "\"",
          std::string("\"CID\": \"") + HostPrintedId(cls.cid.bytes) + "\"",
          std::string("\"Name\": \"Gravlen\""), std::string("\"Version\": \"1.0.1\""),
          std::string("\"Category\": \"Audio Module Class\"")})
        EXPECT_NE(json.str().find(fact), std::string::npos) << fact;
}

TEST(Vst3Module, StereoMainBusesAKeyBusAndBothSampleSizes)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    EXPECT_TRUE(instance->IsSingleComponent());
    EXPECT_EQ(instance->BusChannels(kInput), (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(instance->BusChannels(kOutput), std::vector<int32_t>{2});
    EXPECT_EQ(instance->Component()->getBusCount(kEvent, kInput), 0);
    // The key: an aux input bus, off until the host activates it.
    BusInfo key{};
    ASSERT_EQ(instance->Component()->getBusInfo(kAudio, kInput, 1, key), kResultOk);
    EXPECT_EQ(key.busType, static_cast<int32>(kAux));
    EXPECT_EQ(key.flags & kDefaultActive, 0u);
    char keyName[128];
    CopyToString8(keyName, sizeof keyName, key.name);
    EXPECT_STREQ(keyName, "Side Chain");
    BusInfo none{};
    EXPECT_NE(instance->Component()->getBusInfo(kAudio, kInput, 2, none), kResultOk);
    EXPECT_NE(instance->Component()->getBusInfo(kAudio, kOutput, 1, none), kResultOk);
    for (TBool state : {1, 0})
        EXPECT_EQ(instance->Component()->activateBus(kAudio, kInput, 1, state), kResultOk);
    EXPECT_NE(instance->Component()->activateBus(kAudio, kInput, 2, 1), kResultOk);
    EXPECT_NE(instance->Component()->activateBus(kEvent, kInput, 0, 1), kResultOk);

    IAudioProcessor* processor = instance->Processor();
    struct Arrangement
    {
        SpeakerArrangement in, key, out;
        int32 ins, outs;
        tresult expected;
        SpeakerArrangement keyAfter; // the key's arrangement the host then reads
    };
    SpeakerArrangement surround = 0x3F;
    for (const Arrangement& a :
         {Arrangement{kArrStereo, kArrStereo, kArrStereo, 2, 1, kResultTrue, kArrStereo},
          Arrangement{kArrStereo, kArrMono, kArrStereo, 2, 1, kResultTrue, kArrMono},
          Arrangement{kArrStereo, surround, kArrStereo, 2, 1, kResultFalse, kArrMono},
          Arrangement{kArrStereo, kArrStereo, kArrStereo, 1, 1, kResultTrue, kArrMono},
          Arrangement{kArrMono, kArrMono, kArrMono, 2, 1, kResultFalse, kArrMono},
          Arrangement{kArrMono, kArrStereo, kArrStereo, 1, 1, kResultFalse, kArrMono},
          Arrangement{surround, kArrStereo, surround, 2, 1, kResultFalse, kArrMono},
          Arrangement{kArrStereo, kArrStereo, kArrStereo, 3, 1, kResultFalse, kArrMono},
          Arrangement{kArrStereo, kArrStereo, kArrStereo, 0, 1, kResultFalse, kArrMono},
          Arrangement{kArrStereo, kArrStereo, kArrStereo, 2, 1, kResultTrue, kArrStereo}})
    {
        SpeakerArrangement ins[3] = {a.in, a.key, a.key};
        SpeakerArrangement outs[2] = {a.out, a.out};
        EXPECT_EQ(processor->setBusArrangements(ins, a.ins, outs, a.outs), a.expected)
            << a.in << "/" << a.key << "/" << a.out;
        SpeakerArrangement kept = 0;
        EXPECT_EQ(processor->getBusArrangement(kOutput, 0, kept), kResultOk);
        EXPECT_EQ(kept, kArrStereo);
        EXPECT_EQ(processor->getBusArrangement(kInput, 1, kept), kResultOk);
        EXPECT_EQ(kept, a.keyAfter) << a.in << "/" << a.key;
        EXPECT_EQ(instance->BusChannels(kInput)[1], a.keyAfter == kArrMono ? 1 : 2);
    }
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), 0u);
}

TEST(Vst3Module, EveryProgramAndBlockSizeRendersAsTheVst2Build)
{
    for (int32_t program = 0; program < kPrograms; ++program)
        for (int32_t block : {1, 256, 5000})
        {
            const std::string what =
                "program " + std::to_string(program) + ", block " + std::to_string(block);
            Vst2Renderer vst2f(program, block, Precision::Single);
            Vst3Renderer vst3f(program, block, kSample32);
            ExpectSameBits(vst2f.Render<float>(block), vst3f.Render<float>(block), what + ", 32-bit");
            Vst2Renderer vst2d(program, block, Precision::Double);
            Vst3Renderer vst3d(program, block, kSample64);
            ExpectSameBits(vst2d.Render<double>(block), vst3d.Render<double>(block), what + ", 64-bit");
        }
}

TEST(Vst3Module, ChangesAtTheirFramesEqualTheSplitBlockReference)
{
    constexpr int32_t kBlock = 500;
    // Every parameter, at the first, second, a middle and the last frame of blocks, several per
    // block for one parameter, and two parameters at one frame; points that repeat their queue's
    // last value (260, 745, 3010), and one that returns to an earlier value of its block (740).
    const std::vector<Change> changes = {
        {0, 1, 0.8f},    {1, 2, 0.3f},    {250, 3, 0.75f}, {260, 3, 0.75f}, {499, 4, 0.6f},  {500, 1, 0.2f},
        {501, 1, 0.95f}, {730, 1, 0.5f},  {730, 2, 0.9f},  {740, 1, 0.95f}, {745, 1, 0.95f}, {999, 3, 0.25f},
        {2100, 0, 1.0f}, {2400, 0, 0.0f}, {3000, 4, 0.5f}, {3001, 1, 0.1f}, {3010, 1, 0.1f}, {3499, 2, 0.0f},
    };
    {
        Vst2Renderer vst2(0, kBlock, Precision::Single);
        Vst3Renderer vst3(0, kBlock, kSample32);
        ExpectSameBits(vst2.Render<float>(kBlock, changes), vst3.Render<float>(kBlock, changes), "32-bit");
    }
    {
        Vst2Renderer vst2(0, kBlock, Precision::Double);
        Vst3Renderer vst3(0, kBlock, kSample64);
        ExpectSameBits(vst2.Render<double>(kBlock, changes), vst3.Render<double>(kBlock, changes), "64-bit");
    }
}

std::vector<double> NormalizedValues(Vst3Instance& instance)
{
    std::vector<double> values;
    for (ParamID id = 0; id < kParams; ++id)
        values.push_back(instance.Controller()->getParamNormalized(id));
    return values;
}

TEST(Vst3Module, StateRoundTripIsExactAndIsTheVst2ProgramChunk)
{
    auto a = NewGravlen();
    ASSERT_TRUE(a);
    for (ParamID id = 0; id < kParams; ++id)
        a->Controller()->setParamNormalized(id, 0.123456789 + 0.17 * id);
    std::vector<uint8_t> state;
    ASSERT_TRUE(a->SaveState(state));
    // The VST 2 program chunk: magic, the layout that counts its values (the effect has more than
    // the five every early state held), their count, then the values as doubles.
    ASSERT_EQ(state.size(), 12u + 8u * kParams);
    EXPECT_EQ(std::memcmp(state.data(), "\x74\x66\x66\x70\x00\x00\x02\x00", 8), 0);
    uint32_t count = 0;
    std::memcpy(&count, state.data() + 8, sizeof count);
    EXPECT_EQ(count, kParams);

    auto b = NewGravlen();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->LoadState(state), kResultOk);
    EXPECT_EQ(NormalizedValues(*a), NormalizedValues(*b));
    std::vector<uint8_t> again;
    ASSERT_TRUE(b->SaveState(again));
    EXPECT_EQ(again, state);

    // Some hosts hand the component's bytes to the controller's setState as well.
    auto c = NewGravlen();
    vst3host::MemoryStream stream(state);
    EXPECT_EQ(c->Controller()->setState(&stream), kResultOk);
    EXPECT_EQ(NormalizedValues(*a), NormalizedValues(*c));
}

TEST(Vst3Module, DamagedOrForeignStatesAreRefusedAndChangeNothing)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    instance->Controller()->setParamNormalized(1, 0.9);
    std::vector<uint8_t> good;
    ASSERT_TRUE(instance->SaveState(good));
    // The values end the state, one double per parameter.
    auto withDouble = [&good](ParamID param, double value)
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + good.size() - 8 * (kParams - param), &value, sizeof value);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> badMagic = good;
    badMagic[0] ^= 0xFF;
    std::vector<uint8_t> badVersion = good;
    badVersion[6] = 3;
    // What is taken and what is refused in every format is the state table's (tests/state); these
    // are the VST 3 entry points' own: both setState and the controller's.
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"one value short", std::vector<uint8_t>(good.begin(), good.end() - 8)},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong magic", badMagic},
        {"unknown version", badVersion},
        {"NaN value", withDouble(1, std::nan(""))},
        {"infinite value", withDouble(2, INFINITY)},
        {"text", std::vector<uint8_t>{'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n'}},
    };
    for (const Case& c : cases)
    {
        const std::vector<double> before = NormalizedValues(*instance);
        instance->Handler().Clear();
        EXPECT_NE(instance->LoadState(c.bytes), kResultOk) << c.what;
        vst3host::MemoryStream stream(c.bytes);
        EXPECT_NE(instance->Controller()->setState(&stream), kResultOk) << c.what;
        EXPECT_EQ(NormalizedValues(*instance), before) << c.what;
        EXPECT_TRUE(instance->Handler().Calls().empty()) << c.what << ": the host was told of a change";
    }
    EXPECT_NE(instance->Component()->setState(nullptr), kResultOk);
}

TEST(Vst3Module, ProgramListNamesAndSwitching)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    void* found = nullptr;
    ASSERT_EQ(instance->Controller()->queryInterface(IUnitInfo::iid.bytes, &found), kResultOk);
    IUnitInfo* units = static_cast<IUnitInfo*>(found);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(unit.programListId, list.id);
    EXPECT_EQ(list.programCount, kPrograms);

    // The program parameter: on the root unit, a list of the six names.
    const auto parameters = instance->Parameters();
    ASSERT_EQ(parameters.size(), kParams + 1);
    const Vst3Parameter& program = parameters.back();
    EXPECT_EQ(program.id, kProgramId);
    EXPECT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
    EXPECT_EQ(program.stepCount, kPrograms - 1);
    EXPECT_EQ(program.unitId, kRootUnitId);

    std::string error;
    auto vst2 = PluginInstance::Load(GRAVLEN_VST2_PATH, error);
    ASSERT_TRUE(vst2) << error;
    for (int32_t i = 0; i < kPrograms; ++i)
    {
        String128 name = {};
        ASSERT_EQ(units->getProgramName(list.id, i, name), kResultOk);
        char text[128];
        CopyToString8(text, sizeof text, name);
        EXPECT_EQ(text, vst2->DispatchText(effGetProgramNameIndexed, i)) << i;
        EXPECT_EQ(instance->ValueText(kProgramId, i / double(kPrograms - 1)), text);

        // Switching loads the program's values and tells the host, once.
        instance->Handler().Clear();
        instance->Controller()->setParamNormalized(kProgramId, i / double(kPrograms - 1));
        EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(kProgramId), i / double(kPrograms - 1));
        vst2->Dispatch(effSetProgram, 0, i);
        for (ParamID id = 0; id < kParams; ++id)
            EXPECT_EQ(static_cast<float>(instance->Controller()->getParamNormalized(id)),
                      vst2->GetParameter(id))
                << "program " << i << ", parameter " << id;
    }
    units->release();
}

// A host reads back its own set at once, while the plug-in processes, for every parameter; the
// processor still takes the change at its sample. What the effect does itself afterwards (a state
// load, a program switch) is what the controller reports from then on.
TEST(Vst3Module, TheControllerReadsBackTheHostsSetWhileProcessing)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    std::vector<uint8_t> defaults;
    ASSERT_TRUE(instance->SaveState(defaults));
    IEditController* controller = instance->Controller();
    ASSERT_EQ(instance->Start(kRate, 256, kSample32), kResultOk);
    std::vector<float> in(256, 0.25f), out(256);
    void* ins[2] = {in.data(), in.data()};
    void* outs[2] = {out.data(), out.data()};
    ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);

    const auto parameters = instance->Parameters();
    for (const Vst3Parameter& p : parameters)
    {
        if (p.id == kProgramId)
            continue;
        SCOPED_TRACE(p.title);
        const double before = controller->getParamNormalized(p.id);
        const double first = before < 0.5 ? 1.0 : 0.0; // a value every kind takes as it is
        const double second = p.stepCount == 1 ? before : 0.25;

        // The host's set, and the same change for the processor at frame 100 of the next block.
        instance->QueueChange(p.id, first, 100);
        EXPECT_EQ(controller->getParamNormalized(p.id), first) << "read back before the block";
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        EXPECT_EQ(controller->getParamNormalized(p.id), first) << "read back after the block took it";

        // A newer set while the block still carries the older value: the newer one is read back.
        ASSERT_EQ(controller->setParamNormalized(p.id, second), kResultOk);
        instance->QueueChange(p.id, first, 10);
        ASSERT_EQ(controller->setParamNormalized(p.id, second), kResultOk);
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        EXPECT_EQ(controller->getParamNormalized(p.id), second)
            << "read back while the processor has the older";
        instance->QueueChange(p.id, second, 0);
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        EXPECT_NEAR(controller->getParamNormalized(p.id), second, 1e-12);

        // The processor took the values: the state holds the last one.
        instance->QueueChange(p.id, first, 0);
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        vst3host::MemoryStream saved;
        ASSERT_EQ(instance->Component()->getState(&saved), kResultOk);
        auto fresh = NewGravlen();
        ASSERT_TRUE(fresh);
        ASSERT_EQ(fresh->LoadState(saved.Bytes()), kResultOk);
        EXPECT_EQ(fresh->Controller()->getParamNormalized(p.id), first) << "the processor's value";

        // A state load the host asks for replaces a set the processor has not taken yet.
        ASSERT_EQ(controller->setParamNormalized(p.id, second), kResultOk);
        ASSERT_EQ(instance->LoadState(defaults), kResultOk);
        EXPECT_NEAR(controller->getParamNormalized(p.id), p.defaultNormalized, 1e-12) << "after a state load";
    }

    // So does a program switch: every parameter reads the program's value.
    for (const Vst3Parameter& p : parameters)
    {
        if (p.id == kProgramId)
            continue;
        ASSERT_EQ(controller->setParamNormalized(p.id, p.defaultNormalized < 0.5 ? 1.0 : 0.0), kResultOk);
    }
    auto reference = NewGravlen();
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->Controller()->setParamNormalized(kProgramId, 1.0 / (kPrograms - 1)), kResultOk);
    ASSERT_EQ(controller->setParamNormalized(kProgramId, 1.0 / (kPrograms - 1)), kResultOk);
    for (const Vst3Parameter& p : parameters)
        EXPECT_EQ(controller->getParamNormalized(p.id), reference->Controller()->getParamNormalized(p.id))
            << p.title << " after a program switch";
    instance->Stop();
}

TEST(Vst3Module, ParametersDescribeThemselvesAsInVst2)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    std::string error;
    auto vst2 = PluginInstance::Load(GRAVLEN_VST2_PATH, error);
    ASSERT_TRUE(vst2) << error;
    const auto parameters = instance->Parameters();
    for (int32_t i = 0; i < static_cast<int32_t>(kParams); ++i)
    {
        const Vst3Parameter& p = parameters[i];
        EXPECT_EQ(p.id, static_cast<ParamID>(i)) << "ids are the VST 2 indices";
        EXPECT_EQ(p.title, GravlenDescription().parameters[i].name);
        EXPECT_EQ(p.title.substr(0, 8), vst2->ParameterName(i)) << "VST 2 names are cut to 8 characters";
        EXPECT_NE(p.flags & ParameterInfo::kCanAutomate, 0);
        EXPECT_EQ(static_cast<float>(p.defaultNormalized), vst2->GetParameter(i));
        // The same value texts, also for values that went through a 32-bit float.
        for (float v : {0.0f, 0.3f, 0.7f, 0.69999999f, 1.0f})
        {
            vst2->SetParameter(i, v);
            EXPECT_EQ(instance->ValueText(p.id, v), vst2->ParameterDisplay(i)) << p.title << " at " << v;
        }
    }
    const Vst3Parameter& bypass = parameters[0];
    EXPECT_EQ(bypass.title, "Bypass");
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_NE(bypass.flags & ParameterInfo::kIsBypass, 0);
    const Vst3Parameter& sideChain = parameters[5];
    EXPECT_EQ(sideChain.title, "Side Chain");
    EXPECT_EQ(sideChain.stepCount, 1);
    EXPECT_EQ(sideChain.flags & ParameterInfo::kIsBypass, 0);
    EXPECT_EQ(instance->ValueText(5, 0.0), "Internal");
    EXPECT_EQ(instance->ValueText(5, 1.0), "External");

    // Text to value, as VST 2's: display texts exactly, else the leading number.
    IEditController* controller = instance->Controller();
    auto valueOf = [controller](ParamID id, const char* text, double* normalized)
    {
        TChar wide[128];
        CopyToString16(wide, 128, text);
        return controller->getParamValueByString(id, wide, *normalized);
    };
    double normalized = -1.0;
    EXPECT_EQ(valueOf(1, "31", &normalized), kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 0.31);
    EXPECT_EQ(valueOf(3, "-6 dB", &normalized), kResultOk);
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(3, normalized), -6.0);
    EXPECT_EQ(valueOf(1, "500", &normalized), kResultOk);
    EXPECT_DOUBLE_EQ(normalized, 1.0);
    EXPECT_EQ(valueOf(kProgramId, "no such program", &normalized), kResultFalse);
    EXPECT_EQ(valueOf(5, "External", &normalized), kResultOk);
    EXPECT_EQ(normalized, 1.0);

    // Unknown ids are errors, never a crash.
    String128 text = {};
    EXPECT_NE(controller->getParamStringByValue(77, 0.5, text), kResultOk);
    EXPECT_NE(controller->setParamNormalized(77, 0.5), kResultOk);
    EXPECT_NE(valueOf(77, "1", &normalized), kResultOk);
    ParameterInfo info{};
    EXPECT_NE(controller->getParameterInfo(static_cast<int32_t>(kParams) + 1, info), kResultOk);
    EXPECT_NE(controller->getParameterInfo(-1, info), kResultOk);
}

// Whether the plug-in lock is free: another thread saves the state (which takes it) within a
// bounded wait. Called from inside the plug-in's calls to the host. A save still waiting for the
// lock is kept, not waited for, so that a held lock fails the case instead of hanging it: the
// probe is declared after the instance, and ends (waiting for those saves, which by then get the
// lock) before the instance does.
struct LockProbe
{
    IComponent* component = nullptr;
    std::vector<std::future<bool>> late;
    bool free = true;
    int checks = 0;
    void Check()
    {
        ++checks;
        IComponent* target = component;
        auto saved = std::async(std::launch::async,
                                [target]
                                {
                                    vst3host::MemoryStream stream;
                                    return target->getState(&stream) == kResultOk;
                                });
        if (saved.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        {
            free = free && saved.get();
            return;
        }
        free = false;
        late.push_back(std::move(saved));
    }
};

TEST(Vst3Module, HostIsToldAfterProgramAndStateLoadsOutsideTheLock)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(state));

    struct Probe : vst3host::ComponentHandler
    {
        LockProbe lock;
        int restarts = 0;
        tresult restartComponent(int32 flags) override
        {
            ++restarts;
            EXPECT_EQ(flags, kParamValuesChanged);
            lock.Check();
            return kResultOk;
        }
    } probe;
    probe.lock.component = instance->Component();
    instance->Controller()->setComponentHandler(&probe);

    // A program the host switches to is not told back from inside its own call (the view's
    // timer tells it later; see the view tests).
    instance->Controller()->setParamNormalized(kProgramId, 0.4);
    EXPECT_EQ(probe.restarts, 0) << "program change";
    ASSERT_EQ(instance->LoadState(state), kResultOk);
    EXPECT_EQ(probe.restarts, 1) << "state load";
    vst3host::MemoryStream stream(state);
    ASSERT_EQ(instance->Controller()->setState(&stream), kResultOk);
    EXPECT_EQ(probe.restarts, 2) << "controller state load";
    EXPECT_TRUE(probe.lock.free);

    // Processing never tells the host anything.
    ASSERT_EQ(instance->Start(kRate, 256, kSample32), kResultOk);
    std::vector<float> in(256, 0.25f), out(256);
    void* ins[2] = {in.data(), in.data()};
    void* outs[2] = {out.data(), out.data()};
    instance->QueueChange(1, 0.9, 10);
    EXPECT_EQ(instance->Process(ins, outs, 256), kResultOk);
    EXPECT_EQ(probe.restarts, 2);
    instance->Stop();
    instance->Controller()->setComponentHandler(nullptr);
}

// Every call the plug-in makes into the host's objects while it reads a state or takes and gives
// back references (the stream's reads, the component handler's and the host context's reference
// counts) comes with the plug-in lock free.
TEST(Vst3Module, StreamsAndReferencesAreCalledOutsideTheLock)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(state));
    LockProbe probe;
    probe.component = instance->Component();

    struct ProbedStream : vst3host::MemoryStream
    {
        ProbedStream(std::vector<uint8_t> bytes, LockProbe& probe)
            : MemoryStream(std::move(bytes)), probe(probe)
        {
        }
        tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            probe.Check();
            return MemoryStream::read(buffer, numBytes, numBytesRead);
        }
        LockProbe& probe;
    };
    void* found = nullptr;
    ASSERT_EQ(instance->Controller()->queryInterface(IEditController::iid.bytes, &found), kResultOk);
    auto* controller = static_cast<IEditController*>(found);
    const std::pair<const char*, std::function<tresult(IBStream*)>> loads[] = {
        {"component setState", [&](IBStream* s) { return instance->Component()->setState(s); }},
        {"controller setState", [&](IBStream* s) { return controller->setState(s); }},
        {"setComponentState", [&](IBStream* s) { return controller->setComponentState(s); }},
    };
    for (const auto& [what, load] : loads)
    {
        ProbedStream stream(state, probe);
        const int before = probe.checks;
        EXPECT_EQ(load(&stream), kResultOk) << what;
        EXPECT_GT(probe.checks, before) << what;
        EXPECT_TRUE(probe.free) << what << ": read the host's stream under the plug-in lock";
    }
    controller->release();

    struct ProbedHandler : vst3host::ComponentHandler
    {
        explicit ProbedHandler(LockProbe& probe) : probe(probe) {}
        uint32 addRef() override
        {
            probe.Check();
            return ComponentHandler::addRef();
        }
        uint32 release() override
        {
            probe.Check();
            return ComponentHandler::release();
        }
        LockProbe& probe;
    } handler(probe);
    int before = probe.checks;
    ASSERT_EQ(instance->Controller()->setComponentHandler(&handler), kResultOk);
    ASSERT_EQ(instance->Controller()->setComponentHandler(&instance->Handler()), kResultOk);
    EXPECT_GE(probe.checks, before + 2);
    EXPECT_TRUE(probe.free) << "the component handler's references under the plug-in lock";

    struct ProbedContext : vst3host::HostApplication
    {
        explicit ProbedContext(LockProbe& probe) : probe(probe) {}
        uint32 addRef() override
        {
            probe.Check();
            return HostApplication::addRef();
        }
        uint32 release() override
        {
            probe.Check();
            return HostApplication::release();
        }
        LockProbe& probe;
    } context(probe);
    static vst3host::HostApplication application;
    before = probe.checks;
    ASSERT_EQ(instance->Component()->terminate(), kResultOk);
    ASSERT_EQ(instance->Component()->initialize(&context), kResultOk);
    ASSERT_EQ(instance->Component()->initialize(&context), kResultOk); // as the controller too
    ASSERT_EQ(instance->Component()->terminate(), kResultOk);
    ASSERT_EQ(instance->Component()->terminate(), kResultOk);
    EXPECT_GE(probe.checks, before + 2);
    EXPECT_TRUE(probe.free) << "the host context's references under the plug-in lock";
    ASSERT_EQ(instance->Component()->initialize(&application), kResultOk);
}

// A host's stream that answers the read that reaches its end (or a given position) with an error,
// yet hands over the bytes it had, as some hosts' streams do; reads after that error still give
// bytes, which the plug-in must not ask for.
class ErrorAtStream : public vst3host::MemoryStream
{
public:
    ErrorAtStream(std::vector<uint8_t> bytes, size_t errorAt)
        : MemoryStream(std::move(bytes)), errorAt(errorAt)
    {
    }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        readsAfterError += failed ? 1 : 0;
        const int32 allowed =
            failed ? numBytes : static_cast<int32>(std::min<int64_t>(numBytes, errorAt - position));
        int32 got = 0;
        const tresult result = MemoryStream::read(buffer, allowed, &got);
        position += got;
        if (numBytesRead)
            *numBytesRead = got;
        if (!failed && got < numBytes)
        {
            failed = true;
            return kResultFalse;
        }
        return result;
    }
    int readsAfterError = 0;

private:
    int64_t errorAt;
    int64_t position = 0;
    bool failed = false;
};

TEST(Vst3Module, BytesAStreamDeliversWithAnErrorAreKept)
{
    auto source = NewGravlen();
    ASSERT_TRUE(source);
    for (ParamID id = 0; id < 5; ++id)
        source->Controller()->setParamNormalized(id, id == 0 ? 1.0 : 0.1 + 0.2 * id);
    std::vector<uint8_t> state;
    ASSERT_TRUE(source->SaveState(state));
    // Header, value count and a value per parameter; without a header a state is the first
    // layout's five.
    ASSERT_EQ(state.size(), 12u + 8u * kParams);
    const std::vector<uint8_t> headerless(state.begin() + 12, state.begin() + 12 + 5 * 8);
    const std::vector<double> loaded = NormalizedValues(*source);
    auto fresh = NewGravlen();
    ASSERT_TRUE(fresh);
    const std::vector<double> untouched = NormalizedValues(*fresh);

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& bytes;
        size_t errorAt;
        bool taken;
    };
    const Case cases[] = {
        {"a state with its header, the error at its end", state, state.size(), true},
        {"a headerless state, the error at its end", headerless, headerless.size(), true},
        {"a state with its header, an error inside it", state, 20, false},
        {"a headerless state, an error inside it", headerless, 17, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int entry = 0; entry < 3; ++entry)
        {
            auto instance = NewGravlen();
            ASSERT_TRUE(instance);
            void* found = nullptr;
            ASSERT_EQ(instance->Controller()->queryInterface(IEditController::iid.bytes, &found), kResultOk);
            auto* controller = static_cast<IEditController*>(found);
            ErrorAtStream stream(c.bytes, c.errorAt);
            const tresult result = entry == 0   ? instance->Component()->setState(&stream)
                                   : entry == 1 ? controller->setState(&stream)
                                                : controller->setComponentState(&stream);
            controller->release();
            EXPECT_EQ(result == kResultOk, c.taken) << "entry " << entry;
            EXPECT_EQ(stream.readsAfterError, 0) << "read on after the stream's error, entry " << entry;
            if (entry < 2)
            {
                EXPECT_EQ(NormalizedValues(*instance), c.taken ? loaded : untouched) << "entry " << entry;
            }
        }
    }
}

// The parameter the kept-set cases use (Compress).
constexpr ParamID kKeptId = 1;

// The value a state saved now holds for id, as the controller of another instance reads it.
double StateValue(Vst3Instance& instance, ParamID id)
{
    vst3host::MemoryStream saved;
    EXPECT_EQ(instance.Component()->getState(&saved), kResultOk);
    auto fresh = NewGravlen();
    EXPECT_EQ(fresh->LoadState(saved.Bytes()), kResultOk);
    return fresh->Controller()->getParamNormalized(id);
}

// One 64-frame block straight to the processor with the given points at frame 0 and no
// controller set: the processor's half of a host's parameter traffic.
void ProcessPoints(Vst3Instance& instance, const std::vector<std::pair<ParamID, double>>& points)
{
    static std::vector<float> in(64, 0.25f), out(128);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data() + 64};
    AudioBusBuffers inBus{2, 0, {ins}};
    AudioBusBuffers outBus{2, 0, {outs}};
    vst3host::ParameterChangeList changes;
    for (const auto& [id, value] : points)
        changes.Add(id, 0, value);
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 64;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    EXPECT_EQ(instance.Processor()->process(data), kResultOk);
}

// A set the controller keeps while processing never outlives what the processor holds: whatever
// the host does next, the controller's read-back ends up as the value the state holds, which the
// processor runs with; the host's set itself becomes the effect's value when processing ends
// before any block delivered it.
TEST(Vst3Module, AKeptSetEndsAsWhatTheProcessorHolds)
{
    const double kDefault = NewGravlen()->Controller()->getParamNormalized(kKeptId);
    const double kRounded = static_cast<float>(0.9);
    ASSERT_NE(kRounded, 0.9);
    using Steps = std::function<void(Vst3Instance&, IEditController*)>;
    auto idleBlocks = [](int count)
    {
        return [count](Vst3Instance& instance, IEditController*)
        {
            for (int i = 0; i < count; ++i)
                ProcessPoints(instance, {});
        };
    };
    const struct
    {
        const char* what;
        Steps host;
        double expected;
    } cases[] = {
        {"deactivated before delivering",
         [](Vst3Instance& instance, IEditController*)
         {
             instance.Processor()->setProcessing(0);
             instance.Component()->setActive(0);
         },
         0.9},
        {"processing stopped before delivering",
         [](Vst3Instance& instance, IEditController*) { instance.Processor()->setProcessing(0); }, 0.9},
        {"delivered as a float-rounded copy",
         [](Vst3Instance& instance, IEditController*)
         {
             ProcessPoints(instance, {{kKeptId, static_cast<float>(0.9)}});
             ProcessPoints(instance, {});
         },
         kRounded},
        {"overtaken by the host's automation",
         [](Vst3Instance& instance, IEditController*)
         {
             ProcessPoints(instance, {{kKeptId, 0.2}});
             ProcessPoints(instance, {{kKeptId, 0.2}});
         },
         0.2},
        {"saved before delivering", [](Vst3Instance&, IEditController*) {}, 0.9},
        {"never delivered", idleBlocks(400), kDefault}, // 400 blocks of 64 frames: over half a second
        {"the processor already held it",
         [](Vst3Instance& instance, IEditController* controller)
         {
             ProcessPoints(instance, {{kKeptId, 0.9}});
             ProcessPoints(instance, {});
             controller->setParamNormalized(kKeptId, 0.9);
             ProcessPoints(instance, {});
         },
         0.9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto instance = NewGravlen();
        ASSERT_TRUE(instance);
        IEditController* controller = instance->Controller();
        ASSERT_EQ(instance->Start(kRate, 64, kSample32), kResultOk);
        ProcessPoints(*instance, {});
        ASSERT_EQ(controller->setParamNormalized(kKeptId, 0.9), kResultOk);
        EXPECT_EQ(controller->getParamNormalized(kKeptId), 0.9) << "read back at once";
        c.host(*instance, controller);
        EXPECT_NEAR(controller->getParamNormalized(kKeptId), c.expected, 1e-12);
        EXPECT_EQ(controller->getParamNormalized(kKeptId), StateValue(*instance, kKeptId))
            << "read-back and state";
        // Processing again, with nothing delivered, changes neither.
        instance->Stop();
        ASSERT_EQ(instance->Activate(), kResultOk);
        for (int block = 0; block < 4; ++block)
            ProcessPoints(*instance, {});
        EXPECT_NEAR(controller->getParamNormalized(kKeptId), c.expected, 1e-12) << "after processing again";
        EXPECT_EQ(controller->getParamNormalized(kKeptId), StateValue(*instance, kKeptId))
            << "state after processing again";
        instance->Stop();
    }
}

// A host that sets v, u, v between two blocks and delivers them one block each: the read-back
// stays v throughout (never the u the processor holds for a block), then follows the processor.
TEST(Vst3Module, SetsDeliveredABlockBehindReadBackTheNewest)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    IEditController* controller = instance->Controller();
    ASSERT_EQ(instance->Start(kRate, 64, kSample32), kResultOk);
    for (double value : {0.9, 0.2, 0.9})
        ASSERT_EQ(controller->setParamNormalized(kKeptId, value), kResultOk);
    for (double delivered : {0.9, 0.2, 0.9})
    {
        ProcessPoints(*instance, {{kKeptId, delivered}});
        EXPECT_EQ(controller->getParamNormalized(kKeptId), 0.9)
            << "after the block that delivered " << delivered;
    }
    ProcessPoints(*instance, {});
    EXPECT_EQ(controller->getParamNormalized(kKeptId), 0.9);
    EXPECT_EQ(StateValue(*instance, kKeptId), 0.9);
    instance->Stop();
}

// A program switch the host makes as Ardour does (the controller's set, and the same change for
// the processor) reaches a host that keeps its own copy of the values, with no view open and no
// run loop offered: the next block reports every parameter's new value as an output change,
// once, and nothing comes back as an edit or from inside the host's call. A switch made before
// processing starts is reported by the first block.
TEST(Vst3Module, AProgramTheHostPicksReportsItsValuesFromTheNextBlock)
{
#if defined(_WIN32)
    GTEST_SKIP() << "a Windows host is told from its message loop instead (see the view tests)";
#endif
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    IEditController* controller = instance->Controller();
    const auto parameters = instance->Parameters();
    std::vector<float> in(256, 0.25f), out(256);
    void* ins[2] = {in.data(), in.data()};
    void* outs[2] = {out.data(), out.data()};
    // Per effect parameter, the single point this block reported (NaN: none).
    auto reported = [&]
    {
        std::vector<double> values(parameters.size() - 1, std::nan(""));
        vst3host::ParameterChangeList& list = instance->OutputChanges();
        for (int32 q = 0; q < list.getParameterCount(); ++q)
        {
            IParamValueQueue* queue = list.getParameterData(q);
            int32 offset = -1;
            ParamValue value = 0.0;
            EXPECT_EQ(queue->getPointCount(), 1);
            EXPECT_LT(queue->getParameterId(), values.size()) << "only the effect's parameters";
            if (queue->getParameterId() < values.size() && queue->getPoint(0, offset, value) == kResultOk)
                values[queue->getParameterId()] = value;
            EXPECT_EQ(offset, 0);
        }
        return values;
    };
    auto expected = [&](int32_t program)
    {
        auto reference = NewGravlen();
        EXPECT_EQ(reference->Controller()->setParamNormalized(kProgramId, program / double(kPrograms - 1)),
                  kResultOk);
        std::vector<double> values;
        for (ParamID id = 0; id + 1 < parameters.size(); ++id)
            values.push_back(reference->Controller()->getParamNormalized(id));
        return values;
    };

    ASSERT_EQ(controller->setParamNormalized(kProgramId, 3.0 / (kPrograms - 1)), kResultOk);
    ASSERT_EQ(instance->Start(kRate, 256, kSample32), kResultOk);
    ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
    EXPECT_EQ(reported(), expected(3)) << "a switch before processing";

    for (int32_t program : {1, 2, 3, 4, 5, 0})
    {
        SCOPED_TRACE(program);
        instance->Handler().Clear();
        instance->QueueChange(kProgramId, program / double(kPrograms - 1), 0);
        EXPECT_TRUE(instance->Handler().Calls().empty()) << "told from inside the host's call";
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        const std::vector<double> values = reported();
        EXPECT_EQ(values, expected(program));
        for (ParamID id = 0; id < values.size(); ++id)
            EXPECT_EQ(values[id], controller->getParamNormalized(id)) << "what the controller answers";
        EXPECT_TRUE(instance->Handler().Calls().empty()) << "an edit, or a call from the audio thread";
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        EXPECT_EQ(instance->OutputChanges().getParameterCount(), 0) << "reported twice";
    }
    // Neither does a block that carries a parameter change or a state load report anything.
    instance->QueueChange(1, 0.9, 10);
    ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
    EXPECT_EQ(instance->OutputChanges().getParameterCount(), 0) << "a parameter change";
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(state));
    ASSERT_EQ(instance->LoadState(state), kResultOk);
    ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
    EXPECT_EQ(instance->OutputChanges().getParameterCount(), 0) << "a state load";
    instance->Stop();
}

// A host whose component handler is also its unit handler and offers its run loop, as some
// Linux hosts do beside the view's frame: a program it switches to with no view open is told
// back from that run loop, outside its call, as the values to re-read and then the program
// list's current program; never as an edit, and not as output changes besides (a host that
// kept those would re-read nothing as changed). The timer goes once it has run, and a switch the
// host ends the object before hearing of leaves no timer behind.
TEST(Vst3Module, AProgramSwitchWithNoViewIsToldFromTheHostsRunLoop)
{
    struct LoopHost : vst3test::UnitsHost
    {
        tresult queryInterface(const TUID iid, void** obj) override
        {
            if (obj && SameUid(iid, IRunLoop::iid))
                return loop.queryInterface(iid, obj);
            return UnitsHost::queryInterface(iid, obj);
        }
        vst3host::RunLoop loop;
    } host;
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    ASSERT_EQ(instance->Controller()->setComponentHandler(&host), kResultOk);
    ASSERT_EQ(instance->Start(kRate, 256, kSample32), kResultOk);
    std::vector<float> in(256, 0.25f), out(256);
    void* ins[2] = {in.data(), in.data()};
    void* outs[2] = {out.data(), out.data()};
    const std::vector<std::string> expected{"restart " + std::to_string(kParamValuesChanged),
                                            "program list 1 -1"};
    for (int32_t program : {1, 2, 3, 4, 5, 0})
    {
        SCOPED_TRACE(program);
        host.Clear();
        host.told.clear();
        ASSERT_EQ(instance->Controller()->setParamNormalized(kProgramId, program / double(kPrograms - 1)),
                  kResultOk);
        EXPECT_TRUE(host.told.empty()) << "told from inside the host's call";
        EXPECT_EQ(host.loop.TimerCount(), 1);
        ASSERT_EQ(instance->Process(ins, outs, 256), kResultOk);
        EXPECT_EQ(instance->OutputChanges().getParameterCount(), 0) << "output changes besides";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.told.size() < expected.size() && std::chrono::steady_clock::now() < until)
            host.loop.RunOnce(20);
        EXPECT_EQ(host.told, expected);
        const std::vector<vst3host::HandlerCall> calls = host.Calls();
        ASSERT_EQ(calls.size(), 1u) << "an edit notification";
        EXPECT_EQ(calls[0].kind, vst3host::HandlerCall::Restart);
        EXPECT_TRUE(calls[0].onMainThread);
        EXPECT_EQ(host.loop.TimerCount(), 0) << "the timer outlives its notice";
    }
    ASSERT_EQ(instance->Controller()->setParamNormalized(kProgramId, 0.2), kResultOk);
    EXPECT_EQ(host.loop.TimerCount(), 1);
    instance.reset();
    EXPECT_EQ(host.loop.TimerCount(), 0) << "a timer left behind by the ended object";
}

TEST(Vst3Module, RoughHostsFlushesSilenceAndLifecycles)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    IAudioProcessor* processor = instance->Processor();
    // Sample rates and block sizes: refused cleanly or accepted, never a crash.
    for (double rate : {0.0, -44100.0, 1.0, 999.0, std::nan(""), HUGE_VAL, 1536001.0, 1e12})
    {
        ProcessSetup setup{kRealtime, kSample32, 512, rate};
        EXPECT_NE(processor->setupProcessing(setup), kResultOk) << rate;
    }
    for (double rate : {1000.0, 8000.0, 192000.0, 1.2e6, 1536000.0})
    {
        ProcessSetup setup{kRealtime, kSample64, 512, rate};
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk) << rate;
    }
    const std::pair<int32_t, bool> blockSizes[] = {
        {0, false}, {-512, false}, {(1 << 20) + 1, false}, {1, true}, {1 << 20, true}};
    for (const auto& [frames, accepted] : blockSizes)
    {
        ProcessSetup setup{kRealtime, kSample32, frames, kRate};
        EXPECT_EQ(processor->setupProcessing(setup) == kResultOk, accepted) << frames;
    }
    ASSERT_EQ(instance->Start(kRate, 512, kSample32), kResultOk);

    // A flush: no buffers, no frames, the change applied all the same.
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    vst3host::ParameterChangeList changes;
    changes.Add(2, 0, 0.25);
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(processor->process(flush), kResultOk);
    EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(2), 0.25);

    // Silence flags both ways: flagged-silent input is read as silence, and a silent output is flagged.
    std::vector<float> noise(512), out(512 * 2, 1.0f);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (i % 7) * 0.1f;
    void* ins[2] = {noise.data(), noise.data()};
    void* outs[2] = {out.data(), out.data() + 512};
    uint64_t outputSilence = 0;
    instance->Controller()->setParamNormalized(4, 0.5);
    for (int block = 0; block < 4; ++block)
        EXPECT_EQ(instance->Process(ins, outs, 512, 3, &outputSilence), kResultOk);
    EXPECT_EQ(outputSilence, 3u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(instance->Process(ins, outs, 512, 0, &outputSilence), kResultOk);
    EXPECT_EQ(outputSilence, 0u);

    // Block sizes from 0 up to the maximum, on another thread than the one that activated.
    std::thread audio(
        [&]
        {
            for (int32_t frames : {0, 1, 2, 511, 512})
                EXPECT_EQ(instance->Process(ins, outs, frames), kResultOk) << frames;
        });
    audio.join();
    // No output parameter list.
    ProcessData bare{};
    float* in32[2] = {noise.data(), noise.data()};
    float* out32[2] = {out.data(), out.data() + 512};
    AudioBusBuffers inBus{2, 0, {in32}};
    AudioBusBuffers outBus{2, 0, {out32}};
    bare.symbolicSampleSize = kSample32;
    bare.numSamples = 64;
    bare.numInputs = 1;
    bare.numOutputs = 1;
    bare.inputs = &inBus;
    bare.outputs = &outBus;
    EXPECT_EQ(processor->process(bare), kResultOk);

    // Activation and initialization again and again (the host's context outlives the instance).
    static vst3host::HostApplication application;
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(instance->Component()->setActive(0), kResultOk);
        EXPECT_EQ(instance->Component()->setActive(1), kResultOk);
        EXPECT_EQ(instance->Component()->terminate(), kResultOk);
        EXPECT_EQ(instance->Component()->initialize(&application), kResultOk);
    }
    instance->Stop();
}

#if defined(GRAVLEN_COUNT_ALLOCATIONS)
TEST(Vst3Module, ProcessAllocatesNothing)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    for (int32_t sampleSize : {kSample32, kSample64})
    {
        ASSERT_EQ(instance->Start(kRate, 512, sampleSize), kResultOk);
        std::vector<double> buffer(512 * 4, 0.1);
        void* ins[2] = {buffer.data(), buffer.data() + 512};
        void* outs[2] = {buffer.data() + 1024, buffer.data() + 1536};
        for (int block = 0; block < 20; ++block)
        {
            for (int32_t k = 0; k < 32; ++k)
                instance->QueueChange(static_cast<ParamID>(k % 5), (k % 10) / 10.0, k * 16);
            StartCountingAllocations();
            const tresult result = instance->Process(ins, outs, 512);
            EXPECT_EQ(StopCountingAllocations(), 0) << "sample size " << sampleSize << ", block " << block;
            EXPECT_EQ(result, kResultOk);
        }
        instance->Stop();
    }
}
#endif

} // namespace

namespace
{

TEST(Vst3Module, TheViewTakesTheHostsContentScaleAndAnswersTheScaledSize)
{
    auto instance = NewGravlen();
    ASSERT_TRUE(instance);
    IPlugView* view = instance->Controller()->createView(kEditorViewName);
    ASSERT_NE(view, nullptr);
    void* found = nullptr;
    ASSERT_EQ(kResultOk, view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &found));
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);

    const struct
    {
        float factor;
        tresult answer;
        int32 width, height;
    } rows[] = {
        {2.0f, kResultOk, 652, 1036}, {1.5f, kResultOk, 489, 777},    {1.0f, kResultOk, 326, 518},
        {2.0f, kResultOk, 652, 1036}, {NAN, kResultFalse, 652, 1036}, {-1.0f, kResultFalse, 652, 1036},
        {3.0f, kResultOk, 652, 1036}, // beyond 2x the editor stays at its largest face
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.factor);
        EXPECT_EQ(row.answer, scaling->setContentScaleFactor(row.factor));
        ViewRect size{};
        ASSERT_EQ(kResultOk, view->getSize(&size));
        EXPECT_EQ(row.width, size.right - size.left);
        EXPECT_EQ(row.height, size.bottom - size.top);
        // A host that asks for another size is answered with the fixed size at this scale.
        ViewRect asked{10, 20, 110, 220};
        EXPECT_EQ(kResultTrue, view->checkSizeConstraint(&asked));
        EXPECT_EQ(10 + row.width, asked.right);
        EXPECT_EQ(20 + row.height, asked.bottom);
        EXPECT_EQ(kResultOk, view->onSize(&asked));
    }
    scaling->release();
    view->release();
}

} // namespace
