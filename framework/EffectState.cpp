#include "EffectState.h"

#include "IEffectBase.h"
#include "StateReader.h"

#include <memory>
#include <new>

namespace
{
// One accepted value per parameter, or null when memory ran out.
std::unique_ptr<double[]> ValueArray(const IEffectBase& effect)
{
    const int32_t count = effect.ParamCount();
    return std::unique_ptr<double[]>(new (std::nothrow) double[count > 0 ? count : 1]);
}
} // namespace

bool CheckProgramState(const IEffectBase& effect, const StateChunk& chunk)
{
    const std::unique_ptr<double[]> values = ValueArray(effect);
    return values && StateReader(effect).ReadProgram(chunk, values.get());
}

bool LoadProgramState(IEffectBase& effect, const StateChunk& chunk)
{
    IEffectBase::StateLoad load(effect);
    const std::unique_ptr<double[]> values = ValueArray(effect);
    if (!values || !StateReader(effect).ReadProgram(chunk, values.get()))
        return false;
    // The accepted values, in the layout the effect's own state reader takes (one per parameter).
    StateChunk accepted;
    for (int32_t i = 0; i < effect.ParamCount(); ++i)
        if (!accepted.PutDouble(values[i]))
            return false;
    if (effect.ReadState(accepted, 0) < 0)
        return false;
    effect.ModifyCurrentPreset();
    effect.RefreshParameterControls();
    return true;
}

bool SaveProgramState(IEffectBase& effect, StateChunk& chunk)
{
    PluginLockGuard guard(effect.Lock());
    return WriteStateHeader(effect, chunk) && effect.WriteState(chunk) && chunk.Size() > 0;
}

int32_t ProgramStateBytesWanted(const IEffectBase& effect, const StateChunk& prefix)
{
    return StateReader(effect).ProgramBytesWanted(prefix);
}
