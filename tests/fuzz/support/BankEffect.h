#pragma once
// A five-parameter effect on the plug-in base alone, shaped like the product, with two factory
// presets and four left undefined (as an effect is before the entry point fills them), so that
// banks with undefined records are read as well.
#include "IEffectBase.h"

class BankEffect : public IEffectBase
{
public:
    BankEffect()
        : IEffectBase(5, "1-1 2-2", 6, "Bank", "", "Maker", PackVersion(1, 0, 1), FourCharCode("Bnk1"),
                      FourCharCode("Mkr1"), false, false, false)
    {
        ParamAt(0)->DefineBool("Bypass", false, "");
        ParamAt(1)->DefineDouble("Compress", 40.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(2)->DefineDouble("Mix", 70.0, 0.0, 100.0, 1.0, "%", 1.0);
        ParamAt(3)->DefineDouble("Input", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        ParamAt(4)->DefineDouble("MakeUp", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
        DefinePreset("Default", {0, 40.0, 70.0, 0.0, 0.0});
        DefinePreset("Hard Compress", {0, 72.0, 71.0, 0.0, 6.1});
    }
};
