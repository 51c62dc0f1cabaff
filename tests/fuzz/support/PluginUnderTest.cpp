/*
 * Creates an instance through the plug-in's entry code and drives it by opcodes sent to its effect
 * record. Opening ends by switching processing on, and closing switches it off before effClose.
 * Callers own the returned record until they close it.
 */
#include "PluginUnderTest.h"

#include "IEffectVST.h"
#include "IGraphics.h"
#include "PluginEntry.h"

intptr_t SilentHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt)
{
    (void)effect, (void)opcode, (void)index, (void)value, (void)ptr, (void)opt;
    return 0;
}

AEffect* CreatePluginUnderTest(int32_t blockSize, float sampleRate)
{
    AEffect* effect = CreatePluginForHost(&SilentHostCallback);
    if (!effect)
        return nullptr;
    Dispatch(effect, effOpen);
    // Rate and block size are set while processing is still off; the rate travels in the float
    // argument, the block size in value.
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, sampleRate);
    Dispatch(effect, effSetBlockSize, 0, blockSize);
    Dispatch(effect, effMainsChanged, 0, 1);
    return effect;
}

void ClosePluginUnderTest(AEffect* effect)
{
    if (!effect)
        return;
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effClose);
}

IGraphics* EditorOf(AEffect* effect)
{
    IEffectVST* plugin = IEffectVST::FromEffect(effect);
    // The cast also gives null when there is no editor or it is of another type.
    return plugin ? dynamic_cast<IGraphics*>(plugin->Plugin()->Editor()) : nullptr;
}
