#pragma once
// The bodies of the EngineKernels passes. Included by one translation unit per instruction set,
// each of which compiles them with its own flags; `static` so that no copy is shared between them
// (see EngineMath.h).
#include "EngineKernels.h"
#include "EngineStages.h"

namespace engine_kernel_passes
{
using namespace engine_stages;

static void DetectorInputs(const double* left, const double* right, double coefficient, double* square,
                           double* share, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        DetectorInput(left[i], right[i], coefficient, square[i], share[i]);
    }
}

static void WantedReductions(double* work, const double* thresholdsDb, double thresholdDb, double slope,
                             double meanSquareFloor, int frames)
{
    if (thresholdsDb == nullptr)
    {
        for (int i = 0; i < frames; ++i)
        {
            work[i] = WantedReductionDb(slope, thresholdDb, LevelDb(work[i], meanSquareFloor));
        }
        return;
    }
    for (int i = 0; i < frames; ++i)
    {
        work[i] = WantedReductionDb(slope, thresholdsDb[i], LevelDb(work[i], meanSquareFloor));
    }
}

static void ApplySettled(double* left, double* right, const double* reductionDb, double m, double k, double b,
                         int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        const double factor = OutputFactor(GainFactor(reductionDb[i]), m, k, b);
        // Both read before either is written: left and right may be the same array.
        const double inLeft = left[i];
        const double inRight = right[i];
        left[i] = inLeft * factor;
        right[i] = inRight * factor;
    }
}

static void ApplyGliding(double* left, double* right, const double* reductionDb, const double* m,
                         const double* k, const double* b, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        const double factor = OutputFactor(GainFactor(reductionDb[i]), m[i], k[i], b[i]);
        const double inLeft = left[i];
        const double inRight = right[i];
        left[i] = inLeft * factor;
        right[i] = inRight * factor;
    }
}

static void Scale(double* left, double* right, double factor, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        const double inLeft = left[i];
        const double inRight = right[i];
        left[i] = inLeft * factor;
        right[i] = inRight * factor;
    }
}

static constexpr EngineKernels MakeKernels(const char* name)
{
    return EngineKernels{DetectorInputs, WantedReductions, ApplySettled, ApplyGliding, Scale, name};
}
} // namespace engine_kernel_passes
