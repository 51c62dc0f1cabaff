#pragma once
// How a plug-in's channels and parameters appear as LV2 ports: the main audio inputs, then the
// audio outputs, then one control input per parameter in index order, then the latency output,
// the meter outputs, the side chain's audio inputs and the controls of the parameters added
// after the first release (past EffectDescription::valuesInUncountedStates): each came at the end,
// so that sessions keep the port numbers they hold. The
// Turtle description and the running plug-in both take their port numbers, symbols and names
// from here, so the two cannot disagree. Symbols come from the effect's description, never from
// display names: sessions hold them.
#include "EffectDescription.h"
#include "IEffectBase.h"

#include <cstdint>
#include <vector>

constexpr int32_t kPortSymbolSize = 32;

struct Lv2AudioPort
{
    char symbol[kPortSymbolSize];
    char name[kPortSymbolSize];
    bool isSideChain; // an input of the side chain (the key)
};

// What a port number is, and which one of its kind (its slot in the layout's lists).
enum class Lv2PortKind
{
    None,
    AudioInput,
    AudioOutput,
    Control,
    Latency,
    Meter,
};

struct Lv2PortRef
{
    Lv2PortKind kind = Lv2PortKind::None;
    uint32_t slot = 0;
};

struct Lv2ControlPort
{
    int32_t param;
    // The parameter's stable symbol: the key of its value in the state. The port symbol is the
    // same except on the enable port.
    const char* paramSymbol;
    // LV2 hosts drive their own bypass buttons through a port designated "enabled", where 1 means
    // processing and 0 bypassed: the opposite sense of a Bypass parameter, which such a port
    // carries inverted.
    bool isEnable;
    char symbol[kPortSymbolSize];
    char name[kPortSymbolSize];
};

// The meters an editor apart from the audio shows, one output port per meter of the description
// (MeterOutputs.h), in its order, in dB, written by the plug-in after every block. They come
// after every other port, so adding them kept the port numbers that sessions hold.
struct Lv2MeterPort
{
    MeterKind kind;
    int32_t meter; // index into the description's meters and the effect's meter values
    char symbol[kPortSymbolSize];
    char name[kPortSymbolSize];
};

// The meter ports' range: silence reads as the floor, and levels beyond either end are clamped.
constexpr float kMeterFloorDb = -90.0f;
constexpr float kPeakCeilingDb = 24.0f;

class Lv2PortLayout
{
public:
    // Reads the effect's channel counts, and one control port per row of the description's
    // parameter table, the bypass row as the enable port; allocates (instantiation only). Valid()
    // is false when the table does not match the effect's parameters.
    Lv2PortLayout(const IEffectBase& effect, const EffectDescription& description);
    bool Valid() const { return valid; }

    // Every audio input, the main ones first (in the effect's channel order: main, then key).
    uint32_t AudioInputCount() const { return static_cast<uint32_t>(inputs.size()); }
    uint32_t MainAudioInputCount() const { return mainInputs; }
    uint32_t SideChainInputCount() const { return AudioInputCount() - mainInputs; }
    uint32_t AudioOutputCount() const { return static_cast<uint32_t>(outputs.size()); }
    uint32_t ControlCount() const { return static_cast<uint32_t>(controls.size()); }
    uint32_t LeadingControlCount() const { return leadingControls; }
    uint32_t FirstAudioInput() const { return 0; }
    uint32_t FirstAudioOutput() const { return MainAudioInputCount(); }
    uint32_t FirstControl() const { return FirstAudioOutput() + AudioOutputCount(); }
    uint32_t LatencyPort() const { return FirstControl() + LeadingControlCount(); }
    uint32_t MeterCount() const { return static_cast<uint32_t>(meters.size()); }
    uint32_t FirstMeter() const { return LatencyPort() + 1; }
    uint32_t FirstSideChainInput() const { return FirstMeter() + MeterCount(); }
    uint32_t FirstLateControl() const { return FirstSideChainInput() + SideChainInputCount(); }
    uint32_t PortCount() const { return FirstLateControl() + (ControlCount() - LeadingControlCount()); }
    // The port numbers of audio input i and control c, and what a port number is.
    uint32_t AudioInputPort(uint32_t i) const
    {
        return i < mainInputs ? FirstAudioInput() + i : FirstSideChainInput() + (i - mainInputs);
    }
    uint32_t ControlPort(uint32_t c) const
    {
        return c < leadingControls ? FirstControl() + c : FirstLateControl() + (c - leadingControls);
    }
    Lv2PortRef Find(uint32_t port) const;

    const Lv2AudioPort& AudioInput(uint32_t i) const { return inputs[i]; }
    const Lv2AudioPort& AudioOutput(uint32_t i) const { return outputs[i]; }
    const Lv2ControlPort& Control(uint32_t i) const { return controls[i]; }
    const Lv2MeterPort& Meter(uint32_t i) const { return meters[i]; }

private:
    std::vector<Lv2AudioPort> inputs;
    std::vector<Lv2AudioPort> outputs;
    std::vector<Lv2ControlPort> controls;
    std::vector<Lv2MeterPort> meters;
    uint32_t mainInputs = 0;
    uint32_t leadingControls = 0;
    bool valid = false;
};

// A name as an LV2 symbol (preset URIs take them): letters and digits lower-cased, anything else
// "_", a leading digit prefixed with "_"; "" becomes "param" followed by the index.
void SymbolFromName(const char* name, int32_t index, char (&symbol)[kPortSymbolSize]);

// The port value that shows a parameter value: the same number, except on the enable port,
// whose 1 is a Bypass of 0.
float PortValueFromParam(const Lv2ControlPort& port, double paramValue);
// The parameter value a port value asks for: the decimal the port float stands for (see
// DecimalFromPortFloat), inverted on the enable port, and for a parameter that is not continuous
// rounded to its step as the normalized path rounds it. Audio thread; never allocates.
double ParamValueFromPort(const Lv2ControlPort& port, const IEffectParam& param, float portValue);
