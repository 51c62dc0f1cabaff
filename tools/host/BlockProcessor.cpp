#include "BlockProcessor.h"

namespace host
{
namespace
{
constexpr intptr_t kProcessPrecision32 = 0;
constexpr intptr_t kProcessPrecision64 = 1;
// More pins than any real plug-in has: a larger count in the record is taken as garbage rather
// than allocated for (a billion channels would overflow the buffer size or exhaust memory).
constexpr int32_t kMaxChannels = 1024;
} // namespace

bool BlockProcessor::Prepare(PluginInstance& plugin, int32_t fileChannels, int32_t frames, Precision wanted,
                             std::string& error)
{
    instance = &plugin;
    precision = wanted;
    maxFrames = frames;
    // A negative count is treated as 0, so it cannot turn into a huge size when cast to size_t
    // below.
    inputs = plugin.NumInputs() > 0 ? plugin.NumInputs() : 0;
    outputs = plugin.NumOutputs() > 0 ? plugin.NumOutputs() : 0;
    // This check comes before anything is allocated; it also bounds inputs + outputs to 2048.
    if (inputs > kMaxChannels || outputs > kMaxChannels)
    {
        error = "the plug-in claims " + std::to_string(plugin.NumInputs()) + " inputs and " +
                std::to_string(plugin.NumOutputs()) + " outputs; at most " + std::to_string(kMaxChannels) +
                " of each are supported";
        return false;
    }
    if (outputs == 0)
    {
        error = "the plug-in has no audio outputs";
        return false;
    }
    if (!plugin.Supports(wanted))
    {
        error = wanted == Precision::Double
                    ? "the plug-in cannot process 64-bit samples (no effFlagsCanDoubleReplacing)"
                    : "the plug-in has no 32-bit processing callback";
        return false;
    }
    map = MapChannels(fileChannels, inputs, outputs);
    // Sent for 32 bits as well, so an instance last told to use 64 bits is told to go back.
    plugin.Dispatch(effSetProcessPrecision, 0,
                    wanted == Precision::Double ? kProcessPrecision64 : kProcessPrecision32);

    // At least one pointer each, so a plug-in without inputs still gets a valid array.
    const size_t channelCount = static_cast<size_t>(inputs + outputs);
    // Inputs come first, then outputs. With 2 inputs, 2 outputs and 512 frames there are 2048
    // samples: the inputs start at 0 and 512, the outputs at 1024 and 1536.
    const size_t samples = channelCount * static_cast<size_t>(frames);
    inputPointers.assign(inputs > 0 ? inputs : 1, nullptr);
    outputPointers.assign(outputs, nullptr);
    if (wanted == Precision::Double)
    {
        // The assignment may move the vector's storage, so the pointers are taken after it.
        // Resizing the vector anywhere else would leave them dangling.
        doubleData.assign(samples, 0.0);
        floatData.clear();
        for (int32_t c = 0; c < inputs; ++c)
            inputPointers[c] = doubleData.data() + static_cast<size_t>(c) * frames;
        for (int32_t c = 0; c < outputs; ++c)
            outputPointers[c] = doubleData.data() + static_cast<size_t>(inputs + c) * frames;
    }
    else
    {
        floatData.assign(samples, 0.0f);
        doubleData.clear();
        for (int32_t c = 0; c < inputs; ++c)
            inputPointers[c] = floatData.data() + static_cast<size_t>(c) * frames;
        for (int32_t c = 0; c < outputs; ++c)
            outputPointers[c] = floatData.data() + static_cast<size_t>(inputs + c) * frames;
    }
    return true;
}

// The pointers are untyped, so the cast has to follow the precision Prepare allocated for. Neither
// index is checked: input must be below PluginInputs() and frame below MaxFrames().
void BlockProcessor::SetInput(int32_t input, int32_t frame, double value)
{
    if (precision == Precision::Double)
        static_cast<double*>(inputPointers[input])[frame] = value;
    else
        static_cast<float*>(inputPointers[input])[frame] = static_cast<float>(value);
}

void BlockProcessor::FillInputs(double value, int32_t frames)
{
    for (int32_t c = 0; c < inputs; ++c)
        for (int32_t i = 0; i < frames; ++i)
            SetInput(c, i, value);
}

void BlockProcessor::LoadInterleaved(const double* interleaved, int32_t frames)
{
    const int32_t stride = map.fileChannels;
    FeedInputs(
        map, inputs, frames,
        [&](int32_t channel, int32_t frame)
        { return interleaved[static_cast<size_t>(frame) * stride + channel]; },
        [this](int32_t input, int32_t frame, double value) { SetInput(input, frame, value); });
}

void BlockProcessor::LoadPlanar(const double* const* channels, int64_t offset, int32_t frames)
{
    FeedInputs(
        map, inputs, frames,
        [&](int32_t channel, int32_t frame) { return channels[channel][offset + frame]; },
        [this](int32_t input, int32_t frame, double value) { SetInput(input, frame, value); });
}

void BlockProcessor::Run(int32_t frames)
{
    // frames must not exceed the maxFrames given to Prepare, because the channels lie back to back
    // and a longer block would run into the next one.
    instance->Process(precision, inputPointers.data(), outputPointers.data(), outputs, frames);
}

double BlockProcessor::Output(int32_t output, int32_t frame) const
{
    if (precision == Precision::Double)
        return static_cast<const double*>(outputPointers[output])[frame];
    return static_cast<const float*>(outputPointers[output])[frame];
}

void BlockProcessor::StoreInterleaved(double* interleaved, int32_t frames) const
{
    StoreOutputsInterleaved(map, interleaved, frames,
                            [this](int32_t output, int32_t frame) { return Output(output, frame); });
}

} // namespace host
