// The kernel set compiled for AVX2 (this file only is built with -mavx2; never -mfma, so that
// every multiply and add rounds as in the baseline set). Only reached after the processor check
// in Avx2EngineKernels.
#include "EngineKernelPasses.h"

namespace
{
constexpr EngineKernels kAvx2 = engine_kernel_passes::MakeKernels("avx2");
} // namespace

const EngineKernels& Avx2EngineKernelSet()
{
    return kAvx2;
}
