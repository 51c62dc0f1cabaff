#include "HostedPlugin.h"

#include <algorithm>

#include "ClapHost.h"
#include "Vst3Module.h"

namespace host
{

int32_t ChangePlan::PointFrame(int32_t k, int32_t frames) const
{
    return perBlock > 0 ? static_cast<int32_t>(static_cast<int64_t>(k) * frames / perBlock) : 0;
}

double ChangePlan::RampPoint(uint64_t n)
{
    constexpr uint64_t kSteps = 64;
    const uint64_t phase = n % (2 * kSteps);
    const uint64_t step = phase < kSteps ? phase : 2 * kSteps - phase;
    return 0.4 + 0.2 * static_cast<double>(step) / static_cast<double>(kSteps);
}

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
    FeedInputs(
        map, static_cast<int32_t>(map.inputSource.size()), frames,
        [&](int32_t channel, int32_t frame)
        { return interleaved[static_cast<size_t>(frame) * stride + channel]; },
        [this](int32_t input, int32_t frame, double value) { SetInput(input, frame, value); });
}

void HostedPlugin::LoadPlanar(const double* const* channels, int64_t offset, int32_t frames)
{
    FeedInputs(
        map, static_cast<int32_t>(map.inputSource.size()), frames,
        [&](int32_t channel, int32_t frame) { return channels[channel][offset + frame]; },
        [this](int32_t input, int32_t frame, double value) { SetInput(input, frame, value); });
}

void HostedPlugin::StoreInterleaved(double* interleaved, int32_t frames) const
{
    StoreOutputsInterleaved(map, interleaved, frames,
                            [this](int32_t output, int32_t frame) { return Output(output, frame); });
}

} // namespace host
