#include "TestEffect.h"

#include "TestDescription.h"

#include "GravlenDescription.h"
#include "GravlenPresets.h"

namespace
{
// The product's names, codes and parameter table, with the channels, presets and MIDI the test asks for.
EffectDescription AdapterTestDescription(const char* channels, int32_t presetCount, bool doesMidi)
{
    EffectDescription d =
        TestDescription(kGravlenParameters, kGravlenParamCount, channels, presetCount, "Gravlen");
    d.vendor = "Tessavoryworks";
    d.versionPacked = PackVersion(1, 0, 1);
    d.vst2UniqueId = FourCharCode("Rzt7");
    d.vst2MakerId = FourCharCode("Qn5d");
    d.doesMidi = doesMidi;
    return d;
}
} // namespace

TestEffect::TestEffect(const char* channels, int32_t presetCount, bool doesMidi)
    : IEffectBase(AdapterTestDescription(channels, presetCount, doesMidi))
{
    for (int32_t i = 0; i < 2; ++i) // the first two of the product's bank
        DefinePreset(kGravlenFactoryPresets[i].name, kGravlenFactoryPresets[i].values, kGravlenParamCount);
}

void TestEffect::Reset()
{
    IEffectBase::Reset();
    log.push_back("Reset");
}

void TestEffect::ParameterChanged(int32_t index)
{
    IEffectBase::ParameterChanged(index);
    log.push_back("ParameterChanged " + std::to_string(index));
}

void TestEffect::ActivationChanged(bool active)
{
    IEffectBase::ActivationChanged(active);
    log.push_back(active ? "ActivationChanged on" : "ActivationChanged off");
}

void TestEffect::ProcessDoubleReplacing(double** inputs, double** outputs, int32_t frames)
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = gain * inputs[c][i];
}
