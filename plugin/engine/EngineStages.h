#pragma once
// The compressor's frame algorithm, one small function per step. CompressorEngine::ProcessFrame
// calls them once per frame; ProcessBlock runs each over a whole chunk of frames before the next
// (the SIMD passes in EngineKernels). Each step carries only its own state from frame to frame
// (the detector, the threshold smoother, the envelope, the mix, make-up and bypass smoothers), so
// both orders compute the same thing, and since both call these functions, with the engine's own
// exp and log, they give the same bits.
//
// `static` and always inlined for the reason given in EngineMath.h. Any thread, no state.
#include "CompressorEngine.h"
#include "EngineMath.h"

#include <cfloat>
#include <cmath>

namespace engine_stages
{
// 20 log10(sqrt(ms)) = 10 log10(ms) = ln(ms) x 10 / ln 10: one logarithm, no square root.
inline constexpr double kDbPerNeperOfPower = 4.342944819032518; // 10 / ln 10, correctly rounded
// 10^(dB / 20) = exp(dB x ln 10 / 20).
inline constexpr double kNepersPerDb = 0.11512925464970228; // ln 10 / 20, correctly rounded

// Detector input of one frame: the square of a mid magnitude and the share of the distance
// the mean square covers towards it. A non-finite square (NaN or infinite input, or a square
// beyond the double range) gets a share of 0 and leaves the mean square as it was: once inside
// it would stay infinite or NaN for good and silence or poison every later frame. That frame's
// output still carries the non-finite sample.
[[gnu::always_inline]] static inline void DetectorInputOfMid(double mid, double coefficient, double& square,
                                                             double& share)
{
    const double midSquare = mid * mid;
    const bool usable = midSquare <= DBL_MAX; // false for NaN
    square = usable ? midSquare : 0.0;
    share = usable ? coefficient : 0.0;
}

// The mid magnitude the detector listens to: (|L| + |R|) / 2.
[[gnu::always_inline]] static inline double MidMagnitude(double left, double right)
{
    return (std::fabs(left) + std::fabs(right)) * 0.5;
}

[[gnu::always_inline]] static inline void DetectorInput(double left, double right, double coefficient,
                                                        double& square, double& share)
{
    DetectorInputOfMid(MidMagnitude(left, right), coefficient, square, share);
}

// One step of the key smoother, which lands on its target once within kKeyShareLanding of it.
// A plain one-pole glide towards 0 would land only when the share falls below the subnormal
// bound, some 350 ms after the switch, reading and blending both sources all that while. The
// landing moves the detector's input by a millionth of the difference between the two sources
// at most, once, far below anything the 30 ms detector lets through. A switch takes about 55 ms
// to land.
inline constexpr double kKeyShareLanding = 1e-6;
[[gnu::always_inline]] static inline double KeyShareStep(OnePoleSmoother& smoother, double target)
{
    const double share = smoother.Step(target);
    if (share != target && std::fabs(target - share) < kKeyShareLanding)
    {
        smoother.value = target;
    }
    return smoother.value;
}

// The detector input of a frame while the side chain moves between the engine's own input and
// the key: keyShare (0..1, from the key smoother) of the key's mid magnitude and the rest of the
// own one, so that switching the source glides instead of stepping the level. At a share of
// exactly 0 or 1 only one source is read, as DetectorInput reads it: a settled switch computes
// exactly what the engine computes without a key, and a non-finite sample on the source not
// listened to cannot reach the detector through a zero weight (0 x inf is NaN).
[[gnu::always_inline]] static inline void KeyedDetectorInput(double left, double right, double keyLeft,
                                                             double keyRight, double keyShare,
                                                             double coefficient, double& square,
                                                             double& share)
{
    if (keyShare == 0.0)
    {
        DetectorInput(left, right, coefficient, square, share);
        return;
    }
    if (keyShare == 1.0)
    {
        DetectorInput(keyLeft, keyRight, coefficient, square, share);
        return;
    }
    const double mid =
        (1.0 - keyShare) * MidMagnitude(left, right) + keyShare * MidMagnitude(keyLeft, keyRight);
    DetectorInputOfMid(mid, coefficient, square, share);
}

// The mean-square recurrence, updated on every frame. With a share of 0 it returns meanSquare
// itself: meanSquare + (0 - meanSquare) x 0 adds a zero. The flush is FlushDenormal's, written
// as one magnitude test so that it adds two cheap operations to the frame-to-frame chain rather
// than branches; it differs from FlushDenormal only in giving +0 for -0, which the detector's
// sums of squares never produce.
[[gnu::always_inline]] static inline double DetectorStep(double meanSquare, double square, double share)
{
    const double next = meanSquare + (square - meanSquare) * share;
    return std::fabs(next) < kDenormalBound ? 0.0 : next;
}

// 20 log10(rms) with rms = sqrt(mean square), as 10 log10(mean square); at or below the floor
// the level reads -96 dB (rms <= floor <=> mean square <= floor^2, up to rounding). The
// logarithm is taken either way, so that a loop of these has no branch: the detector holds a
// finite, non-negative mean square with subnormals flushed, and whatever the logarithm gives
// for 0 is replaced by the floor reading.
[[gnu::always_inline]] static inline double LevelDb(double meanSquare, double meanSquareFloor)
{
    const double levelDb = kDbPerNeperOfPower * EngineLogOfNormal(meanSquare);
    return meanSquare <= meanSquareFloor ? CompressorEngine::kSilenceDb : levelDb;
}

// The hard-knee static curve: (1 - 1/ratio) dB of reduction per dB above the threshold, never a
// boost. Returns the wanted reduction, zero or positive.
[[gnu::always_inline]] static inline double WantedReductionDb(double slope, double thresholdDb,
                                                              double levelDb)
{
    const double g = slope * (thresholdDb - levelDb);
    return g > 0.0 ? -0.0 : -g;
}

// One step of the attack/release follower (EnvelopeFollower::Step) without branches, so that a
// serial loop over the frames neither mispredicts at every turn between attack and release nor
// waits for its comparisons: the snap to the target is decided on the step's distance, which is
// ready before the sum. For a target of 0, or of a magnitude above 1e-283, it gives exactly what
// Step gives, NaN included: there a distance below the snap distance either makes the sum round
// to the target anyway (Step's test sees 0), or the target is 0 and the sum is the distance
// itself. The engine's wanted reductions are always of that kind: 0, or at least slope x 1e-38.
[[gnu::always_inline]] static inline double EnvelopeStep(double value, double target, double riseCoefficient,
                                                         double fallCoefficient)
{
    const double retained = target > value ? riseCoefficient : fallCoefficient;
    const double distance = (value - target) * retained;
    // Sitting on the target keeps the value as it is (also its sign, for a zero).
    const double landed = target == value ? value : target;
    return std::fabs(distance) < kEnvelopeSnapDistance ? landed : target + distance;
}

// G = 10^(reduction / 20); exactly 1 for a reduction of 0.
[[gnu::always_inline]] static inline double GainFactor(double reductionDb)
{
    return EngineExp(reductionDb * kNepersPerDb);
}

// Mix, make-up and bypass fold into one factor per frame, the same for both channels:
// (1 - b) k ((1 - m) s + m G s) + b s = s (((1 - m) + m G) k (1 - b) + b).
// A settled bypass (b = 1) gives exactly 1, so the output is the input bit for bit; mix 0 gives
// exactly k.
[[gnu::always_inline]] static inline double OutputFactor(double gain, double m, double k, double b)
{
    return ((1.0 - m) + m * gain) * k * (1.0 - b) + b;
}
} // namespace engine_stages
