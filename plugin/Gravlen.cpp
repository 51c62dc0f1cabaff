#include "Gravlen.h"

#include "EngineKernels.h"
#include "GravlenDescription.h"
#include "GravlenEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int32_t kParamCount = kGravlenParamCount;
constexpr int32_t kPresetCount = kGravlenPresetCount;
constexpr double kAttackMs = 15.0;
constexpr double kReleaseMs = 50.0;
constexpr double kRatio = 8.0;
// Compress 100 % puts the threshold this far below full scale.
constexpr double kDeepestThresholdDb = -72.0;

// Frames per pass of the audio loop: the stage buffers live on the stack (3 KB).
constexpr int32_t kChunkFrames = 128;

double GainFromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Whether frames samples from a and from b are the same samples or share none.
bool SameOrApart(const double* a, const double* b, int32_t frames)
{
    const auto from = reinterpret_cast<uintptr_t>(a);
    const auto to = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(frames) * sizeof(double);
    return from == to || from + bytes <= to || to + bytes <= from;
}

bool Apart(const double* a, const double* b, int32_t frames)
{
    return a != b && SameOrApart(a, b, frames);
}

// Whether a key channel's chunk (null: silence) shares no sample with either output's.
bool KeyApart(const double* key, int32_t start, const double* left, const double* right, int32_t frames)
{
    return !key || (Apart(key + start, left, frames) && Apart(key + start, right, frames));
}
} // namespace

// The base is built from the description: the parameters from its table, the presets, the
// channels, and the identity every format reports.
Gravlen::Gravlen() : IEffectBase(GravlenDescription())
{
    // The engine, inputGain, bypassed and the input-gain smoother (20 ms, 44100 Hz, from 0) are
    // initialised by their declarations, before this body runs.
    CreateEditor();
    CreateFactoryPresets();
    ConfigureEngine();
}

void Gravlen::CreateEditor()
{
    IGraphics* graphics = CreateGravlenEditor(this, controls);
    if (graphics != nullptr)
    {
        // The plug-in takes ownership and announces the editor and its size to the host.
        AttachEditor(graphics);
    }
}

void Gravlen::ConfigureEngine()
{
    // Coefficients for 44100 Hz until the host's sample rate arrives through Reset.
    engine.envelope.SetRiseTime(kAttackMs);
    engine.envelope.SetFallTime(kReleaseMs);
    engine.ratio = kRatio;
}

void Gravlen::Reset()
{
    PluginLockGuard guard(pluginLock);
    pendingSampleRate.store(SampleRate(), std::memory_order_relaxed);
    resetRequests.fetch_add(1, std::memory_order_release);
}

void Gravlen::ParameterChanged(int32_t index)
{
    PluginLockGuard guard(pluginLock);
    if (index < 0 || index >= kParamCount || ParamAt(index) == nullptr)
    {
        return;
    }
    const IEffectParam* param = ParamAt(index);
    const double v = std::clamp(param->Value(), param->Min(), param->Max());
    switch (index)
    {
    case kParamBypass:
        ApplyBypassToControls(v >= 0.5, IsHostBypassed());
        break;
    case kParamCompress:
        ApplyCompressToMascot(v / 100.0);
        break;
    default:
        break;
    }
    MarkParameterChanged();
}

void Gravlen::TakeOverSettings()
{
    const uint32_t resets = resetRequests.load(std::memory_order_acquire);
    if (resets != resetsTaken)
    {
        resetsTaken = resets;
        const double rate = pendingSampleRate.load(std::memory_order_relaxed);
        engine.SetSampleRate(rate);
        inputGainSmoother.SetSampleRate(rate);
    }
    TakeChangedSettings();
    // The first block after an activation runs at its settings from its first frame: no fade-in
    // from the construction values. The compressor's envelope still starts from silence.
    if (TakeActivation())
    {
        engine.StartAtTargets();
        inputGainSmoother.value = bypassed ? 1.0 : inputGain;
    }
}

void Gravlen::TakeChangedSettings()
{
    double values[kParamCount];
    if (ReadParameterSnapshot(values, kParamCount, &settingsVersion))
        ApplyTargets(values);
    // The host's bypass is a state of its own: heard bypassed while either is on.
    bypassed = parameterBypassed || IsHostBypassed();
    engine.bypass = bypassed ? 1.0 : 0.0;
}

CompressorEngine::TargetChange Gravlen::EngineTargets(double inputGainTarget) const
{
    return {0,
            engine.thresholdDb,
            engine.makeupGain,
            engine.mix,
            engine.bypass,
            engine.externalKey,
            inputGainTarget};
}

