#include "IEffectPreset.h"

#include <cstdio>

IEffectPreset::IEffectPreset()
{
    std::snprintf(name, sizeof name, "%s", "empty");
}

void IEffectPreset::SetName(const char* text)
{
    if (text == name)
        return; // renaming to itself; copying a text onto itself is not allowed
    std::snprintf(name, sizeof name, "%s", text ? text : "");
}
