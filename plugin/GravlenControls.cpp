// The control side of Gravlen: what its parameters and its audio do to the editor's controls.
#include "Gravlen.h"

#include "GravlenEditor.h"

#include <algorithm>
#include <cmath>

void Gravlen::ApplyBypassToControls(bool parameterBypassed, bool hostBypassed)
{
    // The meters grey out and freeze; every control that sets a level (each one bound to a
    // parameter other than the bypass: the knobs, the sliders, their readouts, the side-chain
    // switch) greys out. The bypass switch and the link areas stay as they are, and so does the
    // mascot for the parameter's bypass; the host's bypass greys the mascot too, so the whole face
    // says "bypassed" while the switch, which shows the parameter, may still be off.
    const bool isBypassed = parameterBypassed || hostBypassed;
    if (controls.mascot != nullptr)
    {
        controls.mascot->SetGrayed(hostBypassed);
    }
    if (controls.peakMeter != nullptr)
    {
        controls.peakMeter->SetGrayed(isBypassed);
        controls.peakMeter->SetBypassed(isBypassed);
    }
    if (controls.reductionMeter != nullptr)
    {
        controls.reductionMeter->SetGrayed(isBypassed);
        controls.reductionMeter->SetBypassed(isBypassed);
    }
    if (controls.face != nullptr)
    {
        for (int32_t i = 0; i < controls.face->ControlCount(); ++i)
        {
            IControl* control = controls.face->ControlAt(i);
            if (control->ParamIndex() >= 0 && control->ParamIndex() != kParamBypass)
            {
                control->SetGrayed(isBypassed);
            }
        }
    }
}

void Gravlen::ApplyCompressToMascot(double amount)
{
    if (controls.mascot != nullptr)
    {
        // Redrawn only when the face changes. The mascot has no parameter, so only the redraw
        // mark takes effect.
        const int32_t shown = controls.mascot->CurrentFrame();
        controls.mascot->SetAmount(amount);
        if (controls.mascot->CurrentFrame() != shown)
            controls.mascot->MarkDirty(true);
    }
}

void Gravlen::EditorTick()
{
    MeterFeed* meters = Meters();
    // A reset the host asked for since the last tick: the meters retune to the new rate and show
    // their rest again.
    const uint32_t resets = resetRequests.load(std::memory_order_acquire);
    if (resets != meterResetsShown)
    {
        meterResetsShown = resets;
        const double rate = pendingSampleRate.load(std::memory_order_relaxed);
        if (controls.peakMeter != nullptr)
            controls.peakMeter->Reset(rate);
        if (controls.reductionMeter != nullptr)
            controls.reductionMeter->Reset(rate);
    }
    // The editor's first tick brings the meters their ring (the window is open: this is the
    // editor's thread); the meters start from rest.
    if (meters == nullptr || !meters->Attach(MeterFeed::kEditorSlots))
        return;
    meters->Visit(
        [this](const double* values, int64_t frames)
        {
            if (controls.peakMeter != nullptr)
                controls.peakMeter->Advance(std::max(values[kMeterPeakLeft], values[kMeterPeakRight]),
                                            frames);
            if (controls.reductionMeter != nullptr)
                controls.reductionMeter->Advance(values[kMeterReduction], frames);
        });
}
