// The control side of Gravlen: what its parameters and its audio do to the editor's controls.
#include "Gravlen.h"

#include "GravlenEditor.h"

#include <cmath>

void Gravlen::ApplyBypassToControls(bool isBypassed)
{
    // The meters grey out and freeze; the ten level-related controls grey out. The mascot, the
    // bypass switch and the link areas stay as they are.
    if (peakMeter != nullptr)
    {
        peakMeter->SetGrayed(isBypassed);
        peakMeter->SetBypassed(isBypassed);
    }
    if (reductionMeter != nullptr)
    {
        reductionMeter->SetGrayed(isBypassed);
        reductionMeter->SetBypassed(isBypassed);
    }
    IControl* const levelControls[] = {compressKnob, mixKnob,      compressReadout, mixReadout,
                                       inputSlider,  makeupSlider, inputReadout,    makeupReadout};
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
    if (mascot != nullptr)
    {
        mascot->SetAmount(amount);
        // The mascot has no parameter, so only the redraw mark takes effect.
        mascot->MarkDirty(true);
    }
}

void Gravlen::ResetMeters(double sampleRate)
{
    if (peakMeter != nullptr)
    {
        peakMeter->Reset(sampleRate);
    }
    if (reductionMeter != nullptr)
    {
        reductionMeter->Reset(sampleRate);
    }
}

void Gravlen::PushMeters(const double* left, const double* right, const double* reductionDb, int32_t frames)
{
    // The compressor's gain change is shown scaled by the unsmoothed Mix share: at Mix 0 the
    // meter shows no reduction.
    if (peakMeter != nullptr)
    {
        peakMeter->PushPeakBlock(left, right, frames);
    }
    if (reductionMeter != nullptr)
    {
        reductionMeter->PushReductionBlock(reductionDb, engine.mix, frames);
    }
}
