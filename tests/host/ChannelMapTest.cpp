// How file channels meet plug-in pins, for the layouts real plug-ins have.
#include "ChannelMap.h"

#include <gtest/gtest.h>

using host::ChannelMap;
using host::MapChannels;

namespace
{

constexpr int32_t S = ChannelMap::kSilence;
constexpr int32_t M = ChannelMap::kMixdown;

// One row of the table: a file's channel count, the plug-in's pin counts and the mapping expected
// from them.
struct MapCase
{
    const char* layout;
    int32_t fileChannels, pluginInputs, pluginOutputs;
    // One entry per plug-in input: the file channel that feeds it, or S or M.
    std::vector<int32_t> inputSource;
    // One entry per channel of the written file, naming the plug-in output it takes. Two outputs
    // give two entries whatever the input file has; otherwise the file's channel count sets the
    // length.
    std::vector<int32_t> outputSource;
};

TEST(ChannelMap, MapsFilesOntoPluginPins)
{
    // The output count matters for the inputs too: a stereo file gives {0, 1} with 2 in / 2 out,
    // but {M, S} with 2 in / 1 out.
    const std::vector<MapCase> cases = {
        {"stereo file, stereo plug-in", 2, 2, 2, {0, 1}, {0, 1}},
        {"mono file feeds both inputs; two outputs give a stereo file", 1, 2, 2, {0, 0}, {0, 1}},
        {"mono file, mono plug-in", 1, 1, 1, {0}, {0}},
        {"stereo file into a mono plug-in is mixed down; its output fills both channels",
         2,
         1,
         1,
         {M},
         {0, 0}},
        {"mono main input plus side chain (2 in / 1 out)", 2, 2, 1, {M, S}, {0, 0}},
        {"stereo main plus mono side chain (3 in / 2 out)", 2, 3, 2, {0, 1, S}, {0, 1}},
        {"stereo main plus stereo side chain (4 in / 2 out)", 1, 4, 2, {0, 0, S, S}, {0, 1}},
        {"generator without inputs", 2, 0, 2, {}, {0, 1}},
        {"more file channels than inputs: extras dropped", 4, 2, 2, {0, 1}, {0, 1}},
        {"fewer outputs than file channels", 4, 3, 3, {0, 1, 2}, {0, 1, 2, S}},
        {"six outputs into a stereo file's two channels", 2, 2, 6, {0, 1}, {0, 1}},
    };
    for (const MapCase& c : cases)
    {
        const ChannelMap map = MapChannels(c.fileChannels, c.pluginInputs, c.pluginOutputs);
        EXPECT_EQ(map.inputSource, c.inputSource) << c.layout;
        EXPECT_EQ(map.outputSource, c.outputSource) << c.layout;
    }
}

} // namespace
