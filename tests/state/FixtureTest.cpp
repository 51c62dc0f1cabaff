// States saved by an earlier build, kept as files: each must load into today's modules exactly as
// the build that saved it loaded it back. These are promises to users' sessions and projects:
// never regenerate the files, add new ones beside them.
//
// Each fixture holds the values of the five parameters its build had, pinned here as literals;
// every parameter added since takes its default, which the expectations take from the
// description, so a parameter added later changes none of them. Each instance holds every
// parameter away from its default before the fixture loads, so that a load that left a parameter
// the fixture lacks as it was fails too.
#include "StateFormats.h"

#include "ClapHost.h"
#include "EffectFactory.h"
#include "IEffectBase.h"
#include "LoaderPath.h"
#include "PluginInstance.h"
#include "Vst3HostObjects.h"
#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace statetest;

namespace
{

// What the saving build loaded from the program fixture: Drums Punch with Bypass on, Mix and
// Input moved by a host's float values.
const Values kProgramValues = Full({1.0, 31.0, 12.300000339746475, 14.880000114440918, 9.1});

// A parameter of today's description as the framework makes it, for what a parameter the
// fixtures lack shows at its default: its text, its normalized value.
const IEffectParam& Described(int32_t index)
{
    static const IEffectBase reference(DescribeEffect());
    return *reference.ParamAt(index);
}

// The expectation for every parameter: the literal for each of the fixture's five, then what
// the parameter shows at its default.
template <class T, class Shown> std::vector<T> ThenDefaults(std::vector<T> stored, Shown shown)
{
    for (int32_t i = static_cast<int32_t>(stored.size()); i < ParamCount(); ++i)
        stored.push_back(shown(Described(i), DescribeEffect().parameters[i].defaultValue));
    return stored;
}

std::unique_ptr<host::PluginInstance> Vst2()
{
    std::string error;
    auto instance = host::PluginInstance::Load(LoaderPath(GRAVLEN_VST2_PATH), error);
    EXPECT_TRUE(instance) << error;
    if (instance)
        instance->Open();
    return instance;
}

std::vector<uint8_t> Chunk(host::PluginInstance& instance, bool bank)
{
    void* data = nullptr;
    const intptr_t size = instance.Dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

intptr_t SetChunk(host::PluginInstance& instance, bool bank, std::vector<uint8_t> bytes)
{
    return instance.Dispatch(effSetChunk, bank ? 0 : 1, static_cast<intptr_t>(bytes.size()), bytes.data());
}

// One of the formats' test faces, holding every parameter away from its default.
std::unique_ptr<StateFormat> AwayFormat(const char* name)
{
    auto format = NewFormat(name);
    EXPECT_TRUE(format->Prepare(AwayFromDefaults())) << name;
    return format;
}

TEST(StateFixtures, Vst2ProgramChunk)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("vst2-program.bin"));
    ASSERT_EQ(fixture.size(), 48u);
    auto vst2 = Vst2();
    ASSERT_TRUE(vst2);
    ASSERT_EQ(SetChunk(*vst2, false, GoodState(AwayFromDefaults())), 1);
    ASSERT_EQ(SetChunk(*vst2, false, fixture), 1);
    // Saved again, the state counts its values (the effect has more parameters since): the same
    // five values, and every later parameter at its default (the Side Chain switch Internal).
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), kProgramValues);
    const std::vector<std::string> texts =
        ThenDefaults<std::string>({"on", "31", "12", "14.9", "9.1"},
                                  [](const IEffectParam& param, double value)
                                  {
                                      // as VST 2 shows it, cut to the opcode's room
                                      const std::string text = param.FormatValue(value, false, true).Get();
                                      return text.substr(0, kVstMaxParamStrLen);
                                  });
    for (int32_t i = 0; i < ParamCount(); ++i)
        EXPECT_EQ(vst2->DispatchText(effGetParamDisplay, i), texts[i]) << i;
    // The same bytes are every other byte format's state as well.
    for (const char* name : {"vst3 component", "vst3 controller", "clap"})
    {
        auto format = AwayFormat(name);
        ASSERT_TRUE(format->LoadBytes(fixture)) << name;
        EXPECT_EQ(format->Saved(), kProgramValues) << name;
    }
}

