// The base's own processing, which an effect replaces: a pass-through.
#include "IEffectBase.h"

#include <algorithm>
#include <cstring>

// Pass-through: input i to output i, silence on the outputs that have no input. memmove, since
// hosts may process in place (the same array as input and output).
void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    if (!outputs || frames <= 0)
        return;
    const int32_t shared = std::min(InputCount(), OutputCount());
    for (int32_t i = 0; i < OutputCount(); ++i)
    {
        double* to = outputs[i];
        if (!to)
            continue;
        const double* from = (i < shared && inputs) ? inputs[i] : nullptr;
        if (from)
            std::memmove(to, from, static_cast<size_t>(frames) * sizeof(double));
        else
            std::fill(to, to + frames, 0.0);
    }
}
