/*
 * Builds an effect with five parameters and two defined presets, whose Reset, ParameterChanged and
 * ActivationChanged run the base class first and then add a line to log, so a test can read back
 * the order of the hooks. Audio is just scaled by gain.
 */
#include "TestEffect.h"

TestEffect::TestEffect(const char* channels, int32_t presetCount, bool doesMidi)
    : IEffectBase(5, channels, presetCount, "Gravlen", "", "Tessavoryworks", PackVersion(1, 0, 1),
                  FourCharCode("Rzt7"), FourCharCode("Qn5d"), false, false, doesMidi)
{
    ParamAt(kBypass)->DefineBool("Bypass", false, "");
    ParamAt(kCompress)->DefineDouble("Compress", 40.0, 0.0, 100.0, 1.0, "%", 1.0);
    ParamAt(kMix)->DefineDouble("Mix", 70.0, 0.0, 100.0, 1.0, "%", 1.0);
    ParamAt(kInput)->DefineDouble("Input", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
    ParamAt(kMakeUp)->DefineDouble("MakeUp", 0.0, -24.0, 24.0, 0.1, "dB", 1.0);
    SetBypassParameter(kBypass);
    // Values follow the TestParam order, so the second preset sets Compress to 72, Mix to 71 and
    // MakeUp to 6.1.
    DefinePreset("Default", {0, 40.0, 70.0, 0.0, 0.0});
    DefinePreset("Hard Compress", {0, 72.0, 71.0, 0.0, 6.1});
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
    // Two channels are fixed here, so both arrays need two valid pointers.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i)
            outputs[c][i] = gain * inputs[c][i];
}
