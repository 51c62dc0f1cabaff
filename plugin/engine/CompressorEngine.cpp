#include "CompressorEngine.h"

#include "EngineKernels.h"
#include "EngineStages.h"
#include "SampleRateCheck.h"

#include <type_traits>

using namespace engine_stages;

namespace
{
// Frames per pass of ProcessBlock: the stage buffers live on the stack (7 KB).
constexpr int kStageFrames = 128;

// The key of a chunk when none is connected.
constexpr double kSilentKey[kStageFrames] = {};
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
    keySmoother.SetSampleRate(newSampleRate);
}

void CompressorEngine::StartAtTargets()
{
    thresholdSmoother.value = thresholdDb;
    makeupSmoother.value = makeupGain;
    mixSmoother.value = mix;
    bypassSmoother.value = bypass;
    keySmoother.value = externalKey;
}

void CompressorEngine::ProcessFrame(double& left, double& right)
{
    ProcessFrame(left, right, 0.0, 0.0);
}

bool CompressorEngine::HearsKey(const TargetChange* changes, int changeCount) const
{
    if (keySmoother.value != 0.0 || externalKey != 0.0)
        return true;
    for (int c = 0; c < changeCount; ++c)
        if (changes[c].externalKey != 0.0)
            return true;
    return false;
}

void CompressorEngine::ProcessFrame(double& left, double& right, double keyLeft, double keyRight)
{
    const double inLeft = left;
    const double inRight = right;
    double square = 0.0;
    double share = 0.0;
    KeyedDetectorInput(inLeft, inRight, keyLeft, keyRight, KeyShareStep(keySmoother, externalKey),
                       detector.coefficient, square, share);
    detector.value = DetectorStep(detector.value, square, share);
    // One frame at a time the branches pay: silence needs no logarithm and no reduction no
    // exponential. Both shortcuts give exactly what the functions give (-96 dB, and exp(0) = 1).
    const double meanSquareFloor = levelFloor * levelFloor;
    const double levelDb =
        detector.value <= meanSquareFloor ? kSilenceDb : LevelDb(detector.value, meanSquareFloor);
    const double t = thresholdSmoother.Step(thresholdDb);
    envelope.value = EnvelopeStep(envelope.value, WantedReductionDb(1.0 - 1.0 / ratio, t, levelDb),
                                  envelope.riseCoefficient, envelope.fallCoefficient);
    gainReductionDb = -envelope.value;
    const double m = mixSmoother.Step(mix);
    const double k = makeupSmoother.Step(makeupGain);
    const double b = bypassSmoother.Step(bypass);
    const double gain = gainReductionDb == 0.0 ? 1.0 : GainFactor(gainReductionDb);
    const double factor = OutputFactor(gain, m, k, b);
    left = inLeft * factor;
    right = inRight * factor;
}

void CompressorEngine::ProcessBlock(double* left, double* right, int frames, double* gainReductionDbOut)
{
    ProcessBlock(BestEngineKernels(), left, right, frames, gainReductionDbOut);
}

void CompressorEngine::ProcessBlock(const EngineKernels& kernels, double* left, double* right, int frames,
                                    double* gainReductionDbOut, OnePoleSmoother* inputGain,
                                    double inputGainTarget)
{
    ProcessBlock(kernels, left, right, nullptr, nullptr, frames, gainReductionDbOut, inputGain,
                 inputGainTarget);
}

void CompressorEngine::ProcessBlock(const EngineKernels& kernels, double* left, double* right,
                                    const double* keyLeft, const double* keyRight, int frames,
                                    double* gainReductionDbOut, OnePoleSmoother* inputGain,
                                    double inputGainTarget)
{
    ProcessBlock(kernels, left, right, keyLeft, keyRight, frames, gainReductionDbOut, inputGain,
                 inputGainTarget, nullptr, 0);
}

