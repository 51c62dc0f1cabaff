#pragma once
// What the tests of parameter changes inside a block share: the effect opened as a host opens it,
// a signal that keeps the detector and the envelope moving, a block of it with a key, and the
// block processed in one call with its changes.
#include "EffectFactory.h"
#include "IEffectBase.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace changeblock
{
inline std::unique_ptr<IEffectBase> OpenedEffect(int32_t blockSize)
{
    std::unique_ptr<IEffectBase> effect(CreateEffect());
    effect->ConnectInputs(0, effect->InputCount(), true);
    effect->ConnectOutputs(0, effect->OutputCount(), true);
    effect->NotifyAllParameters();
    effect->SetSampleRate(48000.0);
    effect->SetBlockSize(blockSize);
    effect->Reset();
    effect->ActivationChanged(true);
    return effect;
}

// Bursts over a quiet tone, so the detector, the gain smoother and the meters all move.
template <class Sample> std::vector<Sample> Signal(int32_t frames, int32_t seed)
{
    std::vector<Sample> signal(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
    {
        const double burst = ((i + seed) / 97) % 2 == 0 ? 0.95 : 0.02;
        signal[i] = static_cast<Sample>(burst * std::sin(0.05 * (i + seed)) + 0.01 * std::cos(0.31 * i));
    }
    return signal;
}

// The main input and, on the side chain, a key of other bursts (heard once Side Chain is
// External); the outputs start as a value no render gives.
template <class Sample, int32_t Frames> struct Block
{
    std::vector<Sample> left, right, keyLeft, keyRight, outLeft, outRight;
    explicit Block(int32_t seed)
        : left(Signal<Sample>(Frames, seed)), right(Signal<Sample>(Frames, seed + 41)),
          keyLeft(Signal<Sample>(Frames, seed + 150)), keyRight(Signal<Sample>(Frames, seed + 29)),
          outLeft(Frames, Sample(9)), outRight(Frames, Sample(9))
    {
    }
};

template <int32_t Frames>
void Process(IEffectBase& effect, Block<double, Frames>& b, int32_t from, int32_t to,
             const ParameterChange* changes = nullptr, int32_t count = 0)
{
    double* in[2] = {b.left.data() + from, b.right.data() + from};
    double* out[2] = {b.outLeft.data() + from, b.outRight.data() + from};
    double* key[2] = {b.keyLeft.data() + from, b.keyRight.data() + from};
    effect.ProcessDoubleBlock(in, out, to - from, changes, count, key);
}

template <int32_t Frames>
void Process(IEffectBase& effect, Block<float, Frames>& b, int32_t from, int32_t to,
             const ParameterChange* changes = nullptr, int32_t count = 0)
{
    float* in[2] = {b.left.data() + from, b.right.data() + from};
    float* out[2] = {b.outLeft.data() + from, b.outRight.data() + from};
    float* key[2] = {b.keyLeft.data() + from, b.keyRight.data() + from};
    effect.ProcessFloatBlock(in, out, to - from, false, changes, count, key);
}

template <class Sample> bool SameBits(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}
} // namespace changeblock
