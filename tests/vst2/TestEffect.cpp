#include "TestEffect.h"

#include "TestDescription.h"

namespace
{
// A table of the adapter tests' own, shaped like Gravlen's (a switch, two amounts in percent, two
// gains in dB), so that a parameter the product adds changes none of these tests.
// clang-format off
constexpr ParameterDescription kAdapterTestParameters[kTestParamCount] = {
    {"Bypass",   "bypass",   kBypass,   ParamKind::Bool,    0.0,   0.0,   1.0, 1.0, "",   1.0,
     kParameterAutomatable | kParameterStepped | kParameterIsBypass},
    {"Compress", "compress", kCompress, ParamKind::Double, 40.0,   0.0, 100.0, 1.0, "%",  1.0, kParameterAutomatable},
    {"Mix",      "mix",      kMix,      ParamKind::Double, 70.0,   0.0, 100.0, 1.0, "%",  1.0, kParameterAutomatable},
    {"Input",    "input",    kInput,    ParamKind::Double,  0.0, -24.0,  24.0, 0.1, "dB", 1.0, kParameterAutomatable},
    {"MakeUp",   "makeup",   kMakeUp,   ParamKind::Double,  0.0, -24.0,  24.0, 0.1, "dB", 1.0, kParameterAutomatable},
};
constexpr double kFirstPreset[kTestParamCount] = {0, 40.0, 70.0, 0.0, 0.0};
constexpr double kSecondPreset[kTestParamCount] = {0, 72.0, 71.0, 0.0, 6.1};
// clang-format on

// The product's names and codes, with the channels, presets and MIDI the test asks for.
EffectDescription AdapterTestDescription(const char* channels, int32_t presetCount, bool doesMidi)
{
    EffectDescription d =
        TestDescription(kAdapterTestParameters, kTestParamCount, channels, presetCount, "Gravlen");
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
    // Two of the bank defined, the others left undefined.
    DefinePreset("Default", kFirstPreset, kTestParamCount);
    DefinePreset("Hard Compress", kSecondPreset, kTestParamCount);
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
