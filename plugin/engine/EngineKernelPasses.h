#pragma once
// The bodies of the EngineKernels passes. Included by one translation unit per instruction set,
// each of which compiles them with its own flags; `static` so that no copy is shared between them
// (see EngineMath.h).
#include "EngineKernels.h"
#include "EngineStages.h"

#include <cstring>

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

// Four lanes of each extreme in a vector of the compiler's own (one AVX register, or two SSE2
// ones), so the comparisons of neighbouring frames neither wait for each other nor become branches.
// The lanes compare as the scalar `a > b ? a : b` does: false for a NaN, which keeps what was held.
typedef double MeasureLanes __attribute__((vector_size(32)));

static void Measure(const double* left, const double* right, const double* reductionDb, int frames,
                    double* peakLeft, double* peakRight, double* deepest)
{
    const MeasureLanes zero = {0.0, 0.0, 0.0, 0.0};
    MeasureLanes l = {*peakLeft, *peakLeft, *peakLeft, *peakLeft};
    MeasureLanes r = {*peakRight, *peakRight, *peakRight, *peakRight};
    MeasureLanes d = {*deepest, *deepest, *deepest, *deepest};
    int i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        MeasureLanes ml;
        MeasureLanes mr;
        MeasureLanes db;
        std::memcpy(&ml, left + i, sizeof ml);
        std::memcpy(&mr, right + i, sizeof mr);
        std::memcpy(&db, reductionDb + i, sizeof db);
        // The magnitudes (a NaN stays a NaN, and -0 compares as 0).
        ml = ml < zero ? -ml : ml;
        mr = mr < zero ? -mr : mr;
        l = ml > l ? ml : l;
        r = mr > r ? mr : r;
        d = db < d ? db : d;
    }
    double pl = *peakLeft;
    double pr = *peakRight;
    double pd = *deepest;
    for (int k = 0; k < 4; ++k)
    {
        pl = l[k] > pl ? l[k] : pl;
        pr = r[k] > pr ? r[k] : pr;
        pd = d[k] < pd ? d[k] : pd;
    }
    for (; i < frames; ++i)
    {
        const double ml = std::fabs(left[i]);
        const double mr = std::fabs(right[i]);
        pl = ml > pl ? ml : pl;
        pr = mr > pr ? mr : pr;
        pd = reductionDb[i] < pd ? reductionDb[i] : pd;
    }
    *peakLeft = pl;
    *peakRight = pr;
    *deepest = pd;
}

static constexpr EngineKernels MakeKernels(const char* name)
{
    return EngineKernels{DetectorInputs, WantedReductions, ApplySettled, ApplyGliding, Scale, Measure, name};
}
} // namespace engine_kernel_passes
