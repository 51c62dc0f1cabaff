#include "HostedPlugin.h"

#include <algorithm>

#include "ClapHost.h"
#include "Vst3Module.h"

namespace host
{

std::unique_ptr<HostedPlugin> HostedPlugin::Load(const std::string& path, std::string& error)
{
    if (IsVst3Path(path))
        return LoadHostedVst3(path, error);
    if (IsClapPath(path))
        return LoadHostedClap(path, error);
    if (IsLv2Name(path))
        return LoadHostedLv2(path, error);
    return LoadHostedVst2(path, error);
}

bool HostedPlugin::UseKey(std::string& error)
{
    if (KeyChannels() > 0)
        return true;
    error = "the plug-in has no side-chain input for --key";
    return false;
}

void HostedPlugin::LoadKeyInterleaved(const double* interleaved, int32_t keyChannels, int32_t frames)
{
    for (int32_t c = 0; c < KeyChannels(); ++c)
    {
        const int32_t source = std::min(c, keyChannels - 1);
        for (int32_t i = 0; i < frames; ++i)
            SetKeyInput(c, i, interleaved ? interleaved[static_cast<size_t>(i) * keyChannels + source] : 0.0);
    }
}

void HostedPlugin::LoadInterleaved(const double* interleaved, int32_t frames)
{
    const int32_t stride = map.fileChannels;
    for (int32_t c = 0; c < static_cast<int32_t>(map.inputSource.size()); ++c)
    {
        const int32_t source = map.inputSource[c];
        for (int32_t i = 0; i < frames; ++i)
        {
            double value = 0.0;
            if (source >= 0)
                value = interleaved[static_cast<size_t>(i) * stride + source];
            else if (source == ChannelMap::kMixdown)
            {
                for (int32_t k = 0; k < stride; ++k)
                    value += interleaved[static_cast<size_t>(i) * stride + k];
                value /= stride;
            }
            SetInput(c, i, value);
        }
    }
}

void HostedPlugin::LoadPlanar(const double* const* channels, int64_t offset, int32_t frames)
{
    for (int32_t c = 0; c < static_cast<int32_t>(map.inputSource.size()); ++c)
    {
        const int32_t source = map.inputSource[c];
        for (int32_t i = 0; i < frames; ++i)
        {
            double value = 0.0;
            if (source >= 0)
                value = channels[source][offset + i];
            else if (source == ChannelMap::kMixdown)
            {
                for (int32_t k = 0; k < map.fileChannels; ++k)
                    value += channels[k][offset + i];
                value /= map.fileChannels;
            }
            SetInput(c, i, value);
        }
    }
}

void HostedPlugin::StoreInterleaved(double* interleaved, int32_t frames) const
{
    const int32_t stride = map.OutputFileChannels();
    for (int32_t c = 0; c < stride; ++c)
    {
        const int32_t source = map.outputSource[c];
        for (int32_t i = 0; i < frames; ++i)
            interleaved[static_cast<size_t>(i) * stride + c] = source >= 0 ? Output(source, i) : 0.0;
    }
}

} // namespace host
