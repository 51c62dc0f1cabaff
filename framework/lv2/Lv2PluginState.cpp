// The LV2 state: one atom:Double property per parameter, holding its exact value, so a session
// reloads bit for bit where the 32-bit port values would round.
#include "Lv2Plugin.h"

#include "Lv2Turtle.h"
#include "StateReader.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <vector>

bool Lv2Plugin::MapStateKeys()
{
    if (!map)
        return true; // no state without a URID map, but the plug-in runs
    try
    {
        // One control port per parameter, in index order (Lv2PortLayout).
        doubleType = map->map(map->handle, LV2_ATOM__Double);
        for (uint32_t c = 0; c < layout.ControlCount(); ++c)
            stateKeys.push_back(
                map->map(map->handle,
                         StateKeyUri(effect->Description().lv2Uri, layout.Control(c).paramSymbol).c_str()));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

LV2_State_Status Lv2Plugin::Save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKeys.empty() || !store)
        return LV2_STATE_ERR_NO_FEATURE;
    const int32_t count = effect->ParamCount();
    std::vector<double> values(static_cast<size_t>(count));
    {
        // Taking the lock applies what the ports left pending and publishes it; Run never takes
        // the lock, so this never waits for the audio thread.
        PluginLockGuard guard(effect->Lock());
        if (!effect->ReadPublishedParameters(values.data()))
            for (int32_t i = 0; i < count; ++i)
                values[i] = effect->ParamAt(i)->Value(); // nothing published yet: the values as built
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const LV2_State_Status status = store(handle, stateKeys[i], &values[i], sizeof(double), doubleType,
                                              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        if (status != LV2_STATE_SUCCESS)
            return status;
    }
    return LV2_STATE_SUCCESS;
}

LV2_State_Status Lv2Plugin::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKeys.empty() || !retrieve)
        return LV2_STATE_ERR_NO_FEATURE;
    const int32_t count = effect->ParamCount();
    std::vector<double> values(static_cast<size_t>(count));
    // Everything is checked before anything changes, by the rules of every format's state
    // (StateReader). A key that is missing (a session saved before that parameter existed) gives
    // the parameter its default; a state without any of the keys is not ours.
    const StateReader reader(*effect);
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        size_t size = 0;
        uint32_t type = 0;
        uint32_t flags = 0;
        const void* data = retrieve(handle, stateKeys[i], &size, &type, &flags);
        if (!data)
        {
            values[i] = reader.DefaultValue(i);
            continue;
        }
        ++found;
        if (type != doubleType)
            return LV2_STATE_ERR_BAD_TYPE;
        if (size != sizeof(double))
            return LV2_STATE_ERR_UNKNOWN;
        double v = 0.0;
        std::memcpy(&v, data, sizeof v); // the host's bytes need not be aligned for a double
        values[i] = reader.Accept(i, v);
        if (std::isnan(values[i]))
            return LV2_STATE_ERR_UNKNOWN;
    }
    if (found == 0)
        return LV2_STATE_ERR_NO_PROPERTY;
    {
        IEffectBase::StateLoad load(*effect); // the audio side sees the whole state or none of it
        for (int32_t i = 0; i < count; ++i)
            SetParameter(i, values[i]);
    }
    for (uint32_t c = 0; c < layout.ControlCount(); ++c)
    {
        const Lv2ControlPort& port = layout.Control(c);
        lastPortValues[c].store(PortValueFromParam(port, values[port.param]), std::memory_order_relaxed);
    }
    return LV2_STATE_SUCCESS;
}