void Gravlen::SetEngineTargets(const CompressorEngine::TargetChange& targets)
{
    engine.thresholdDb = targets.thresholdDb;
    engine.makeupGain = targets.makeupGain;
    engine.mix = targets.mix;
    engine.bypass = targets.bypass;
    engine.externalKey = targets.externalKey;
}

void Gravlen::HostBypassChanged()
{
    PluginLockGuard guard(pluginLock);
    const IEffectParam* param = ParamAt(kParamBypass);
    ApplyBypassToControls(param != nullptr && param->Value() >= 0.5, IsHostBypassed());
}

// Each parameter's real value, limited to its range: the parameters limit what they store, but a
// value that reached one by another way must not either, and a Mix below 0 % would turn the
// parallel blend into a phase-inverting one.
void Gravlen::ApplyTargets(const double* values)
{
    // Only what a changed value drives is limited and computed again: the gains' powers of ten
    // cost more than the rest together, and a block split at a change of one parameter takes all
    // of them.
    const bool first = !targetsApplied;
    targetsApplied = true;
    bool taken[kParamCount];
    double v[kParamCount];
    for (int32_t i = 0; i < kParamCount; ++i)
    {
        taken[i] = first || std::memcmp(&values[i], &takenValues[i], sizeof(double)) != 0;
        if (!taken[i])
        {
            v[i] = appliedValues[i];
            continue;
        }
        const IEffectParam* param = ParamAt(i);
        v[i] = param ? std::clamp(values[i], param->Min(), param->Max()) : 0.0;
        takenValues[i] = values[i];
    }
    auto changed = [&](int32_t i) { return taken[i] && (first || v[i] != appliedValues[i]); };
    parameterBypassed = v[kParamBypass] >= 0.5;
    // 0 % is a threshold of 0 dB, 100 % one of -72 dB.
    if (changed(kParamCompress))
        engine.thresholdDb = v[kParamCompress] / 100.0 * kDeepestThresholdDb;
    if (changed(kParamMix))
        engine.mix = v[kParamMix] / 100.0;
    if (changed(kParamInput))
        inputGain = GainFromDb(v[kParamInput]);
    if (changed(kParamMakeUp))
        engine.makeupGain = GainFromDb(v[kParamMakeUp]);
    if (changed(kParamSideChain))
        engine.externalKey = v[kParamSideChain] >= 0.5 ? 1.0 : 0.0;
    std::copy(v, v + kParamCount, appliedValues);
}

const CompressorEngine& Gravlen::Engine()
{
    TakeOverSettings();
    return engine;
}

double Gravlen::InputGain()
{
    TakeOverSettings();
    return inputGain;
}

bool Gravlen::IsBypassed()
{
    TakeOverSettings();
    return bypassed;
}

const OnePoleSmoother& Gravlen::InputGainSmoother()
{
    TakeOverSettings();
    return inputGainSmoother;
}

Gravlen::Targets Gravlen::BlockTargets() const
{
    return {engine.thresholdDb, engine.mix, engine.makeupGain, inputGain, bypassed};
}

