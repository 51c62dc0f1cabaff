// States saved by an earlier build, kept as files: each must load into today's modules exactly as
// the build that saved it loaded it back. These are promises to users' sessions and projects:
// never regenerate the files, add new ones beside them.
#include "StateFormats.h"

#include "ClapHost.h"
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
const Values kProgramValues{1.0, 31.0, 12.300000339746475, 14.880000114440918, 9.1, 0.0};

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

TEST(StateFixtures, Vst2ProgramChunk)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("vst2-program.bin"));
    ASSERT_EQ(fixture.size(), 48u);
    auto vst2 = Vst2();
    ASSERT_TRUE(vst2);
    ASSERT_EQ(SetChunk(*vst2, false, fixture), 1);
    // Saved again, the state counts its values (the effect has a sixth parameter since): the same
    // five values, and the Side Chain switch Internal.
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), kProgramValues);
    const char* const texts[kParams] = {"on", "31", "12", "14.9", "9.1", "Internal"};
    for (int32_t i = 0; i < kParams; ++i)
        EXPECT_EQ(vst2->DispatchText(effGetParamDisplay, i), texts[i]) << i;
    // The same bytes are every other byte format's state as well.
    for (const char* name : {"vst3 component", "vst3 controller", "clap"})
    {
        auto format = NewFormat(name);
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
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), (Values{0, 40, 70, 0, 0, 0}));
    vst2->Dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), (Values{0, 63.70000243186951, 99, 0, -9.59999942779541, 0}));
    vst2->Dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(DecodeState(Chunk(*vst2, false)), DecodeState(FileBytes(FixturePath("vst2-program.bin"))));
}

TEST(StateFixtures, Vst3State)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("vst3-state.bin"));
    for (const char* name : {"vst3 component", "vst3 controller", "vst2 program", "clap"})
    {
        auto format = NewFormat(name);
        ASSERT_TRUE(format->LoadBytes(fixture)) << name;
        EXPECT_EQ(format->Saved(), (Values{0, 73.91, 24.68, 5.280000000000001, -8.0016, 0})) << name;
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
    ASSERT_EQ(instance->LoadState(fixture), vst3::kResultOk);
    std::vector<uint8_t> again;
    ASSERT_TRUE(instance->SaveState(again));
    EXPECT_EQ(DecodeState(again), DecodeState(fixture));
    const double normalized[kParams] = {0.0, 0.7391, 0.2468, 0.61, 0.3333, 0.0};
    for (vst3::ParamID id = 0; id < kParams; ++id)
        EXPECT_EQ(instance->Controller()->getParamNormalized(id), normalized[id]) << id;
}

TEST(StateFixtures, ClapState)
{
    const std::vector<uint8_t> fixture = FileBytes(FixturePath("clap-state.bin"));
    std::string error;
    auto module = host::ClapModule::Load(LoaderPath(GRAVLEN_CLAP_PATH), error);
    ASSERT_TRUE(module) << error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->LoadState(fixture, 7)); // in pieces, as from a file
    std::vector<uint8_t> again;
    ASSERT_TRUE(instance->SaveState(again));
    EXPECT_EQ(DecodeState(again), DecodeState(fixture));
    const double values[kParams] = {1.0, 83.25, 47.5, -6.2, 11.7, 0.0};
    for (clap_id id = 0; id < kParams; ++id)
    {
        double v = 0.0;
        ASSERT_TRUE(instance->ParamValue(id, v));
        EXPECT_EQ(v, values[id]) << id;
    }
    auto vst2 = NewFormat("vst2 program");
    ASSERT_TRUE(vst2->LoadBytes(fixture));
    EXPECT_EQ(vst2->Saved(), (Values{1.0, 83.25, 47.5, -6.2, 11.7, 0}));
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
              (Values{1.0, 33.333333333333336, 58.25, -2.3333333333333335, 0.14285714285714293, 0}));
    EXPECT_EQ(ports, (std::vector<float>{0.0f, 33.3333321f, 58.25f, -2.33333325f, 0.142857149f, 0.0f}));
}
#endif
} // namespace
