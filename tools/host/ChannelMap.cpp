/*
 * Works out, for each plug-in input, which file channel feeds it and, for each output file
 * channel, which plug-in output fills it. BlockProcessor follows these tables block by block.
 */
#include "ChannelMap.h"

namespace host
{

ChannelMap MapChannels(int32_t fileChannels, int32_t pluginInputs, int32_t pluginOutputs)
{
    ChannelMap map;
    map.fileChannels = fileChannels;
    // Four inputs and two outputs leave two main inputs. Without outputs, all inputs count as
    // main.
    map.mainInputs = (pluginOutputs > 0 && pluginInputs > pluginOutputs) ? pluginOutputs : pluginInputs;
    map.inputSource.assign(pluginInputs > 0 ? pluginInputs : 0, ChannelMap::kSilence);
    for (int32_t i = 0; i < map.mainInputs; ++i)
    {
        if (fileChannels == 1)
            map.inputSource[i] = i < 2 ? 0 : ChannelMap::kSilence;
        else if (map.mainInputs == 1 && fileChannels > 1)
            map.inputSource[i] = ChannelMap::kMixdown;
        else
            map.inputSource[i] = i < fileChannels ? i : ChannelMap::kSilence;
    }

    // A mono file through a plug-in with two outputs becomes stereo; with four outputs it stays
    // mono and takes only the first.
    const int32_t outputChannels = pluginOutputs == 2 ? 2 : fileChannels;
    map.outputSource.assign(outputChannels > 0 ? outputChannels : 0, ChannelMap::kSilence);
    for (int32_t c = 0; c < outputChannels; ++c)
    {
        if (pluginOutputs == 1)
            map.outputSource[c] = 0;
        else if (c < pluginOutputs)
            map.outputSource[c] = c;
    }
    return map;
}

} // namespace host
