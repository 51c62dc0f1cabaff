#pragma once
// The side-by-side passes of CompressorEngine::ProcessBlock over one chunk of frames, compiled
// twice: for baseline x86-64 (SSE2, two doubles per instruction) and, where the processor has it,
// for AVX2 (four). Both sets compute every element with the same IEEE operations in the same
// order (EngineStages.h, no fused multiply-add), so they give the same bits as each other and as
// ProcessFrame; only the speed differs.
//
// Audio thread: no allocation, no locks. left and right may be the same array.

struct EngineKernels
{
    // square[i], share[i] = the detector input of frame i.
    void (*detectorInputs)(const double* left, const double* right, double coefficient, double* square,
                           double* share, int frames);
    // work[i]: the mean square of frame i in, its wanted reduction in dB out. thresholdsDb[i] is
    // frame i's smoothed threshold, or, when thresholdsDb is null, every frame's is thresholdDb.
    void (*wantedReductions)(double* work, const double* thresholdsDb, double thresholdDb, double slope,
                             double meanSquareFloor, int frames);
    // Frame i of left and right times its output factor from reductionDb[i] and the settled mix,
    // make-up and bypass values.
    void (*applySettled)(double* left, double* right, const double* reductionDb, double m, double k, double b,
                         int frames);
    // The same with per-frame mix, make-up and bypass values.
    void (*applyGliding)(double* left, double* right, const double* reductionDb, const double* m,
                         const double* k, const double* b, int frames);
    // left and right times one factor.
    void (*scale)(double* left, double* right, double factor, int frames);
    // The largest magnitude of left and of right, and the smallest of reductionDb, over frames
    // frames, combined into peakLeft, peakRight and deepest (each compared with what it holds). A
    // NaN never wins a comparison: a bad sample is passed over.
    void (*measure)(const double* left, const double* right, const double* reductionDb, int frames,
                    double* peakLeft, double* peakRight, double* deepest);
    const char* name;
};

// The baseline set; runs on every x86-64 processor.
const EngineKernels& BaselineEngineKernels();
// The AVX2 set, or null when this processor or build has none.
const EngineKernels* Avx2EngineKernels();
// The fastest set this processor runs. Any thread, never blocks.
const EngineKernels& BestEngineKernels();
