#pragma once
// Small plug-ins built on the base alone, with no host: a five-parameter effect shaped like the
// product (Bypass, Compress, Mix, Input, MakeUp) that records the hooks it receives.
#include "GravlenDescription.h"
#include "GravlenPresets.h"
#include "IEffectBase.h"

#include <string>
#include <vector>

// The product's first five parameters: the framework's tests do not follow the ones it gains.
constexpr int32_t kFiveParams = 5;

class FiveParamEffect : public IEffectBase
{
public:
    explicit FiveParamEffect(const char* channels = "1-1 2-2", int32_t presetCount = 6)
        : IEffectBase(kFiveParams, channels, presetCount, "Test", "", "Maker", PackVersion(1, 0, 1),
                      FourCharCode("Tst1"), FourCharCode("Mkr1"), false, false, false)
    {
        DefineParameters(kGravlenParameters, kFiveParams);
    }

    // The product's own factory presets, taken from the effect's table.
    void DefineFactoryPresets()
    {
        for (const GravlenFactoryPreset& preset : kGravlenFactoryPresets)
            DefinePreset(preset.name, preset.values, kFiveParams);
    }

    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (int32_t i = 0; i < ParamCount(); ++i)
            values.push_back(ParamAt(i)->Value());
        return values;
    }

    // Tests reach a preset's stored state directly to build states the public paths never make.
    IEffectPreset* MutablePreset(int32_t i) { return presets.Get(i); }

    void ParameterChanged(int32_t index) override
    {
        IEffectBase::ParameterChanged(index);
        events.push_back("changed " + std::to_string(index));
    }
    void PresetsChanged() override { events.push_back("presets"); }
    void RefreshParameterControls() override
    {
        IEffectBase::RefreshParameterControls();
        events.push_back("refresh");
    }

    std::vector<std::string> events;
};
