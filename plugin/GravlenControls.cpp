// The control side of Gravlen: what its parameters and its audio do to the editor's controls.
#include "Gravlen.h"

#include "GravlenEditor.h"

#include <algorithm>
#include <cmath>

void Gravlen::ApplyBypassToControls(bool parameterBypassed, bool hostBypassed)
{
    // The meters grey out and freeze; the ten level-related controls grey out. The bypass switch
    // and the link areas stay as they are, and so does the mascot for the parameter's bypass; the
    // host's bypass greys the mascot too, so the whole face says "bypassed" while the switch,
    // which shows the parameter, may still be off.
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
    IControl* const levelControls[] = {controls.compressKnob, controls.mixKnob,      controls.compressReadout,
                                       controls.mixReadout,   controls.inputSlider,  controls.makeupSlider,
                                       controls.inputReadout, controls.makeupReadout};
    for (IControl* control : levelControls)
    {
        if (control != nullptr)
        {
            control->SetGrayed(isBypassed);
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

void Gravlen::ResetMeters(double sampleRate)
{
    meterSampleRate = sampleRate;
    if (controls.peakMeter != nullptr)
    {
        controls.peakMeter->Reset(sampleRate);
    }
    if (controls.reductionMeter != nullptr)
    {
        controls.reductionMeter->Reset(sampleRate);
    }
}

void Gravlen::PushMeters(const double* left, const double* right, const double* reductionDb, int32_t frames)
{
    // The compressor's gain change is shown scaled by the unsmoothed Mix share: at Mix 0 the
    // meter shows no reduction.
    if (controls.peakMeter != nullptr)
    {
        controls.peakMeter->PushPeakBlock(left, right, frames);
    }
    if (controls.reductionMeter != nullptr)
    {
        controls.reductionMeter->PushReductionBlock(reductionDb, engine.mix, frames);
    }
}

void Gravlen::ShowMeterLevels(const MeterLevels& levels, double seconds)
{
    // Beyond a few seconds both meters have settled on what the levels show.
    constexpr double kLongestSeconds = 10.0;
    if (!(seconds > 0.0))
        return;
    const double frameCount = std::min(seconds, kLongestSeconds) * meterSampleRate;
    const int64_t frames = static_cast<int64_t>(frameCount + 0.5);
    const double peak = std::max(levels.outputPeak[0], levels.outputPeak[1]);
    for (int64_t i = 0; i < frames; ++i)
    {
        if (controls.peakMeter != nullptr)
            controls.peakMeter->PushPeak(peak);
        if (controls.reductionMeter != nullptr)
            controls.reductionMeter->PushReduction(levels.reductionDb);
    }
}
