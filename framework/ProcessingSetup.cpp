// The one rule for sample rates and block sizes, and the setup every format shares.
#include "ProcessingSetup.h"

#include "IEffectBase.h"

#include <cmath>

bool IsSupportedSampleRate(double sampleRate)
{
    // Written so that NaN fails both comparisons.
    return std::isfinite(sampleRate) && sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

bool AreSupportedBlockBounds(int64_t minFrames, int64_t maxFrames)
{
    return maxFrames >= 1 && maxFrames <= kMaxBlockFrames && minFrames >= 0 && minFrames <= maxFrames;
}

bool SetUpProcessing(IEffectBase& effect, double sampleRate, int64_t minFrames, int64_t maxFrames)
{
    if (!IsSupportedSampleRate(sampleRate) || !AreSupportedBlockBounds(minFrames, maxFrames))
        return false;
    const auto frames = static_cast<int32_t>(maxFrames);
    PluginLockGuard guard(effect.Lock());
    effect.SetSampleRate(sampleRate);
    effect.Reset();
    effect.SetBlockSize(frames);
    effect.Reset();
    return true;
}
