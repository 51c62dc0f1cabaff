#pragma once
// A five-parameter effect on the plug-in base alone, shaped like the product, with two factory
// presets and four left undefined (as an effect is before the entry point fills them), so that
// banks with undefined records are read as well.
#include "GravlenDescription.h"
#include "GravlenPresets.h"
#include "IEffectBase.h"
#include "TestDescription.h"

class BankEffect : public IEffectBase
{
public:
    BankEffect() : IEffectBase(TestDescription(kGravlenParameters, kGravlenParamCount, "1-1 2-2", 6, "Bank"))
    {
        for (int32_t i = 0; i < 2; ++i) // the first two of the product's bank
            DefinePreset(kGravlenFactoryPresets[i].name, kGravlenFactoryPresets[i].values,
                         kGravlenParamCount);
    }
};
