// Our CLAP declarations from the host side, against third-party plug-ins: the strict host loads
// the CLAP builds of ZamComp and ZamCompX2, reads their descriptors, ports and parameters and
// renders audio through them without a single call the interface does not allow.
#include "ClapHost.h"
#include "ClapPresetIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Peer
{
    const char* path;
    const char* name;
    uint32_t channels;
};

const Peer kPeers[] = {
    {"/usr/lib/clap/ZamCompX2.clap", "ZamCompX2", 2},
    {"/usr/lib/clap/ZamComp.clap", "ZamComp", 1},
};

class ClapPeerTest : public ::testing::TestWithParam<Peer>
{
protected:
    void SetUp() override
    {
        std::string error;
        instance = host::ClapInstance::Load(GetParam().path, error);
        ASSERT_NE(instance, nullptr) << error;
    }
    void TearDown() override
    {
        if (instance)
        {
            EXPECT_TRUE(instance->Violations().empty()) << instance->Violations().front();
        }
    }
    std::unique_ptr<host::ClapInstance> instance;
};

TEST_P(ClapPeerTest, DescribesItself)
{
    const clap_plugin_descriptor_t& d = instance->Descriptor();
    EXPECT_TRUE(clap_version_is_compatible(d.clap_version));
    ASSERT_NE(d.id, nullptr);
    ASSERT_NE(d.name, nullptr);
    EXPECT_STREQ(d.name, GetParam().name);
    ASSERT_NE(d.features, nullptr);
    bool audioEffect = false;
    for (const char* const* f = d.features; *f; ++f)
        audioEffect = audioEffect || std::strcmp(*f, "audio-effect") == 0;
    EXPECT_TRUE(audioEffect);
    EXPECT_EQ(instance->Module().PluginCount(), 1u);
    EXPECT_EQ(instance->Module().Descriptor(1), nullptr);
}

TEST_P(ClapPeerTest, PortsAndParameters)
{
    ASSERT_NE(instance->AudioPorts(), nullptr);
    const clap_plugin_audio_ports_t& ports = *instance->AudioPorts();
    for (bool isInput : {true, false})
    {
        // The main pair, and a side-chain input.
        ASSERT_EQ(ports.count(instance->Plugin(), isInput), isInput ? 2u : 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports.get(instance->Plugin(), 0, isInput, &info));
        EXPECT_EQ(info.channel_count, GetParam().channels);
        EXPECT_NE(info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_NE(std::memchr(info.name, 0, sizeof info.name), nullptr);
    }
    ASSERT_NE(instance->Params(), nullptr);
    const uint32_t count = instance->Params()->count(instance->Plugin());
    ASSERT_GT(count, 3u);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info{};
        ASSERT_TRUE(instance->ParamInfo(i, info)) << i;
        EXPECT_NE(info.name[0], 0) << i;
        EXPECT_LE(info.min_value, info.default_value) << info.name;
        EXPECT_LE(info.default_value, info.max_value) << info.name;
        double value = NAN;
        ASSERT_TRUE(instance->ParamValue(info.id, value)) << info.name;
        EXPECT_GE(value, info.min_value) << info.name;
        EXPECT_LE(value, info.max_value) << info.name;
    }
}

TEST_P(ClapPeerTest, RendersAndTakesParameterEvents)
{
    constexpr uint32_t kFrames = 256;
    const uint32_t channels = GetParam().channels;
    ASSERT_TRUE(instance->Activate(48000.0, 1, kFrames));
    host::ClapPortBuffers buffers;
    std::string error;
    ASSERT_TRUE(buffers.Prepare(*instance, kFrames, false, error)) << error;
    ASSERT_EQ(buffers.MainInputChannels(), channels);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t j = 0; j < kFrames; ++j)
            buffers.SetInput(c, j, 0.5 * std::sin(0.05 * j));
    // The last parameter the host may write set to its maximum at frame 10 of the first block.
    clap_param_info_t info{};
    for (uint32_t i = instance->Params()->count(instance->Plugin()); i-- > 0;)
        if (instance->ParamInfo(i, info) && (info.flags & CLAP_PARAM_IS_READONLY) == 0)
            break;
    ASSERT_EQ(info.flags & CLAP_PARAM_IS_READONLY, 0u);
    const clap_event_param_value_t event = host::ParamValueEvent(10, info.id, info.max_value, info.cookie);

    int blocks = 0;
    bool finite = true;
    double energy = 0.0;
    instance->RunAudio(
        [&]
        {
            ASSERT_TRUE(instance->StartProcessing());
            for (int b = 0; b < 20; ++b)
            {
                const clap_process_status status =
                    buffers.Process(*instance, kFrames, &event, b == 0 ? 1u : 0u);
                if (status == CLAP_PROCESS_ERROR)
                    break;
                ++blocks;
                for (uint32_t c = 0; c < channels; ++c)
                    for (uint32_t j = 0; j < kFrames; ++j)
                    {
                        const double s = buffers.Output(c, j);
                        finite = finite && std::isfinite(s);
                        energy += s * s;
                    }
            }
            instance->StopProcessing();
        });
    instance->Deactivate();
    EXPECT_EQ(blocks, 20);
    EXPECT_TRUE(finite);
    EXPECT_GT(energy, 0.0);
    double value = NAN;
    ASSERT_TRUE(instance->ParamValue(info.id, value));
    EXPECT_EQ(value, info.max_value) << info.name;
}

INSTANTIATE_TEST_SUITE_P(Zam, ClapPeerTest, ::testing::ValuesIn(kPeers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
