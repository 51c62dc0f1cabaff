// The baseline kernel set and the choice between the sets.
#include "EngineKernelPasses.h"

#if GRAVLEN_ENGINE_AVX2
#include <atomic>
#include <cpuid.h>
#endif

namespace
{
constexpr EngineKernels kBaseline = engine_kernel_passes::MakeKernels("baseline");

#if GRAVLEN_ENGINE_AVX2
// Whether the processor has AVX2 and the operating system saves the AVX registers: three cpuid
// and xgetbv questions, asked at the first choice of kernels, not at load. (libgcc's
// __builtin_cpu_supports would link its processor survey into the module's initialisers, a
// dozen cpuid leaves run whenever a host loads the plug-in, each one a trap to the hypervisor
// on a virtual machine.)
bool ProcessorRunsAvx2()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool osSavesYmm = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0;
    if (!osSavesYmm)
        return false;
    unsigned xcr0 = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x6) != 0x6) // the XMM and YMM state
        return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0;
}

// 0 not asked yet, 1 no, 2 yes. A plain atomic rather than a function-local static: the choice is
// made on the audio thread too, which must not meet a first-use guard's lock. Two threads asking
// at once both find the same answer.
std::atomic<int> avx2Answer{0};
#endif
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
    int answer = avx2Answer.load(std::memory_order_relaxed);
    if (answer == 0)
    {
        answer = ProcessorRunsAvx2() ? 2 : 1;
        avx2Answer.store(answer, std::memory_order_relaxed);
    }
    if (answer == 2)
    {
        return &Avx2EngineKernelSet();
    }
#endif
    return nullptr;
}

const EngineKernels& BestEngineKernels()
{
    // Asked on every call: after the first, the answer is one relaxed load.
    const EngineKernels* avx2 = Avx2EngineKernels();
    return avx2 != nullptr ? *avx2 : kBaseline;
}
