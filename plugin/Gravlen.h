#pragma once
// The Gravlen effect: five parameters, six factory presets, the editor, and the compressor with
// an input-gain stage in front of it, whose output and reduction it measures for the meters.
// Format-neutral: a format adapter wraps it (CreateEffect).
//
// Two sides: the host and editor threads change parameters and ask for resets (under the
// plug-in lock); the audio thread owns the engine and the input-gain stage, takes the settings
// over at the start of each block and publishes what it measured for the meters (Meters()); the
// editor's tick runs the meters on that.
#include "CompressorEngine.h"
#include "EngineKernels.h"
#include "GravlenEditor.h"
#include "GravlenParams.h"
#include "IEffectBase.h"
#include "OnePoleSmoother.h"

#include <atomic>
#include <cstdint>

class Gravlen : public IEffectBase
{
public:
    Gravlen();

    // Any thread but the audio thread; takes the plug-in lock. Hands the plug-in's current sample
    // rate to the audio thread, which retunes the engine and the input-gain smoother before its
    // next block, and to the editor's tick, which retunes the meters; no smoothed value jumps.
    void Reset() override;
    // Any thread but the audio thread; takes the plug-in lock. Applies the current value of
    // parameter index to the controls and tells the audio thread; any other index changes
    // nothing.
    void ParameterChanged(int32_t index) override;
    // Audio thread; never allocates or waits. Takes over a pending reset and new settings first
    // (not in the later pieces of a split host block), then reads two input channels and writes
    // two output channels; the host may pass the same arrays for both. frames <= 0 leaves the
    // outputs untouched.
    void ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames) override;
    // Under the plug-in lock: the editor shows the host's bypass as a greyed face, the BYPASS
    // switch staying where the parameter is.
    void HostBypassChanged() override;

    // The editor's thread, at each redraw tick: the meters take the blocks the audio measured
    // since the last tick (or, in an editor apart from the audio, what it was handed) and run
    // their ballistics over them.
    void EditorTick() override;

    // What the audio thread works with: the engine's targets and the input-gain stage.
    struct Targets
    {
        double thresholdDb = 0.0;
        double mix = 1.0;
        double makeupGain = 1.0;
        double inputGain = 1.0; // linear
        bool bypassed = false;
    };
    // Read access for tests and tools. The first four take over pending settings and resets as
    // the next block would, so call them only while no audio runs; BlockTargets is what the
    // last block ran with, for the audio thread itself.
    const CompressorEngine& Engine();
    double InputGain();
    bool IsBypassed();
    const OnePoleSmoother& InputGainSmoother();
    Targets BlockTargets() const;

protected:
    // The block's parameter changes reach the audio loop at their frames (see
    // ProcessDoubleReplacing): one call per host block, not one per piece between changes.
    bool TakesChangesAtFrames() const override { return true; }

private:
    void CreateEditor();
    void CreateFactoryPresets();
    void ConfigureEngine();
    // Audio side: takes over a pending reset and the parameters' values (at a block's start),
    // the values alone (at a change inside it); the engine's targets as a change carries them.
    void TakeOverSettings();
    void TakeChangedSettings();
    CompressorEngine::TargetChange EngineTargets(double inputGainTarget) const;
    void SetEngineTargets(const CompressorEngine::TargetChange& targets);
    void ApplyTargets(const double* values);

    // The control side of ParameterChanged. Each skips the controls it does not have (a build
    // or a failed allocation without editor).
    // Both bypasses: the parameter's, and the host's own (which also greys the mascot).
    void ApplyBypassToControls(bool parameterBypassed, bool hostBypassed);
    void ApplyCompressToMascot(double amount);
    // The largest magnitude of each output and the deepest mix-scaled reduction of one chunk, into
    // meterBlock.
    void MeasureMeters(const EngineKernels& kernels, const double* left, const double* right,
                       const double* reductionDb, int32_t frames);

    // Borrowed: the controls belong to the editor's graphics object, which lives as long as the
    // plug-in.
    GravlenEditorControls controls;

    // Audio side.
    CompressorEngine engine;
    double inputGain = 1.0;         // input gain target, linear
    bool bypassed = false;          // by the parameter or by the host
    bool parameterBypassed = false; // by the parameter alone
    OnePoleSmoother inputGainSmoother{44100.0, 20.0, 0.0, -5.0};
    uint64_t settingsVersion = 0;                  // of the parameter values last taken over
    double appliedValues[kGravlenParamCount] = {}; // the values the targets were last computed from
    double takenValues[kGravlenParamCount] = {};   // the same before they were limited
    bool targetsApplied = false;
    uint32_t resetsTaken = 0;
    double meterBlock[kGravlenMeterCount] = {}; // the meter values of the chunk just processed
    // The parameter changes one pass of the audio loop hands the engine at their frames; a pass
    // with more ends at the next one.
    static constexpr int32_t kChunkChanges = 16;
    CompressorEngine::TargetChange chunkChanges[kChunkChanges] = {};

    // Handed from the host side to the audio side.
    std::atomic<double> pendingSampleRate{44100.0};
    std::atomic<uint32_t> resetRequests{0};
    uint32_t meterResetsShown = 0; // the editor's thread: the resets its meters took
};
