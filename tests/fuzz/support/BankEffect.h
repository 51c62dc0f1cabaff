#pragma once
// A five-parameter effect on the plug-in base alone, shaped like the product, with two factory
// presets and four left undefined (as an effect is before the entry point fills them), so that
// banks with undefined records are read as well.
#include "GravlenDescription.h"
#include "GravlenPresets.h"
#include "IEffectBase.h"

class BankEffect : public IEffectBase
{
public:
    BankEffect()
        : IEffectBase(kGravlenParamCount, "1-1 2-2", 6, "Bank", "", "Maker", PackVersion(1, 0, 1),
                      FourCharCode("Bnk1"), FourCharCode("Mkr1"), false, false, false)
    {
        DefineParameters(kGravlenParameters, kGravlenParamCount);
        for (int32_t i = 0; i < 2; ++i) // the first two of the product's bank
            DefinePreset(kGravlenFactoryPresets[i].name, kGravlenFactoryPresets[i].values,
                         kGravlenParamCount);
    }
};
