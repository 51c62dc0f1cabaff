#pragma once
// A deterministic stereo drum-and-bass test signal: kick, snare, hi-hats and a sub bass at 174
// beats per minute, with sharp transients and a high crest factor, the kind of material a
// compressor is made for. The same arguments give the same samples on every platform.
#include <cstdint>
#include <vector>

namespace host
{

struct StereoSignal
{
    int32_t sampleRate = 0;
    std::vector<double> left;
    std::vector<double> right;

    int64_t Frames() const { return static_cast<int64_t>(left.size()); }
};

// frames frames at sampleRate, peak-normalized to -1 dBFS.
StereoSignal GenerateDrumAndBass(int32_t sampleRate, int64_t frames);

} // namespace host
