#pragma once
// Small plug-ins built on the base alone, with no host: a five-parameter effect with a table of
// its own (a switch, two amounts in percent, two gains in dB), that records the hooks it
// receives. The framework's tests use it, never the product's table, so that a parameter the
// product adds changes none of them.
#include "IEffectBase.h"
#include "TestDescription.h"

#include <string>
#include <vector>

constexpr int32_t kTestParamCount = 5;

// clang-format off
inline constexpr ParameterDescription kTestParameters[kTestParamCount] = {
    {"Switch",   "switch",   0, ParamKind::Bool,   0.0,   0.0,   1.0, 1.0, "",   1.0,
     kParameterAutomatable | kParameterStepped | kParameterIsBypass},
    {"Amount",   "amount",   1, ParamKind::Double, 40.0,  0.0, 100.0, 1.0, "%",  1.0, kParameterAutomatable},
    {"Blend",    "blend",    2, ParamKind::Double, 70.0,  0.0, 100.0, 1.0, "%",  1.0, kParameterAutomatable},
    {"Gain in",  "gain_in",  3, ParamKind::Double,  0.0, -24.0, 24.0, 0.1, "dB", 1.0, kParameterAutomatable},
    {"Gain out", "gain_out", 4, ParamKind::Double,  0.0, -24.0, 24.0, 0.1, "dB", 1.0, kParameterAutomatable},
};

struct TestPreset
{
    const char* name;
    double values[kTestParamCount];
};

// A bank of six, with values on and off the parameters' steps.
inline constexpr TestPreset kTestPresets[] = {
    //  name             Switch Amount Blend Gain in Gain out
    {"Default",        {0,     40.0,  70.0, 0.0,    0.0}},
    {"Hard Compress",  {0,     72.0,  71.0, 0.0,    6.1}},
    {"Click",          {0,     60.0,  99.0, 0.0,   10.0}},
    {"Vocal Push",     {0,     40.0,  85.0, 0.9,    9.0}},
    {"Drums Punch",    {0,     31.0,  94.0, 1.0,    9.1}},
    {"Compressed",     {0,    100.0,  71.0, 0.0,    6.8}},
};
// clang-format on

class FiveParamEffect : public IEffectBase
{
public:
    explicit FiveParamEffect(const char* channels = "1-1 2-2", int32_t presetCount = 6)
        : IEffectBase(TestDescription(kTestParameters, kTestParamCount, channels, presetCount, "Test"))
    {
    }

    // The test's own bank of six.
    void DefineFactoryPresets()
    {
        for (const TestPreset& preset : kTestPresets)
            DefinePreset(preset.name, preset.values, kTestParamCount);
    }

    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (int32_t i = 0; i < ParamCount(); ++i)
            values.push_back(ParamAt(i)->Value());
        return values;
    }

    // Tests reach a preset's stored state directly to build states the public paths never make.
    IEffectPreset* MutablePreset(int32_t i) { return presetBank.At(i); }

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
