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

void SideChainInputs::Attach(float** keys, int32_t offset, int32_t frames)
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const float* from = connected && keys ? keys[c] : nullptr;
        auto* own = static_cast<double*>(buffers[c].Data());
        if (!from || !own || frames > bufferFrames)
        {
            attached[c] = nullptr;
            continue;
        }
        // A mono key passed as one array twice is widened once.
        if (c > 0 && keys[c - 1] == from && attached[c - 1])
        {
            attached[c] = attached[c - 1];
            continue;
        }
        WidenSamples(from + offset, own, frames);
        attached[c] = own;
    }
}

void SideChainInputs::Attach(double** keys, int32_t offset, int32_t frames)
{
    (void)frames;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const double* from = connected && keys ? keys[c] : nullptr;
        attached[c] = from ? from + offset : nullptr;
    }
}

void SideChainInputs::Detach()
{
    for (int32_t c = 0; c < channelCount; ++c)
        attached[c] = nullptr;
}

const double* SideChainInputs::Channel(int32_t channel) const
{
    return channel >= 0 && channel < channelCount ? attached[channel] : nullptr;
}
