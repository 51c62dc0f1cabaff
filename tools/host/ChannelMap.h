#pragma once
// How the channels of an audio file meet the inputs and outputs of a plug-in.
//
// Inputs: a plug-in with more inputs than outputs is taken to have side-chain inputs after its
// main ones (one main input per output): the side chains get silence. The file's channels go
// one to one onto the main inputs; a mono file feeds the first two main inputs; a file with more
// channels than a single main input is mixed down (averaged) into it; extra main inputs get
// silence and extra file channels are dropped.
//
// Outputs: the output file has two channels for a plug-in with two outputs, otherwise the input
// file's channel count; its channels take the plug-in's outputs one to one, a mono plug-in
// output fills every file channel, and file channels without an output are silent.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host
{

struct ChannelMap
{
    // Per plug-in input: the file channel it reads, kSilence, or kMixdown.
    static constexpr int32_t kSilence = -1;
    static constexpr int32_t kMixdown = -2;

    int32_t fileChannels = 0;
    int32_t mainInputs = 0;
    std::vector<int32_t> inputSource;
    // Per output file channel: the plug-in output it takes, or kSilence.
    std::vector<int32_t> outputSource;

    int32_t OutputFileChannels() const { return static_cast<int32_t>(outputSource.size()); }
};

ChannelMap MapChannels(int32_t fileChannels, int32_t pluginInputs, int32_t pluginOutputs);

// Gives the first `inputs` plug-in inputs `frames` frames of the file through
// set(input, frame, value); sample(channel, frame) reads the file. Inlined so a block's copy
// stays a plain loop.
template <typename Sample, typename Set>
void FeedInputs(const ChannelMap& map, int32_t inputs, int32_t frames, Sample&& sample, Set&& set)
{
    for (int32_t c = 0; c < inputs; ++c)
    {
        const int32_t source = map.inputSource[c];
        for (int32_t i = 0; i < frames; ++i)
        {
            double value = 0.0;
            if (source >= 0)
                value = sample(source, i);
            else if (source == ChannelMap::kMixdown)
            {
                for (int32_t k = 0; k < map.fileChannels; ++k)
                    value += sample(k, i);
                value /= map.fileChannels;
            }
            set(c, i, value);
        }
    }
}

// Writes `frames` frames of the output file, interleaved, from output(output, frame).
template <typename Output>
void StoreOutputsInterleaved(const ChannelMap& map, double* interleaved, int32_t frames, Output&& output)
{
    const int32_t stride = map.OutputFileChannels();
    for (int32_t c = 0; c < stride; ++c)
    {
        const int32_t source = map.outputSource[c];
        for (int32_t i = 0; i < frames; ++i)
            interleaved[static_cast<size_t>(i) * stride + c] = source >= 0 ? output(source, i) : 0.0;
    }
}

} // namespace host
