#pragma once
// The one effect a plug-in module holds. The effect defines CreateEffect and DescribeEffect; a
// format adapter creates its instances through CreateEffectForHost and wraps the result.
#include "EffectDescription.h"
#include "IEffectBase.h"

#include <mutex>

// The effect's own constructor: null when the effect cannot be built; never throws. Defined by
// the effect; adapters call CreateEffectForHost instead.
IEffectBase* CreateEffect();

// The effect's description (names, ids per format, parameter table). The effect defines it; it
// lives for the whole process and is safe to read from any thread. For what a module says before
// any instance exists (factories, descriptors, generated files); an instance's adapter reads the
// effect's own copy (IEffectBase::Description).
const EffectDescription& DescribeEffect();

// The process-wide creation lock, created on first use: creation is serialised across threads,
// instances and formats. It is not the plug-in lock.
std::mutex& EffectCreationLock();

// An effect for a host, made the same way in every format: the effect is constructed and every
// preset it left undefined is filled from its initial state. Null when it cannot be built;
// never throws. The caller owns it, and holds EffectCreationLock for the creation and for its
// own wrapping of the effect. Inline: the adapter that calls it links the effect's CreateEffect.
// fillPresets false leaves the undefined presets undefined, for a format whose hosts never load
// an instance's own presets (LV2 takes them from the bundle's description).
inline IEffectBase* CreateEffectForHost(bool fillPresets = true)
{
    IEffectBase* effect = nullptr;
    try
    {
        effect = CreateEffect();
        if (effect && fillPresets)
            effect->FillUndefinedPresets(effect->PresetCount());
        return effect;
    }
    catch (...)
    {
        // Nothing may unwind into the host: an effect that could not be completed is no effect.
        delete effect;
        return nullptr;
    }
}