void CompressorEngine::ProcessBlock(const EngineKernels& kernels, double* left, double* right,
                                    const double* keyLeft, const double* keyRight, int frames,
                                    double* gainReductionDbOut, OnePoleSmoother* inputGain,
                                    double inputGainTarget, const TargetChange* changes, int changeCount)
{
    if (frames <= 0)
    {
        return;
    }

    // The state lives in locals for the loops, so that the compiler keeps it in registers rather
    // than storing each field back through the this pointer on every frame; it is written back
    // at the end. The configuration is read once: the owner changes it only between calls.
    OnePoleSmoother threshold = thresholdSmoother;
    OnePoleSmoother mixer = mixSmoother;
    OnePoleSmoother makeup = makeupSmoother;
    OnePoleSmoother bypasser = bypassSmoother;
    OnePoleSmoother keyer = keySmoother;
    double keyTarget = externalKey;
    // Without an input-gain stage, one that sits on unity and is never applied.
    OnePoleSmoother gainer = inputGain ? *inputGain : OnePoleSmoother{sampleRate, 0.0, 1.0, -5.0};
    double gainTarget = inputGain ? inputGainTarget : gainer.value;
    double envelopeDb = envelope.value;
    const double riseCoefficient = envelope.riseCoefficient;
    const double fallCoefficient = envelope.fallCoefficient;
    double meanSquare = detector.value;
    double thresholdTarget = thresholdDb;
    double mixTarget = mix;
    double makeupTarget = makeupGain;
    double bypassTarget = bypass;
    if (changes == nullptr)
        changeCount = 0;
    int nextChange = 0;
    // The targets from the frame of changes[nextChange] on.
    auto takeChange = [&]
    {
        const TargetChange& change = changes[nextChange++];
        thresholdTarget = change.thresholdDb;
        makeupTarget = change.makeupGain;
        mixTarget = change.mix;
        bypassTarget = change.bypass;
        keyTarget = change.externalKey;
        if (inputGain != nullptr)
            gainTarget = change.inputGainTarget;
    };
    const double slope = 1.0 - 1.0 / ratio;
    const double meanSquareFloor = levelFloor * levelFloor;

    // Stage buffers. `work` holds the squares, then the mean squares, then the wanted
    // reductions; `share` the detector shares; the others a gliding smoother's values.
    double work[kStageFrames];
    double share[kStageFrames];
    double thresholds[kStageFrames];
    double reductionDb[kStageFrames];
    double mixes[kStageFrames];
    double makeups[kStageFrames];
    double bypasses[kStageFrames];

    for (int start = 0; start < frames; start += kStageFrames)
    {
        const int count = frames - start < kStageFrames ? frames - start : kStageFrames;
        double* l = left + start;
        double* r = right + start;
        while (nextChange < changeCount && changes[nextChange].frame <= start)
            takeChange();
        // The changes of this chunk: from its first frame on the targets are the entry's.
        const int firstChange = nextChange;
        int chunkChanges = 0;
        while (firstChange + chunkChanges < changeCount &&
               changes[firstChange + chunkChanges].frame < start + count)
            ++chunkChanges;

        // The key: a settled key smoother returns its value on every Step, so on 0 the detector
        // hears the engine's own input, on 1 the key, each as DetectorInput reads it; otherwise
        // the two are blended frame by frame (at a share of exactly 0 or 1 the blend reads one
        // source as DetectorInput does). The key's target may change inside the chunk too.
        const double* kl = keyLeft != nullptr ? keyLeft + start : kSilentKey;
        const double* kr = keyRight != nullptr ? keyRight + start : kSilentKey;
        bool keyStays = keyer.value == keyTarget;
        for (int c = firstChange; c < firstChange + chunkChanges; ++c)
            keyStays = keyStays && changes[c].externalKey == keyTarget;
        const bool ownInput = keyStays && keyer.value == 0.0;
        const bool keyInput = keyStays && keyer.value == 1.0;

        // Settled smoothers return their values on every Step, so only gliding ones are stepped:
        // a smoother moves in this chunk when it is off its target, or a change of the chunk sets
        // a target other than its value. The others keep their values for the whole chunk.
        auto moves = [&](const OnePoleSmoother& smoother, double target, double TargetChange::*field)
        {
            bool off = smoother.value != target;
            for (int c = firstChange; c < firstChange + chunkChanges && !off; ++c)
                off = changes[c].*field != smoother.value;
            return off;
        };
        const bool gainGlides =
            inputGain != nullptr && moves(gainer, gainTarget, &TargetChange::inputGainTarget);
        const bool thresholdGlides = moves(threshold, thresholdTarget, &TargetChange::thresholdDb);
        const bool mixGlides = moves(mixer, mixTarget, &TargetChange::mix);
        const bool makeupGlides = moves(makeup, makeupTarget, &TargetChange::makeupGain);
        const bool bypassGlides = moves(bypasser, bypassTarget, &TargetChange::bypass);
        const bool outputGlides = mixGlides || makeupGlides || bypassGlides;
        if (chunkChanges == 0 && !(gainGlides || thresholdGlides || outputGlides))
        {
            // (0) The input gain, before anything measures the signal; (a) the detector's inputs
            // side by side, then its serial recurrence.
            if (inputGain != nullptr)
            {
                kernels.scale(l, r, gainer.value, count);
            }
            if (ownInput)
            {
                kernels.detectorInputs(l, r, detector.coefficient, work, share, count);
            }
            else if (keyInput)
            {
                kernels.detectorInputs(kl, kr, detector.coefficient, work, share, count);
            }
            else
            {
                for (int i = 0; i < count; ++i)
                {
                    KeyedDetectorInput(l[i], r[i], kl[i], kr[i], KeyShareStep(keyer, keyTarget),
                                       detector.coefficient, work[i], share[i]);
                }
            }
            for (int i = 0; i < count; ++i)
            {
                meanSquare = DetectorStep(meanSquare, work[i], share[i]);
                work[i] = meanSquare;
            }
        }
        else
        {
            // The gliding smoothers' chains are serial, and so is the detector's recurrence, but
            // they are independent of each other: stepped in one loop they overlap each other's
            // latency instead of each taking a loop of its own. Each still takes the same steps
            // in the same order (Glide is Step), and each frame goes through (0) and (a) as above;
            // a change takes its targets at its frame.
            const bool scaled = gainGlides || inputGain != nullptr;
            const double coefficient = detector.coefficient;
            auto glideAndDetect = [&](auto source)
            {
                for (int i = 0; i < count;)
                {
                    const int end =
                        nextChange < firstChange + chunkChanges ? changes[nextChange].frame - start : count;
                    for (; i < end; ++i)
                    {
                        const double g = gainGlides ? gainer.Glide(gainTarget) : gainer.value;
                        if (thresholdGlides)
                            thresholds[i] = threshold.Glide(thresholdTarget);
                        if (outputGlides)
                        {
                            mixes[i] = mixGlides ? mixer.Glide(mixTarget) : mixer.value;
                            makeups[i] = makeupGlides ? makeup.Glide(makeupTarget) : makeup.value;
                            bypasses[i] = bypassGlides ? bypasser.Glide(bypassTarget) : bypasser.value;
                        }
                        double inLeft = l[i];
                        double inRight = r[i];
                        if (scaled)
                        {
                            inLeft = inLeft * g;
                            inRight = inRight * g;
                            l[i] = inLeft;
                            r[i] = inRight;
                        }
                        double square = 0.0;
                        double weight = 0.0;
                        if constexpr (decltype(source)::value == 0)
                            DetectorInput(inLeft, inRight, coefficient, square, weight);
                        else if constexpr (decltype(source)::value == 1)
                            DetectorInput(kl[i], kr[i], coefficient, square, weight);
                        else
                            KeyedDetectorInput(inLeft, inRight, kl[i], kr[i], KeyShareStep(keyer, keyTarget),
                                               coefficient, square, weight);
                        meanSquare = DetectorStep(meanSquare, square, weight);
                        work[i] = meanSquare;
                    }
                    if (i < count)
                        takeChange();
                }
            };
            if (ownInput)
                glideAndDetect(std::integral_constant<int, 0>{});
            else if (keyInput)
                glideAndDetect(std::integral_constant<int, 1>{});
            else
                glideAndDetect(std::integral_constant<int, 2>{});
        }

        // (b) Levels and the static curve, side by side.
        kernels.wantedReductions(work, thresholdGlides ? thresholds : nullptr, threshold.value, slope,
                                 meanSquareFloor, count);

        // (c) Attack and release, serial; then whether any frame reduces at all, side by side (in
        // the serial loop the test would lengthen its chain).
        for (int i = 0; i < count; ++i)
        {
            envelopeDb = EnvelopeStep(envelopeDb, work[i], riseCoefficient, fallCoefficient);
            reductionDb[i] = -envelopeDb;
        }
        // Eight frames a group, the group's tests side by side; a compressing chunk stops after
        // its first group, a quiet one reads every frame.
        bool reduces = false;
        int i = 0;
        for (; i + 8 <= count && !reduces; i += 8)
        {
            bool any = false;
            for (int k = 0; k < 8; ++k)
                any |= reductionDb[i + k] != 0.0;
            reduces = any;
        }
        for (; i < count && !reduces; ++i)
            reduces = reductionDb[i] != 0.0;

        // (d, e) Gains, mix, make-up and bypass, side by side. With all three settled only the
        // gains vary, and without any reduction in the chunk the factor is one number (G is
        // exactly 1).
        if (!outputGlides)
        {
            if (reduces)
            {
                kernels.applySettled(l, r, reductionDb, mixer.value, makeup.value, bypasser.value, count);
            }
            else
            {
                kernels.scale(l, r, OutputFactor(1.0, mixer.value, makeup.value, bypasser.value), count);
            }
        }
        else
        {
            kernels.applyGliding(l, r, reductionDb, mixes, makeups, bypasses, count);
        }

        if (gainReductionDbOut != nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                gainReductionDbOut[start + i] = reductionDb[i];
            }
        }
        gainReductionDb = reductionDb[count - 1];
    }

    while (nextChange < changeCount)
        takeChange();
    if (changeCount > 0)
    {
        thresholdDb = thresholdTarget;
        makeupGain = makeupTarget;
        mix = mixTarget;
        bypass = bypassTarget;
        externalKey = keyTarget;
    }
    detector.value = meanSquare;
    thresholdSmoother = threshold;
    mixSmoother = mixer;
    makeupSmoother = makeup;
    bypassSmoother = bypasser;
    keySmoother = keyer;
    envelope.value = envelopeDb;
    if (inputGain != nullptr)
    {
        *inputGain = gainer;
    }
}
