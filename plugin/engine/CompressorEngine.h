#pragma once
// The compressor: stereo, feed-forward, RMS-detecting downward compression with a linked
// (mono-sum) side chain, parallel dry/compressed mixing, make-up gain and a click-free bypass.
// Works in place on one stereo frame at a time, in double precision. Depends on nothing.
//
// The detector listens either to the frame it compresses or to a key (an external side chain:
// another signal that decides the reduction of this one), chosen by `externalKey`; the switch
// between the two glides like the other settings.
//
// Not thread-safe: the owner calls ProcessFrame/ProcessBlock and SetSampleRate and writes the
// configuration fields only while holding its own lock. No call allocates or blocks.
#include "EnvelopeFollower.h"
#include "OnePoleSmoother.h"

struct EngineKernels;

class CompressorEngine
{
public:
    // Every field takes its initial value below; the five smoother coefficients are computed for
    // 44100 Hz, the envelope coefficients stay 0 until SetSampleRate or the envelope times are set.
    CompressorEngine();

    // Stores the rate and recomputes the coefficients of the envelope, the detector and the four
    // smoothers. No smoothed or followed value changes. A rate that is not a positive finite
    // number is ignored.
    void SetSampleRate(double newSampleRate);

    // Puts the four smoothers on their targets (threshold, make-up, mix, bypass), so that the
    // next frame runs at the settings instead of gliding to them; the detector and the envelope
    // keep what they hold. For the start of processing, not for a change while it runs.
    void StartAtTargets();

    // Audio thread. Compresses one frame in place. With the external key chosen the detector
    // hears a silent key.
    void ProcessFrame(double& left, double& right);
    // The same with the frame of the key; the key is only read (and only listened to while
    // `externalKey` is, or glides from or to, 1). For a mono key pass its sample twice.
    void ProcessFrame(double& left, double& right, double keyLeft, double keyRight);

    // Audio thread. Compresses frames frames of left and right in place, with exactly the results
    // of as many ProcessFrame calls. When gainReductionDbOut is not null it receives each frame's
    // gainReductionDb. frames <= 0 does nothing. left and right may be the same array.
    // Runs the fastest kernel set the processor has (EngineKernels.h).
    void ProcessBlock(double* left, double* right, int frames, double* gainReductionDbOut = nullptr);
    // The same with a given kernel set; every set gives the same bits (tests run each). With an
    // inputGain smoother, each frame is first multiplied by its Step towards inputGainTarget (the
    // owner's input stage, stepped here beside the engine's own smoothers).
    void ProcessBlock(const EngineKernels& kernels, double* left, double* right, int frames,
                      double* gainReductionDbOut = nullptr, OnePoleSmoother* inputGain = nullptr,
                      double inputGainTarget = 1.0);
    // The same with frames frames of the key beside them, with exactly the results of as many
    // four-sample ProcessFrame calls. A null key channel is silence (no key connected); a mono
    // key passes the same array twice. The key is taken as it is (the input gain is the main
    // signal's); its arrays are read, never written, and may be any arrays but left and right.
    void ProcessBlock(const EngineKernels& kernels, double* left, double* right, const double* keyLeft,
                      const double* keyRight, int frames, double* gainReductionDbOut = nullptr,
                      OnePoleSmoother* inputGain = nullptr, double inputGainTarget = 1.0);

    // New targets from a frame of a ProcessBlock call on, as if the owner had written them between
    // two calls split there: the configuration fields below, and the input stage's target.
    struct TargetChange
    {
        int frame; // from the call's first frame, 0 <= frame < frames, in ascending order
        double thresholdDb;
        double makeupGain;
        double mix;
        double bypass;
        double externalKey;
        double inputGainTarget;
    };
    // The same as the keyed ProcessBlock, with the targets changing at the frames of changes[0 ..
    // changeCount - 1]: exactly the results of calls split at those frames with the fields
    // written between them, which hold the last change's targets afterwards.
    void ProcessBlock(const EngineKernels& kernels, double* left, double* right, const double* keyLeft,
                      const double* keyRight, int frames, double* gainReductionDbOut,
                      OnePoleSmoother* inputGain, double inputGainTarget, const TargetChange* changes,
                      int changeCount);

    // Whether the keyed ProcessBlock with these changes would read its key at all: false while
    // the key's share rests on 0 and no change moves it, when a null key gives the same bits.
    bool HearsKey(const TargetChange* changes, int changeCount) const;

    // ---- Fields, in this order ------------------------------------------------------------------
    double sampleRate = 44100.0;
    // Configuration, written by the owner between frames.
    double ratio = 1.0;       // compression ratio above the threshold
    double thresholdDb = 0.0; // threshold target, dB re full scale
    double makeupGain = 1.0;  // make-up gain target, linear
    double mix = 1.0;         // share of the compressed signal in the output, 0..1
    double bypass = 0.0;      // bypass target: 1 bypassed, 0 active
    // RMS level at or below which the level reads -96 dB: 10^-4.8, i.e. -96 dB itself.
    double levelFloor = 1.584893192461114e-05;
    // Result: the gain the compressor applied in the last frame, dB, zero or negative.
    double gainReductionDb = 0.0;
    // Attack/release ballistics of the reduction in dB.
    EnvelopeFollower envelope{44100.0, 100.0, 500.0, 0.0, -5.0};
    // Mean square of the mid magnitude; with exponent -1.00239343 it covers 63.3 % of a step in
    // 30 ms (a time constant of about 29.9 ms).
    OnePoleSmoother detector{44100.0, 30.0, 0.0, -1.00239343};
    OnePoleSmoother bypassSmoother{44100.0, 20.0, 0.0, -5.0};
    OnePoleSmoother makeupSmoother{44100.0, 20.0, 0.0, -5.0};
    OnePoleSmoother thresholdSmoother{44100.0, 20.0, 0.0, -5.0};
    OnePoleSmoother mixSmoother{44100.0, 20.0, 0.0, -5.0};
    // Configuration: what the detector listens to, 0 the engine's own input, 1 the key.
    double externalKey = 0.0;
    // Smooths externalKey: the share of the key in the detector's input. Settled on 0 the engine
    // reads no key at all and computes exactly what it computes without one.
    OnePoleSmoother keySmoother{44100.0, 20.0, 0.0, -5.0};

    // Level reported for an RMS at or below levelFloor.
    static constexpr double kSilenceDb = -96.0;
};
