#pragma once
// The Gravlen effect: five parameters, six factory presets, the editor, and the compressor with
// an input-gain stage in front of it, fed one sample frame at a time while it feeds the meters.
#include "CompressorEngine.h"
#include "GravlenParams.h"
#include "IEffectVST.h"
#include "OnePoleSmoother.h"

#include <cstdint>

class ControlBitmapGraph;
class ControlPeakMeter;
class ControlReductionMeter;
class ControlKnob;
class ControlDigits;
class ControlSliderKnob;


class Gravlen : public IEffectVST
{
public:
    // Called by the entry point with the host's callback (which may be null).
    explicit Gravlen(audioMasterCallback hostCallback);

    // Any thread; takes the plug-in lock. Retunes the meters, the engine and the input-gain
    // smoother for the plug-in's current sample rate; no smoothed value jumps.
    void Reset() override;
    // Any thread; takes the plug-in lock. Applies the current value of parameter index to the
    // engine's targets and the controls; any other index changes nothing.
    void ParameterChanged(int32_t index) override;
    // Audio thread, under the plug-in lock; never allocates or waits. Reads two input channels
    // and writes two output channels; the host may pass the same arrays for both. frames <= 0
    // leaves the outputs untouched.
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;

    // Read access for tests and tools.
    const CompressorEngine& Engine() const { return engine; }
    double InputGain() const { return inputGain; }
    bool IsBypassed() const { return bypassed; }
    const OnePoleSmoother& InputGainSmoother() const { return inputGainSmoother; }

private:
    void InitParameters();
    void CreateEditor();
    void CreateFactoryPresets();
    void ConfigureEngine();

    // The control side of ParameterChanged. Each skips the controls it does not have (a build
    // or a failed allocation without editor).
    void ApplyBypassToControls(bool isBypassed);
    void ApplyCompressToMascot(double amount);
    void ResetMeters(double sampleRate);
    // Feeds the meters one chunk of output and the engine's reductions.
    void PushMeters(const double* left, const double* right, const double* reductionDb, int32_t frames);

    // Borrowed: the controls belong to the editor's graphics object, which lives as long as the
    // plug-in.
    ControlBitmapGraph* mascot = nullptr;
    ControlPeakMeter* peakMeter = nullptr;
    ControlReductionMeter* reductionMeter = nullptr;
    ControlKnob* compressKnob = nullptr;
    ControlKnob* mixKnob = nullptr;
    ControlDigits* compressReadout = nullptr;
    ControlDigits* mixReadout = nullptr;
    ControlSliderKnob* inputSlider = nullptr;
    ControlSliderKnob* makeupSlider = nullptr;
    ControlDigits* inputReadout = nullptr;
    ControlDigits* makeupReadout = nullptr;

    CompressorEngine engine;
    double inputGain = 1.0; // input gain target, linear
    bool bypassed = false;
    OnePoleSmoother inputGainSmoother{44100.0, 20.0, 0.0, -5.0};
};
