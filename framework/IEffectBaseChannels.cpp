// The base's side of the audio router (AudioRouterClient): what a block asks of the parameters
// and of the effect, on the audio thread, and the base's own pass-through processing.
#include "IEffectBase.h"

#include <algorithm>
#include <cstring>
#include <thread>

void IEffectBase::NoteAudioThread()
{
    if (audioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

// Each change goes into its parameter's pending slot, as a host's set between two blocks would;
// the batch reaches the lock's holder as one.
void IEffectBase::LeaveChanges(const ParameterChange* changes, int32_t count)
{
    if (!handOver)
        return;
    handOver->BeginBatch();
    for (int32_t i = 0; i < count; ++i)
        LeaveValue(changes[i].index, changes[i].value);
    handOver->EndBatch();
}

void IEffectBase::TakeBlockValues()
{
    if (handOver)
        handOver->TakeBlockValues();
}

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
