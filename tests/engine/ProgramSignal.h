#pragma once
// Deterministic stereo test signals for the engine's tests and benchmarks.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

struct StereoSignal
{
    std::vector<double> left;
    std::vector<double> right;
};

// Something like a mixed program: a kick-like decaying low sine every 250 ms, a sustained chord
// with a slow tremolo, a hi-hat-like noise burst every 125 ms, slightly different on the two
// sides, peaking near -3 dBFS. Reproducible on every platform (own generator, no std::rand).
inline StereoSignal MakeProgramSignal(int frames, double sampleRate = 44100.0)
{
    StereoSignal signal;
    signal.left.resize(static_cast<size_t>(frames));
    signal.right.resize(static_cast<size_t>(frames));
    uint32_t noiseState = 0x1234567u;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double beat = std::fmod(t, 0.25);
        const double kick =
            0.5 * std::exp(-beat * 18.0) * std::sin(kTwoPi * (55.0 + 60.0 * std::exp(-beat * 30.0)) * beat);
        const double tremolo = 0.6 + 0.4 * std::sin(kTwoPi * 0.7 * t);
        const double chord =
            0.08 * tremolo *
            (std::sin(kTwoPi * 220.0 * t) + std::sin(kTwoPi * 277.2 * t) + std::sin(kTwoPi * 329.6 * t));
        noiseState = noiseState * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0);
        const double hat = 0.12 * std::exp(-std::fmod(t, 0.125) * 60.0) * noise;
        signal.left[static_cast<size_t>(i)] = kick + chord + 0.7 * hat;
        signal.right[static_cast<size_t>(i)] = kick + 0.9 * chord + hat + 0.02 * std::sin(kTwoPi * 440.0 * t);
    }
    return signal;
}

// Identical channels carrying a sine of the given RMS level.
inline StereoSignal MakeSine(int frames, double rmsDb, double frequencyHz = 1000.0,
                             double sampleRate = 44100.0)
{
    StereoSignal signal;
    signal.left.resize(static_cast<size_t>(frames));
    const double amplitude = std::pow(10.0, rmsDb / 20.0) * std::numbers::sqrt2;
    for (int i = 0; i < frames; ++i)
    {
        signal.left[static_cast<size_t>(i)] =
            amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRate);
    }
    signal.right = signal.left;
    return signal;
}
