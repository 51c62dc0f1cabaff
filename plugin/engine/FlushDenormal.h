#pragma once
// Flushing of values too small to matter, used by the detector and every smoother so that their
// exponential decays end at exactly 0 instead of creeping on through subnormal numbers (which
// cost tens of cycles per operation on x86 and never reach 0 on their own).

// The smallest normal single-precision magnitude, as a double. Anything nearer to 0 than this is
// inaudible by some 700 dB.
constexpr double kDenormalBound = 1.175494351e-38;

// Any thread, no side effects. Returns 0 for a magnitude strictly between 0 and kDenormalBound,
// otherwise x unchanged (0 and -0 themselves, normal values, infinities and NaN included).
constexpr double FlushDenormal(double x)
{
    return (x != 0.0 && x > -kDenormalBound && x < kDenormalBound) ? 0.0 : x;
}
