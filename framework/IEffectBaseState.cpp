// The parameter state as a byte string (see StateChunk for the encoding).
#include "IEffectBase.h"
#include "StateReader.h"

#include <cmath>

// Any thread; takes the plug-in lock. Appends one double per parameter after whatever the
// chunk already holds.
bool IEffectBase::SerializeParams(StateChunk& chunk)
{
    PluginLockGuard guard(pluginLock);
    bool ok = true;
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count && ok; ++i)
        ok = chunk.PutDouble(ParamAt(i)->Value()) && chunk.Size() > 0;
    return ok;
}

// Any thread but the audio thread; takes the plug-in lock, and reaches the audio thread as one
// whole state. Reads one value per parameter from position, each accepted by the state reader
// (limited to its range, rounded to its step), and announces every parameter. A state that runs
// out before the last value, or holds a value that is not finite, changes nothing and announces
// nothing: a host's project holding a cut chunk must not leave half of the old sound and half of
// the new. Bytes after the last value are not looked at.
int32_t IEffectBase::UnserializeParams(const StateChunk& chunk, int32_t position)
{
    StateLoad load(*this);
    const StateReader reader(*this);
    const int32_t count = ParamCount();
    // Every value must be accepted before any is applied; the values read twice cost nothing next
    // to a scratch copy that would have to be allocated.
    int32_t end = position;
    for (int32_t i = 0; i < count && end >= 0; ++i)
    {
        double v = 0.0;
        end = chunk.GetDouble(&v, end);
        if (end >= 0 && std::isnan(reader.Accept(i, v)))
            end = -1;
    }
    if (end < 0)
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        position = chunk.GetDouble(&v, position);
        ParamAt(i)->SetValue(reader.Accept(i, v));
    }
    NotifyAllParameters();
    return position;
}
