#include "CompressorEngine.h"

#include "SampleRateCheck.h"

#include <cfloat>
#include <cmath>

namespace
{
// 20 log10(sqrt(ms)) = 10 log10(ms) = ln(ms) * 10 / ln 10: one logarithm, no square root.
constexpr double kDbPerNeperOfPower = 4.342944819032518; // 10 / ln 10, correctly rounded
// 10^(dB / 20) = exp(dB * ln 10 / 20); glibc's and the CRT's exp are cheaper than pow.
constexpr double kNepersPerDb = 0.11512925464970228; // ln 10 / 20, correctly rounded
} // namespace

CompressorEngine::CompressorEngine() = default;

void CompressorEngine::SetSampleRate(double newSampleRate)
{
    if (!IsUsableSampleRate(newSampleRate))
    {
        return;
    }
    sampleRate = newSampleRate;
    envelope.SetSampleRate(newSampleRate);
    detector.SetSampleRate(newSampleRate);
    bypassSmoother.SetSampleRate(newSampleRate);
    makeupSmoother.SetSampleRate(newSampleRate);
    thresholdSmoother.SetSampleRate(newSampleRate);
    mixSmoother.SetSampleRate(newSampleRate);
}

// The frame algorithm in three stages. Each stage depends on the one before only within the same
// frame, and each carries its own state from frame to frame: the detector in stage 1, the
// threshold smoother and the envelope in stage 2, the mix, make-up and bypass smoothers in
// stage 3. So a block may run stage 1 over many frames, then stage 2, then stage 3, with exactly
// the results of running the three stages frame after frame, and the logarithms of stage 1 and
// the exponentials of stage 3 no longer wait for each other: the processor overlaps them.
namespace
{
// Stage 1: the mean-square detector, then the RMS level in dB.
inline double DetectLevelDb(OnePoleSmoother& detector, double inLeft, double inRight, double meanSquareFloor)
{
    // Mean square of the mid magnitude, updated on every frame. A non-finite square (NaN or
    // infinite input, or a square beyond the double range) leaves the mean square as it was:
    // once inside it would stay infinite or NaN for good and silence or poison every later
    // frame. That frame's output still carries the non-finite sample (stage 3).
    const double mid = (std::fabs(inLeft) + std::fabs(inRight)) * 0.5;
    double square = mid * mid;
    if (!(square <= DBL_MAX))
    {
        square = detector.value;
    }
    detector.value = FlushDenormal(detector.value + (square - detector.value) * detector.coefficient);

    // 20 log10(rms) with rms = sqrt(mean square), as 10 log10(mean square); at or below the floor
    // the level reads -96 dB (rms <= floor <=> mean square <= floor^2, up to rounding).
    const double meanSquare = detector.value;
    return meanSquare <= meanSquareFloor ? CompressorEngine::kSilenceDb
                                         : kDbPerNeperOfPower * std::log(meanSquare);
}

// Stage 2: smoothed threshold, hard-knee static curve, attack/release. Returns the gain change
// in dB (zero or negative).
inline double FollowReductionDb(OnePoleSmoother& threshold, EnvelopeFollower& envelope,
                                double thresholdTarget, double slope, double levelDb)
{
    const double t = threshold.Step(thresholdTarget);
    // The wanted reduction is (1 - 1/ratio) dB per dB above the threshold, never a boost.
    double g = slope * (t - levelDb);
    if (g > 0.0)
    {
        g = 0.0;
    }
    return -envelope.Step(-g);
}

// Stage 3: gain factor, parallel blend, make-up, bypass crossfade. left and right hold the
// samples as they entered the frame and receive the output.
inline void ApplyGain(double reductionDb, OnePoleSmoother& mixer, OnePoleSmoother& makeup,
                      OnePoleSmoother& bypasser, double mixTarget, double makeupTarget, double bypassTarget,
                      double& left, double& right)
{
    // G = 10^(reduction / 20); a reduction of exactly 0 gives exactly 1 without an exponential.
    const double gain = reductionDb == 0.0 ? 1.0 : std::exp(reductionDb * kNepersPerDb);
    const double inLeft = left;
    const double inRight = right;

    const double m = mixer.Step(mixTarget);
    double wetLeft = (1.0 - m) * inLeft + m * (gain * inLeft);
    double wetRight = (1.0 - m) * inRight + m * (gain * inRight);

    // Make-up applies to the whole blend, the dry share included.
    const double k = makeup.Step(makeupTarget);
    wetLeft *= k;
    wetRight *= k;

    // Crossfade to the untouched input while bypassed.
    const double b = bypasser.Step(bypassTarget);
    left = (1.0 - b) * wetLeft + inLeft * b;
    right = (1.0 - b) * wetRight + inRight * b;
}

// Frames per pass of ProcessBlock: the stage buffers live on the stack (2 KB).
constexpr int kStageFrames = 128;
} // namespace

void CompressorEngine::ProcessFrame(double& left, double& right)
{
    const double levelDb = DetectLevelDb(detector, left, right, levelFloor * levelFloor);
    gainReductionDb = FollowReductionDb(thresholdSmoother, envelope, thresholdDb, 1.0 - 1.0 / ratio, levelDb);
    ApplyGain(gainReductionDb, mixSmoother, makeupSmoother, bypassSmoother, mix, makeupGain, bypass, left,
              right);
}

void CompressorEngine::ProcessBlock(double* left, double* right, int frames, double* gainReductionDbOut)
{
    if (frames <= 0)
    {
        return;
    }

    // The state lives in locals for the loops, so that the compiler keeps it in registers rather
    // than storing each field back through the this pointer on every frame; it is written back
    // at the end. The configuration is read once: the owner changes it only between calls.
    OnePoleSmoother det = detector;
    OnePoleSmoother threshold = thresholdSmoother;
    OnePoleSmoother mixer = mixSmoother;
    OnePoleSmoother makeup = makeupSmoother;
    OnePoleSmoother bypasser = bypassSmoother;
    EnvelopeFollower env = envelope;
    const double thresholdTarget = thresholdDb;
    const double mixTarget = mix;
    const double makeupTarget = makeupGain;
    const double bypassTarget = bypass;
    const double slope = 1.0 - 1.0 / ratio;
    const double meanSquareFloor = levelFloor * levelFloor;

    double stage[kStageFrames]; // level in dB after stage 1, then reduction in dB after stage 2
    for (int start = 0; start < frames; start += kStageFrames)
    {
        const int count = frames - start < kStageFrames ? frames - start : kStageFrames;
        double* l = left + start;
        double* r = right + start;
        for (int i = 0; i < count; ++i)
        {
            stage[i] = DetectLevelDb(det, l[i], r[i], meanSquareFloor);
        }
        for (int i = 0; i < count; ++i)
        {
            stage[i] = FollowReductionDb(threshold, env, thresholdTarget, slope, stage[i]);
        }
        for (int i = 0; i < count; ++i)
        {
            ApplyGain(stage[i], mixer, makeup, bypasser, mixTarget, makeupTarget, bypassTarget, l[i], r[i]);
        }
        if (gainReductionDbOut != nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                gainReductionDbOut[start + i] = stage[i];
            }
        }
        gainReductionDb = stage[count - 1];
    }

    detector = det;
    thresholdSmoother = threshold;
    mixSmoother = mixer;
    makeupSmoother = makeup;
    bypassSmoother = bypasser;
    envelope = env;
}
