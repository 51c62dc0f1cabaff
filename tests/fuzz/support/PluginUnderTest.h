#pragma once
// The plug-in the fuzz targets and the stress test drive: one Gravlen instance created exactly as
// a host gets it from the module's entry point (creation lock, undefined presets filled), reached
// through its effect record.
#include "VstInterface.h"

#include <cstdint>

class IGraphics;

// A host that answers 0 to every question. Safe on any number of threads at once (it keeps
// nothing), so the stress test's threads may all call back into it.
intptr_t SilentHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt);

// Creates one instance through the entry logic with the silent host, opens it and gives it a
// sample rate and the largest block size the tests use. Null when creation failed.
AEffect* CreatePluginUnderTest(int32_t blockSize = 1024, float sampleRate = 44100.0f);
// effMainsChanged(0) and effClose: the record is gone afterwards. Null does nothing.
void ClosePluginUnderTest(AEffect* effect);

// The instance's editor object when it has one (it exists whether or not a window is open), or
// null. Only its drawing entry points are meant to be used, from one thread at a time.
IGraphics* EditorOf(AEffect* effect);

// Convenience wrapper around the record's dispatcher.
inline intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}
