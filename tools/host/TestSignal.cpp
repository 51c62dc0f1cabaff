#include "TestSignal.h"

#include <algorithm>
#include <cmath>

namespace host
{
namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kTempoBpm = 174.0;
constexpr int kStepsPerBar = 16;

// A small fixed pseudo-random generator (xorshift32): the noise must not depend on the
// platform's rand().
class Noise
{
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state;
};

// One drum hit rendered into both channels from frame start on.
struct Hit
{
    int64_t start;
    int kind; // 0 kick, 1 snare, 2 closed hat, 3 open hat
    double gain;
};

void RenderKick(std::vector<double>& left, std::vector<double>& right, int64_t start, double gain,
                double rate, Noise& noise)
{
    // Pitch sweeps from 150 Hz down to 50 Hz within some 30 ms; the body decays over 250 ms; a
    // 2 ms noise click gives the attack transient.
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(0.6 * rate), left.size() - start);
    double phase = 0.0;
    for (int64_t i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double frequency = 50.0 + 100.0 * std::exp(-t / 0.03);
        phase += 2.0 * kPi * frequency / rate;
        double sample = std::sin(phase) * std::exp(-t / 0.25);
        if (t < 0.002)
            sample += 0.5 * noise.Next() * (1.0 - t / 0.002);
        left[start + i] += gain * sample;
        right[start + i] += gain * sample;
    }
}

void RenderSnare(std::vector<double>& left, std::vector<double>& right, int64_t start, double gain,
                 double rate, Noise& noise)
{
    // A 190 Hz body under high-passed noise; the right channel also gets an 11 ms echo at -10 dB
    // for some width.
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(0.4 * rate), left.size() - start);
    const int64_t echo = static_cast<int64_t>(0.011 * rate);
    double previous = 0.0;
    for (int64_t i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double white = noise.Next();
        const double bright = white - previous; // first difference: a gentle high-pass
        previous = white;
        const double sample = 0.45 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.06) +
                              0.55 * bright * std::exp(-t / 0.11);
        left[start + i] += gain * sample;
        right[start + i] += gain * sample;
        if (start + i + echo < static_cast<int64_t>(right.size()))
            right[start + i + echo] += 0.316 * gain * sample;
    }
}

void RenderHat(std::vector<double>& left, std::vector<double>& right, int64_t start, double gain, double rate,
               Noise& noise, bool open, double pan)
{
    const double decay = open ? 0.12 : 0.018;
    const int64_t length = std::min<int64_t>(static_cast<int64_t>(8.0 * decay * rate), left.size() - start);
    double previous = 0.0;
    for (int64_t i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double white = noise.Next();
        const double sample = (white - previous) * std::exp(-t / decay);
        previous = white;
        left[start + i] += gain * sample * (1.0 - pan);
        right[start + i] += gain * sample * (1.0 + pan);
    }
}

} // namespace

StereoSignal GenerateDrumAndBass(int32_t sampleRate, int64_t frames)
{
    StereoSignal signal;
    signal.sampleRate = sampleRate;
    signal.left.assign(frames > 0 ? frames : 0, 0.0);
    signal.right.assign(frames > 0 ? frames : 0, 0.0);
    if (frames <= 0 || sampleRate <= 0)
        return signal;
    const double rate = sampleRate;
    const double stepSeconds = 60.0 / kTempoBpm / 4.0; // one sixteenth note
    Noise noise(0x9E3779B9u);

    // Two-step pattern per bar of sixteen steps: kicks on 1 and 11, snares on 5 and 13, closed
    // hats on the off-beat eighths with quieter ghosts, an open hat at the end of every other bar.
    const int64_t steps = static_cast<int64_t>(frames / (stepSeconds * rate)) + 1;
    for (int64_t step = 0; step < steps; ++step)
    {
        const int64_t start = static_cast<int64_t>(std::llround(step * stepSeconds * rate));
        if (start >= frames)
            break;
        const int inBar = static_cast<int>(step % kStepsPerBar);
        const int64_t bar = step / kStepsPerBar;
        if (inBar == 0 || inBar == 10)
            RenderKick(signal.left, signal.right, start, 0.9, rate, noise);
        if (inBar == 4 || inBar == 12)
            RenderSnare(signal.left, signal.right, start, 0.7, rate, noise);
        if (inBar == 7 && bar % 2 == 1)
            RenderSnare(signal.left, signal.right, start, 0.2, rate, noise); // ghost note
        if (inBar % 2 == 1)
            RenderHat(signal.left, signal.right, start, inBar % 4 == 3 ? 0.22 : 0.12, rate, noise, false,
                      inBar % 4 == 3 ? 0.3 : -0.3);
        if (inBar == 14 && bar % 2 == 1)
            RenderHat(signal.left, signal.right, start, 0.18, rate, noise, true, 0.0);
    }

    // Sub bass: one note per half bar, E1 G1 A1 D1, a sine with some second harmonic, a soft
    // 5 ms attack and a slow decay, so it keeps the RMS level up between the hits.
    static const double kNotesHz[] = {41.20, 49.00, 55.00, 36.71};
    const int64_t noteFrames = static_cast<int64_t>(8 * stepSeconds * rate);
    double phase = 0.0;
    for (int64_t i = 0; i < frames; ++i)
    {
        const int64_t note = i / noteFrames;
        const double t = static_cast<double>(i - note * noteFrames) / rate;
        phase += 2.0 * kPi * kNotesHz[note % 4] / rate;
        const double envelope = std::min(1.0, t / 0.005) * std::exp(-t / 1.2);
        const double sample = 0.32 * envelope * (std::sin(phase) + 0.25 * std::sin(2.0 * phase));
        signal.left[i] += sample;
        signal.right[i] += sample;
    }

    double peak = 0.0;
    for (int64_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(signal.left[i]), std::fabs(signal.right[i])});
    if (peak > 0.0)
    {
        const double scale = std::pow(10.0, -1.0 / 20.0) / peak;
        for (int64_t i = 0; i < frames; ++i)
        {
            signal.left[i] *= scale;
            signal.right[i] *= scale;
        }
    }
    return signal;
}

} // namespace host