void Gravlen::ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    if (frames <= 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr ||
        inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
    {
        return;
    }
    if (!ContinuesBlock())
        TakeOverSettings();

    // Per frame: input gain, the engine's frame, the meter pushes, the outputs. Each of these
    // stages carries only its own state from frame to frame, so the block runs them stage by
    // stage over chunks of frames with exactly the per-frame results: the engine takes whole
    // chunks, the input gain with them (its smoother glides beside the engine's own), and so do
    // the meters. All inputs of a chunk are read before any of its outputs is written,
    // which keeps in-place processing (outputs == inputs) correct.
    //
    // The host's parameter changes inside the block reach the engine at their frames: the
    // settings are taken over there as at the start of a block split there, and the engine's
    // targets (and the input gain's) change at that frame of the chunk.
    double left[kChunkFrames];
    double right[kChunkFrames];
    double reductionDb[kChunkFrames];
    CompressorEngine::TargetChange* changes = chunkChanges;
    OnePoleSmoother gainSmoother = inputGainSmoother;
    // While bypassed the input gain glides to unity, so the bypassed output is the untouched input.
    double gainTarget = bypassed ? 1.0 : inputGain;
    const EngineKernels& kernels = BestEngineKernels();
    const double* inLeft = inputs[0];
    const double* inRight = inputs[1];
    double* outLeft = outputs[0];
    double* outRight = outputs[1];
    // The key, as the host delivers it (the input gain is the main signal's); null is silence,
    // and a mono key arrives as the same array twice. Asked for at the first chunk the engine
    // listens to it in: until then the engine reads none, and a 32-bit key is not widened.
    const double* keyLeft = nullptr;
    const double* keyRight = nullptr;
    bool keyTaken = false;
    // Until something reads the meters (an editor's first tick, the LV2 ports) nothing is measured.
    const MeterFeed* feed = Meters();
    const bool metering = feed != nullptr && feed->WindowFrames() > 0;

    for (int32_t start = 0; start < frames;)
    {
        int32_t count = std::min(frames - start, kChunkFrames);
        // The changes due in this chunk, taken before the engine runs it: those at its first frame
        // apply from the start, the others go to the engine with their frames, and the engine's
        // fields keep the targets of the chunk's start until it reaches them.
        int32_t changeCount = 0;
        CompressorEngine::TargetChange atStart{};
        for (int32_t at = NextChangeFrame(); at < start + count; at = NextChangeFrame())
        {
            if (at > start && changeCount == kChunkChanges)
            {
                count = std::min(at - start, kChunkFrames); // the rest is a chunk of its own
                break;
            }
            if (at > start && changeCount == 0)
                atStart = EngineTargets(gainTarget);
            TakeNextChanges();
            TakeChangedSettings();
            gainTarget = bypassed ? 1.0 : inputGain;
            if (at == start)
                continue;
            changes[changeCount] = EngineTargets(gainTarget);
            changes[changeCount].frame = at - start;
            ++changeCount;
        }
        if (changeCount > 0)
            SetEngineTargets(atStart);
        if (!keyTaken && engine.HearsKey(changes, changeCount))
        {
            keyLeft = SideChainInput(0);
            keyRight = SideChainInput(1);
            keyTaken = true;
        }
        // The chunk is worked on in the outputs themselves when each is its input or shares no
        // sample with the inputs, the key or the other output: a copy of its input there is then
        // read whole before anything is written. Otherwise (outputs crossing the inputs or the
        // key) it is worked on in the stack buffers and copied out after.
        const size_t bytes = static_cast<size_t>(count) * sizeof(double);
        double* const toLeft = outLeft + start;
        double* const toRight = outRight + start;
        const double* const fromLeft = inLeft + start;
        const double* const fromRight = inRight + start;
        const bool direct = SameOrApart(toLeft, fromLeft, count) && SameOrApart(toRight, fromRight, count) &&
                            Apart(toLeft, fromRight, count) && Apart(toRight, fromLeft, count) &&
                            Apart(toLeft, toRight, count) &&
                            KeyApart(keyLeft, start, toLeft, toRight, count) &&
                            KeyApart(keyRight, start, toLeft, toRight, count);
        double* const workLeft = direct ? toLeft : left;
        double* const workRight = direct ? toRight : right;
        if (workLeft != fromLeft)
            std::memcpy(workLeft, fromLeft, bytes);
        if (workRight != fromRight)
            std::memcpy(workRight, fromRight, bytes);
        engine.ProcessBlock(kernels, workLeft, workRight, keyLeft ? keyLeft + start : nullptr,
                            keyRight ? keyRight + start : nullptr, count, reductionDb, &gainSmoother,
                            changeCount > 0 ? atStart.inputGainTarget : gainTarget, changes, changeCount);
        if (metering)
        {
            MeasureMeters(kernels, workLeft, workRight, reductionDb, count);
            MeasuredMeters(meterBlock, count);
        }
        if (!direct)
        {
            std::memcpy(toLeft, left, bytes);
            std::memcpy(toRight, right, bytes);
        }
        start += count;
    }
    inputGainSmoother = gainSmoother;
}

void Gravlen::MeasureMeters(const EngineKernels& kernels, const double* left, const double* right,
                            const double* reductionDb, int32_t frames)
{
    static_assert(kChunkFrames <= kMeterWindowFrames, "one chunk is one meter window");
    double peakLeft = kMeterRest;
    double peakRight = kMeterRest;
    double deepest = kMeterRest;
    kernels.measure(left, right, reductionDb, frames, &peakLeft, &peakRight, &deepest);
    meterBlock[kMeterPeakLeft] = peakLeft;
    meterBlock[kMeterPeakRight] = peakRight;
    // The reduction meter shows the compressor's gain change scaled by the unsmoothed Mix share
    // (0..1, so the deepest stays the deepest): at Mix 0 it shows none.
    meterBlock[kMeterReduction] = deepest * engine.mix;
}
