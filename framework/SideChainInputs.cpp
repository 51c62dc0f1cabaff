#include "SideChainInputs.h"

#include "SampleConversion.h"

#include <algorithm>
#include <limits>

SideChainInputs::SideChainInputs(int32_t channels) : channelCount(std::clamp(channels, 0, kMaxChannels))
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        if (channelCount == 2)
            labels[c].SetText(c == 0 ? "Side Chain L" : "Side Chain R", 63);
        else
            labels[c].SetFormatted(63, "Side Chain %d", static_cast<int>(c + 1));
    }
}

const char* SideChainInputs::Label(int32_t channel) const
{
    return channel >= 0 && channel < channelCount ? labels[channel].Get() : "";
}

bool SideChainInputs::SetBlockFrames(int32_t frames)
{
    const int64_t bytes = static_cast<int64_t>(std::max(frames, 0)) * static_cast<int64_t>(sizeof(double));
    bool grown = bytes <= std::numeric_limits<int32_t>::max();
    for (int32_t c = 0; c < channelCount && grown; ++c)
    {
        buffers[c].Resize(static_cast<int32_t>(bytes), true);
        grown = buffers[c].Size() == static_cast<int32_t>(bytes);
    }
    bufferFrames = grown ? std::max(frames, 0) : 0;
    return grown;
}

template <class Sample> bool SideChainInputs::Given(Sample* const* keys) const
{
    bool any = false;
    for (int32_t c = 0; c < channelCount; ++c)
        any = any || (connected && keys && keys[c]);
    return any;
}

void SideChainInputs::Attach(float** keys, int32_t offset, int32_t frames)
{
    // No key, as in every block of a host that gives none: nothing to clear if nothing is held.
    holding = holding || Given(keys);
    if (!holding)
        return;
    pieceFrames = frames;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const float* from = connected && keys ? keys[c] : nullptr;
        const bool fits = from && buffers[c].Data() && frames <= bufferFrames;
        floatSources[c] = fits ? from : nullptr;
        unwidened[c] = fits ? from + offset : nullptr;
        attached[c] = nullptr;
    }
}

void SideChainInputs::Attach(double** keys, int32_t offset, int32_t frames)
{
    (void)frames;
    holding = holding || Given(keys);
    if (!holding)
        return;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const double* from = connected && keys ? keys[c] : nullptr;
        attached[c] = from ? from + offset : nullptr;
        floatSources[c] = nullptr;
        unwidened[c] = nullptr;
    }
}

void SideChainInputs::Detach()
{
    if (!holding)
        return;
    holding = false;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        attached[c] = nullptr;
        floatSources[c] = nullptr;
        unwidened[c] = nullptr;
    }
}

void SideChainInputs::Widen(int32_t channel) const
{
    const float* from = unwidened[channel];
    unwidened[channel] = nullptr;
    // A mono key passed as one array twice is widened once.
    if (channel > 0 && floatSources[channel - 1] == floatSources[channel])
    {
        if (const double* shared = Channel(channel - 1))
        {
            attached[channel] = shared;
            return;
        }
    }
    auto* own = static_cast<double*>(buffers[channel].Data());
    WidenSamples(from, own, pieceFrames);
    attached[channel] = own;
}

const double* SideChainInputs::Channel(int32_t channel) const
{
    if (channel < 0 || channel >= channelCount)
        return nullptr;
    if (unwidened[channel])
        Widen(channel);
    return attached[channel];
}
