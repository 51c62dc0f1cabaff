// The one symbol the bundle's library exports: lv2_descriptor, with the C callbacks that reach
// Lv2Plugin. Nothing may unwind into the host, so every callback ends exceptions here.
#include "Lv2Plugin.h"

#include <cstring>

namespace
{
Lv2Plugin* FromHandle(LV2_Handle handle)
{
    return static_cast<Lv2Plugin*>(handle);
}

// Ownership passes to the host as a bare handle, which Cleanup later deletes. Create yields null
// for a sample rate such as 0.0 or NaN, and the null handle tells the host that instantiation
// failed.
LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
    try
    {
        return Lv2Plugin::Create(sampleRate, features).release();
    }
    catch (...)
    {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data)
{
    // Only the pointer is stored here, and it may be null; Run reads or writes through it later.
    if (Lv2Plugin* plugin = FromHandle(handle))
        plugin->ConnectPort(port, data);
}

void Activate(LV2_Handle handle)
{
    try
    {
        if (Lv2Plugin* plugin = FromHandle(handle))
            plugin->Activate();
    }
    catch (...)
    {
    }
}

void Run(LV2_Handle handle, uint32_t frames)
{
    // Needs no try block of its own: Lv2Plugin::Run catches everything inside.
    if (Lv2Plugin* plugin = FromHandle(handle))
        plugin->Run(frames);
}

void Deactivate(LV2_Handle handle)
{
    try
    {
        if (Lv2Plugin* plugin = FromHandle(handle))
            plugin->Deactivate();
    }
    catch (...)
    {
    }
}

void Cleanup(LV2_Handle handle)
{
    try
    {
        // Ends the ownership released in Instantiate; deleting a null handle does nothing.
        delete FromHandle(handle);
    }
    catch (...)
    {
    }
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*)
{
    try
    {
        Lv2Plugin* plugin = FromHandle(handle);
        return plugin ? plugin->Save(store, state) : LV2_STATE_ERR_UNKNOWN;
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t, const LV2_Feature* const*)
{
    try
    {
        Lv2Plugin* plugin = FromHandle(handle);
        return plugin ? plugin->Restore(retrieve, state) : LV2_STATE_ERR_UNKNOWN;
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

// Static storage, because the host keeps using the pointer after ExtensionData returns.
const LV2_State_Interface kStateInterface = {Save, Restore};

const void* ExtensionData(const char* uri)
{
    // Compares the characters, since the host passes its own copy of the URI.
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0)
        return &kStateInterface;
    return nullptr;
}

const LV2_Descriptor kDescriptor = {
    DescribeEffect().lv2Uri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null: 0 yields the descriptor, 1 ends the search.
    return index == 0 ? &kDescriptor : nullptr;
}
