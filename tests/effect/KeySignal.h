#pragma once
// The side-chain test every format renders: a steady tone on the main input, below the default
// threshold (Compress 40 %: -28.8 dB), and loud bursts on the key. Listening to the key, the
// compressor ducks the tone during the bursts only; listening to its own input, never.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace keysignal
{
constexpr double kRate = 48000.0;
constexpr int32_t kFrames = 48000;
constexpr int32_t kCycle = 19200;     // 400 ms: a burst of 100 ms from 100 ms on, then 200 ms of pause
constexpr int32_t kBurstStart = 4800; // within each cycle
constexpr int32_t kBurstEnd = 9600;

struct Stereo
{
    std::vector<float> left, right;
};

// Renders compared as bits: two formats must give exactly the same samples.
inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

inline bool InBurst(int32_t frame)
{
    const int32_t at = frame % kCycle;
    return at >= kBurstStart && at < kBurstEnd;
}

// The main input: 220 Hz at -36 dB RMS on both sides (the right a little lower).
inline Stereo Main()
{
    Stereo s{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    const double amplitude = std::pow(10.0, -36.0 / 20.0) * std::numbers::sqrt2;
    for (int32_t i = 0; i < kFrames; ++i)
    {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate);
        s.left[i] = static_cast<float>(v);
        s.right[i] = static_cast<float>(0.9 * v);
    }
    return s;
}

// The key: 1 kHz bursts at -6 dB RMS, the sides differing, silence between.
inline Stereo Key()
{
    Stereo s{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    const double amplitude = std::pow(10.0, -6.0 / 20.0) * std::numbers::sqrt2;
    for (int32_t i = 0; i < kFrames; ++i)
    {
        if (!InBurst(i))
            continue;
        const double phase = 2.0 * std::numbers::pi * 1000.0 * i / kRate;
        s.left[i] = static_cast<float>(amplitude * std::sin(phase));
        s.right[i] = static_cast<float>(amplitude * std::cos(phase));
    }
    return s;
}

// The output's gain against the main input (RMS of the left channel) over the last 50 ms of
// each burst and of each pause that follows a burst.
struct Gains
{
    double deepestDuring = 1e9, shallowestDuring = 0.0; // over the bursts' ends
    double lowestBetween = 1e9, highestBetween = 0.0;   // over the pauses' ends
};

inline Gains Measure(const std::vector<float>& in, const std::vector<float>& out)
{
    Gains g;
    constexpr int32_t kWindow = 2400;
    auto gain = [&](int32_t end)
    {
        double a = 0.0, b = 0.0;
        for (int32_t i = end - kWindow; i < end; ++i)
        {
            a += static_cast<double>(in[i]) * in[i];
            b += static_cast<double>(out[i]) * out[i];
        }
        return std::sqrt(b / a);
    };
    for (int32_t cycle = 0; (cycle + 1) * kCycle + kBurstStart <= kFrames; ++cycle)
    {
        const double during = gain(cycle * kCycle + kBurstEnd);
        const double between = gain((cycle + 1) * kCycle + kBurstStart); // 200 ms after the burst
        g.deepestDuring = std::min(g.deepestDuring, during);
        g.shallowestDuring = std::max(g.shallowestDuring, during);
        g.lowestBetween = std::min(g.lowestBetween, between);
        g.highestBetween = std::max(g.highestBetween, between);
    }
    return g;
}

// What the defaults (Mix 70 %) give during a burst 22.8 dB over the threshold: about 20 dB of
// reduction on the compressed share, 0.3 + 0.7 x 0.1 of the level in all.
constexpr double kDuckedGain = 0.45;
} // namespace keysignal
