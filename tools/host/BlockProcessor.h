#pragma once
// Drives one opened plug-in instance block by block: owns its input and output buffers in the
// chosen precision, fills the inputs from file frames through a ChannelMap and collects the
// outputs. Prepare runs on the user-interface thread before processing; the other operations
// run on the audio thread and allocate nothing.
#include "ChannelMap.h"
#include "PluginInstance.h"

#include <string>
#include <vector>

namespace host
{

class BlockProcessor
{
public:
    // Sizes the buffers for blocks of up to maxFrames frames, tells the plug-in the precision
    // (effSetProcessPrecision) and builds the channel map. False with error filled when the
    // plug-in has no outputs or cannot process in that precision.
    bool Prepare(PluginInstance& instance, int32_t fileChannels, int32_t maxFrames, Precision precision,
                 std::string& error);

    const ChannelMap& Map() const { return map; }
    Precision GetPrecision() const { return precision; }
    int32_t MaxFrames() const { return maxFrames; }

    // Fills the plug-in inputs from frames interleaved file frames (fileChannels per frame).
    void LoadInterleaved(const double* interleaved, int32_t frames);
    // Fills the plug-in inputs from planar file channels (fileChannels arrays) starting at offset.
    void LoadPlanar(const double* const* channels, int64_t offset, int32_t frames);
    // Sets every plug-in input sample of the block to value (silence, test patterns).
    void FillInputs(double value, int32_t frames);
    // Sets one plug-in input sample.
    void SetInput(int32_t input, int32_t frame, double value);

    // One call of the plug-in's processing callback.
    void Run(int32_t frames);

    // The output file frames of the last block, interleaved (OutputFileChannels per frame).
    void StoreInterleaved(double* interleaved, int32_t frames) const;
    // One plug-in output sample of the last block.
    double Output(int32_t output, int32_t frame) const;
    int32_t PluginOutputs() const { return outputs; }
    int32_t PluginInputs() const { return inputs; }

private:
    PluginInstance* instance = nullptr;
    ChannelMap map;
    Precision precision = Precision::Single;
    int32_t maxFrames = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
    // One contiguous block per precision, channel after channel; the pointer arrays point into it.
    std::vector<float> floatData;
    std::vector<double> doubleData;
    std::vector<void*> inputPointers;
    std::vector<void*> outputPointers;
};

} // namespace host
