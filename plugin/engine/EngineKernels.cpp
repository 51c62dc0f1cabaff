// The baseline kernel set and the choice between the sets.
#include "EngineKernelPasses.h"

namespace
{
constexpr EngineKernels kBaseline = engine_kernel_passes::MakeKernels("baseline");
} // namespace

#if GRAVLEN_ENGINE_AVX2
// Defined in EngineKernelsAvx2.cpp, compiled for AVX2.
const EngineKernels& Avx2EngineKernelSet();
#endif

const EngineKernels& BaselineEngineKernels()
{
    return kBaseline;
}

const EngineKernels* Avx2EngineKernels()
{
#if GRAVLEN_ENGINE_AVX2
    // Checks the processor and that the operating system saves the AVX registers.
    if (__builtin_cpu_supports("avx2"))
    {
        return &Avx2EngineKernelSet();
    }
#endif
    return nullptr;
}

const EngineKernels& BestEngineKernels()
{
    // Asked on every call: the answer is one load of what libgcc found at load time, where a
    // function-local static would put a guard (a lock on first use) on the audio thread.
    const EngineKernels* avx2 = Avx2EngineKernels();
    return avx2 != nullptr ? *avx2 : kBaseline;
}