TEST(StateFixtures, Vst2BankChunk)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("vst2-bank.bin"));
    ASSERT_EQ(fixture.size(), 340u);
    auto vst2 = Vst2();
    ASSERT_TRUE(vst2);
    ASSERT_EQ(SetChunk(*vst2, false, GoodState(AwayFromDefaults())), 1);
    ASSERT_EQ(SetChunk(*vst2, true, fixture), 1);
    // Saved again, the bank counts its values; it loads as the fixture did.
    const std::vector<uint8_t> again = Chunk(*vst2, true);
    auto other = Vst2();
    ASSERT_TRUE(other);
    EXPECT_EQ(SetChunk(*other, true, again), 1);
    EXPECT_EQ(Chunk(*other, true), again);
    EXPECT_EQ(vst2->Dispatch(effGetProgram), 0);
    const char* const names[6] = {"Default",    "Hard Compress", "Saved Click",
                                  "Vocal Push", "Drums Punch",   "Compressed"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(vst2->DispatchText(effGetProgramNameIndexed, i), names[i]) << i;
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), Full({0, 40, 70, 0, 0}));
    vst2->Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), Full({0, 63.70000243186951, 99, 0, -9.59999942779541}));
    vst2->Dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), DecodeState(FileBytes(FixturePath("vst2-program.bin"))));
}

TEST(StateFixtures, Vst3State)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("vst3-state.bin"));
    for (const char* name : {"vst3 component", "vst3 controller", "vst2 program", "clap"})
    {
        auto format = AwayFormat(name);
        ASSERT_TRUE(format->LoadBytes(fixture)) << name;
        EXPECT_EQ(format->Saved(), Full({0, 73.91, 24.68, 5.280000000000001, -8.0016})) << name;
    }
    std::string error;
    std::string bundle = GRAVLEN_VST3_BUNDLE;
#if defined(_WIN32)
    bundle = "Z:" + bundle;
#endif
    auto module = host::Vst3Module::Load(bundle, error);
    ASSERT_TRUE(module && module->FirstAudioEffect()) << error;
    auto instance = host::Vst3Instance::Create(module, *module->FirstAudioEffect(), error);
    ASSERT_TRUE(instance) << error;
    ASSERT_EQ(instance->LoadState(GoodState(AwayFromDefaults())), vst3::kResultOk);
    ASSERT_EQ(instance->LoadState(fixture), vst3::kResultOk);
    std::vector<uint8_t> again;
    ASSERT_TRUE(instance->SaveState(again));
    EXPECT_EQ(DecodeState(again), DecodeState(fixture));
    const std::vector<double> normalized =
        ThenDefaults<double>({0.0, 0.7391, 0.2468, 0.61, 0.3333}, [](const IEffectParam& param, double value)
                             { return param.ToNormalized(value); });
    for (int32_t id = 0; id < ParamCount(); ++id)
        EXPECT_EQ(instance->Controller()->getParamNormalized(static_cast<vst3::ParamID>(id)), normalized[id])
            << id;
}

TEST(StateFixtures, ClapState)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("clap-state.bin"));
    std::string error;
    auto module = host::ClapModule::Load(LoaderPath(GRAVLEN_CLAP_PATH), error);
    ASSERT_TRUE(module) << error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->LoadState(GoodState(AwayFromDefaults())));
    ASSERT_TRUE(instance->LoadState(fixture, 7)); // in pieces, as from a file
    std::vector<uint8_t> again;
    ASSERT_TRUE(instance->SaveState(again));
    EXPECT_EQ(DecodeState(again), DecodeState(fixture));
    const Values values = Full({1.0, 83.25, 47.5, -6.2, 11.7});
    for (int32_t id = 0; id < ParamCount(); ++id)
    {
        double v = 0.0;
        ASSERT_TRUE(instance->ParamValue(static_cast<clap_id>(id), v));
        EXPECT_EQ(v, values[id]) << id;
    }
    auto vst2 = AwayFormat("vst2 program");
    ASSERT_TRUE(vst2->LoadBytes(fixture));
    EXPECT_EQ(vst2->Saved(), Full({1.0, 83.25, 47.5, -6.2, 11.7}));
}

#if defined(GRAVLEN_STATE_LV2)
TEST(StateFixtures, Lv2State)
{
    std::ifstream in(FixturePath("lv2-state.ttl"));
    std::stringstream turtle;
    turtle << in.rdbuf();
    ASSERT_FALSE(turtle.str().empty());
    std::vector<float> ports;
    // The text lilv writes keeps 17 significant digits but not always the last bit: 1/7 came back
    // as 0.14285714285714293 in the saving build too.
    EXPECT_EQ(Lv2RestoredValues(turtle.str(), &ports),
              Full({1.0, 33.333333333333336, 58.25, -2.3333333333333335, 0.14285714285714293}));
    // The host's controls: the enable port (the bypass inverted), the others' values, and every
    // later parameter's port at its default.
    EXPECT_EQ(ports, ThenDefaults<float>({0.0f, 33.3333321f, 58.25f, -2.33333325f, 0.142857149f},
                                         [](const IEffectParam&, double value)
                                         { return static_cast<float>(value); }));
}
#endif
} // namespace
