#include "TestEffect.h"

#include "GravlenDescription.h"
#include "GravlenPresets.h"

namespace
{
// The adapter's tests need an effect like the product without depending on the parameters it
// gains: the product's first five (Bypass, Compress, Mix, Input, MakeUp).
constexpr int32_t kTestParamCount = 5;
} // namespace

TestEffect::TestEffect(const char* channels, int32_t presetCount, bool doesMidi)
    : IEffectBase(kTestParamCount, channels, presetCount, "Gravlen", "", "Tessavoryworks",
                  PackVersion(1, 0, 1), FourCharCode("Rzt7"), FourCharCode("Qn5d"), false, false, doesMidi)
{
    DefineParameters(kGravlenParameters, kTestParamCount);
    for (int32_t i = 0; i < 2; ++i) // the first two of the product's bank
        DefinePreset(kGravlenFactoryPresets[i].name, kGravlenFactoryPresets[i].values, kTestParamCount);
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
