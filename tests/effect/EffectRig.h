#pragma once
// A Gravlen instance driven the way a host drives it, through the plug-in base alone: created
// through the factory, sample rate set, opened (every parameter announced), parameters set as a
// host's set-parameter call sets them, audio through ProcessDoubleReplacing in host-sized blocks.
#include "ControlBitmapGraph.h"
#include "ControlPeakMeter.h"
#include "ControlReductionMeter.h"
#include "EffectFactory.h"
#include "Gravlen.h"
#include "IEffectHost.h"
#include "IGraphics.h"
#include "ProgramSignal.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// A host that is told nothing and has a bypass switch of its own, as a VST 2 host has.
class HostWithBypassSwitch : public IEffectHost, public IEffectHostBypass
{
public:
    void BeginEdit(int32_t) override {}
    void EndEdit(int32_t) override {}
    void Automate(int32_t, double) override {}
    void UpdateDisplay() override {}
    IEffectHostBypass* Bypass() override { return this; }
    bool HostBypassOn() const override { return on.load(std::memory_order_relaxed); }

    std::atomic<bool> on{false};
};

struct EffectRig
{
    EffectRig() : effect(static_cast<Gravlen*>(CreateEffect()))
    {
        effect->SetHost(&host);
        effect->SetSampleRate(44100.0);
        effect->Reset();
        effect->NotifyAllParameters();
        // The rig stands in for an open editor: its meters take everything from the first block.
        if (MeterFeed* meters = effect->Meters())
            meters->Attach(MeterFeed::kEditorSlots);
    }

    // The host's set-parameter callback, with a normalized value.
    void SetNormalized(int32_t index, float normalized) { effect->SetParameterFromHost(index, normalized); }
    // A real value, through its normalized form.
    void SetReal(int32_t index, double value)
    {
        SetNormalized(index, static_cast<float>(effect->ParamAt(index)->ToNormalized(value)));
    }

    // The host's own bypass switch, as an adapter moves it: under the plug-in lock, and the
    // effect told when it changed.
    void SetHostBypass(bool on)
    {
        PluginLockGuard guard(effect->Lock());
        if (host.on.exchange(on) != on)
            effect->HostBypassChanged();
    }

    // A real value exactly, the way a state or preset load sets it.
    void SetExact(int32_t index, double value)
    {
        effect->ParamAt(index)->SetValue(value);
        effect->ParameterChanged(index);
    }

    // Runs the signal through the effect in blocks of blockFrames and returns the output.
    StereoSignal Process(const StereoSignal& input, int blockFrames = 512)
    {
        StereoSignal output = input;
        for (size_t start = 0; start < input.left.size(); start += static_cast<size_t>(blockFrames))
        {
            const int32_t count =
                static_cast<int32_t>(std::min<size_t>(blockFrames, input.left.size() - start));
            double* inputs[2] = {const_cast<double*>(&input.left[start]),
                                 const_cast<double*>(&input.right[start])};
            double* outputs[2] = {&output.left[start], &output.right[start]};
            effect->ProcessDoubleReplacing(inputs, outputs, count);
        }
        return output;
    }

    IGraphics* Graphics() const { return dynamic_cast<IGraphics*>(effect->Editor()); }
    template <class Control> Control* ControlAt(int32_t index) const
    {
        IGraphics* graphics = Graphics();
        return graphics ? dynamic_cast<Control*>(graphics->ControlAt(index)) : nullptr;
    }
    // Positions in the editor's control list.
    ControlBitmapGraph* Mascot() const { return ControlAt<ControlBitmapGraph>(3); }
    // The meters after an editor tick: they take what the audio measured since the last one, as
    // the editor's redraw tick has them do (this thread stands in for the editor's).
    ControlPeakMeter* PeakMeter() const
    {
        effect->EditorTick();
        return ControlAt<ControlPeakMeter>(4);
    }
    ControlReductionMeter* ReductionMeter() const
    {
        effect->EditorTick();
        return ControlAt<ControlReductionMeter>(5);
    }

    HostWithBypassSwitch host; // first: it outlives the effect
    std::unique_ptr<Gravlen> effect;
};
